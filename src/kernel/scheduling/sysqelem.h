/*
** System queue elements: a second main-thread queue for interface work (redraws), separate from the queue of
** qelem.h. Elements are objects of the class "sysqelem"; one is in the queue at most once, in the order set.
** A service runs at most the throttle (1,000) of elements and, with a negative refresh period, at most one
** service per period. Its own critical region guards the list and the set flags.
*/
#ifndef PLIX_KERNEL_SYSQELEM_H
#define PLIX_KERNEL_SYSQELEM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _sysqelem {
    object s_ob;
    void *s_value1;   /* given at creation, unused by the queue */
    void *s_value2;
    method s_fn;      /* called as fn(arg, element) */
    void *s_arg;
    char s_set;
} t_sysqelem;

long sysqelem_initclass(void);  /* "sysqelem" in "nobox"; from sched_init */
t_sysqelem *sysqelem_new(void *arg, method fn, void *value1, void *value2);
void sysqelem_set(t_sysqelem *e);     /* method "set"; asks the pump when the queue was empty */
long sysqelem_unset(t_sysqelem *e);   /* method "unset" and the free routine: 1 when it was removed */
long sysqelem_setthrottle(long value, long *old); /* -1 only reads */
void sysqelem_dequeue(void);          /* the service; main thread */

PLIX_EXTERN_C_END

#endif
