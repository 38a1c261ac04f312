/*
** The outlet stack guard: when an outlet call finds less than 64 KiB of stack, the cascade on that thread winds
** down and the patcher's outlets stay disabled until its error bar, shown from the main-thread queue, is
** dismissed (a patcher without a view posts the error there and works again). A process-wide counter, changed
** only by atomic adds, is non-zero while any thread winds down or any patcher is disabled.
*/
#ifndef PLIX_KERNEL_STACKGUARD_H
#define PLIX_KERNEL_STACKGUARD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The listener that re-enables a patcher's outlets when its overflow error is dismissed. */
typedef struct outlet_error_listener {
    object l_ob;
    object *l_patcher;   /* the top patcher whose outlets are disabled */
    object *l_object;    /* the object whose outlet overflowed */
    struct _qelem *l_qelem; /* shows the error on the main thread */
} t_outlet_error_listener;

object *object_top_patcher(object *x);                 /* "#P"'s top patcher, or x's own when a patcher */
object *object_top_patcher_with_fallback(object *x);   /* else through the first outlet's first connection */
void object_patcher_disableoutlets(object *x);         /* once per patcher until its error is dismissed */
long outlet_error_listener_initclass(void);
t_outlet_error_listener *outlet_error_listener_new(object *x);
void outlet_error_listener_free(t_outlet_error_listener *x);
void outlet_thread_destroy(void);                      /* frees the calling thread's guard record */
/* The calling code now runs on another stack, whose systhread_getstackbase is base: the guard's limit follows. */
void outlet_stackmoved(void *base);
long outlet_overflow_count(void);                      /* the overflow counter (diagnostics and tests) */

PLIX_EXTERN_C_END

#endif
