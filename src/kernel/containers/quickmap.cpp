/*
** The quick map over two hash tables of plain data. Every pair is stored on both sides; nothing is freed
** through the tables, so the map never owns its keys.
*/
#include "kernel/containers/quickmap.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <initializer_list>

namespace {

plixclass *s_quickmap_class = nullptr;

symbol *key_of(void *p)
{
    return static_cast<symbol *>(p);
}

// Both sides exist and hold plain data, so nothing is ever freed through them.
void check_sides(t_quickmap *x)
{
    for (t_hashtab *side : {x->q_forward, x->q_backward}) {
        assert(side && "both sides exist");
        assert((hashtab_getflags(side) & OBJ_FLAG_DATA) && "nothing is freed through the tables");
    }
}

} // namespace

extern "C" {

long quickmap_initclass(void)
{
    if (s_quickmap_class)
        return 0;
    plixclass *c = class_new("quickmap", PLIX_METHOD(quickmap_new), PLIX_METHOD(quickmap_free), sizeof(t_quickmap),
                             nullptr, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(quickmap_add), "add", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(quickmap_drop), "drop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(quickmap_lookup_key1), "lookup_key1", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(quickmap_lookup_key2), "lookup_key2", A_CANT, 0);
    class_register(csym_nobox, c);
    s_quickmap_class = c;
    return 0;
}

t_quickmap *quickmap_new(void)
{
    if (!s_quickmap_class)
        return nullptr;
    auto *x = static_cast<t_quickmap *>(object_alloc(s_quickmap_class));
    if (!x)
        return nullptr;
    x->q_forward = hashtab_new(0);
    x->q_backward = hashtab_new(0);
    if (!x->q_forward || !x->q_backward) {
        object_free(x);
        return nullptr;
    }
    symbol *flags = csym_flags;
    object_method(x->q_forward, flags, OBJ_FLAG_DATA);
    object_method(x->q_backward, flags, OBJ_FLAG_DATA);
    return x;
}

void quickmap_free(t_quickmap *x)
{
    if (x->q_forward)
        object_free(x->q_forward);
    if (x->q_backward)
        object_free(x->q_backward);
    x->q_forward = x->q_backward = nullptr;
}

t_plixerr quickmap_add(t_quickmap *x, void *p1, void *p2)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    hashtab_store(x->q_forward, key_of(p1), static_cast<object *>(p2));
    t_plixerr r = hashtab_store(x->q_backward, key_of(p2), static_cast<object *>(p1));
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_QUICKMAP, 0, quickmap_check_pair(x, p1, p2, r == 0 ? 1 : -1));
    return r;
}

t_plixerr quickmap_drop(t_quickmap *x, void *p1, void *p2)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    hashtab_chuckkey(x->q_forward, key_of(p1));
    t_plixerr r = hashtab_chuckkey(x->q_backward, key_of(p2));
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_QUICKMAP, 0, quickmap_check_pair(x, p1, p2, 0));
    return r;
}

t_plixerr quickmap_lookup_key1(t_quickmap *x, void *p1, void **p2)
{
    if (!x || !p2)
        return PLIX_ERR_GENERIC;
    return hashtab_lookup(x->q_forward, key_of(p1), reinterpret_cast<object **>(p2));
}

t_plixerr quickmap_lookup_key2(t_quickmap *x, void *p2, void **p1)
{
    if (!x || !p1)
        return PLIX_ERR_GENERIC;
    return hashtab_lookup(x->q_backward, key_of(p2), reinterpret_cast<object **>(p1));
}

void quickmap_readonly(t_quickmap *x, char way)
{
    if (!x)
        return;
    hashtab_readonly(x->q_forward, way);
    hashtab_readonly(x->q_backward, way);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_QUICKMAP, 0, quickmap_check(x));
}

// --- invariant checks ----------------------------------------------------------------------------------

void quickmap_check(t_quickmap *x)
{
    if (!x)
        return;
    check_sides(x);
    hashtab_check(x->q_forward);
    hashtab_check(x->q_backward);
}

void quickmap_check_pair(t_quickmap *x, void *p1, void *p2, long stored)
{
    if (!x)
        return;
    check_sides(x);
    if (stored != 0 && stored != 1)
        return;
    object *forward = nullptr, *backward = nullptr;
    bool has_forward = hashtab_lookup(x->q_forward, key_of(p1), &forward) == 0;
    bool has_backward = hashtab_lookup(x->q_backward, key_of(p2), &backward) == 0;
    if (stored == 1) {
        assert(has_forward && forward == p2 && "a pair is stored on both sides");
        assert(has_backward && backward == p1 && "a pair is stored on both sides");
    } else {
        assert(!has_forward && !has_backward && "a dropped pair is gone from both sides");
    }
}

} // extern "C"
