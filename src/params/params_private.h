/*
** What the parameter layer's files share and nobody else uses: the owner's methods, the Custom unit
** formatter and the look-ups of the record's class. Invariant: every function here takes a live record.
*/
#ifndef PLIX_PARAMS_PARAMS_PRIVATE_H
#define PLIX_PARAMS_PARAMS_PRIVATE_H

#include "params/param_object.h"

namespace params_private {

/* A method found by name, as the function type its class gave it. */
template <typename F> F as_fn(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

/* Float, Int and Enum: the types with a range and a numeric value. */
inline bool numeric(const t_param_object *x)
{
    return x->type == PARAM_TYPE_FLOAT || x->type == PARAM_TYPE_INT || x->type == PARAM_TYPE_ENUM;
}

/* The owner's own method of that name (its class's, not a default one), or null. */
method owner_method(t_param_object *x, const char *name);

/* Reformats buf (the text of real value r) through the units format; a format that cannot be made or has no
** slots gets a blank and the units text appended, within size. */
void custom_units(t_param_object *x, char *buf, long size, double r);

/* Adds attr to class c, which owns it from then on; an attribute the class refuses is freed. True when added. */
bool add_class_attr(plixclass *c, object *attr);

/* Gives the class's attribute attrname the attribute-attribute key, a symbol translated from text. */
void add_translated_attrattr(plixclass *c, const char *attrname, const char *key, const char *text);

} // namespace params_private

#endif
