// What the targets that build patchers from outside bytes share: running what the building queued (deferred
// messages, load-bangs, and what those queue in turn), and checking that every cord of a patcher joins two of
// its own boxes at ports they have.
#pragma once

#include "fuzz_support.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"

inline void fuzz_drain()
{
    for (int i = 0; i < 4; i++)
        sched_dequeue();
    loadbang_dequeue();
    sched_dequeue();
}

inline void fuzz_check_cords(t_jpatcher *p)
{
    for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        FUZZ_CHECK(l && l->l_patcher == p && l->l_box1 && l->l_box2);
        FUZZ_CHECK(l->l_box1->b_patcher == p && l->l_box2->b_patcher == p);
        FUZZ_CHECK(l->l_outletnum >= 0 && l->l_outletnum < jbox_numoutlets(l->l_box1));
        FUZZ_CHECK(l->l_inletnum >= 0 && l->l_inletnum < jbox_numinlets(l->l_box2));
    }
}

/* Frees the patcher built, then what its text left pending for an inlet or outlet box never made (a
   "comlet" comment no such line took): the old text form's to keep, freed here as a loader would. */
inline void fuzz_free_patcher(t_jpatcher *p)
{
    object_free(p);
    if (object *pending = csym_g_inout_binlet->s_thing) {
        csym_g_inout_binlet->s_thing = nullptr;
        object_free(pending);
    }
}

/* A receiver bound to the name "outside", outside every patcher: what a target builds from outside bytes must
   never reach it. Made once, by the target's initialisation; fuzz_outside_heard() counts what reached it. */
struct fuzz_outside {
    object ob;
    long heard;
};
inline fuzz_outside *&fuzz_outside_sentinel()
{
    static fuzz_outside *s = nullptr;
    return s;
}
inline void fuzz_outside_anything(fuzz_outside *x, symbol *, long, atom *)
{
    x->heard++;
}
inline void fuzz_outside_make()
{
    plixclass *c = class_new("fuzz_outside", nullptr, nullptr, (long)sizeof(fuzz_outside), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(fuzz_outside_anything), "anything", A_GIMME, 0);
    fuzz_outside *x = (fuzz_outside *)object_alloc(c);
    x->heard = 0;
    fuzz_outside_sentinel() = x;
    gensym("outside")->s_thing = (object *)x;
}
inline long fuzz_outside_heard()
{
    return fuzz_outside_sentinel() ? fuzz_outside_sentinel()->heard : 0;
}
