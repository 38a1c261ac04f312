/*
** The asynchronous-file worker and its request ring. One mutex guards the ring (head, count, slots) and
** the tickets: every queued request gets the next ticket, the single worker finishes them in ticket order,
** so a waiter is done exactly when the finished count passes its ticket. A slot is free again as soon as
** the worker has taken its request out, so a request is never overwritten while it waits or runs.
*/
#include "files/async/asyncfile.h"
#include "files/path.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/services/post.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_fileio.h"

#include <cassert>
#include <condition_variable>
#include <cstring>
#include <mutex>


namespace {

struct Ring {
    std::mutex lock;
    std::condition_variable work;    // the worker: a request was queued
    std::condition_variable changed; // waiters: a request finished or a slot became free
    t_asyncfile_params *slots[ASYNCFILE_RING_SIZE] = {};
    long head = 0;
    long count = 0;
    uint64_t tickets = 0;  // requests ever queued
    uint64_t finished = 0; // requests the worker has finished, in queue order
    bool running = false;
    bool stopping = false;
};

Ring &ring()
{
    static Ring *r = new Ring; // lives for the process: producers may outlive any shutdown order
    return *r;
}

std::mutex g_life; // start and stop
t_systhread g_thread = 0;
thread_local bool t_isworker = false;
thread_local bool t_incallback = false;
t_asyncfile_params *g_current = nullptr; // the request the worker took last; only the worker touches it

// Puts the request into the next slot; the caller holds the lock and has checked there is room.
uint64_t claim(Ring &r, t_asyncfile_params *p)
{
    assert(r.count < ASYNCFILE_RING_SIZE);
    long slot = (r.head + r.count) % ASYNCFILE_RING_SIZE;
    assert(r.slots[slot] == nullptr);
    r.slots[slot] = p;
    r.count++;
    r.work.notify_one();
    return ++r.tickets;
}

void wait_finished(Ring &r, std::unique_lock<std::mutex> &hold, uint64_t ticket)
{
    r.changed.wait(hold, [&] { return r.finished >= ticket; });
}

// Takes the head request out of the ring; the caller holds the lock and there is one.
t_asyncfile_params *take(Ring &r, long *slot)
{
    assert(r.count > 0);
    *slot = r.head;
    t_asyncfile_params *p = r.slots[r.head];
    r.slots[r.head] = nullptr;
    r.head = (r.head + 1) % ASYNCFILE_RING_SIZE;
    r.count--;
    r.changed.notify_all(); // a slot is free
    return p;
}

void carry_out(t_asyncfile_params *p)
{
    t_filehandle fh = p->handle ? p->handle->file : nullptr;
    switch (p->kind) {
    case ASYNCFILE_READ:
    case ASYNCFILE_WRITE: {
        if (!fh || p->count < 0 || (!p->buffer && p->count) || p->position < 0) {
            p->result = -1;
            break;
        }
        t_plixerr err = sysfile_setpos(fh, SYSFILE_FROMSTART, p->position);
        t_ptr_size n = t_ptr_size(p->count);
        if (!err)
            err = p->kind == ASYNCFILE_READ ? sysfile_readnocache(fh, &n, p->buffer)
                                            : sysfile_writenocache(fh, &n, p->buffer);
        else
            n = 0;
        p->result = err;
        p->count = long(n);
        p->done = long(n);
        break;
    }
    case ASYNCFILE_CLOSE:
        if (!fh) {
            p->result = -1;
            break;
        }
        p->result = sysfile_close(fh);
        p->handle->file = nullptr; // the record is released whatever the close answered
        break;
    case ASYNCFILE_GETEOF: {
        uint64_t eof = 0;
        p->result = fh ? sysfile_geteof(fh, &eof) : -1;
        if (fh)
            p->position = long(eof);
        break;
    }
    case ASYNCFILE_SETEOF:
        p->result = fh && p->position >= 0 ? sysfile_seteof(fh, uint64_t(p->position)) : -1;
        break;
    default:
        p->result = -1;
        break;
    }
}

void *threadproc(void *)
{
    t_isworker = true;
    Ring &r = ring();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(r.lock);
            r.work.wait(hold, [&] { return r.count > 0; });
        }
        long slot = 0;
        if (asyncfile_getrequest(&slot) < 0)
            continue;
        t_asyncfile_params *p = g_current;
        bool stop = p && p->kind == ASYNCFILE_STOP;
        if (p && !stop)
            carry_out(p);
        if (p && p->callback) {
            t_incallback = true;
            p->callback(p);
            t_incallback = false;
        }
        {
            std::lock_guard<std::mutex> hold(r.lock);
            r.finished++;
            r.changed.notify_all();
        }
        if (stop)
            return nullptr;
    }
}

// Queues a request; for kind 116 a full ring is waited out rather than refused.
t_plixerr enqueue(t_asyncfile_params *p, bool waitforroom)
{
    if (!p)
        return -1;
    bool wait = (p->flags & ASYNCFILE_FLAG_WAIT) != 0;
    if (wait && t_isworker)
        return -1; // the worker cannot wait for itself
    Ring &r = ring();
    std::unique_lock<std::mutex> hold(r.lock);
    if (!r.running || (r.stopping && p->kind != ASYNCFILE_STOP))
        return -1;
    if (r.count >= ASYNCFILE_RING_SIZE) {
        if (!waitforroom)
            return -1;
        r.changed.wait(hold, [&] { return r.count < ASYNCFILE_RING_SIZE; });
    }
    uint64_t ticket = claim(r, p);
    if (wait)
        wait_finished(r, hold, ticket);
    return 0;
}

