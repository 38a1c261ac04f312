/*
** The process's life around the message loop, and the headless loop used when there is no display. The
** headless loop sleeps in poll(2) on a wake pipe until a post, the one-shot timer's deadline or a quit; a
** post or timer from another thread writes one byte to wake it. SIGINT and SIGTERM are blocked on every
** thread and taken by a watcher thread with sigwait, which turns each into a "quit" to the application object
** on the main-thread queue, so shutdown runs on the main thread in the shutdown list's order. The watcher runs
** before the start-up: a request that comes before the application object can take it is kept and sent once
** it can.
*/
#include "shell/runner/runner.h"

#include "app/appobject/appobject.h"
#include "devices/web/webengine.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/handover.h"
#include "shell/startup/startup.h"
#include "console/postrow.h"
#include "files/files.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <climits>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool s_startupRan = false;
bool s_webengine = false; // an embedded web engine started (never, here)

/* ---- The headless loop ---- */

int s_wake[2] = {-1, -1};
std::mutex s_headlesslock;
bool s_posted = false;
double s_deadline = -1;   // system-timer ms; -1: no timer armed
std::atomic<bool> s_headlessquit{false};

void wake()
{
    if (s_wake[1] >= 0) {
        const char b = 1;
        // A full pipe already holds a wake-up; nothing is lost when this write fails.
        [[maybe_unused]] ssize_t r = ::write(s_wake[1], &b, 1);
    }
}

void headless_post()
{
    {
        std::lock_guard<std::mutex> held(s_headlesslock);
        s_posted = true;
    }
    wake();
}

void headless_starttimer(long ms)
{
    {
        std::lock_guard<std::mutex> held(s_headlesslock);
        s_deadline = systimer_gettime() + (double)ms;
    }
    wake();
}

void headless_quit()
{
    s_headlessquit.store(true);
    wake();
}

void runner_invokepump()
{
    if (t_plixapplication *app = plixapplication_get())
        if (app->eventHandler)
            mainpump_invoke(app->eventHandler);
}

// One pass: sleeps until something is due (at most max_ms when max_ms >= 0), then serves it.
void headless_iterate(long max_ms)
{
    int timeout = -1;
    {
        std::lock_guard<std::mutex> held(s_headlesslock);
        if (s_posted) {
            timeout = 0;
        } else if (s_deadline >= 0) {
            const double left = s_deadline - systimer_gettime();
            timeout = left <= 0 ? 0 : left >= (double)INT_MAX ? INT_MAX : (int)std::ceil(left);
        }
    }
    if (max_ms >= 0 && (timeout < 0 || timeout > max_ms))
        timeout = (int)max_ms;
    if (!s_headlessquit.load()) {
        pollfd p{s_wake[0], POLLIN, 0};
        if (::poll(&p, 1, timeout) > 0 && (p.revents & POLLIN)) {
            char buf[64];
            while (::read(s_wake[0], buf, sizeof buf) > 0) {
            }
        }
    }
    bool run = false;
    {
        std::lock_guard<std::mutex> held(s_headlesslock);
        if (s_posted) {
            s_posted = false;
            run = true;
        }
        if (s_deadline >= 0 && systimer_gettime() >= s_deadline) {
            s_deadline = -1;
            run = true;
        }
    }
    if (run)
        runner_invokepump();
}

long headless_dispatch(long ms)
{
    headless_iterate(ms);
    return s_headlessquit.load() ? 1 : 0;
}

const runner_loop s_headless = {headless_post, headless_starttimer, nullptr, nullptr, headless_dispatch,
                                headless_quit};

/* ---- Signals ---- */

// Both signals stay blocked on every thread, and the watcher takes them with sigwait: a handler would run on
// whichever thread the kernel picked, and under the thread sanitizer a handler landing on a thread inside a
// plain blocking call (a read, a wait) runs only when that call returns, which may be never.
std::thread s_sigthread;
bool s_signalsinstalled = false;
// Whether a request came, whether the application object takes one now (between the end of the main start-up
// and the shutdown), and whether the watcher is to end: all under the lock, so a request is sent exactly when
// both of the first hold.
std::mutex s_siglock;
bool s_quitasked = false;
bool s_quittaken = false;
bool s_sigstop = false;

