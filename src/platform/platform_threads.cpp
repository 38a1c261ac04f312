/*
** Linux thread services. Priorities of ordinary threads are nice values, which Linux keeps per kernel thread id:
** that is why threads register their id here. Timed waits and sleeps run on CLOCK_MONOTONIC so that setting the
** wall clock never stretches or cuts them.
*/
#include "platform/platform_threads.h"
#include "platform/platform_log.h"
#include "platform/platform_stacks.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

// Wraps the Linux calls for signals, child processes, thread priorities, stack bounds,
// floating-point mode and timed waiting. Its main shared state is a mutex-guarded map from
// pthread_t to kernel thread id: threads add and remove themselves, and the priority calls use it
// to find other threads. Threads on a real-time policy need no entry, because the pthread calls
// reach them directly. A condition made by the init call here belongs with the relative wait, as
// both count on the monotonic clock.
extern char **environ;

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

// Nice values: 19 is the least urgent, -20 the most.
constexpr int kNiceLeast = 19;
constexpr int kNiceMost = -20;

std::mutex &registry_mutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<pthread_t, pid_t> &registry()
{
    // Allocated once and not deleted, so threads still running during process exit can use the
    // map.
    static auto *r = new std::unordered_map<pthread_t, pid_t>();
    return *r;
}

pid_t tid_of(pthread_t thread)
{
    // The calling thread can ask the kernel for its own id, so it needs no registration. For other
    // threads, 0 means not registered.
    if (pthread_equal(thread, pthread_self()))
        return platform_thread_tid();
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto it = registry().find(thread);
    return it == registry().end() ? 0 : it->second;
}

bool is_realtime(int policy) { return policy == SCHED_FIFO || policy == SCHED_RR; }

} // namespace