t_plixerr waiting_call(t_asyncfile *handle, int32_t kind, long *position)
{
    t_asyncfile_params p;
    std::memset(&p, 0, sizeof p);
    p.handle = handle;
    p.kind = kind;
    p.flags = ASYNCFILE_FLAG_WAIT;
    p.position = *position;
    if (enqueue(&p, false) != 0)
        return -1;
    *position = p.position;
    return p.result;
}

} // namespace

extern "C" {

t_plixerr asyncfile_init(void)
{
    std::lock_guard<std::mutex> life(g_life);
    Ring &r = ring();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.running)
            return 0;
        assert(r.count == 0 && r.finished == r.tickets);
        r.head = 0;
        r.stopping = false;
    }
    t_systhread thread = 0;
    long err = systhread_create(threadproc, nullptr, 0, 0, 0, &thread);
    if (err) {
        error("asyncfile thread could not be created: %ld", err);
        return -1;
    }
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.running = true;
    }
    g_thread = thread;
    g_asyncfile_seams.quittask_install(PLIX_METHOD(asyncfile_terminate), nullptr);
    return 0;
}

void asyncfile_terminate(void)
{
    if (t_isworker)
        return; // a callback cannot stop the thread it runs on
    std::lock_guard<std::mutex> life(g_life);
    Ring &r = ring();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        if (!r.running)
            return;
        r.stopping = true;
    }
    t_asyncfile_params stop;
    std::memset(&stop, 0, sizeof stop);
    stop.kind = ASYNCFILE_STOP;
    stop.flags = ASYNCFILE_FLAG_WAIT;
    t_plixerr err = enqueue(&stop, true);
    assert(err == 0);
    (void)err;
    systhread_join(g_thread, nullptr);
    g_thread = 0;
    std::lock_guard<std::mutex> hold(r.lock);
    r.running = false; // stays stopping: requests are refused until the worker starts again
}

t_plixerr asyncfile_create(const char *name, short path, long permission, t_fourcc type, t_asyncfile **handle,
                           long uservalue)
{
    if (!handle)
        return -1;
    *handle = nullptr;
    if (!name || !*name || strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS)
        return PLATFORM_FILE_BADNAME;
    if (asyncfile_init() != 0)
        return -1;
    t_asyncfile *x = reinterpret_cast<t_asyncfile *>(sysmem_newptrclear(sizeof(t_asyncfile)));
    if (!x)
        return -1;
    x->uservalue = int32_t(uservalue);
    x->permission = int32_t(permission);
    short err = permission == PATH_WRITE_PERM || permission == PATH_RW_PERM
                    ? path_createsysfile(name, path, type, &x->file)
                    : path_opensysfile(name, path, &x->file, short(permission));
    if (err || !x->file) {
        sysmem_freeptr(x);
        return err ? err : -1;
    }
    *handle = x;
    return 0;
}

t_plixerr asyncfile_makerequest(t_asyncfile_params *request)
{
    return enqueue(request, false);
}

t_plixerr asyncfile_read(t_asyncfile_params *request)
{
    if (!request)
        return -1;
    request->kind = ASYNCFILE_READ;
    return enqueue(request, false);
}

t_plixerr asyncfile_write(t_asyncfile_params *request)
{
    if (!request)
        return -1;
    request->kind = ASYNCFILE_WRITE;
    return enqueue(request, false);
}

t_plixerr asyncfile_close(t_asyncfile *handle)
{
    if (!handle)
        return -1;
    if (!handle->file) {
        sysmem_freeptr(handle);
        return 0;
    }
    long unused = 0;
    t_plixerr result = waiting_call(handle, ASYNCFILE_CLOSE, &unused);
    if (handle->file)
        return -1; // not queued: the file is still open and the handle stays the caller's
    sysmem_freeptr(handle);
    return result;
}

t_plixerr asyncfile_geteof(t_asyncfile *handle, long *eof)
{
    long position = 0;
    t_plixerr result = waiting_call(handle, ASYNCFILE_GETEOF, &position);
    if (eof)
        *eof = result == 0 ? position : 0;
    return result;
}

t_plixerr asyncfile_seteof(t_asyncfile *handle, long eof)
{
    return waiting_call(handle, ASYNCFILE_SETEOF, &eof);
}

long asyncfile_getrequest(long *slot)
{
    if (!t_isworker || t_incallback || !slot)
        return -1; // only the worker's loop takes: a request taken elsewhere would never run
    Ring &r = ring();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.count == 0)
        return -1;
    g_current = take(r, slot);
    return *slot;
}

t_asyncfile_params *asyncfile_params_new(void)
{
    return reinterpret_cast<t_asyncfile_params *>(sysmem_newptrclear(sizeof(t_asyncfile_params)));
}

void asyncfile_params_default(t_asyncfile_params *request)
{
    if (request)
        std::memset(request, 0, sizeof *request);
}

void asyncfile_params_free(t_asyncfile_params *request)
{
    sysmem_freeptr(request);
}

t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn)
{
    return fn;
}

void asyncfile_callback_free(t_asyncfile_callback fn)
{
    (void)fn;
}

} // extern "C"
