/*
** The process's life around the message loop, and the headless loop used when there is no display. The
** headless loop sleeps in poll(2) on a wake pipe until a post, the one-shot timer's deadline or a quit; a
** post or timer from another thread writes one byte to wake it. SIGINT and SIGTERM only write to a pipe
** from the handler; a watcher thread turns each into a "quit" to the application object on the main-thread
** queue, so shutdown runs on the main thread in the shutdown list's order. The handlers are in place before
** the start-up: a request that comes before the application object can take it is kept and sent once it can.
*/
#include "shell/runner/runner.h"

#include "app/appobject/appobject.h"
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

int s_sigpipe[2] = {-1, -1};
// The pipe's write end as the handler reads it, on whichever thread it runs, while the shutdown may close it.
std::atomic<int> s_sigwrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
std::thread s_sigthread;
bool s_signalsinstalled = false;
// Whether a request came, and whether the application object takes one now (between the end of the main
// start-up and the shutdown): both under the lock, so a request is sent exactly when both hold.
std::mutex s_siglock;
bool s_quitasked = false;
bool s_quittaken = false;

extern "C" void on_signal(int sig)
{
    const int saved = errno;
    const char b = (char)sig;
    if (const int fd = s_sigwrite.load(); fd >= 0) {
        [[maybe_unused]] ssize_t r = ::write(fd, &b, 1);
    }
    errno = saved;
}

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

void signal_watch(int fd)
{
    char b = 0;
    for (;;) {
        const ssize_t r = ::read(fd, &b, 1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return;  // the write end closed: the shutdown
        std::lock_guard<std::mutex> held(s_siglock);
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

sigset_t quit_signals()
{
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    return both;
}

void apply_handlers()
{
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A mask inherited from the launching process would keep the request from ever arriving.
    const sigset_t both = quit_signals();
    pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
}

// The watcher never takes the signals itself: a handler run on the thread whose read only that handler's
// byte can end may be held back until the read ends (the thread sanitizer runs handlers outside its blocking
// calls late), and the request would wait for ever.
std::thread start_watcher(int fd)
{
    const sigset_t both = quit_signals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &both, &before);
    std::thread t(signal_watch, fd);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return t;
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

void runner_installsignals(void)
{
    if (!s_signalsinstalled) {
        // Never blocking: a handler must not wait on a watcher that is slow to drain.
        if (::pipe2(s_sigpipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        ::fcntl(s_sigpipe[0], F_SETFL, 0);
        s_sigwrite.store(s_sigpipe[1]);
        s_sigthread = start_watcher(s_sigpipe[0]);
        s_signalsinstalled = true;
    }
    // Again on a later call: the GUI library puts a handler of its own on SIGINT when its loop is made.
    apply_handlers();
}

void runner_removesignals(void)
{
    if (!s_signalsinstalled)
        return;
    signals_taken(false);
    // The shutdown is the quit already asked for: a later request has nothing left to ask, and the default
    // action would cut the shutdown short.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, nullptr);
    sigaction(SIGTERM, &ignore, nullptr);
    // The watcher ends at the pipe's end (a stop byte could find the pipe full).
    s_sigwrite.store(-1);
    ::close(s_sigpipe[1]);
    s_sigpipe[1] = -1;
    if (s_sigthread.joinable())
        s_sigthread.join();
    ::close(s_sigpipe[0]);
    s_sigpipe[0] = -1;
    s_signalsinstalled = false;
    std::lock_guard<std::mutex> held(s_siglock);
    s_quitasked = false;
}

long runner_hasdisplay(void)
{
    const char *x = std::getenv("DISPLAY");
    const char *w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w) ? 1 : 0;
}

void runner_earlyinitialize(void)
{
    runner_installsignals();
    plix_early_startup();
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
    runner_earlyinitialize();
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
