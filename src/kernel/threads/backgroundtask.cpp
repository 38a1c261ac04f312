/*
** Background tasks on four polling worker threads. One mutex guards the request list (queued, oldest
** first), the execute list (taken by a worker) and the count; the task and completion functions run
** without it. A request lives in exactly one of the two lists from queueing until it is released.
*/
#include "kernel/threads/backgroundtask.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/containers/linklist.h"
#include "kernel/services/post.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Runs caller-supplied function pairs on polling threads that the first backgroundtask_execute
// starts. That call appends a filled-in request; a worker moves it to the execute list, runs the
// task and then the completion, unlinks the request and frees it. The method variant sits on top:
// it packs two messages into a MethodCall, passes that as the request's owner and lets the
// completion free it. Cancel and join look the request's pointer up in the lists and sleep between
// looks, so they depend on a request staying listed until its completion has returned.
const int kThreads = 4;
// Idle workers and the waiting loops of cancel and join sleep this long between looks, so a job
// queued while the workers idle may start about one interval late.
const long kPollMs = 5;

t_systhread_mutex s_backgroundtask_mutex = nullptr;
t_linklist *s_backgroundtask_requestlist = nullptr;
t_linklist *s_backgroundtask_executelist = nullptr;
long s_backgroundtask_numrequests = 0;
t_systhread s_backgroundtask_thread_pool[kThreads];
bool s_backgroundtask_thread_made[kThreads];
// Raised by terminate and not lowered again: workers leave after the request in hand, and execute
// refuses new ones.
std::atomic<bool> s_backgroundtask_exit{false};
// Set last in the setup, so a caller that sees it true finds the mutex and both lists made.
std::atomic<bool> s_backgroundtask_init{false};
std::once_flag s_backgroundtask_once;

// The two messages of a method request, with private copies of both atom arrays. The completion
// function frees it, or a cancel of the queued request, or backgroundtask_execute_method when
// queueing fails.
struct MethodCall {
    object *target;
    symbol *s;
    long ac;
    atom *av;
    object *completion;
    symbol *cs;
    long cac;
    atom *cav;
};

// The caller holds the mutex, since workers move and unlink items at any time.
bool contains(t_linklist *l, void *item)
{
    return linklist_objptr2index(l, item) >= 0;
}

void backgroundtask_method_caller_free(MethodCall *m)
{
    if (!m)
        return;
    sysmem_freeptr(m->av);
    sysmem_freeptr(m->cav);
    sysmem_freeptr(m);
}

void backgroundtask_method_caller_task(void *owner, void *, t_backgroundtask *)
{
    auto *m = static_cast<MethodCall *>(owner);
    if (m->target)
        object_method_typed(m->target, m->s, m->ac, m->av, nullptr);
}

void backgroundtask_method_caller_complete(void *owner, void *, t_backgroundtask *)
{
    auto *m = static_cast<MethodCall *>(owner);
    if (m->completion)
        object_method_typed(m->completion, m->cs, m->cac, m->cav, nullptr);
    backgroundtask_method_caller_free(m);
}

bool is_method_request(const t_backgroundtask *r)
{
    // The task function serves as the type tag: only when it matches may owner be read as a
    // MethodCall.
    return r->task == backgroundtask_method_caller_task;
}

// Takes the oldest request, or gives null when none is queued. Both list changes happen under one
// lock, so cancel and join cannot look while the request is in neither list and take it for
// finished.
t_backgroundtask *backgroundtask_getrequest()
{
    t_backgroundtask *r = nullptr;
    systhread_mutex_lock(s_backgroundtask_mutex);
    if (s_backgroundtask_numrequests > 0) {
        r = static_cast<t_backgroundtask *>(linklist_getindex(s_backgroundtask_requestlist, 0));
        linklist_chuckindex(s_backgroundtask_requestlist, 0);
        linklist_append(s_backgroundtask_executelist, r);
        s_backgroundtask_numrequests--;
        r->state = BACKGROUNDTASK_STATE_RUNNING;
    }
    systhread_mutex_unlock(s_backgroundtask_mutex);
    return r;
}

void backgroundtask_completerequest(t_backgroundtask *r)
{
    // Whatever the task or its completion does is attributed to the owner of the request.
    eventcontext_begin(EVENTCONTEXT_KIND_BACKGROUNDTASK, 0, reinterpret_cast<t_ptr_int>(r->owner), nullptr);
    if (r->task)
        r->task(r->owner, r->arg, r);
    // DONE is set while the request is still in the execute list, so a join waits for the
    // completion function too.
    r->state = BACKGROUNDTASK_STATE_DONE;
    if (r->complete)
        r->complete(r->owner, r->arg, r);
    eventcontext_end();
    systhread_mutex_lock(s_backgroundtask_mutex);
    linklist_chuckobject(s_backgroundtask_executelist, r);
    systhread_mutex_unlock(s_backgroundtask_mutex);
    sysmem_freeptr(r);
}

