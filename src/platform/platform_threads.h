/*
** Linux thread services under the kernel's thread layer: kernel thread ids, priorities on nice values or a
** real-time policy, stack bounds, denormal flushing, monotonic timed waits and sleeps.
** Everything here acts on the calling thread unless a pthread_t is passed; nothing here allocates kernel blocks.
*/
#ifndef PLIX_PLATFORM_PLATFORM_THREADS_H
#define PLIX_PLATFORM_PLATFORM_THREADS_H

#include <pthread.h>
#include <spawn.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Identity ---- */

pid_t platform_thread_tid(void);          /* the kernel's id of the calling thread */
int platform_thread_isprocessmain(void);  /* 1 on the thread the process started on */
/* Threads whose priority other threads may set must be registered (the kernel id is not reachable from a
   pthread_t). Unregister before the thread ends. */
void platform_thread_register(void);
void platform_thread_unregister(void);

/* ---- The process ---- */

/* A write to a pipe or socket whose reader is gone fails with EPIPE instead of ending the process: not every
   writer in the process asks for that per write (the GUI library's message queue writes to its socket pair
   while another thread may be closing it, the X library writes to the display's socket, the console mirror
   to standard output). Left alone when a handler of someone else's is installed. Call before the first
   thread starts; calling it again does nothing. */
void platform_ignore_brokenpipes(void);
/* The application blocks its quit signals on every thread and takes them on one (the runner's watcher); a
   child would inherit the block and never hear them. platform_spawnattr_init makes a spawn attribute (to be
   destroyed with posix_spawnattr_destroy) that gives the child an empty mask: 0 or an error number;
   platform_child_unblocksignals does the same in a forked child before it execs. */
int platform_spawnattr_init(posix_spawnattr_t *attr);
void platform_child_unblocksignals(void);
/* Starts argv[0] (looked up on PATH) with such an attribute and never waits for it: a detached thread reaps
   the child so none is left a zombie. 0 once started, -1 when it could not be. */
int platform_spawn_reaped(char *const argv[]);

/* ---- Priorities on the -30..30 scale ---- */

/* The scale's mapping onto a system range [min, max], where max is the most urgent (may be numerically
   lower, as nice values are); truncated toward zero, not clamped. */
int platform_priority_to_system(int priority, int min, int max);
int platform_priority_from_system(int sysprio, int min, int max);
/* A thread on a real-time policy keeps it and moves within its range; any other thread moves on nice values
   (19 least urgent, -20 most). The system's error code, 0 on success; ESRCH for an unregistered other thread. */
int platform_thread_setpriority(pthread_t thread, int priority);
int platform_thread_getpriority(pthread_t thread, int *priority);
/* Moves the calling thread to SCHED_FIFO when the process may; otherwise it stays where it is and the refusal
   is written to the system log once per process. 0 when moved. */
int platform_thread_setrealtime(void);

/* ---- Stack ---- */

/* The stack the calling code runs on, lowest address and size: the thread's own, or the stack segment
   (platform_stacks) it runs on. 0 on success. */
int platform_thread_stackbounds(void **low, size_t *size);
size_t platform_process_stacklimit(void); /* soft RLIMIT_STACK; 0 when unknown or unlimited */

/* ---- Floating point ---- */

void platform_thread_flushdenormals(void); /* flush-to-zero and denormals-are-zero on the calling thread */
int platform_thread_denormalsflushed(void); /* 1 when both are on */

/* ---- Time ---- */

int platform_cond_init(pthread_cond_t *cond); /* a condition whose timed waits run on CLOCK_MONOTONIC */
/* Waits at most sec seconds plus nsec nanoseconds from now (both >= 0). 0 when woken, else ETIMEDOUT. */
int platform_cond_timedwait_relative(pthread_cond_t *cond, pthread_mutex_t *mutex, int64_t sec, long nsec);
void platform_sleep_us(uint64_t us); /* whole duration, across signal interruptions */
double platform_monotonic_ms(void);

#ifdef __cplusplus
}
#endif

#endif
