/*
** The application kernel object "plixapplication": it owns the pump, follows the application object's
** "eventinterval", and gives the nested loop ("run") and the end of the application ("quit"). The trigger
** entry points reach the pump under s_applock, which release takes before the pump is freed, so a request
** from another thread never finds a pump being deleted.
*/
#include "shell/runner/runner.h"

#include "app/appobject/appobject.h"
#include "shell/startup/startup.h"
#include "ui/interface/interface.h"
#include "ui/windows/quit/quit.h"
#include "ui/windows/window/jwind.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/pump.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/fonts/fontpanel.h"

#include <atomic>
#include <cstdlib>
#include <cassert>
#include <mutex>

namespace {

plixclass *s_class = nullptr;
t_plixapplication *s_the_app = nullptr;
// Guards s_the_app. The trigger functions hold it while the pump takes its own lock and calls the
// loop's post or starttimer, so the order is this lock, the pump's, then the loop's. It is not
// recursive: a post or starttimer that called plixapplication_get would block on itself.
std::mutex s_applock;
runner_loop s_loop{};
std::atomic<bool> s_hasloop{false};
std::atomic<bool> s_quitrequested{false};
symbol *s_sym_plix = nullptr;
symbol *s_sym_eventinterval = nullptr;

double host_now(void *)
{
    return systimer_gettime();
}

void host_post(void *)
{
    // With no loop set the call does nothing, yet the pump has already marked a run as posted and
    // asks for no other until mainpump_invoke clears the mark. The loop therefore has to be set
    // before the first trigger.
    if (s_hasloop.load() && s_loop.post)
        s_loop.post();
}

void host_starttimer(void *, long ms)
{
    if (s_hasloop.load() && s_loop.starttimer)
        s_loop.starttimer(ms);
}

void host_begincontext(void *)
{
    // Tested without s_hasloop: runs come on the main thread, and the headless table leaves this
    // member null.
    if (s_loop.begincontext)
        s_loop.begincontext();
}

void host_endcontext(void *)
{
    if (s_loop.endcontext)
        s_loop.endcontext();
}

void host_firsttimeinit(void *)
{
    // With the start-up trace on, the first run is marked too: start-up ends there for the user.
    const char *trace = std::getenv("PLIX_STARTUP_TRACE");
    // A variable that is set but empty counts as off.
    if (trace && *trace)
        cpost("Plix: first pump run\n");
    jmenu_startup();
    fontpanel_refresh();
}

void host_scheddequeue(void *)
{
    sched_dequeue();
}

void host_sysqelemdequeue(void *)
{
    sysqelem_dequeue();
}

void host_schedpoll(void *)
{
    sched_poll(1);
}

long host_intraceloop(void *)
{
    // A relaxed read is enough, since only the flag itself is used and no other data is read on
    // the strength of it.
    return __atomic_load_n(&g_msg_debug_intraceloop, __ATOMIC_RELAXED) ? 1 : 0;
}

long host_overdrive(void *)
{
    return __atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED) ? 1 : 0;
}

void trigger_queue()
{
    std::lock_guard<std::mutex> held(s_applock);
    if (s_the_app && s_the_app->eventHandler)
        mainpump_triggerscheddequeue(s_the_app->eventHandler);
}

void trigger_sysqueue()
{
    std::lock_guard<std::mutex> held(s_applock);
    if (s_the_app && s_the_app->eventHandler)
        mainpump_triggersysqelemdequeue(s_the_app->eventHandler);
}

void trigger_poll()
{
    std::lock_guard<std::mutex> held(s_applock);
    if (s_the_app && s_the_app->eventHandler)
        mainpump_triggerschedpoll(s_the_app->eventHandler);
}

// The order is queue, poll, system queue, unlike the pump's pending bits. All three have the same
// signature, so the compiler would not notice two of them swapped.
const plixapplication_pump s_pumprecord = {trigger_queue, trigger_poll, trigger_sysqueue};

double eventinterval_of_plix()
{
    t_plix *p = plix_get();
    // The attribute is a whole number of milliseconds; without an application object the pump's
    // default of 2 ms holds.
    return p ? (double)object_attr_getlong(p, s_sym_eventinterval) : MAINPUMP_EVENTINTERVAL;
}

void *plixapplication_new()
{
    auto *x = static_cast<t_plixapplication *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->runDepth = 0;
    mainpump_host host;
    plixapplication_defaulthost(&host);
    // The pump copies the host, so the local may go out of scope. A null pump is let through here
    // and caught by plixapplication_init.
    x->eventHandler = mainpump_new(&host);
    csym_plixapplication->s_thing = &x->ob;
    // Attaching is what brings the application object's attribute changes to
    // plixapplication_notify.
    if (t_plix *p = plix_get())
        object_attach_byptr(x, p);
    return x;
}

void plixapplication_free(t_plixapplication *x)
{
    if (t_plix *p = plix_get())
        object_detach_byptr(x, p);
    symbol *bound = csym_plixapplication;
    // Unbinds only its own binding, so an object bound to the symbol later keeps it.
    if (bound->s_thing == &x->ob)
        bound->s_thing = nullptr;
    mainpump_free(x->eventHandler);
    x->eventHandler = nullptr;
}

