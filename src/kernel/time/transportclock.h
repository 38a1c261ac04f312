/*
** Transport clocks: events that fire when a transport reaches a tick position. A regular clock fires once and
** leaves its transport's regular list; a permanent clock stays in the permanent list (or a named event list)
** and fires on every pass. A clock is in at most one list of one transport, and its transport field is set
** exactly while it is in one. Used on the transport's scheduler thread only.
*/
#ifndef PLIX_KERNEL_ITMCLOCK_H
#define PLIX_KERNEL_ITMCLOCK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _itm;

typedef struct _itmclock {
    object ic_ob;
    double ic_position;               /* ticks */
    method ic_fn;                     /* fn(owner) when the clock fires */
    method ic_fn2;                    /* kept, never called */
    void *ic_owner;
    t_atom_long ic_permanent;
    t_atom_long ic_quantum;           /* nonzero: a seek puts the clock on the next multiple */
    symbol *ic_eventlist;             /* named event list of a permanent clock, or null */
    struct _itm *ic_itm;              /* transport whose list holds the clock; null when not installed */
    object *ic_timevalue;             /* time value served, or null */
    t_atom_long ic_installedrunning;  /* put in a regular list while the transport ran */
} t_itmclock;

long itmclock_initclass(void);
t_itmclock *itmclock_new(void *owner, object *timevalue, method fn, method fn2, t_atom_long permanent);
void itmclock_free(t_itmclock *x);    /* unsets first */
void itmclock_set(t_itmclock *x, struct _itm *itm, symbol *eventlist, double position);
void itmclock_delay(t_itmclock *x, struct _itm *itm, symbol *eventlist, t_atom_long quantum, double delay);
void itmclock_install(t_itmclock *x, struct _itm *itm, symbol *eventlist);
void itmclock_unset(t_itmclock *x);   /* nothing when not installed */
long itm_compare(t_itmclock *a, t_itmclock *b);   /* 1 when a lies before b */
void itm_printclock(t_itmclock *x);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_ITMCLOCK_H */