void *backgroundtask_threadproc(void *)
{
    // The flag is tested between requests only: a job in hand is finished before the thread
    // leaves.
    while (!s_backgroundtask_exit.load()) {
        t_backgroundtask *r = backgroundtask_getrequest();
        if (!r) {
            systhread_sleep(kPollMs);
            continue;
        }
        backgroundtask_completerequest(r);
    }
    return nullptr;
}

void backgroundtask_init()
{
    // Concurrent first callers wait here until the setup is complete, so execute can lock the
    // mutex right afterwards.
    std::call_once(s_backgroundtask_once, [] {
        systhread_mutex_new(&s_backgroundtask_mutex, 0);
        s_backgroundtask_numrequests = 0;
        s_backgroundtask_requestlist = linklist_new();
        s_backgroundtask_executelist = linklist_new();
        linklist_flags(s_backgroundtask_requestlist, OBJ_FLAG_DATA);
        linklist_flags(s_backgroundtask_executelist, OBJ_FLAG_DATA);
        // A thread that cannot be made is posted and left out, and the others still serve the
        // list. Terminate joins only the threads marked here.
        for (int i = 0; i < kThreads; i++) {
            long err = systhread_create(backgroundtask_threadproc, nullptr, 0, 0, 0, &s_backgroundtask_thread_pool[i]);
            s_backgroundtask_thread_made[i] = err == 0;
            if (err)
                error("backgroundtask thread could not be created: %ld", err);
        }
        s_backgroundtask_init = true;
    });
}

// Usable for cancel and join: set up and not yet terminated.
bool running()
{
    return s_backgroundtask_init.load() && !s_backgroundtask_exit.load();
}

// An empty list gives null with ok true; null with ok false means that memory ran out. The copy is
// bitwise, so whatever an atom points to is not duplicated.
atom *backgroundtask_copy_atoms(long ac, const atom *av, bool *ok)
{
    *ok = true;
    if (ac <= 0 || !av)
        return nullptr;
    auto *copy = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)ac * sizeof(atom)));
    if (!copy) {
        *ok = false;
        return nullptr;
    }
    std::memcpy(copy, av, (size_t)ac * sizeof(atom));
    return copy;
}

// The object's requests, queued ones first, then running ones; a request matching twice is listed twice.
std::vector<t_backgroundtask *> backgroundtask_object_requestlist(void *owner)
{
    std::vector<t_backgroundtask *> out;
    systhread_mutex_lock(s_backgroundtask_mutex);
    for (t_linklist *l : {s_backgroundtask_requestlist, s_backgroundtask_executelist}) {
        for (t_llelem *e = l->l_head; e; e = e->next) {
            auto *r = static_cast<t_backgroundtask *>(e->thing);
            if (!r)
                continue;
            if (r->owner == owner)
                out.push_back(r);
            if (is_method_request(r)) {
                // The owner of a method request is its MethodCall, so the object is looked for
                // inside it, as target or as completion.
                auto *m = static_cast<MethodCall *>(r->owner);
                if (m && (m->target == owner || m->completion == owner))
                    out.push_back(r);
            }
        }
    }
    systhread_mutex_unlock(s_backgroundtask_mutex);
    return out;
}

} // namespace

