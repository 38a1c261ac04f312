/*
** The outlet stack guard and the retirement of connection entries and outlet snapshots. Each thread's guard
** record lives from its first outlet call until outlet_thread_destroy or the thread's end, and sits in a
** registry read by the reclaimer: what is retired at epoch t is freed once every thread then inside an outlet
** call has left it.
** The overflow counter changes only by atomic adds; patchers' outlets-disabled bytes are plain bytes.
*/
#include "kernel/ports/stackguard.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/ports_private.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <mutex>
#include <vector>

namespace ports_private {

__attribute__((tls_model("initial-exec"))) __thread guard *t_guard = nullptr;
std::atomic<int32_t> g_overflow{0};
std::atomic<int32_t> g_retired{0};

} // namespace ports_private

namespace {

const char *const k_overflow_text = "stack overflow -- outlets are disabled until this message is cleared";

struct retired_entry {
    void *item;
    void (*release)(void *item);
    uint64_t tag;
};

std::mutex s_lock;                        /* the registry and the retired list */
ports_private::guard *s_guards = nullptr;
std::vector<retired_entry> *s_retired_list = nullptr;
std::atomic<uint64_t> s_guard_epoch{1};
plixclass *s_listener_class = nullptr;

void unregister_guard(ports_private::guard *g)
{
    std::lock_guard<std::mutex> l(s_lock);
    for (ports_private::guard **p = &s_guards; *p; p = &(*p)->next)
        if (*p == g) {
            *p = g->next;
            break;
        }
}

/* Frees the thread's record when the thread ends, so threads the thread layer did not start leave nothing. */
struct guard_holder {
    ~guard_holder() { outlet_thread_destroy(); }
};
thread_local guard_holder t_holder;

void release_entry(void *item)
{
    t_dll *e = static_cast<t_dll *>(item);
    e->d_next = e->d_prev = nullptr; // already unlinked: its free function must not relink anything
    freeobject(&e->d_ob);
}

void release_snapshot(void *item)
{
    outlet_snapshot *s = static_cast<outlet_snapshot *>(item);
    for (t_dll *e = s->held, *next; e; e = next) {
        next = e->d_next;
        release_entry(e);
    }
    sysmem_freeptr(s);
}

void reclaim()
{
    using namespace ports_private;
    std::vector<retired_entry> doomed;
    {
        std::unique_lock<std::mutex> l(s_lock, std::try_to_lock);
        if (!l.owns_lock() || !s_retired_list)
            return;
        // Pairs with the fence of guard_online: a thread that went online unseen here reads only what was
        // published after the items below were unlinked.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        uint64_t oldest = UINT64_MAX;
        for (guard *g = s_guards; g; g = g->next) {
            uint64_t v = g->online.load(std::memory_order_seq_cst);
            if (v && v < oldest)
                oldest = v;
        }
        std::vector<retired_entry> &list = *s_retired_list;
        size_t kept = 0;
        for (retired_entry &r : list) {
            if (r.tag < oldest)
                doomed.push_back(r);
            else
                list[kept++] = r;
        }
        list.resize(kept);
        g_retired.fetch_sub(static_cast<int32_t>(doomed.size()), std::memory_order_relaxed);
    }
    for (retired_entry &r : doomed)
        r.release(r.item);
}

void retire_item(void *item, void (*release)(void *))
{
    using namespace ports_private;
    {
        std::lock_guard<std::mutex> l(s_lock);
        if (!s_retired_list)
            s_retired_list = new std::vector<retired_entry>();
        s_retired_list->push_back({item, release, s_guard_epoch.fetch_add(1, std::memory_order_seq_cst)});
        g_retired.fetch_add(1, std::memory_order_relaxed);
    }
    reclaim();
}

char *disabled_byte(object *patcher)
{
    return patcher ? g_ports_seams.jpatcher_outletsdisabled(patcher) : nullptr;
}

bool is_port_class(object *x, const char *name)
{
    return obex_private::valid(x) && object_classname(x) == gensym(name);
}

t_outlet_error_listener *make_listener(object *x, object *patcher);

void enable(object *patcher)
{
    using namespace ports_private;
    char *flag = disabled_byte(patcher);
    if (flag && __atomic_exchange_n(flag, 0, __ATOMIC_ACQ_REL))
        g_overflow.fetch_sub(1);
}

void disable(object *patcher, object *x)
{
    using namespace ports_private;
    char *flag = disabled_byte(patcher);
    // Two threads may wind down in the same patcher at once: only the one that sets the byte counts it.
    if (!flag || __atomic_exchange_n(flag, 1, __ATOMIC_ACQ_REL))
        return;
    g_overflow.fetch_add(1);
    make_listener(x, patcher);
}

/* On the main thread: shows the error bar, or for a patcher without a view posts the error and frees the
** listener, since no bar will ever be dismissed. */
void listener_show(t_outlet_error_listener *x)
{
    long shown = g_ports_seams.jpatcher_error_obtrusive_owner(x->l_patcher, x->l_object, k_overflow_text, &x->l_ob);
    // The message that overflowed has unwound by now, so the patcher's outlets work again rather than
    // staying dead for good.
    if (!shown)
        object_free(x);
}

/* The listener for x and its top patcher, its error queued for the main thread; null when it could not be
** made (the patcher is then enabled again and the error posted, since nothing would ever dismiss it). */
t_outlet_error_listener *make_listener(object *x, object *patcher)
{
    t_outlet_error_listener *l = outlet_error_listener_initclass() == 0
                                     ? static_cast<t_outlet_error_listener *>(object_alloc(s_listener_class))
                                     : nullptr;
    if (l) {
        l->l_object = x;
        l->l_patcher = patcher;
        l->l_qelem = qelem_new(l, PLIX_METHOD(listener_show));
        if (l->l_qelem) {
            qelem_set(l->l_qelem);
            return l;
        }
        object_free(l); // re-enables the patcher
    } else {
        enable(patcher);
    }
    object_error(x, "%s", k_overflow_text);
    return nullptr;
}

void listener_dismissed(t_outlet_error_listener *x)
{
    object_free(x);
}

} // namespace

