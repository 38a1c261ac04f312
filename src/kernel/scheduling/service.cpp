/*
** The scheduler service over the global scheduler and the main-thread queue. A poll holds the global timer
** critical region for its whole run and the global clock mutex only while it examines and unlinks the head; the
** queue service holds the queue mutex only while it unlinks. Clock and element functions run with no lock held.
*/
#include "kernel/scheduling/service.h"
#include "kernel/seams.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/ports/outlet.h"
#include "kernel/system/sysinfo.h"
#include "kernel/time/transport.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/objects/obex.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduling_private.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/threads/systhread.h"
#include "kernel/scheduling/systimer.h"

#include <atomic>

// Neighbours that join later; absent, their part of the service is skipped.

namespace {

// Upper bound on the passes of one poll. A pass takes at most one MIDI packet and runs at most one
// clock, so 40 allows up to 40 of each before sched_takepoll gives up the timer region.
std::atomic<long> s_pollthrottle{40};
std::atomic<long> s_queuethrottle{100};
// How late a clock may be and still run at its own logical time; see the choice in sched_takepoll.
std::atomic<double> s_slop{25.0};

std::atomic<char> s_inpoll{0};
std::atomic<char> s_inqueue{0};
// Counts stops since the last restart. Nonzero means stopped; the step from 0 to 1 is the one that
// raises the alert.
std::atomic<int32_t> s_stopped{0};
std::atomic<char> s_suspended{0};
std::atomic<char> s_ignorecancel{0};
std::atomic<char> s_indialog{0};
std::atomic<char> s_closing{0};
std::atomic<char> s_takeoveractive{0};
// While this is non-null, sched_dequeue runs nothing and asks for another service instead, so the
// elements stay queued.
std::atomic<void *> s_disablequeue{nullptr};
void *s_suspendoutlet = nullptr;
std::atomic<long> s_servicecount{0};
double s_takeovertimecell = 0;

void count_event()
{
    evnum_incr();
}

void notify_transport(const char *what)
{
    object *itm = reinterpret_cast<object *>(itm_getglobal());
    if (itm)
        object_notify(itm, gensym(what), nullptr);
}

// A null atom list counts as state 0, suspended. The outlet is read when the notice runs, not when
// it was queued, and the transport is told even when there is no outlet.
void suspend_notice(void *, symbol *, short, atom *av)
{
    const t_atom_long state = av ? av->a_w.w_long : 0;
    if (s_suspendoutlet)
        outlet_int(static_cast<t_outlet *>(s_suspendoutlet), state);
    notify_transport(state ? "schedresumed" : "schedsuspended");
}

void queue_suspend_notice(long state)
{
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = state;
    defer_low(nullptr, PLIX_METHOD(suspend_notice), nullptr, 1, &a);
}

void resetcancel_call(void *, symbol *, short, atom *)
{
    sched_resetcancel();
}

/* Unlinks every clock of the global list; the clocks are dropped unset. */
void empty_global()
{
    // The head and c_holder are written atomically although the mutex is held, because
    // sched_takepoll looks at the head without it. Each clock's own link is cleared before its
    // holder, so a clock that reads as unheld no longer points into the list.
    t_scheduler *g = scheduler_getglobal();
    t_systhread_mutex m = scheduler_get_clock_mutex(g);
    systhread_mutex_lock(m);
    t_clock **head = scheduler_getclkset(g);
    while (t_clock *c = *head) {
        __atomic_store_n(head, c->c_next, __ATOMIC_RELEASE);
        c->c_next = nullptr;
        __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
    }
    systhread_mutex_unlock(m);
}

} // namespace

namespace sched_private {

void count_service()
{
    s_servicecount.fetch_add(1);
}

} // namespace sched_private

