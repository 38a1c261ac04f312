/*
** Load-bangs, close-bangs and free-bangs: the patcher hands its objects the events of its life in a fixed
** order. The load-bang queue itself belongs to the built-in objects (a layer above); the patcher only keeps
** its link in it. Main thread. Invariants: a patcher runs at most one load-bang per event serial; a free-bang
** reaches each object once, however deep its patcher sits in a tree that is being freed.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_private.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "files/load/load.h"

#include <cassert>

namespace {

using patcher_private::MAX_DEPTH;

/* The remembered serial is the event serial plus one, so that the first event (serial 0) is not mistaken
   for the "never" that a new patcher holds. */
uint64_t current_loadbangserial()
{
    return (uint64_t)serialno() + 1;
}

/* The load-bang pass a class belongs to: 0 presets, 2 the objects that speak after everything else has
   been set up, 1 every other. */
long pass_of(symbol *classname)
{
    if (classname == csym_preset)
        return 0;
    if (classname == csym_loadbang || classname == psym_loadmess || classname == psym_patcherargs)
        return 2;
    return 1;
}

/* The box's own method of that name with the box, else the method of the object it holds. */
void box_or_object(t_jbox *b, symbol *s)
{
    if (zgetfn((object *)b, s))
        object_method(b, s, b);
    else if (b->b_firstin && b->b_firstin != (object *)b)
        object_method(b->b_firstin, s);
}

/* The object holds a patcher: it is one, or it answers one for index 0. */
bool holds_subpatcher(object *o)
{
    if (object_classname_compare(o, csym_jpatcher))
        return true;
    long index = 0;
    return zgetfn(o, csym_subpatcher) && object_subpatcher(o, &index, nullptr);
}

} // namespace

extern "C" {

void jpatcher_getnextloadbang(t_jpatcher *x, t_jpatcher **next)
{
    if (next)
        *next = x ? x->p_nextloadbang : nullptr;
}

void jpatcher_setnextloadbang(t_jpatcher *x, t_jpatcher *next)
{
    if (x)
        x->p_nextloadbang = next;
}

long jpatcher_loadbangfun(void *data, void *item)
{
    long pass = *static_cast<long *>(data);
    auto *b = static_cast<t_jbox *>(item);
    if (!b)
        return 0;
    object *o = b->b_firstin ? b->b_firstin : (object *)b;
    // A subpatcher's box load-bangs the subpatcher, which walks its own boxes: nested as deep as the file.
    if (pass_of(object_classname(o)) == pass)
        systhread_deeper(PATCHER_STACK_NEED, [b] { box_or_object(b, csym_loadbang); });
    return 0;
}

void jpatcher_loadbang(t_jpatcher *x)
{
    assert(systhread_ismainthread() && "load-bangs run on the main thread");
    if (!x)
        return;
    uint64_t serial = current_loadbangserial();
    if (x->p_loadbangserial == serial)
        return;
    x->p_loadbangserial = serial;
    object_notify(x, psym_loadbang_start, nullptr);
    object_notify(x, psym_loadbang_parameter, nullptr);
    static const char *const announce[3] = {"loadbang_pattr", "loadbang_internal", "loadbang_loadbang"};
    for (long pass = 0; pass < 3; pass++) {
        object_notify(x, gensym(announce[pass]), nullptr);
        long stopped = 0;
        jpatcher_iterate(x, jpatcher_loadbangfun, &pass, 4, &stopped);
    }
    object_notify(x, psym_loadbang_end, nullptr);
    object *list = jpatcher_get_snapshotlist(x);
    if (list && g_jpatcher_seams.snapshotlist_initial_restore(list))
        return;
    object_notify(x, psym_aftersnapshotrestore, nullptr);
    long stopped = 0;
    jpatcher_iterate(x, jpatcher_aftersnapshotrestorefun, nullptr, 4, &stopped);
}

long jpatcher_aftersnapshotrestorefun(void *, void *item)
{
    if (item)
        box_or_object(static_cast<t_jbox *>(item), psym_aftersnapshotrestore);
    return 0;
}

long jpatcher_closebangfun(void *, void *item)
{
    auto *o = static_cast<object *>(item);
    if (o && !holds_subpatcher(o))
        object_method(o, csym_closebang);
    return 0;
}

void jpatcher_closebang(t_jpatcher *x)
{
    long stopped = 0;
    jpatcher_iterate(x, jpatcher_closebangfun, nullptr, 2, &stopped);
}

long jpatcher_freebang_iterfn(void *, void *item)
{
    auto *b = static_cast<t_jbox *>(item);
    if (b)
        object_method(b->b_firstin ? b->b_firstin : (object *)b, csym_freebang);
    return 0;
}

long jpatcher_freebang_traversefn(t_jpatcher *p, void *data)
{
    long stopped = 0;
    jpatcher_iterate(p, jpatcher_freebang_iterfn, data, 4, &stopped);
    return 0;
}

void jpatcher_freebang(t_jpatcher *x)
{
    if (!x)
        return;
    int depth = 0;
    for (t_jpatcher *up = jpatcher_getparentpatcher(x); up && depth < MAX_DEPTH;
         up = jpatcher_getparentpatcher(up), depth++)
        if (up->p_freed)
            return;   // that ancestor's free-bang has covered this patcher
    long result = 0;
    jpatcher_traverse_flags(x, jpatcher_freebang_traversefn, nullptr, &result, 2);
}

/* The load-bang queue's links as messages of the class. */
void *jpatcher_msg_getnextloadbang(t_jpatcher *x, t_jpatcher **next)
{
    jpatcher_getnextloadbang(x, next);
    return nullptr;
}

void *jpatcher_msg_setnextloadbang(t_jpatcher *x, t_jpatcher *next)
{
    jpatcher_setnextloadbang(x, next);
    return nullptr;
}

} // extern "C"