void quit_on_main(void *, symbol *, short, atom *)
{
    if (t_plix *x = plix_get())
        object_method_typed(x, csym_quit, 0, nullptr, nullptr);
    else
        runner_requestquit();
}

void send_quit()
{
    defer_low(nullptr, PLIX_METHOD(quit_on_main), nullptr, 0, nullptr);
}

sigset_t quit_signals()
{
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    return both;
}

void signal_watch()
{
    const sigset_t both = quit_signals();
    for (;;) {
        int sig = 0;
        if (sigwait(&both, &sig) != 0)
            continue;
        std::lock_guard<std::mutex> held(s_siglock);
        if (s_sigstop)
            return;
        s_quitasked = true;
        if (s_quittaken)
            send_quit();
    }
}

// From now on (taken) or no longer (not) a request goes to the application object; one kept meanwhile is
// sent now.
void signals_taken(bool taken)
{
    std::lock_guard<std::mutex> held(s_siglock);
    s_quittaken = taken;
    if (taken && s_quitasked)
        send_quit();
}

std::vector<const char *> arguments_of(int argc, const char *const *argv)
{
    std::vector<const char *> args;
    for (int i = 1; i < argc; i++)
        args.push_back(argv[i]);
    return args;
}

} // namespace

extern "C" {

void runner_blocksignals(void)
{
    const sigset_t both = quit_signals();
    pthread_sigmask(SIG_BLOCK, &both, nullptr);
}

void runner_installsignals(void)
{
    if (s_signalsinstalled)
        return;
    runner_blocksignals();
    s_sigthread = std::thread(signal_watch);
    s_signalsinstalled = true;
}

void runner_removesignals(void)
{
    if (!s_signalsinstalled)
        return;
    signals_taken(false);
    {
        std::lock_guard<std::mutex> held(s_siglock);
        s_sigstop = true;
    }
    // The shutdown is the quit already asked for: a later request stays pending, blocked, until the process
    // ends, and never cuts the shutdown short.
    pthread_kill(s_sigthread.native_handle(), SIGTERM);
    s_sigthread.join();
    s_signalsinstalled = false;
    std::lock_guard<std::mutex> held(s_siglock);
    s_sigstop = false;
    s_quitasked = false;
}

long runner_hasdisplay(void)
{
    const char *x = std::getenv("DISPLAY");
    const char *w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w) ? 1 : 0;
}

void runner_earlyinitialize(long have)
{
    runner_installsignals();
    plix_early_startup_having(have);
    // An embedded web engine would start here; pages run in their own program, so the answer is none.
    if (plix_cef_isavailable())
        s_webengine = plix_cef_startup() >= 0;
}

long runner_initialise(int argc, const char *const *argv, long have)
{
    std::vector<const char *> args = arguments_of(argc, argv);
    cmdline_keep(args.data(), (long)args.size());
    s_startupRan = true;
    if (plix_mainstartup(have) != 0) {
        runner_requestquit();
        return -1;
    }
    if (plixapplication_init() != 0) {
        error("start-up failed at plixapplication_init: shutting down what started");
        runner_requestquit();
        return -1;
    }
    runner_installsignals();
    // With another instance already listening (it started meanwhile), this one simply runs on its own.
    handover_startserver(nullptr);
    plixapp_processcommandline(args.data(), (long)args.size());
    // A request that came during the start-up goes after what the command line queued.
    signals_taken(true);
    return 0;
}

void runner_shutdown(void)
{
    plix_cef_shutdown();
    handover_stopserver();
    runner_removesignals();
    plixapplication_release();
    if (s_startupRan)
        plix_shutdown();
    // A clean quit leaves nothing behind: the next launch would only sweep the folder of a process gone.
    path_removetempfolder();
}

int runner_main_headless(int argc, const char *const *argv)
{
    if (::pipe2(s_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    runner_setloop(&s_headless);
    runner_earlyinitialize(STARTUP_NEEDS_LOOP);
    post("no display: running without windows");
    const long failed = runner_initialise(argc, argv, STARTUP_NEEDS_LOOP);
    while (!failed && !s_headlessquit.load())
        headless_iterate(-1);
    runner_shutdown();
    runner_setloop(nullptr);
    ::close(s_wake[0]);
    ::close(s_wake[1]);
    s_wake[0] = s_wake[1] = -1;
    return failed ? 1 : 0;
}

} // extern "C"
