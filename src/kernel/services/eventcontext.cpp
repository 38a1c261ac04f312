/*
** Event-context records: a fixed pool claimed lock-free, the heap beyond it. A pool record's in-use word goes
** 0 -> 1 at claim and 1 -> 0 at release, both by compare-and-swap; nothing else of a record is shared.
*/
#include "kernel/services/eventcontext.h"

#include "kernel/objects/obex.h"
#include "kernel/memory/sysmem.h"

#include <atomic>
#include <cassert>

namespace {

// Static storage starts zeroed, so the in-use words read 0 (free) even before eventcontext_startup
// runs.
t_eventcontext s_context_pool[EVENTCONTEXT_POOLSIZE];
std::atomic<int32_t> s_serial{0};
thread_local t_eventcontext *t_current_context = nullptr;


bool in_pool(const t_eventcontext *c)
{
    return c >= s_context_pool && c < s_context_pool + EVENTCONTEXT_POOLSIZE;
}

// On failure the builtin writes the value it found into from, which is only this call's copy. The
// exchange is the strong form, so false means the word really differed.
bool cas(int32_t *word, int32_t from, int32_t to)
{
    return __atomic_compare_exchange_n(word, &from, to, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
}

t_eventcontext *claim()
{
    // The relaxed load only skips taken records cheaply; the exchange decides. If two threads both
    // read 0, one wins and the other goes on to the next record.
    for (t_eventcontext &c : s_context_pool)
        if (__atomic_load_n(&c.e_inuse, __ATOMIC_RELAXED) == 0 && cas(&c.e_inuse, 0, 1))
            return &c;
    return reinterpret_cast<t_eventcontext *>(sysmem_newptrclear(sizeof(t_eventcontext)));
}

void eventcontext_release(t_eventcontext *c)
{
    if (in_pool(c)) {
        // The exchange fails if the record was already free, so the assert catches a double
        // release.
        bool freed = cas(&c->e_inuse, 1, 0);
        assert(freed);
        (void)freed;
    } else {
        sysmem_freeptr(c);
    }
}

} // namespace

extern "C" {

void eventcontext_startup(void)
{
    for (t_eventcontext &c : s_context_pool)
        __atomic_store_n(&c.e_inuse, 0, __ATOMIC_RELEASE);
}

t_eventcontext *eventcontext_begin(int64_t kind, int64_t variant, t_ptr_int data, object *obj)
{
    // When claim returns null the thread's current context stays as it was. The caller must then
    // not call eventcontext_end, which would pop the outer context instead.
    t_eventcontext *c = claim();
    if (!c)
        return nullptr;
    c->e_kind = kind;
    c->e_variant = variant;
    c->e_data = data;
    c->e_object = obj;
    // fetch_add returns the old count, so the first context gets serial 1.
    c->e_serial = s_serial.fetch_add(1) + 1;
    c->e_previous = t_current_context;
    t_current_context = c;
    return c;
}

void eventcontext_end(void)
{
    t_eventcontext *c = t_current_context;
    if (!c)
        return;
    // The previous link must be read before the release, because another thread may claim the
    // record and overwrite it at once.
    t_current_context = c->e_previous;
    c->e_previous = nullptr;
    eventcontext_release(c);
}

t_eventcontext *eventcontext_get(void)
{
    return t_current_context;
}

t_eventcontext *eventcontext_set(t_eventcontext *context)
{
    t_eventcontext *old = t_current_context;
    t_current_context = context;
    return old;
}

void eventcontext_purge(object *obj)
{
    // Walks the whole chain, since several nested events can concern the same object. Records stay
    // linked, so later ends still pop in order.
    for (t_eventcontext *c = t_current_context; c; c = c->e_previous)
        if (c->e_object == obj)
            c->e_object = nullptr;
}

} // extern "C"
