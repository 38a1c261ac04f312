/*
** A record's own value change on its way to the hub: the one call through which the value interface hands a
** new value to the hub as the record's automation value. Invariant: without a hub nothing moves (a record
** outside every hub keeps its value); the value stored is clipped and stepped.
*/
#ifndef PLIX_PARAMS_OBJECT_PARAM_AUTOMATION_H
#define PLIX_PARAMS_OBJECT_PARAM_AUTOMATION_H

#include "params/param_object.h"

PLIX_EXTERN_C_BEGIN

/* The record reports a new linear value of its own: clipped, stepped, kept as automation value and output at
** the record's logical time. Nothing without a hub. */
void param_object_set_automation_value(t_param_object *x, double value);

PLIX_EXTERN_C_END

#endif