extern "C" {

long backgroundtask_execute(void *owner, void *arg, backgroundtask_fn task, backgroundtask_fn complete,
                            t_backgroundtask **request, long flags)
{
    if (s_backgroundtask_exit.load())
        return -1;
    backgroundtask_init();
    auto *r = reinterpret_cast<t_backgroundtask *>(sysmem_newptrclear(sizeof(t_backgroundtask)));
    if (!r)
        return -1;
    r->flags = flags;
    r->state = BACKGROUNDTASK_STATE_QUEUED;
    r->owner = owner;
    r->arg = arg;
    r->task = task;
    r->complete = complete;
    systhread_mutex_lock(s_backgroundtask_mutex);
    // Checked again under the lock: termination may have begun meanwhile.
    if (s_backgroundtask_exit.load() || linklist_append(s_backgroundtask_requestlist, r) < 0) {
        systhread_mutex_unlock(s_backgroundtask_mutex);
        sysmem_freeptr(r);
        return -1;
    }
    if (request)
        *request = r; // before a worker can take it, so that the caller's copy is never stale on return
    // Raised under the same lock as the append, so the count agrees with the list whenever the
    // mutex is free.
    s_backgroundtask_numrequests++;
    systhread_mutex_unlock(s_backgroundtask_mutex);
    return 0;
}

long backgroundtask_execute_method(object *target, symbol *s, long ac, atom *av, object *completion,
                                   symbol *cs, long cac, atom *cav, t_backgroundtask **request, long flags)
{
    auto *m = reinterpret_cast<MethodCall *>(sysmem_newptrclear(sizeof(MethodCall)));
    if (!m)
        return -1;
    bool ok1, ok2;
    m->target = target;
    m->s = s;
    // A negative count is stored as 0, in step with the null array the copy gives for it.
    m->ac = ac > 0 ? ac : 0;
    m->av = backgroundtask_copy_atoms(ac, av, &ok1);
    m->completion = completion;
    m->cs = cs;
    m->cac = cac > 0 ? cac : 0;
    m->cav = backgroundtask_copy_atoms(cac, cav, &ok2);
    if (!ok1 || !ok2) {
        backgroundtask_method_caller_free(m);
        return -1;
    }
    // After success a worker may already have run the request and freed m, so m is not touched
    // again. Only a failure leaves it to this function.
    long err = backgroundtask_execute(m, nullptr, backgroundtask_method_caller_task,
                                      backgroundtask_method_caller_complete, request, flags);
    if (err)
        backgroundtask_method_caller_free(m);
    return err;
}

long backgroundtask_cancel(t_backgroundtask *request)
{
    if (!running())
        return 0;
    systhread_mutex_lock(s_backgroundtask_mutex);
    // Once unlinked under the lock, the request can no longer be taken by a worker, so it is
    // released outside the lock. Its completion will not run, which is why a MethodCall is freed
    // here.
    if (request && contains(s_backgroundtask_requestlist, request)) {
        linklist_chuckobject(s_backgroundtask_requestlist, request);
        s_backgroundtask_numrequests--;
        systhread_mutex_unlock(s_backgroundtask_mutex);
        if (is_method_request(request))
            backgroundtask_method_caller_free(static_cast<MethodCall *>(request->owner));
        sysmem_freeptr(request);
        return 0;
    }
    systhread_mutex_unlock(s_backgroundtask_mutex);
    // No longer queued, so it can only be waited for. The lock is dropped for each sleep because
    // the worker needs it to unlink the request. A null or unknown request ends at the first look
    // with 1.
    for (;;) {
        systhread_mutex_lock(s_backgroundtask_mutex);
        const bool busy = request && contains(s_backgroundtask_executelist, request);
        systhread_mutex_unlock(s_backgroundtask_mutex);
        if (!busy)
            return 1;
        systhread_sleep(kPollMs);
    }
}

long backgroundtask_join(t_backgroundtask *request)
{
    if (!running())
        return 0;
    // The first look decides the result: a request seen then gives 0 once it has gone, and one not
    // seen gives -1 at once.
    bool first = true, found = false;
    for (;;) {
        systhread_mutex_lock(s_backgroundtask_mutex);
        const bool there = request && (contains(s_backgroundtask_requestlist, request) ||
                                       contains(s_backgroundtask_executelist, request));
        systhread_mutex_unlock(s_backgroundtask_mutex);
        if (first)
            found = there;
        first = false;
        if (!there)
            return found ? 0 : -1;
        systhread_sleep(kPollMs);
    }
}

void backgroundtask_purge_object(void *owner)
{
    if (!running())
        return;
    // Works from a snapshot, because cancel takes the mutex itself and may sleep. Requests queued
    // after the snapshot are not covered.
    for (t_backgroundtask *r : backgroundtask_object_requestlist(owner))
        backgroundtask_cancel(r);
}

void backgroundtask_join_object(void *owner)
{
    if (!running())
        return;
    for (t_backgroundtask *r : backgroundtask_object_requestlist(owner))
        backgroundtask_join(r);
}

void backgroundtask_terminate(void)
{
    // The exchange lets one caller through. Before the setup this returns without raising the
    // flag, so a later execute can still start the service.
    if (!s_backgroundtask_init.load() || s_backgroundtask_exit.exchange(true))
        return;
    // The joins come before the mutex is freed, since workers lock it to fetch and to unlink
    // requests.
    for (int i = 0; i < kThreads; i++)
        if (s_backgroundtask_thread_made[i])
            systhread_join(s_backgroundtask_thread_pool[i], nullptr);
    // Taking the lock once more lets a queueing call that saw no exit flag finish first.
    systhread_mutex_lock(s_backgroundtask_mutex);
    systhread_mutex_unlock(s_backgroundtask_mutex);
    systhread_mutex_free(s_backgroundtask_mutex);
    s_backgroundtask_mutex = nullptr;
}

} // extern "C"