extern "C" {

// The initialiser is positional and must follow the field order of t_takeover. 44.1 is samples per
// millisecond, that is 44100 samples a second, and its reciprocal is milliseconds per sample.
t_takeover g_sched_takeover = {
    systimer_takeaction, sched_set_takeover, 0, 44.1, 1.0 / 44.1, 44.1, 1.0 / 44.1, &s_takeovertimecell,
    nullptr, &g_plix_preempt};

/* ---------------------------------------------------------------- start-up and shut-down */

void sched_init(void)
{
    // These symbols carry raw addresses or a plain number in s_thing, not objects, so a reader
    // must cast back to the right type and never send them messages. Here it is the address of the
    // variable, so an outlet stored through the symbol is the one suspend_notice uses.
    ksym_pound_suspend->s_thing = reinterpret_cast<object *>(&s_suspendoutlet);
    ksym_pound__initialenable_->s_thing = reinterpret_cast<object *>((t_ptr_int)1);
    ksym_sched_start->s_thing = reinterpret_cast<object *>(systimer_start);
    ksym___takeover->s_thing = reinterpret_cast<object *>(&g_sched_takeover);
    ksym_sched_midipacket_scheduler->s_thing = reinterpret_cast<object *>(sched_midipacket_scheduler);
    ksym_sched_disablequeue->s_thing = reinterpret_cast<object *>(sched_disablequeue);
    g_sched_takeover.t_takeaction = systimer_takeaction;
    g_sched_takeover.t_settakeover = sched_set_takeover;
    g_sched_takeover.t_samplesperms = g_sched_takeover.t_samplesperms2 = 44.1;
    g_sched_takeover.t_mspersample = g_sched_takeover.t_mspersample2 = 1.0 / 44.1;
    g_sched_takeover.t_timeptr = &s_takeovertimecell;
    g_sched_takeover.t_overdrive = &g_plix_preempt;
    sysqelem_initclass();
}

void sched_start(void)
{
    systimer_start();
}

void sched_midiinit(void)
{
    sysabout_post("Initializing MIDI");
    g_sched_midiseams.init();
}

void sched_close(void)
{
    // Set before the audio is switched off: should that end a takeover, sched_set_takeover sees
    // the flag and does not start the timer again during shut-down.
    s_closing = 1;
    object *dsp = csym_dsp->s_thing;
    if (dsp && dsp->o_magic == OB_MAGIC)
        object_attr_setlong(dsp, ksym_attr_dspstate, 0);
    systimer_stop();
    g_sched_midiseams.stop();
}

/* ---------------------------------------------------------------- the poll */

void sched_poll(long flag)
{
    double now = systimer_gettimertime();
    sched_takepoll(flag, &now);
}

// Runs what is due at *pnow: packets first, then clocks, one of each per pass. A flag of 0 sets up
// the timer thread's stack beforehand; a nonzero flag signals the timer afterwards if clocks
// remain.
void sched_takepoll(long flag, double *pnow)
{
    using namespace sched_private;
    // Every poll during a stop empties the list again, so clocks set after sched_stop are dropped
    // too, without running.
    if (s_stopped.load()) {
        empty_global();
        return;
    }
    if (flag == 0)
        systhread_timerstacksetup();
    t_scheduler *g = scheduler_getglobal();
    t_critical region = scheduler_get_timer_critical(g);
    // When the region cannot be had at once the poll is skipped, not waited for. Nothing has been
    // unlinked yet, so due clocks stay for a later poll.
    if (critical_tryenter(region) != 0)
        return;
    // The whole poll is judged against this one reading. A clock that a function sets for a later
    // time waits for another poll, however long this one takes.
    const double now = *pnow;
    const bool audio = systhread_isaudiothread() != 0;
    auto settime = [&](double t) {
        time_store(&g->s_time, t);
        if (audio)
            time_store(&g->s_audiotime, t);
    };
    settime(now);
    time_store(&g->s_runstart, systimer_gettime());
    count_event();
    s_inpoll = 1;
    const sched_midiseams &midi = g_sched_midiseams;
    bool packetpending = midi.usingdriver();
    const long throttle = s_pollthrottle.load();
    const double slop = s_slop.load();
    t_systhread_mutex m = scheduler_get_clock_mutex(g);
    for (long pass = 0; pass < throttle; pass++) {
        // The clock run in the pass before may have left its logical time here, so each pass
        // starts again from the poll's time.
        settime(now);
        if (packetpending) {
            sysmidi_packethdr hdr = {};
            sysmidi_packetdata data = {};
            if (midi.rcvpacket(&hdr, &data) != 0) {
                packetpending = false;
            } else {
                // A stamp more than 1000 behind is replaced by the present time. With now at 5000,
                // a stamp of 3900 becomes 5000, while 4200 is kept.
                double stamp = hdr.h_time < now - 1000.0 ? now : hdr.h_time;
                unsigned char *bytes = data.d_block ? data.d_block : data.d_bytes;
                sched_midipacket_scheduler(hdr.h_port, bytes, hdr.h_count, g, stamp);
                // Freed after the dispatch, since the input handlers read the bytes through the
                // port's data pointer.
                if (data.d_block)
                    sysmem_freeptr(data.d_block);
                settime(now);
            }
        }
        t_clock *due = nullptr;
        t_clock **head = scheduler_getclkset(g);
        // An empty list seen without the mutex was empty a moment ago: the pass goes on without taking the
        // lock that the drivers' threads take for every packet they queue.
        if (__atomic_load_n(head, __ATOMIC_ACQUIRE)) {
            systhread_mutex_lock(m);
            // The head is read again under the mutex, as it may have changed since the look
            // without it. The list is in time order, so if its head is not due, no other clock is.
            t_clock *c = *head;
            if (c && now >= c->c_due) {
                // With a slop of 25 and now at 1000, a clock due at 990 is 10 late and runs at its
                // c_logical, which keeps regular clocks free of polling jitter. One due at 970 is
                // 30 late and runs at 1000.
                settime(slop > now - c->c_due ? c->c_logical : now);
                // Unlinked and marked unheld before it runs, so its function can set the same
                // clock again without meeting the old entry.
                __atomic_store_n(head, c->c_next, __ATOMIC_RELEASE);
                c->c_next = nullptr;
                __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
                due = c;
            }
            systhread_mutex_unlock(m);
        }
        // The poll ends early only when no clock was due and the driver has no more packets; a
        // pass that brought just a packet goes on.
        if (due)
            clock_execute(due);
        else if (!packetpending)
            break;
    }
    settime(now);
    s_inpoll = 0;
    if (flag) {
        // The list head is written with atomic stores (under the clock mutex): whether it is empty is read
        // without the mutex, which a poll run again and again would otherwise take from the drivers' threads.
        const bool pending = __atomic_load_n(scheduler_getclkset(g), __ATOMIC_ACQUIRE) != nullptr;
        if (pending)
            systimer_signal();
    }
    critical_exit(region);
}

// Feeds one packet to the MIDI inputs at the given time. p_state keeps the last status between
// packets, and p_insysex tells that a system exclusive message is still open.
void sched_midipacket_scheduler(sysmidi_port *port, unsigned char *data, long count, t_scheduler *s,
                                double time)
{
    if (!port)
        return;
    port->p_data = data;
    port->p_count = count;
    count_event();
    // Replaced before the time is set, because scheduler_settime with null would write the
    // takeover time as well.
    if (!s)
        s = scheduler_getglobal();
    scheduler_settime(s, time);
    if (count < 1 || !data)
        return;
    const sched_midiseams &midi = g_sched_midiseams;
    const unsigned char status = data[0];
    // Real-time bytes may arrive in the middle of other messages. They are passed on alone and
    // leave p_state and p_insysex as they were, so an open system exclusive message continues
    // afterwards.
    if (status >= 0xF8) {
        unsigned char byte = status;
        midi.midiin_sendinput(1, s, port->p_state, port, &byte, 1);
        return;
    }
    midi.midiin_sendinput(2, s, port->p_state, port, data, count);
    // For 0x93, p_state[0] becomes 1 (9 without its high bit) and p_state[1] becomes 3, the
    // channel counted from 0. A packet without a status byte keeps the earlier values, which is
    // how running status works.
    if (status & 0x80) {
        port->p_state[0] = (status >> 4) & 0x7;
        port->p_state[1] = status & 0xF;
        // The data pointer stays on the status byte here, so the 0xF0 itself is sent as part of
        // the message; for other statuses it moves past it.
        if (status == 0xF0 || status == 0xF7)
            port->p_insysex = 1;
        else
            port->p_data = data + 1;
    }
    midi.stdin_sendinput(s, port->p_state, port, port->p_data);
    if (port->p_insysex) {
        // Only the bytes of this packet that lie past the data pointer are ours to read.
        const long left = count - (long)(port->p_data - data);
        // Sent before the search for 0xF7, so the packet that closes the message is still
        // delivered as part of it.
        midi.midiin_sendinput(3, s, port->p_state, port, port->p_data, left);
        for (long i = 0; i < left; i++)
            if (port->p_data[i] == 0xF7) {
                port->p_insysex = 0;
                break;
            }
    }
}

/* ---------------------------------------------------------------- the queue service */

void sched_dequeue(void)
{
    using namespace sched_private;
    if (s_disablequeue.load()) {
        plixapplication_triggerscheddequeue();
        return;
    }
    const long throttle = s_queuethrottle.load();
    count_service();
    // The key is asked about last, only if a stop by key is allowed at present. A stop made here
    // does not end this service; the queued elements below still run.
    if (!s_suspended.load() && !g_plix_disable_schedstop && !s_ignorecancel.load() &&
        CmdPeriodDown())
        sched_stop();
    s_inqueue = 1;
    count_event();
    qelem_critical_enter();
    mainqueue &q = queue();
    // The budget is the queue's length at the start, capped by the throttle. With 3 elements
    // queued, one of which sets itself again, 3 run and the new entry waits for the next service,
    // so such an element cannot hold the main thread. With 250 queued and a throttle of 100, 100
    // run.
    long budget = 0;
    for (t_qelem *e = q.head; e && budget < throttle; e = e->q_next)
        budget++;
    long ran = 0;
    while (q.head) {
        if (ran >= budget) {
            qelem_critical_exit();
            s_inqueue = 0;
            plixapplication_triggerscheddequeue();
            return;
        }
        t_qelem *e = q.head;
        q.head = e->q_next;
        // An empty queue must have its tail point at the head again, or the next element would be
        // appended to the link of one already removed.
        if (!q.head)
            q.tail = &q.head;
        e->q_next = nullptr;
        // The flag is cleared and the function and argument are copied before the mutex is
        // released. The function may then set the element again or free it, as the element is not
        // touched after this.
        e->q_set = 0;
        void *arg = e->q_arg;
        method fn = e->q_fn;
        qelem_critical_exit();
        eventcontext_begin(EVENTCONTEXT_KIND_QUEUE, 0, 0, static_cast<object *>(arg));
        fn(arg);
        eventcontext_end();
        ran++;
        qelem_critical_enter();
    }
    qelem_critical_exit();
    s_inqueue = 0;
}

// Runs no element. It returns 1 when fewer than 10 are waiting, else 0: 9 gives 1, 10 gives 0. The
// count stops at the throttle, so a throttle below 10 gives 1 for any queue.
long sched_idledequeue(void)
{
    using namespace sched_private;
    const long throttle = s_queuethrottle.load();
    s_inqueue = 1;
    long n = 0;
    qelem_critical_enter();
    for (t_qelem *e = queue().head; e && n < throttle; e = e->q_next)
        n++;
    qelem_critical_exit();
    s_inqueue = 0;
    return n < 10 ? 1 : 0;
}

// Returns the former value, so a caller can put it back when done.
void *sched_disablequeue(void *value)
{
    return s_disablequeue.exchange(value);
}

/* ---------------------------------------------------------------- settings and queries */

long sched_setpollthrottle(long value, long *old)
{
    // A value of -1 only reads the setting. A poll already running keeps the throttle it loaded at
    // its start.
    long present = s_pollthrottle.load();
    if (old)
        *old = present;
    if (value != -1)
        s_pollthrottle = value;
    return present;
}

long sched_setqueuethrottle(long value, long *old)
{
    long present = s_queuethrottle.load();
    if (old)
        *old = present;
    if (value != -1)
        s_queuethrottle = value;
    return present;
}

void sched_setslop(double *old, double value)
{
    if (old)
        *old = s_slop.load();
    if (value != -1.0)
        s_slop = value;
}

// Where scheduler threads are possible, being on the timer thread decides. Otherwise the poll flag
// counts, but only for the main thread with overdrive off; other callers get 0.
long sched_isinpoll(void)
{
    if (scheduler_any_threads_possible())
        return systhread_istimerthread();
    if (!__atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED) && systhread_ismainthread())
        return s_inpoll.load();
    return 0;
}

