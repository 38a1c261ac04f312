/*
** Transport clocks. Installing always unsets first, so a clock is in one list at most; a regular clock is put
** before the first entry lying later, so equal positions fire in the order they were set. Unsetting leaves the
** transport's scheduler clocks alone: when they fire and find nothing due they poke the next entry.
*/
#include "kernel/time/transportclock.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/time/transport.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"

namespace {
// Makes clocks, places them by tick position in a transport's sorted lists and takes them out
// again. Setting and delaying both write the position first, then hand over to the install step,
// which picks the list, inserts the clock and pokes the transport about the entry due next. The
// ic_itm field carries the membership between calls: install fills it and unset clears it.
plixclass *s_itmclockclass = nullptr;
}

extern "C" {

long itmclock_initclass(void)
{
    if (s_itmclockclass)
        return 0;
    s_itmclockclass = class_new("itmclock", nullptr, PLIX_METHOD(itmclock_free), sizeof(t_itmclock), nullptr, 0);
    if (!s_itmclockclass)
        return -1;
    class_register(csym_nobox, s_itmclockclass);
    return 0;
}

t_itmclock *itmclock_new(void *owner, object *timevalue, method fn, method fn2, t_atom_long permanent)
{
    if (!s_itmclockclass)
        itmclock_initclass();
    t_itmclock *x = static_cast<t_itmclock *>(object_alloc(s_itmclockclass));
    if (!x)
        return nullptr;
    x->ic_position = 0;
    x->ic_fn = fn;
    x->ic_fn2 = fn2;
    x->ic_owner = owner;
    x->ic_permanent = permanent;
    x->ic_quantum = 0;
    x->ic_eventlist = nullptr;
    x->ic_itm = nullptr;
    x->ic_timevalue = timevalue;
    x->ic_installedrunning = 0;
    return x;
}

void itmclock_free(t_itmclock *x)
{
    // Leaves no list holding a pointer to freed memory; the owner and time value are not freed
    // here.
    itmclock_unset(x);
}

long itm_compare(t_itmclock *a, t_itmclock *b)
{
    // The test is strict, so 480 against 960 gives 1, but 480 against 480 gives 0.
    return a->ic_position < b->ic_position ? 1 : 0;
}

void itmclock_unset(t_itmclock *x)
{
    if (!x || !x->ic_itm)
        return;
    t_itm *itm = x->ic_itm;
    // The create argument is 0, since removal has no use for a new list.
    t_linklist *list = x->ic_permanent ? itm_getlist(itm, x, 0) : itm->it_regular;
    if (list)
        linklist_chuckobject(list, x);
    x->ic_itm = nullptr;
}

void itmclock_install(t_itmclock *x, t_itm *itm, symbol *eventlist)
{
    if (!x || !itm)
        return;
    // Must run while ic_itm still names the old transport, which is how the old list is found.
    itmclock_unset(x);
    if (x->ic_permanent) {
        t_linklist *list = itm_getlistforeventlist(itm, eventlist, 1);
        if (!list)
            return;
        linklist_insert_sorted(list, x, reinterpret_cast<t_cmpfn>(itm_compare));
        x->ic_eventlist = eventlist;
        x->ic_itm = itm;
        // The entry found need not be x: at tick 1000, with x at 480 and another clock at 1920,
        // the one at 1920 is poked.
        t_itmclock *next = itm_checkperm(list, itm_getticks(itm));
        if (next)
            itm_pokeperm(itm, next);
        return;
    }
    linklist_insert_sorted(itm->it_regular, x, reinterpret_cast<t_cmpfn>(itm_compare));
    x->ic_installedrunning = itm_getstate(itm) > 0 ? 1 : 0;
    x->ic_itm = itm;
    // Pokes for the head of the list, because an earlier clock may be waiting: adding 960 behind
    // 240 pokes 240.
    t_itmclock *first = static_cast<t_itmclock *>(linklist_getindex(itm->it_regular, 0));
    if (first)
        itm_poke(itm, first->ic_position);
}

void itmclock_set(t_itmclock *x, t_itm *itm, symbol *eventlist, double position)
{
    if (!x)
        return;
    x->ic_position = position;
    itmclock_install(x, itm, eventlist);
}

void itmclock_delay(t_itmclock *x, t_itm *itm, symbol *eventlist, t_atom_long quantum, double delay)
{
    if (!x || !itm)
        return;
    // Inside an event this counts from the logical ticks, so an event at 480 delaying by 480 lands
    // on 960 even if it runs late.
    x->ic_position = itm_getticks(itm) + delay;
    x->ic_quantum = quantum;
    itmclock_install(x, itm, eventlist);
}

void itm_printclock(t_itmclock *x)
{
    if (!x)
        return;
    object *owner = static_cast<object *>(x->ic_owner);
    if (!owner)
        post("<no owner> %.2f", x->ic_position);
    else if (owner->o_magic != OB_MAGIC)
        post("BAD OWNER -- this is not good");
    else
        post("%s %.2f", object_classname(owner)->s_name, x->ic_position);
}

} // extern "C"
