/*
** The class parameter interface: what a class does at set-up to take part in the parameter system. It gets
** "parameter_enable" and "parameter_mappable"; its messages may be wrapped so that an instance in parameter
** mode stores each value it receives as its parameter value; it may give default settings (its parameter
** prototype); and it may describe how an instance that is not a parameter can still be mapped: a range, fixed,
** from functions or from two attributes (or a size), and for toggle-like classes a list of items, read and
** written through the hidden attributes "##parameter_hasminmax##" and "##parameter_minmax##".
** Invariants: a range being applied is never applied again from inside (the "##parameter_minmax_setting##"
** mark); a read-only range is never written; a wrapped message's own handler always runs.
*/
#ifndef PLIX_PARAMS_OBJECT_CLASS_PARAMS_H
#define PLIX_PARAMS_OBJECT_CLASS_PARAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Flags of class_parameter_addmethod. */
#define PARAM_METHOD_PRE 1       /* the next argument is the pre method */
#define PARAM_METHOD_POST 2      /* then the next the post method */
#define PARAM_METHOD_HANDLER 4   /* the next argument is the handler; the function is recorded as real */
#define PARAM_METHOD_PLAIN 0x8000 /* the function itself is the handler; nothing is recorded */

/* Kinds of a mappable description (its flags' low 4 bits) and the override bit. */
#define PARAM_MAPPABLE_TOGGLE_ZEROONE 1
#define PARAM_MAPPABLE_TOGGLE_OFFON 2
#define PARAM_MAPPABLE_TOGGLE 3
#define PARAM_MAPPABLE_INT127 4
#define PARAM_MAPPABLE_INT255 5
#define PARAM_MAPPABLE_INT 6
#define PARAM_MAPPABLE_OVERRIDE 16

/* Override kinds. */
#define PARAM_OVERRIDE_ATTRS 1
#define PARAM_OVERRIDE_SIZE 2
#define PARAM_OVERRIDE_FUNCTIONS 3

typedef t_plixerr (*param_range_getfn)(object *x, double *lo, double *hi);
typedef t_plixerr (*param_range_setfn)(object *x, double lo, double hi);
typedef long (*param_hasrange_getfn)(object *x);
typedef void (*param_hasrange_setfn)(object *x, char flag);
typedef t_plixerr (*param_enum_getfn)(object *x, long *ac, atom **av); /* a new array in *av, the caller frees it */
typedef t_plixerr (*param_enum_setfn)(object *x, long ac, atom *av);   /* 0 when it took the items */

typedef struct _param_mappable {
    long flags;           /* kind | PARAM_MAPPABLE_OVERRIDE */
    long override_kind;   /* PARAM_OVERRIDE_... */
    const void *first;    /* attrs: minimum name; size: size name; functions: range getter */
    const void *second;   /* attrs: maximum name; size: read-only flag (first byte); functions: range setter */
    char readonly;        /* attrs: the range is read-only for mappings */
    param_hasrange_getfn hasrange_get;
    param_hasrange_setfn hasrange_set;
    param_enum_getfn enum_get;
    param_enum_setfn enum_set;
} t_param_mappable;

/* Gives a parameter-capable class "parameter_enable", "parameter_mappable" and the stand-ins. 0. */
t_plixerr class_parameter_init(plixclass *c);
/* (class, function, selector, flags, [handler | pre, post], type codes..., 0): -2 for a null class, else 0. */
t_plixerr class_parameter_addmethod(plixclass *c, method m, const char *selector, long flags, ...);
method class_parameter_get_override_method_for_name(symbol *selector);
void parameter_get_methods(object *x, symbol *selector, long mode, method *real, method *pre, method *post);
void parameter_default_bang(object *x);
void parameter_default_int(object *x, t_atom_long n);
void parameter_default_float(object *x, double f);
void parameter_default_anything(object *x, symbol *s, long ac, atom *av);
void parameter_default_anything_post(object *x, symbol *s, long ac, atom *av);
/* Class defaults by info index in the class's parameter prototype; -1 for an unnamed index or no prototype. */
t_plixerr class_parameter_setinfo(plixclass *c, long index, long ac, atom *av);
t_plixerr class_parameter_getinfo(plixclass *c, long index, long *ac, atom **av);
t_plixerr class_parameter_mappable(plixclass *c, const t_param_mappable *d);

/* ---- The hidden range attributes and what reads them. */
t_plixerr object_parameter_hasminmax_get(object *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_hasminmax_set(object *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_minmax_get(object *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_minmax_set(object *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_override_minimum_set(object *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_override_maximum_set(object *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_override_size_set(object *x, void *attr, long ac, atom *av);
/* The object's range as a parameter range of the type (a new array the caller frees); -1 when it has none. */
t_plixerr object_parameter_range_from_minmax(object *x, long type, long *ac, atom **av);
/* Applies a parameter range to the object; *outc and *outv are the atoms to take (either the given ones or a new
** array the caller frees when *outv differs from av). */
t_plixerr object_parameter_minmax_set_fromrange(object *x, long type, atom *lo, atom *hi, long ac, atom *av,
                                                long *outc, atom **outv);
t_plixerr object_parameter_enum_toggle_zeroone(object *x, long *ac, atom **av);
t_plixerr object_parameter_enum_toggle_offon(object *x, long *ac, atom **av);
long object_parameter_hasminmax_true(object *x);
long object_parameter_hasminmax_false(object *x);

PLIX_EXTERN_C_END

#endif