// The flag is set by the main thread's service, so another thread gets 0 even while that service
// runs.
long sched_isinqueue(void)
{
    return systhread_ismainthread() ? s_inqueue.load() : 0;
}

long isr(void)
{
    return systhread_istimerthread();
}

long serialno(void)
{
    return s_servicecount.load();
}

/* ---------------------------------------------------------------- stop, resume, suspend */

void sched_stop(void)
{
    if (s_stopped.fetch_add(1) != 0)
        return; // a stop is already under way or in force: one alert per stop
    empty_global();
    const char *alert = "Choose Resume to restart the scheduler.";
    if (seam_alerts_shown())
        seam_ouchstring("%s", alert);
    else
        error("%s", alert);
    notify_transport("schedsuspended");
}

void sched_restart(void)
{
    // One restart undoes any number of stops. Clocks dropped meanwhile are not set again.
    s_stopped = 0;
    notify_transport("schedresumed");
}

long sched_isstopped(void)
{
    return s_stopped.load() ? 1 : 0;
}

void sched_suspend(void)
{
    if (g_plix_debug)
        post("sched_suspend");
    // The flag holds back just the stop-key check in sched_dequeue; polls and queue services go
    // on.
    s_suspended = 1;
    queue_suspend_notice(0);
}

void sched_resume(void)
{
    if (g_plix_debug)
        post("sched_resume");
    s_suspended = 0;
    queue_suspend_notice(1);
}

