/*
** The main-thread pump. The spacing of a kind is measured from the end of its previous run; a run clears a
** kind's flag before serving it, so what the service asks for again stays pending and is scheduled by the
** run's own end. Requests held back stay pending: the poll in overdrive, so each run schedules the next one;
** the queue and the poll inside the debugger's trace loop, which ask for no run (the loop would serve only
** the pump) until the queue is asked for again, as the trace loop's end does.
*/
#include "shell/runner/mainpump.h"

#include "kernel/memory/saturate.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <new>

struct mainpump {
    mainpump_host host;
    std::recursive_mutex lock;
    bool schedDequeuePending = false;
    bool sysqelemDequeuePending = false;
    bool schedPollPending = false;
    bool messagePosted = false;
    bool insideInvoke = false;
    bool firstTimeInitDone = false;
    double eventInterval = MAINPUMP_EVENTINTERVAL;
    double sysqelemInterval = MAINPUMP_SYSQELEMINTERVAL;
    // Only the main thread touches these three.
    double lastSchedDequeueTime = 0;
    double lastSysqelemDequeueTime = 0;
    double lastSchedPollTime = 0;
};

namespace {

double now_of(mainpump *p)
{
    return p->host.now(p->host.ctx);
}

// Lock held.
double wait_locked(mainpump *p)
{
    const double now = now_of(p);
    const double interval = p->eventInterval;
    double wait = 0;
    if (p->schedDequeuePending) {
        const double e = std::max(0.0, now - p->lastSchedDequeueTime);
        wait = e < interval ? interval - e : 0;
    }
    if (p->sysqelemDequeuePending) {
        const double e = std::max(0.0, now - p->lastSysqelemDequeueTime);
        // Only a request younger than the age limit is a candidate; its wait is negative once the event
        // interval has passed, which makes the run go at once whatever else waits.
        if (e < p->sysqelemInterval) {
            const double c = interval - e;
            wait = wait == 0 ? c : std::min(c, wait);
        }
    }
    if (p->schedPollPending) {
        const double e = std::max(0.0, now - p->lastSchedPollTime);
        if (e < interval) {
            const double c = interval - e;
            wait = wait == 0 ? c : std::min(c, wait);
        }
    }
    return wait;
}

// Lock held.
void trigger(mainpump *p)
{
    if (p->messagePosted || p->insideInvoke)
        return;
    const double wait = wait_locked(p);
    p->messagePosted = true;
    if (wait > 1.0) {
        if (p->host.starttimer)
            p->host.starttimer(p->host.ctx, (long)plix_trunc_to_long(wait));   // the interval is any long
    } else if (p->host.post) {
        p->host.post(p->host.ctx);
    }
}

void run_unlocked(mainpump *p, std::unique_lock<std::recursive_mutex> &held, void (*fn)(void *), double *stamp)
{
    held.unlock();
    if (fn)
        fn(p->host.ctx);
    if (stamp)
        *stamp = now_of(p);
    held.lock();
}

} // namespace

extern "C" {

mainpump *mainpump_new(const mainpump_host *host)
{
    assert(host && host->now);
    if (!host || !host->now)
        return nullptr;
    auto *p = new (std::nothrow) mainpump;
    if (p)
        p->host = *host;
    return p;
}

void mainpump_free(mainpump *p)
{
    delete p;
}

void mainpump_triggerscheddequeue(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    // Asked again while still pending (held back by the trace loop), a run is asked for once more: trigger
    // asks for none while one is on its way.
    p->schedDequeuePending = true;
    trigger(p);
}

void mainpump_triggersysqelemdequeue(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    if (!p->sysqelemDequeuePending) {
        p->sysqelemDequeuePending = true;
        trigger(p);
    }
}

void mainpump_triggerschedpoll(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    if (!p->schedPollPending) {
        p->schedPollPending = true;
        trigger(p);
    }
}

void mainpump_invoke(mainpump *p)
{
    const mainpump_host &h = p->host;
    if (h.begincontext)
        h.begincontext(h.ctx);
    struct EndContext {
        const mainpump_host &h;
        ~EndContext()
        {
            if (h.endcontext)
                h.endcontext(h.ctx);
        }
    } end{h};
    std::unique_lock<std::recursive_mutex> held(p->lock);
    p->messagePosted = false;
    p->insideInvoke = true;
    if (!p->firstTimeInitDone) {
        p->firstTimeInitDone = true;
        run_unlocked(p, held, h.firsttimeinit, nullptr);
    }
    const bool tracing = h.intraceloop && h.intraceloop(h.ctx);
    if (!tracing && p->schedDequeuePending) {
        p->schedDequeuePending = false;
        run_unlocked(p, held, h.scheddequeue, &p->lastSchedDequeueTime);
    }
    // The system queue runs even inside the trace loop, so windows still redraw.
    if (p->sysqelemDequeuePending) {
        p->sysqelemDequeuePending = false;
        run_unlocked(p, held, h.sysqelemdequeue, &p->lastSysqelemDequeueTime);
    }
    const bool overdrive = h.overdrive && h.overdrive(h.ctx);
    if (!tracing && !overdrive && p->schedPollPending) {
        p->schedPollPending = false;
        run_unlocked(p, held, h.schedpoll, &p->lastSchedPollTime);
    }
    p->insideInvoke = false;
    // What the trace loop holds back asks for no run: that run would hold it back again and ask again, and the
    // loop would serve nothing but such runs, never the windows' events. The loop's end asks for the queue.
    if (p->sysqelemDequeuePending || (!tracing && (p->schedDequeuePending || p->schedPollPending)))
        trigger(p);
}

void mainpump_seteventinterval(mainpump *p, double ms)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    p->eventInterval = ms;
}

double mainpump_geteventinterval(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    return p->eventInterval;
}

double mainpump_wait(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    return wait_locked(p);
}

long mainpump_isposted(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    return p->messagePosted ? 1 : 0;
}

long mainpump_pending(mainpump *p)
{
    std::lock_guard<std::recursive_mutex> held(p->lock);
    return (p->schedDequeuePending ? 1 : 0) | (p->sysqelemDequeuePending ? 2 : 0) | (p->schedPollPending ? 4 : 0);
}

} // extern "C"
