/*
** Scheduler objects: a time-ordered clock list, its logical time and the locks that guard them. The global
** scheduler serves the application; other schedulers either chain to it (their clocks live in its list under
** its locks and time) or run on their own through scheduler_run. The effective scheduler of s is the global
** one when s is chained, else s. Every thread has a current scheduler (the global one unless set).
*/
#ifndef PLIX_KERNEL_SCHEDULER_H
#define PLIX_KERNEL_SCHEDULER_H

#include "kernel/threads/systhread.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _clock;

typedef struct _scheduler {
    object s_ob;
    object *s_owner;              /* the patcher it serves; attribute "owner" */
    struct _clock *s_clocks;      /* head of its own list (unused while chained) */
    double s_time;                /* logical time; inside a run the time of the clock being run */
    double s_audiotime;           /* the audio thread's time; 0 means not set */
    double s_runstart;            /* system timer at the start of the last run or poll */
    double s_estimate;            /* the last time handed to readers outside a run */
    t_systhread_mutex s_clockmutex;
    t_critical s_critical;        /* held for a whole run or poll */
    t_ptr_int s_chained;          /* nonzero: uses the global list, locks and time */
    char s_pluginterface;         /* nonzero: every read counts as inside a run */
} t_scheduler;

enum {
    SCHEDULER_RUN_NOTIMERTHREAD = 1, /* do not mark the calling thread as a timer thread */
    SCHEDULER_RUN_LOCKED = 2         /* the caller already holds the scheduler's locks */
};

/* --- Making --- */
void scheduler_init(void);       /* the class, the thread key and the global scheduler (chained to itself) */
long scheduler_initclass(void);
t_scheduler *scheduler_new(void); /* null when it cannot be allocated */
void scheduler_free(t_scheduler *s);

/* --- Current and global --- */
t_scheduler *scheduler_get(void);
t_scheduler *scheduler_set(t_scheduler *s); /* returns the previous one (the global one when none was set) */
t_scheduler *scheduler_getglobal(void);
t_scheduler *scheduler_fromobject(void *obj); /* "#S" of the object, then of its patcher, else the global one */

/* --- Chaining and driving --- */
void scheduler_chaintoglobal(t_scheduler *s, long flag);
void scheduler_is_run_by_pluginterface(t_scheduler *s);
long scheduler_any_threads_possible(void);
void scheduler_run(t_scheduler *s, double endtime);
void scheduler_run_flags(t_scheduler *s, long flags, double endtime);
void scheduler_shift(t_scheduler *s, double delta);
void scheduler_purgeclocks(t_scheduler *s, object *owner);
/* What freeing an object does with its scheduler (null or not a scheduler: the global one; before the global
** one exists, nothing): the timer region entered (null when none) and left, the scheduler's owner (null
** when sched is no scheduler), and the object's clocks purged from its scheduler and from the global one. */
void *scheduler_freelock_enter(object *sched);
void scheduler_freelock_leave(void *region);
object *scheduler_ownerof(object *sched);
void scheduler_purgefreed(object *sched, object *x);

/* --- Time --- */
void scheduler_settime(t_scheduler *s, double time); /* null: the takeover time and the global time */
void scheduler_setaudioschedulertime(t_scheduler *s, double time);
void scheduler_getaudioschedulertime(t_scheduler *s, double *out);
void scheduler_gettime(t_scheduler *s, double *out);
void scheduler_gettime_nocache(t_scheduler *s, double *out);

/* --- The effective scheduler's parts --- */
struct _clock **scheduler_getclkset(t_scheduler *s);
t_systhread_mutex scheduler_get_clock_mutex(t_scheduler *s);
t_critical scheduler_get_timer_critical(t_scheduler *s);

/* --- The attributes "owner" and "chaintoglobal" --- */
t_plixerr scheduler_chaintoglobal_get(t_scheduler *s, void *attr, long *ac, atom **av);
t_plixerr scheduler_chaintoglobal_set(t_scheduler *s, void *attr, long ac, atom *av); /* -1 without atoms */

PLIX_EXTERN_C_END

#endif
