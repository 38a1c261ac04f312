/*
** The parameter attribute: an owner's "valueof" is an "attr_param" ("nobox"), an attribute object that also
** remembers its owner. Its own attributes (the attribute-attributes of "valueof") are the parameter settings:
** each reaches the owner's record through accessors, none has storage of its own; their "save", "label",
** "order" and "style" decide what the inspector shows and what is written with the box. Box classes of
** parameter-enabled objects get hidden "_parameter_..." stand-ins that forward to "valueof".
** Invariants: an attr_param's owner outlives it (the owner deletes its "valueof" before it goes); the
** stand-ins are added to a class once and only shown or hidden per object afterwards; every path text is
** bounded (PARAM_PATH_MAX) and a longer one is refused with an error.
*/
#ifndef PLIX_PARAMS_ATTRS_ATTR_PARAM_H
#define PLIX_PARAMS_ATTRS_ATTR_PARAM_H

#include "kernel/attributes/attr.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _jpatcher;

/* The longest box path a parameter answers ("obj-3.2::obj-7"). */
#define PARAM_PATH_MAX 2047

typedef struct _attr_param {
    t_attr a;
    struct _hashtab *obex; /* its attribute-attributes set per object */
    object *owner;         /* the parameter-enabled object whose "valueof" this is; not owned */
} t_attr_param;

/* Makes and registers "attr_param" with the settings as its attributes; once (later calls do nothing). 0, or
** -1 when the class cannot be made. */
long attr_param_init(void);
/* The class, null before attr_param_init. */
plixclass *attr_param_class(void);
/* A new "valueof"-like attribute of owner; null when the class is missing or allocation fails. */
t_attr_param *attr_param_new(object *owner, const char *name, symbol *type, long flags, method get, method set);
void attr_param_free(t_attr_param *x);
t_attr_param *attr_param_clone(t_attr_param *x);

/* ---- The stand-ins of a box class and their accessors. */
/* Adds the "_parameter_..." stand-ins and, when the class has none, "annotation_name". -1 without the class
** "attr_param". */
t_plixerr class_parameter_dummy_attr_init(plixclass *c);
/* One stand-in for the attr_param attribute name; -1 when it or its clone cannot be had. */
t_plixerr class_parameter_add_dummy_attr(plixclass *c, plixclass *attrclass, symbol *name);
t_plixerr object_parameter_dummy_attr_get(object *x, t_attr *attr, long *ac, atom **av);
t_plixerr object_parameter_dummy_attr_set(object *x, t_attr *attr, long ac, atom *av);
/* Shows the stand-ins that apply to x's record (parameter mode switched on), or hides them all. */
void object_parameter_enable_dummy_attrs(object *x);
void object_parameter_disable_dummy_attrs(object *x);
t_plixerr object_annotation_name_get(object *x, void *attr, long *ac, atom **av);
t_plixerr object_annotation_name_set(object *x, void *attr, long ac, atom *av);

/* The patcher's box; without one, the box of the object the patcher reports with "getassoc" (and *assoc set
** to 1). Null when neither exists. */
object *parameter_jpatcher_get_box(struct _jpatcher *p, long *assoc);

/* ---- Accessors of the settings, named after the setting (used by the class table and by tests). Each takes
** the "valueof" object; getters answer 0 (-4 when no atom can be had), setters 0 (-1 where stated). */
t_plixerr object_parameter_path_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_scriptname_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_scriptname_set(t_attr_param *x, void *attr, long ac, atom *av); /* -1 no box */
t_plixerr object_parameter_linknames_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_linknames_set(t_attr_param *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_type_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_type_set(t_attr_param *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_type_enable_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_type_enable_set(t_attr_param *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_initial_editable_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_initial_editable_set(t_attr_param *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_tarvixval_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_tarvixval_set(t_attr_param *x, void *attr, long ac, atom *av);
t_plixerr object_parameter_maxval_get(t_attr_param *x, void *attr, long *ac, atom **av);
t_plixerr object_parameter_maxval_set(t_attr_param *x, void *attr, long ac, atom *av);

PLIX_EXTERN_C_END

#endif