void *plixapplication_notify(t_plixapplication *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg != csym_attr_modified || !sender || sender != plix_get() || !data)
        return nullptr;
    // The data is asked for the attribute's name only; the value is read afresh from the
    // application object.
    auto *name = static_cast<symbol *>(object_method(data, csym_getname));
    if (name == s_sym_eventinterval && x->eventHandler)
        mainpump_seteventinterval(x->eventHandler, eventinterval_of_plix());
    return nullptr;
}

} // namespace

extern "C" {

void runner_setloop(const runner_loop *loop)
{
    // The table is copied before the flag is raised, so a thread that sees the flag finds the
    // whole table. A null loop only lowers the flag and leaves the old entries in place.
    if (loop)
        s_loop = *loop;
    s_hasloop.store(loop != nullptr);
}

const runner_loop *runner_getloop(void)
{
    return s_hasloop.load() ? &s_loop : nullptr;
}

void plixapplication_defaulthost(mainpump_host *h)
{
    *h = mainpump_host{nullptr,           host_now,         host_post,           host_starttimer,
                       host_begincontext, host_endcontext,  host_firsttimeinit,  host_scheddequeue,
                       host_sysqelemdequeue, host_schedpoll, host_intraceloop, host_overdrive};
}

void plixapplication_initclass(void)
{
    if (s_class)
        return;
    plixclass *c = class_new("plixapplication", PLIX_METHOD(plixapplication_new), PLIX_METHOD(plixapplication_free),
                             (long)sizeof(t_plixapplication), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(plixapplication_run), "run", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plixapplication_quit), "quit", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plixapplication_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_class = c;
    s_sym_plix = csym_plix;
    s_sym_eventinterval = csym_eventinterval;
}

long plixapplication_init(void)
{
    plixapplication_initclass();
    auto *x = static_cast<t_plixapplication *>(object_new_imp(csym_nobox, csym_plixapplication, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr));
    // An object without a pump is freed here, before s_the_app could hand it to another thread.
    if (!x || !x->eventHandler) {
        if (x)
            object_free(x);
        return -1;
    }
    // Notifications tell only of later changes, so the present value is fetched once.
    mainpump_seteventinterval(x->eventHandler, eventinterval_of_plix());
    {
        std::lock_guard<std::mutex> held(s_applock);
        s_the_app = x;
    }
    // Comes after s_the_app is set, because a trigger that finds no object drops its request.
    plixapplication_setpump(&s_pumprecord);
    // Asks for the first run, which also does the one-time set-up. Whichever request comes first
    // schedules it; the next only sets its pending flag, and the same run serves both.
    mainpump_triggersysqelemdequeue(x->eventHandler);
    mainpump_triggerscheddequeue(x->eventHandler);
    return 0;
}

void plixapplication_release(void)
{
    // Undoes the start in reverse: the record goes first, then the pointer under the lock, then
    // the object. The free is outside the lock, so code it reaches may still call
    // plixapplication_get. A second release finds null and does nothing.
    plixapplication_setpump(nullptr);
    t_plixapplication *x = nullptr;
    {
        std::lock_guard<std::mutex> held(s_applock);
        x = s_the_app;
        s_the_app = nullptr;
    }
    if (x)
        object_free(x);
}

t_plixapplication *plixapplication_get(void)
{
    // The lock covers the read alone; the pointer is good only until plixapplication_release.
    std::lock_guard<std::mutex> held(s_applock);
    return s_the_app;
}

long plixapplication_run(t_plixapplication *x)
{
    // Each nested loop remembers its own depth. With an outer loop at 1 and an inner at 2, one
    // quit lowers runDepth to 1: the inner loop sees 1 against 2 and ends after its current pass
    // of about 10 ms, while the outer still matches and goes on.
    const long depth = ++x->runDepth;
    for (;;) {
        const long quitting = s_loop.dispatch ? s_loop.dispatch(10) : 1;
        if (quitting || x->runDepth != depth)
            break;
    }
    return 0;
}

long plixapplication_quit(t_plixapplication *x, long flag)
{
    // While a nested loop runs, quit ends just the innermost one and ignores the flag.
    if (x->runDepth > 0) {
        x->runDepth--;
        return 0;
    }
    // Only the low 16 bits of the flag count, so 65536 reads as zero.
    if ((short)flag != 0)
        runner_requestquit();
    return 0;
}

long runner_quitrequested(void)
{
    return s_quitrequested.load() ? 1 : 0;
}

void runner_requestquit(void)
{
    // Stored before the loop is told, so code that runs once the loop ends already sees the
    // request. It is kept even when no loop is set.
    s_quitrequested.store(true);
    if (s_hasloop.load() && s_loop.quit)
        s_loop.quit();
}

/* The application object's quit: the windows' quit decides (refused while the debugger's trace loop runs;
** every window is asked to close, a refusal cancels) and ends the application through this kernel object.
** Without the kernel object the close of every window alone decides. Always run from the low-priority
** queue (the message table defers it); the application object's "quit" reaches it through its seam. */
void runner_quitapplication(t_plix *x, symbol *, long, atom *)
{
    if (plixapplication_get()) {
        wind_quit();
        return;
    }
    if (__atomic_load_n(&g_msg_debug_intraceloop, __ATOMIC_RELAXED))
        return;
    // Marked before the windows are asked, so their close code can see a quit under way; a refusal
    // takes the mark back.
    if (x)
        x->quitting = 1;
    if (jwind_closeall() != 0) {
        if (x)
            x->quitting = 0;
        return;
    }
    runner_requestquit();
}

} // extern "C"