// Ignoring starts at once but ends only after a delay of 1000, through resetcancel_call, so a key
// still held as a dialog closes does not stop the scheduler. The result is the previous dialog
// flag.
long sched_ignorecancel(long flag)
{
    if (flag)
        s_ignorecancel = 1;
    else
        schedule_delay(nullptr, PLIX_METHOD(resetcancel_call), 1000, nullptr, 0, nullptr);
    return s_indialog.exchange(flag != 0 ? 1 : 0);
}

void sched_resetcancel(void)
{
    s_ignorecancel = 0;
}

/* ---------------------------------------------------------------- takeover and overdrive */

void sched_set_takeover(void *p)
{
    // p serves only as on or off, and a repeated call with the same sense does nothing. With
    // overdrive on, the timer stands still during a takeover and t_time holds the time.
    if (p && !s_takeoveractive.load()) {
        if (g_plix_preempt)
            systimer_stop();
        g_sched_takeover.t_time = systimer_gettime();
        s_takeoveractive = 1;
    } else if (!p && s_takeoveractive.load()) {
        if (g_plix_preempt) {
            // The timer is set before it starts, so time continues from where the takeover left
            // it.
            systimer_settime(g_sched_takeover.t_time);
            if (!s_closing.load())
                systimer_start();
        }
        s_takeoveractive = 0;
    }
}

