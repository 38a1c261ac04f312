/*
** Parameters reached by long name through the parameter hub of an object that answers "gethub" (a patcher,
** or anything that knows its hub), without holding the parameter record: whether the name is known, the box
** that carries it, its information, and its value read or set. The calls by box are param_map_learn.h's.
** Invariants: only Float, Int and Enum records that are not orphaned answer (the hub's own rule); a value is
** set as a real value with notification, so the parameter outputs as if it had been moved. Main thread, or
** the scheduler thread for the value calls (the record decides where its output goes).
*/
#ifndef PLIX_PARAMS_GLOBAL_PARAM_ACCESS_H
#define PLIX_PARAMS_GLOBAL_PARAM_ACCESS_H

#include "kernel/types.h"
#include "params/hub/param_hub.h"

PLIX_EXTERN_C_BEGIN

/* Whether the hub knows the name; 0 without hub. */
long parameter_api_verify_paramname(object *x, symbol *name);
/* The box carrying the name's parameter, or null. */
object *parameter_api_box_fromparamname(object *x, symbol *name);
/* The hub's "api_getinfo" (info->owner: the parameter's owner object); -1 without hub or parameter. */
t_plixerr parameter_api_getinfo(object *x, symbol *name, t_param_api_info *info);
/* Sets the first atom's number as the real value, notifying: 0, or -1 without hub, owner or atom. */
t_plixerr parameter_api_setvalue(object *x, symbol *name, long ac, atom *av);
/* One float atom with the real (or normalised) value in *av (sysmem, the caller frees it; *ac 1): 0, or -1. */
t_plixerr parameter_api_getvalue(object *x, symbol *name, long *ac, atom **av);
t_plixerr parameter_api_getnormalizedvalue(object *x, symbol *name, long *ac, atom **av);

PLIX_EXTERN_C_END

#endif