namespace ports_private {

guard *guard_make()
{
    using namespace ports_private;
    guard *g = reinterpret_cast<guard *>(sysmem_newptrclear(sizeof(guard)));
    if (!g)
        return nullptr;
    new (&g->online) std::atomic<uint64_t>(0);
    g->limit = static_cast<char *>(systhread_getstackbase());
    (void)&t_holder; // makes the thread's holder, whose destructor frees the record
    {
        std::lock_guard<std::mutex> l(s_lock);
        g->next = s_guards;
        s_guards = g;
    }
    t_guard = g;
    return g;
}

void guard_online(guard *g)
{
    // A release store, so that a reclaimer reading this epoch also sees the thread's earlier calls as done.
    g->online.store(s_guard_epoch.load(std::memory_order_seq_cst), std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void guard_offline_slow(guard *g)
{
    if (g->overflow) {
        object *patcher = g->overflow_patcher;
        object *owner = g->overflow_owner;
        g->overflow = 0;
        g->overflow_owner = nullptr;
        g->overflow_patcher = nullptr;
        disable(patcher, owner);
        g_overflow.fetch_sub(1);
    }
    if (g_retired.load(std::memory_order_relaxed))
        reclaim();
}

bool guard_blocked(guard *g, object *owner)
{
    if (g->overflow)
        return true;
    char *flag = disabled_byte(object_top_patcher_with_fallback(owner));
    return flag && __atomic_load_n(flag, __ATOMIC_RELAXED);
}

void guard_overflow(guard *g, object *owner, void *debugstack)
{
    if (debugstack)
        while (g_ports_seams.msg_stack_count(debugstack) > 0)
            g_ports_seams.msg_stack_pop(debugstack);
    g->overflow_owner = owner;
    g->overflow_patcher = object_top_patcher_with_fallback(owner);
    g->overflow = 1;
    g_overflow.fetch_add(1);
}

void retire(t_dll *e)
{
    retire_item(e, release_entry);
}

void retire_snapshot(outlet_snapshot *s)
{
    retire_item(s, release_snapshot);
}

} // namespace ports_private

extern "C" {

object *object_top_patcher(object *x)
{
    if (!obex_private::valid(x))
        return nullptr;
    object *patcher = nullptr;
    plixclass *c = object_class(x);
    if (c && !c->c_tiny)
        object_obex_lookup(x, csym_pound_P, &patcher);
    if (!patcher && object_classname(x) == csym_jpatcher)
        patcher = x;
    if (!patcher)
        return nullptr;
    return g_ports_seams.jpatcher_get_toppatcher(patcher);
}

object *object_top_patcher_with_fallback(object *x)
{
    using namespace ports_private;
    object *top = object_top_patcher(x);
    if (top || !obex_private::valid(x))
        return top;
    plixclass *c = object_class(x);
    outlet_snapshot *s = c && !c->c_tiny && x->o_outlet ? snapshot_of(x->o_outlet) : nullptr;
    object *dest = nullptr;
    for (long i = 0; s && i < s->count && !dest; i++)
        dest = __atomic_load_n(&s->slots[i].entry->d_dest, __ATOMIC_RELAXED);
    if (!dest)
        return nullptr;
    if (is_port_class(dest, "inlet"))
        dest = reinterpret_cast<t_inlet *>(dest)->i_owner;
    else if (is_port_class(dest, "outlet"))
        dest = reinterpret_cast<t_outlet *>(dest)->o_owner;
    return object_top_patcher(dest);
}

void object_patcher_disableoutlets(object *x)
{
    disable(object_top_patcher_with_fallback(x), x);
}

long outlet_error_listener_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("outlet_error_listener", nullptr, PLIX_METHOD(outlet_error_listener_free),
                                 sizeof(t_outlet_error_listener), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, PLIX_METHOD(listener_dismissed), "errordismissed", A_CANT, 0);
        class_register(csym_nobox, c);
        s_listener_class = c;
    });
    return s_listener_class ? 0 : -1;
}

t_outlet_error_listener *outlet_error_listener_new(object *x)
{
    return make_listener(x, object_top_patcher_with_fallback(x));
}

void outlet_error_listener_free(t_outlet_error_listener *x)
{
    enable(x->l_patcher);
    qelem_free(x->l_qelem); // unqueues it when the listener goes before its error was shown
    x->l_qelem = nullptr;
}

void outlet_thread_destroy(void)
{
    using namespace ports_private;
    guard *g = t_guard;
    if (!g)
        return;
    t_guard = nullptr;
    unregister_guard(g);
    g->online.~atomic();
    sysmem_freeptr(g);
}

void outlet_stackmoved(void *base)
{
    using namespace ports_private;
    if (guard *g = t_guard)
        g->limit = static_cast<char *>(base);
}

long outlet_overflow_count(void)
{
    using namespace ports_private;
    return g_overflow.load();
}

} // extern "C"