// Keeps the takeover's rule when overdrive changes during it: the timer runs while overdrive is
// off and stands still while it is on, with the time handed over in each direction. Equal states
// change nothing.
void sched_preempt(long oldstate, long newstate)
{
    if (!s_takeoveractive.load())
        return;
    if (oldstate && !newstate) {
        systimer_settime(g_sched_takeover.t_time);
        systimer_start();
    } else if (!oldstate && newstate) {
        systimer_stop();
        g_sched_takeover.t_time = systimer_gettime();
    }
}

/* ---------------------------------------------------------------- dumps */

void sched_takedump(void)
{
    using namespace sched_private;
    t_scheduler *g = scheduler_getglobal();
    post("time %.4f", time_load(&g->s_time));
    t_systhread_mutex m = scheduler_get_clock_mutex(g);
    // Held for the whole walk, since a poll could otherwise unlink a clock and clear its c_next
    // under the loop.
    systhread_mutex_lock(m);
    long n = 1;
    for (t_clock *c = *scheduler_getclkset(g); c; c = c->c_next)
        post("%3ld: t %8.2f %8.2f", n++, c->c_due, c->c_logical);
    systhread_mutex_unlock(m);
}

void sched_printqueue(void)
{
    using namespace sched_private;
    qelem_critical_enter();
    long i = 0;
    for (t_qelem *e = queue().head; e; e = e->q_next)
        post("%ld: %lx", i++, (unsigned long)e);
    qelem_critical_exit();
}

void sched_printthreads(void) {}

} // extern "C"
