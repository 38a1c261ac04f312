/*
** The system queue: a linked list of "sysqelem" objects in the order set, guarded by a critical region of its
** own. An element is in the list exactly when its set flag is nonzero; both change only inside the region.
** Functions run on the main thread outside the region.
*/
#include "kernel/scheduling/sysqelem.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduling_private.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "kernel/scheduling/systimer.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// sysqelem_set appends an element and asks the pump for a service when the list was empty;
// sysqelem_dequeue then takes elements from the head and calls their functions, asking again if
// some remain. The list and the flags are shared by all threads through the region, which
// sysqelem_setup makes together with the class, once, before the first element exists. Freeing an
// element goes through sysqelem_unset, so the list keeps no pointer to it.
plixclass *s_sysqelem_class = nullptr;
t_linklist *s_list = nullptr;
t_critical s_sysqelem_region = nullptr;
std::atomic<long> s_throttle{1000};
double s_lastend = 0;

void sysqelem_setup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_sysqelem_class = class_new("sysqelem", PLIX_METHOD(sysqelem_new), PLIX_METHOD(sysqelem_unset),
                            sizeof(t_sysqelem), nullptr, 0);
        class_addmethod(s_sysqelem_class, PLIX_METHOD(sysqelem_set), "set", A_CANT, 0);
        class_addmethod(s_sysqelem_class, PLIX_METHOD(sysqelem_unset), "unset", A_CANT, 0);
        class_register(csym_nobox, s_sysqelem_class);
        critical_new(&s_sysqelem_region);
        s_list = linklist_new();
        linklist_flags(s_list, OBJ_FLAG_REF); // the list never frees its elements
    });
}

} // namespace

namespace sched_private {

void sysqelem_purge_deferred(object *owner)
{
    if (!s_list)
        return;
    std::vector<void *> records;
    critical_enter(s_sysqelem_region);
    const long n = (long)linklist_getsize(s_list);
    if (n > 0) {
        // Works from a copy, as removing elements while walking the list itself would upset the
        // walk.
        std::vector<void *> items((size_t)n);
        linklist_makearray(s_list, items.data(), n);
        for (void *p : items) {
            t_sysqelem *e = static_cast<t_sysqelem *>(p);
            // The function is tested first, because only with defer_exec is the argument known to
            // be a t_deferrecord whose owner can be read.
            if (e->s_fn != PLIX_METHOD(defer_exec) || static_cast<t_deferrecord *>(e->s_arg)->d_owner != owner)
                continue;
            linklist_chuckobject(s_list, e);
            e->s_set = 0;
            records.push_back(e->s_arg);
        }
    }
    critical_exit(s_sysqelem_region);
    // Freed after leaving the region, as freeing runs other code, including sysqelem_unset; that
    // finds the flag already 0 and removes nothing.
    for (void *r : records)
        freeobject(static_cast<object *>(r)); // frees its element too
}

} // namespace sched_private

extern "C" {

long sysqelem_initclass(void)
{
    sysqelem_setup();
    return s_sysqelem_class ? 0 : -1;
}

t_sysqelem *sysqelem_new(void *arg, method fn, void *value1, void *value2)
{
    sysqelem_setup();
    t_sysqelem *e = static_cast<t_sysqelem *>(object_alloc(s_sysqelem_class));
    if (!e)
        return nullptr;
    e->s_value1 = value1;
    e->s_value2 = value2;
    e->s_fn = fn;
    e->s_arg = arg;
    e->s_set = 0;
    return e;
}

void sysqelem_set(t_sysqelem *e)
{
    // A quick way out without the region for an element already waiting; the test is made again
    // inside, since two threads can both get past this one.
    if (!e || __atomic_load_n(&e->s_set, __ATOMIC_ACQUIRE))
        return;
    bool wasempty = false;
    critical_enter(s_sysqelem_region);
    if (!e->s_set) {
        __atomic_store_n(&e->s_set, 1, __ATOMIC_RELEASE);
        // Read before the append. Only the first element asks the pump, as a service that leaves
        // elements behind asks again itself.
        wasempty = linklist_getsize(s_list) == 0;
        linklist_append(s_list, e);
    }
    critical_exit(s_sysqelem_region);
    if (wasempty)
        plixapplication_triggersysqelemdequeue();
}

long sysqelem_unset(t_sysqelem *e)
{
    if (!e || !s_list)
        return 0;
    long removed = 0;
    critical_enter(s_sysqelem_region);
    // Returns 0 for an element that is not waiting, for instance one whose function has already
    // been taken up by the service.
    if (e->s_set && linklist_chuckobject(s_list, e) == 0) {
        __atomic_store_n(&e->s_set, 0, __ATOMIC_RELEASE);
        removed = 1;
    }
    critical_exit(s_sysqelem_region);
    return removed;
}

long sysqelem_setthrottle(long value, long *old)
{
    long present = s_throttle.load();
    if (old)
        *old = present;
    if (value != -1)
        s_throttle = value;
    return present;
}

void sysqelem_dequeue(void)
{
    using namespace sched_private;
    sysqelem_setup();
    const long throttle = s_throttle.load();
    const double now = systimer_gettime();
    count_service();
    const double period = g_plix_flushrate;
    // With a flush rate of -20, a service within 20 ms of the end of the last one runs nothing and
    // only asks the pump again. Zero or a positive rate sets no such limit.
    if (!(period < 0 && now - s_lastend <= -period)) {
        long i = 0;
        // An element that sets itself again goes to the tail and counts as another turn, so the
        // throttle bounds the service even then.
        for (; i < throttle; i++) {
            // Taking the head and unsetting it is one step, so no other thread can free it in between.
            critical_enter(s_sysqelem_region);
            t_sysqelem *e = static_cast<t_sysqelem *>(linklist_getindex(s_list, 0));
            if (e) {
                linklist_chuckobject(s_list, e);
                __atomic_store_n(&e->s_set, 0, __ATOMIC_RELEASE);
            }
            critical_exit(s_sysqelem_region);
            if (!e) {
                // No new request is needed here: the next sysqelem_set finds the list empty and
                // asks the pump.
                s_lastend = systimer_gettime();
                return;
            }
            // The flag is already 0 and the region left, so the function may set its element again
            // or free it; the element is not touched afterwards.
            e->s_fn(e->s_arg, e);
        }
        s_lastend = systimer_gettime();
    }
    if (linklist_getsize(s_list) > 0)
        plixapplication_triggersysqelemdequeue();
}

} // extern "C"
