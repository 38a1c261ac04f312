/*
** The thread layer: threads, critical regions, mutexes, conditions and thread-local keys over POSIX threads.
** Priorities run from -30 (least urgent) to 30; sleeps are in milliseconds; timed waits in seconds. Results are
** the system's codes (0 success) unless said otherwise. Every thread started here flushes denormals to zero.
*/
#ifndef PLIX_KERNEL_SYSTHREAD_H
#define PLIX_KERNEL_SYSTHREAD_H

#include "kernel/types.h"

#include <pthread.h>

PLIX_EXTERN_C_BEGIN

typedef pthread_t t_systhread;         /* the system thread identifier; 0 is no thread */
typedef void *t_systhread_mutex;       /* a mutex record made by systhread_mutex_new */
typedef void *t_systhread_cond;        /* a condition record made by systhread_cond_new */
typedef unsigned long t_systhread_key; /* a thread-local key; never 0 once made */
typedef t_systhread_mutex t_critical;  /* a recursive mutex; null or all-ones is the global region */
typedef void *(*t_systhread_entry)(void *arg);

enum {
    SYSTHREAD_MUTEX_NORMAL = 0x00000000,
    SYSTHREAD_MUTEX_ERRORCHECK = 0x00000001,
    SYSTHREAD_MUTEX_RECURSIVE = 0x00000002
};

enum { SYSTHREAD_PRIORITY_MIN = -30, SYSTHREAD_PRIORITY_DEFAULT = 0, SYSTHREAD_PRIORITY_MAX = 30 };

/* ---- Layer life ---- */

void systhread_init(void);     /* once, from the early start-up, on the main thread, before other services */
void systhread_shutdown(void); /* does nothing */

/* ---- Critical regions (recursive; one exit per entry) ---- */

void critical_new(t_critical *x); /* null pointer: nothing */
long critical_enter(t_critical x);
long critical_exit(t_critical x);
long critical_tryenter(t_critical x); /* 0 when entered, else the busy code */
void critical_free(t_critical x);     /* null ignored; the global region is never freed here */
/* The global timer critical region, made on first need. The scheduler owns it: it either adopts this region
   or publishes its own with critical_setglobal before a second thread uses the global region. */
t_critical critical_getglobal(void);
void critical_setglobal(t_critical x);

/* ---- Threads ---- */

/* Starts entry(arg) on a new thread with default attributes (stacksize and flags are ignored); a nonzero
   priority is applied first. -1 when the start record cannot be had, else the creation code; the handle is
   stored only on success. */
long systhread_create(t_systhread_entry entry, void *arg, long stacksize, long priority, long flags,
                      t_systhread *thread);
void systhread_exit(void *status); /* ends the calling thread now; no clean-up of the layer runs */
long systhread_terminate(t_systhread thread); /* does nothing; 0 */
long systhread_join(t_systhread thread, unsigned int *retval); /* -1 for no thread; low 32 bits of status */
long systhread_detach(t_systhread thread);
void systhread_sleep(long milliseconds); /* 0 or less: that many microseconds */
t_systhread systhread_self(void);
long systhread_equal(t_systhread t1, t_systhread t2);
long systhread_setpriority(t_systhread thread, int priority); /* not clamped: out of range is refused */
long systhread_getpriority(t_systhread thread);

/* ---- Per-thread marks ---- */

long systhread_ismainthread(void); /* the thread that ran systhread_init */
long systhread_istimerthread(void); /* the thread ran systhread_timerstacksetup */
long systhread_isaudiothread(void); /* begin calls outnumber end calls on this thread */
long systhread_markasaudiothread_begin(void);
long systhread_markasaudiothread_end(void);
void systhread_eliminatedenormals(void); /* flush-to-zero and denormals-are-zero for the calling thread */

/* ---- Stack (program-internal) ---- */

t_ptr_size systhread_getstacksize(void);
/* The lowest address the calling thread's stack may safely reach: its real bottom plus 64 KiB, wherever the
   caller's frame is. */
void *systhread_getstackbase(void);
void systhread_timerstacksetup(void); /* marks the calling thread as a timer thread, except the main thread */
/* Bytes of stack the caller has left above systhread_getstackbase's reserve (0 below it). */
t_ptr_size systhread_stackleft(void);
/* Runs fn(arg) right here when more than need bytes of stack are left, else on a stack segment of its own
   (platform_stacks) big enough for need and more: work that nests as deep as its input calls this at each
   level, so a thread's own stack holds only a bounded share of it. The outlet stack guard follows the
   switch. 0, or -1 when no segment could be made (fn is then not run). */
long systhread_callwithstack(t_ptr_size need, void (*fn)(void *), void *arg);

/* ---- Thread-local keys (no destructors) ---- */

long systhread_key_create(t_systhread_key *key, void (*destructor)(void *)); /* a destructor is refused: -1 */
long systhread_key_delete(t_systhread_key key);
long systhread_setspecific(t_systhread_key key, const void *value);
void *systhread_getspecific(t_systhread_key key); /* null when never set on this thread */

/* ---- Mutexes ---- */

/* Kind from the flags: 2 recursive, else 1 error-checking, else normal. Handle left null on failure. */
long systhread_mutex_new(t_systhread_mutex *pmutex, long flags);
long systhread_mutex_free(t_systhread_mutex pmutex);
long systhread_mutex_lock(t_systhread_mutex pmutex);
long systhread_mutex_unlock(t_systhread_mutex pmutex);
long systhread_mutex_trylock(t_systhread_mutex pmutex); /* nonzero when busy */
/* Locks *pmutex, creating it first when null; concurrent first calls create one mutex. */
long systhread_mutex_newlock(t_systhread_mutex *pmutex, long flags);

/* ---- Conditions ---- */

long systhread_cond_new(t_systhread_cond *pcond, long flags); /* flags ignored; handle left null on failure */
long systhread_cond_free(t_systhread_cond pcond);
long systhread_cond_wait(t_systhread_cond pcond, t_systhread_mutex pmutex);
long systhread_cond_signal(t_systhread_cond pcond);
long systhread_cond_broadcast(t_systhread_cond pcond);
/* Waits at most the timeout from now (beyond 2^31 s: 365 days). 0 when woken, else ETIMEDOUT. */
long systhread_cond_timedwait(t_systhread_cond pcond, t_systhread_mutex pmutex, double seconds);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <type_traits>

/* systhread_callwithstack for a callable: f() runs here or on a segment of its own. */
template <class F> long systhread_withstack(t_ptr_size need, F &&f)
{
    using callable = typename std::remove_reference<F>::type;
    return systhread_callwithstack(need, [](void *p) { (*static_cast<callable *>(p))(); }, &f);
}

/* One level deeper of a walk that nests as deep as its input: f() as systhread_withstack runs it, and right
   here when no segment could be made (memory is short then; a walk cut short would be worse). */
template <class F> void systhread_deeper(t_ptr_size need, F &&f)
{
    if (systhread_withstack(need, f) != 0)
        f();
}
#endif

#endif