extern "C" {

void platform_ignore_brokenpipes(void)
{
    struct sigaction now {};
    // Only the default action is replaced; a handler or an ignore setting already in place stays.
    if (sigaction(SIGPIPE, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int platform_spawnattr_init(posix_spawnattr_t *attr)
{
    if (const int r = posix_spawnattr_init(attr))
        return r;
    sigset_t none;
    sigemptyset(&none);
    int r = posix_spawnattr_setsigmask(attr, &none);
    // Without this flag the spawn ignores the mask stored in the attribute.
    if (!r)
        r = posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK);
    if (r)
        posix_spawnattr_destroy(attr);
    return r;
}

void platform_child_unblocksignals(void)
{
    sigset_t none;
    sigemptyset(&none);
    // exec keeps the signal mask, so it has to be cleared in the child before the new program
    // starts.
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

int platform_spawn_reaped(char *const argv[])
{
    pid_t pid = 0;
    posix_spawnattr_t attr;
    if (platform_spawnattr_init(&attr) != 0)
        return -1;
    const int r = posix_spawnp(&pid, argv[0], nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (r != 0)
        return -1;
    // The pid is captured by value because this function returns while the thread is still
    // waiting. The loop repeats only when a signal interrupts the wait.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

} // extern "C"

extern "C" {

pid_t platform_thread_tid(void)
{
    return (pid_t)syscall(SYS_gettid);
}

int platform_thread_isprocessmain(void)
{
    // On Linux the first thread's kernel id equals the process id.
    return platform_thread_tid() == getpid();
}

void platform_thread_register(void)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    registry()[pthread_self()] = platform_thread_tid();
}

void platform_thread_unregister(void)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    // A pthread_t can be reused after its thread ends; a stale entry would direct a priority
    // change at the old kernel id.
    registry().erase(pthread_self());
}

int platform_priority_to_system(int priority, int min, int max)
{
    // Maps -30..30 onto 0..1, then interpolates. On the nice range (min 19, max -20), priority 15
    // gives x = 0.75 and 4.75 - 15 = -10.25, so -10.
    double x = (priority + 30) / 60.0;
    return (int)((1.0 - x) * min + x * max);
}

int platform_priority_from_system(int sysprio, int min, int max)
{
    if (max == min)
        return 0;
    // The inverse of the mapping above, but truncation in both directions can lose a step: nice
    // -10 gives x = 29/39 and about 14.6, so a priority set as 15 reads back as 14.
    double x = (double)(sysprio - min) / (double)(max - min);
    return (int)(30.0 * x - 30.0 * (1.0 - x));
}

int platform_thread_setpriority(pthread_t thread, int priority)
{
    int policy;
    struct sched_param param;
    int err = pthread_getschedparam(thread, &policy, &param);
    if (err)
        return err;
    if (is_realtime(policy)) {
        param.sched_priority =
            platform_priority_to_system(priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
        return pthread_setschedparam(thread, policy, &param);
    }
    int nice = platform_priority_to_system(priority, kNiceLeast, kNiceMost);
    // Linux would clamp an out-of-range nice value; the scale promises a refusal instead.
    if (nice < kNiceMost || nice > kNiceLeast)
        return EINVAL;
    pid_t tid = tid_of(thread);
    if (!tid)
        return ESRCH;
    // Linux applies PRIO_PROCESS to the single thread whose kernel id is given, not to the whole
    // process.
    return setpriority(PRIO_PROCESS, (id_t)tid, nice) == 0 ? 0 : errno;
}

int platform_thread_getpriority(pthread_t thread, int *priority)
{
    int policy;
    struct sched_param param;
    int err = pthread_getschedparam(thread, &policy, &param);
    if (err)
        return err;
    if (is_realtime(policy)) {
        *priority = platform_priority_from_system(param.sched_priority, sched_get_priority_min(policy),
                                                  sched_get_priority_max(policy));
        return 0;
    }
    pid_t tid = tid_of(thread);
    if (!tid)
        return ESRCH;
    // -1 is also a valid nice value, so only errno tells it from a failure; it must be cleared
    // first.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, (id_t)tid);
    if (nice == -1 && errno)
        return errno;
    *priority = platform_priority_from_system(nice, kNiceLeast, kNiceMost);
    return 0;
}

int platform_thread_setrealtime(void)
{
    static std::atomic<bool> reported{false};
    struct sched_param param;
    std::memset(&param, 0, sizeof param);
    // High in the range, below what the system keeps for its own real-time work.
    int lo = sched_get_priority_min(SCHED_FIFO), hi = sched_get_priority_max(SCHED_FIFO);
    // With Linux's usual range of 1 to 99 this is 1 + 98 * 8 / 10 = 79.
    param.sched_priority = lo + (hi - lo) * 8 / 10;
    int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    // The exchange runs only after a failure and lets one thread through, even when several are
    // refused at once.
    if (err && !reported.exchange(true)) {
        char line[200];
        std::snprintf(line, sizeof line, "real-time scheduling refused (%s); the timer runs at normal priority\n",
                      std::strerror(err));
        cocoa_utils_outputdebugstring(line);
    }
    return err;
}

int platform_thread_stackbounds(void **low, size_t *size)
{
    // Asked first, because pthread_getattr_np describes the thread's own stack even while the code
    // runs on a segment.
    if (platform_stack_segmentbounds(low, size) == 0)
        return 0;
    pthread_attr_t attr;
    int err = pthread_getattr_np(pthread_self(), &attr);
    if (err)
        return err;
    err = pthread_attr_getstack(&attr, low, size);
    pthread_attr_destroy(&attr);
    return err;
}

size_t platform_process_stacklimit(void)
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return 0;
    return (size_t)rl.rlim_cur;
}

#if defined(__x86_64__) || defined(__i386__)
static const unsigned kMxcsrFlushBits = 0x8000 | 0x0040; /* FTZ | DAZ */

void platform_thread_flushdenormals(void)
{
    // Only these bits are added, so the rounding mode and exception masks stay as they were.
    _mm_setcsr(_mm_getcsr() | kMxcsrFlushBits);
}

int platform_thread_denormalsflushed(void)
{
    return (_mm_getcsr() & kMxcsrFlushBits) == kMxcsrFlushBits;
}
#elif defined(__aarch64__)
static const uint64_t kFpcrFlushBit = 1ull << 24; /* FZ: inputs and results */

void platform_thread_flushdenormals(void)
{
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    fpcr |= kFpcrFlushBit;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
}

int platform_thread_denormalsflushed(void)
{
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    return (fpcr & kFpcrFlushBit) != 0;
}
#else
void platform_thread_flushdenormals(void) {}
int platform_thread_denormalsflushed(void) { return 0; }
#endif

int platform_cond_init(pthread_cond_t *cond)
{
    pthread_condattr_t attr;
    int err = pthread_condattr_init(&attr);
    if (err)
        return err;
    // The clock is fixed when the condition is made. A default condition uses the wall clock, by
    // which the monotonic deadline of platform_cond_timedwait_relative would normally be long
    // past.
    err = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (!err)
        err = pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
    return err;
}

// The caller must hold mutex. A return of 0 may be a spurious wakeup, so the caller has to test
// its own condition again, and each new call starts a full new interval.
int platform_cond_timedwait_relative(pthread_cond_t *cond, pthread_mutex_t *mutex, int64_t sec, long nsec)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += (time_t)sec;
    ts.tv_nsec += nsec;
    // nsec may be more than a second, hence the division: 0.7 s on the clock plus 2.5 s of nsec
    // carries 3 seconds and leaves 0.2 s.
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += ts.tv_nsec / 1000000000L;
        ts.tv_nsec %= 1000000000L;
    }
    return pthread_cond_timedwait(cond, mutex, &ts);
}

void platform_sleep_us(uint64_t us)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += (time_t)(us / 1000000u);
    ts.tv_nsec += (long)(us % 1000000u) * 1000L;
    // Both parts are below one second, so a single carry is enough.
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
    // clock_nanosleep returns its error instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

double platform_monotonic_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The starting point is arbitrary; only differences between two readings mean anything.
    return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

} // extern "C"
