/*
** The object parameter interface: the calls through which an object class (built in or a plug-in) takes part
** in the parameter system. They prepare an owner for its record, make and find the record, switch parameter
** mode, read and set the value in its real, linear and normalised forms, report the owner's own changes,
** turn values into text and back, read and write settings by info index, and reach the host device.
** Invariants: an owner's record lives in its obex under "_parameter" and is the only one it has; the owner has
** a "valueof" exactly while parameter mode is on; a value set never runs while the record writes its owner
** (setting state 2); a zero range normalises to 0 (never a division by zero).
*/
#ifndef PLIX_PARAMS_OBJECT_OBJECT_PARAMS_H
#define PLIX_PARAMS_OBJECT_OBJECT_PARAMS_H

#include "kernel/types.h"
#include "params/param_object.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* Value kinds of object_parameter_value_set. */
#define PARAM_VALUE_NORMALISED 0
#define PARAM_VALUE_REAL 1
#define PARAM_VALUE_QUERY 2
#define PARAM_VALUE_NORMALISED_QUIET 3
#define PARAM_VALUE_REAL_QUIET 4

/* The info index answered by the device state. */
#define PARAM_INFO_DEVICESTATE 35

/* ---- Creation and parameter mode ---- */
/* Prepares x for a later look-up ("_parameter_initinfo"); -1 without an obex; nothing when a record exists. */
t_plixerr object_parameter_init_flags(object *x, long type, long flags);
t_plixerr object_parameter_init(object *x, long type);
t_plixerr object_parameter_alloc(object *x);
/* The record; made when there is none and create is set (null when that fails, posted on x). */
t_param_object *object_parameter_lookup(object *x, long create);
t_plixerr object_parameter_enable_get(object *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_enable_set(object *x, void *attr, long ac, atom *av);
/* Gives x its "valueof"; -1 when it cannot be made. */
t_plixerr object_parameter_enable(object *x, t_param_object *p);
void object_parameter_free(object *x);
t_plixerr object_parameter_mappable_get(object *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_mappable_set(object *x, void *attr, long ac, atom *av);
/* The saved "valueof" settings taken out of the saved attribute-attributes (the caller frees it), or null. */
struct _dictionary *object_parameter_process_obex(object *x);
void object_parameter_process_boxdict(object *x, struct _dictionary *d);
void object_parameter_dictionary_process(object *x, struct _dictionary *d);

/* ---- Values ---- */
/* kind: PARAM_VALUE_...; normalised and real are read or written as the kind says. 0; -1 refused. */
t_plixerr object_parameter_value_set(object *x, long kind, double *normalised, double *real, long report);
/* which 0 the current value, 1 the automation value; form 0 normalised, 1 linear, 2 real. */
t_plixerr object_parameter_value_get(object *x, long which, long form, double *result);
t_plixerr object_parameter_value_getvalueof(object *x, long *ac, atom **av);
t_plixerr object_parameter_value_setvalueof(object *x, long ac, atom *av, long report);
t_plixerr object_parameter_value_setvalueof_nonotify(object *x, long ac, atom *av, long report);
void object_parameter_value_changed(object *x, long report);
void object_parameter_value_changed_nonotify(object *x, long report);
void object_parameter_do_value_changed(object *x, long nonotify, long report);
t_plixerr object_parameter_current_to_initial(object *x);
t_plixerr object_valueof_get(object *x, void *attr, long *ac, atom **av);
t_plixerr object_valueof_set(object *x, void *attr, long ac, atom *av);

/* ---- Text ---- */
t_plixerr object_parameter_string_get(object *x, char **text, double linear);
t_plixerr object_parameter_stringtovalue(object *x, double *result, const char *text);

/* ---- Info ---- */
t_plixerr object_parameter_getinfo(object *x, long index, long *ac, atom **av);
t_plixerr object_parameter_setinfo(object *x, long index, long ac, atom *av);
/* Fills (index, count, atoms) from a record's notice; 1 when it counted. The caller frees *av. */
long object_parameter_notify(object *x, symbol *s, symbol *msg, void *sender, void *data, long *index, long *ac,
                             atom **av);

/* ---- Queries ---- */
t_param_object *object_parameter_getparameter(object *x);
long object_parameter_is_parameter(object *x);
long object_parameter_is_initialized(object *x);
long object_parameter_get_order(object *x);
long object_parameter_wants_focus(object *x);
object *object_parameter_get_hub(object *x);
t_plixerr object_parameter_getplugdevice(object *x, object **device);
long object_parameter_is_in_Tarvix(object *x);
long object_parameter_is_in_plixtilde(object *x);
long param_plugdevice_is_Tarvix(object *device);
long object_parameter_is_automated(object *x);

/* ---- Host context menu ---- */
void object_parameter_getcontextmenuitems(object *x, long *count, void *items, void *actions, void *data);
void object_parameter_contextaction(object *x, long item);

/* ---- Fills the object model's calls into the parameter layer; at start-up. */
void object_params_install_seams(void);

PLIX_EXTERN_C_END

#endif
