/*
** Named channels: one channel object per name (in the name's value slot) joins senders and receivers that
** share only the name. Receivers connect to the channel's outlet, or, when they run on another scheduler, to
** the outlet of the channel's peer for that scheduler; a send that crosses schedulers is copied and delivered
** by the peer's clock at the receiving scheduler's time matching the sender's. The completion function of a
** send runs once every delivery of it is done. A send delivers to the receivers connected when it began:
** receivers may connect, disconnect and let go of the channel meanwhile, and a channel object let go of during
** a send is freed when the last send using it is done.
*/
#ifndef PLIX_KERNEL_THROUGH_H
#define PLIX_KERNEL_THROUGH_H

#include "kernel/threads/systhread.h"
#include "kernel/threads/systhread_rwlock.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _clock;
struct _scheduler;

/* A channel object: the main channel of a name (scheduler null) or one of its peers. */
typedef struct _through {
    object t_ob;                     /* its outlet list holds the channel's one untyped outlet */
    symbol *t_name;
    int32_t t_refs;                  /* main: through_new calls; peer: connections made through it; atomic */
    atom *t_data;                    /* shared data (value objects) */
    t_atom_long t_datacount;
    struct _scheduler *t_scheduler;  /* null for the main channel */
    t_critical t_pendinglock;        /* guards t_pending */
    struct _linklist *t_pending;     /* delivery copies waiting for t_clock, or null */
    struct _clock *t_clock;          /* delivers the pending copies on this object's scheduler */
    t_systhread_rwlock t_peerlock;   /* lite kind, made on first use; guards t_peers */
    struct _linklist *t_peers;       /* peer channels (never freed by the list), or null */
    void *t_obex;                    /* per-object extra table ("#S": the scheduler) */
    int32_t t_busy;                  /* sends using this object, plus THROUGH_BUSY_FREED once let go of; atomic */
} t_through;

enum { THROUGH_BUSY_FREED = 0x40000000 }; /* t_busy: to be freed by the last send using it */

/* Called when every delivery of a send is done. */
typedef void (*through_completion)(void *arg);

enum { THROUGH_FLAG_NOCROSS = 1 }; /* do not deliver to receivers of other schedulers */

/* --- Making and keeping --- */
void through_initclass(void);
t_through *through_new(symbol *name);    /* the name's channel plus one reference; null, after an error, when
                                            the name's value slot holds another kind of object */
void through_detach(t_through *x);       /* drops one reference; the last frees the channel */
void through_free(t_through *x);         /* class free function */

/* --- Receivers (scheduler null: the main channel's outlet) --- */
void through_add(t_through *x, struct _scheduler *s, object *dest);
void through_rm(t_through *x, struct _scheduler *s, object *dest);
t_through *through_findpeer(t_through *x, struct _scheduler *s); /* null when none */

/* --- Shared data --- */
atom *through_newdata(t_through *x, long count); /* replaces the data with count (16-bit) uninitialised atoms */

/* --- Sending from the calling thread's current scheduler --- */
void through_bang(t_through *x);
void through_int(t_through *x, t_atom_long n);
void through_float(t_through *x, double f);
void through_list(t_through *x, symbol *s, long ac, atom *av);
void through_anything(t_through *x, symbol *s, long ac, atom *av);

/* --- Sending as from a given scheduler, with a handler told through "handlesend" and THROUGH_FLAG_... --- */
void through_scheduler_bang(t_through *x, struct _scheduler *sched, object *handler, long flags);
void through_scheduler_int(t_through *x, struct _scheduler *sched, object *handler, long flags, t_atom_long n);
void through_scheduler_float(t_through *x, struct _scheduler *sched, object *handler, long flags, double f);
void through_scheduler_list(t_through *x, struct _scheduler *sched, object *handler, long flags, symbol *s,
                            long ac, atom *av);
void through_scheduler_anything(t_through *x, struct _scheduler *sched, object *handler, long flags, symbol *s,
                                long ac, atom *av);
void through_scheduler_sendit(t_through *x, struct _scheduler *sched, object *handler, long flags, symbol *s,
                              long ac, atom *av);
void through_scheduler_sendit_extended(t_through *x, struct _scheduler *sched, object *handler, long flags,
                                       symbol *s, long ac, atom *av, through_completion fn, void *arg);

/* Sends a message out of one channel object's outlet: nothing without connections. */
void through_sendit(t_through *x, symbol *s, long ac, atom *av);

PLIX_EXTERN_C_END

#endif
