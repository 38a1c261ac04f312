/*
** Background tasks: short jobs run off the main thread by a fixed set of four worker threads, in the
** order queued. A job is a task function and a completion function, both called on the same worker
** thread with the owner, the argument and the request. Jobs of one owner can be cancelled or joined,
** for instance before the owner is freed. A task or completion function must not cancel or join its own
** request: it would wait for itself.
*/
#ifndef PLIX_KERNEL_BACKGROUNDTASK_H
#define PLIX_KERNEL_BACKGROUNDTASK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _backgroundtask;
typedef void (*backgroundtask_fn)(void *owner, void *arg, struct _backgroundtask *request);

/* States of a request. */
enum {
    BACKGROUNDTASK_STATE_DONE = 0,    /* the task function is done; the completion function runs */
    BACKGROUNDTASK_STATE_QUEUED = 1,
    BACKGROUNDTASK_STATE_RUNNING = 2
};

/* A request, owned by the service: valid until its completion function has returned or it is cancelled. */
typedef struct _backgroundtask {
    long flags;                 /* the caller's, kept; none defined */
    long state;
    long reserved;
    void *owner;
    void *arg;
    backgroundtask_fn task;
    backgroundtask_fn complete;
} t_backgroundtask;

/* Queues a job (setting the service up on first use); *request gets it when request is not null.
   0, or -1 when out of memory or after termination (nothing queued, *request untouched). */
long backgroundtask_execute(void *owner, void *arg, backgroundtask_fn task, backgroundtask_fn complete,
                            t_backgroundtask **request, long flags);
/* Sends target the selector with the atoms in the background, then completion its own message. */
long backgroundtask_execute_method(object *target, symbol *s, long ac, atom *av, object *completion,
                                   symbol *cs, long cac, atom *cav, t_backgroundtask **request, long flags);
/* 0 when the request was still queued (neither function runs); else waits for a running one and gives 1
   (1 as well for a request the service does not know). 0 before the service is set up. */
long backgroundtask_cancel(t_backgroundtask *request);
/* Waits until the request is done: 0 when it was queued or running, -1 when already gone. */
long backgroundtask_join(t_backgroundtask *request);
void backgroundtask_purge_object(void *owner);   /* cancels the object's requests, oldest first */
void backgroundtask_join_object(void *owner);    /* joins them */
void backgroundtask_terminate(void);             /* at shutdown: joins the four threads; queued jobs never run */

PLIX_EXTERN_C_END

#endif
