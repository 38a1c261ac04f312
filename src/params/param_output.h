/*
** Parameter output timing: setting states (kind-9 event contexts of the calling thread with the record as
** data: 0 processing, 1 on the way to the automation value, 2 the owner's value being written by the record,
** 3 the owner's own set running, conversion only), the data clock and data queue element, the tick, the
** output step and the write into the owner. Invariants: states nest per thread and are closed where opened;
** a state of one thread never blocks another.
*/
#ifndef PLIX_PARAMS_PARAM_OUTPUT_H
#define PLIX_PARAMS_PARAM_OUTPUT_H

#include "params/param_object.h"

PLIX_EXTERN_C_BEGIN

struct _clock;
struct _qelem;
struct _scheduler;

/* A clock (or main-thread queue element) that calls callback(target, arg). */
typedef struct _param_dataclock {
    object ob;
    object *target;
    method callback;
    long arg;
    struct _clock *clock;
} t_param_dataclock;

typedef struct _param_dataqelem {
    object ob;
    object *target;
    method callback;
    long arg;
    struct _qelem *qelem;
} t_param_dataqelem;

/* Registers "dataclock" and "dataqelem" ("nobox"); once. 0. */
long param_datatimers_init(void);
t_param_dataclock *param_dataclock_new(object *target, method callback);
t_param_dataclock *param_dataclock_new_withscheduler(object *target, method callback, struct _scheduler *s);
t_param_dataqelem *param_dataqelem_new(object *target, method callback);

/* ---- Setting states. The state of x on this thread (-1 none), its notify flag (1 when none is open). */
long param_get_setting_state(t_param_object *x);
long param_get_notify_state(t_param_object *x);
void param_begin_setting_state(t_param_object *x, long state, long notify);
void param_end_setting_state(t_param_object *x);
long object_parameter_is_in_endrestorepreset(object *device);
long object_parameter_enable_inmapping(void);

/* ---- Output. */
void param_object_tick(t_param_object *x, long force, double now);
void param_object_tick_finish(t_param_object *x, double now);
/* The value the output step writes: the automation value under the modulation mode. */
double param_object_modulated(t_param_object *x);
void param_object_speedlim_cfn(t_param_object *x, long notify);
void param_object_defer_set(t_param_object *x, long notify);
void param_object_defer_qfn(t_param_object *x, long notify);
void param_object_do_defer_qelem(t_param_object *x, long notify);
void param_object_parameter_tarvixval_setter(t_param_object *x, double linear);
void param_object_tarvix_gesture_begin(t_param_object *x);
void param_object_tarvix_gesture_begin_qfn(t_param_object *x);

PLIX_EXTERN_C_END

#endif
