/*
** Small helpers that the object classes of several folders share, kept in one place so that each has one
** definition (the sources may be compiled together in one batch). Not part of the plug-in interface.
*/
#ifndef PLIX_OBJECTS_OBJECTS_PRIVATE_H
#define PLIX_OBJECTS_OBJECTS_PRIVATE_H

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdio>

namespace objects_private {

/* The assistance buffer every box hands in. */
constexpr size_t ASSIST_SIZE = 512;

/* An assistance text into the box's buffer. */
inline void put(char *text, const char *s)
{
    std::snprintf(text, ASSIST_SIZE, "%s", s);
}

inline bool is_number(const atom *a)
{
    return atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT;
}

/* The box that holds the object ("#B"), or null for an object in no box. */
inline object *box_of(void *x)
{
    object *b = nullptr;
    if (object_obex_lookup(x, csym_pound_B, &b) == PLIX_ERR_NONE && b)
        return b;
    return nullptr;
}

/* Gives a message of the class the label an inspector shows for it. */
inline void add_label(plixclass *c, const char *method_name, const char *label)
{
    object *mo = class_getmethod_object(c, gensym(method_name));
    if (mo)
        object_addattr_parse(mo, "label", csym_symbol, 0, label);
}

/* An attribute-attribute of a class attribute, its value parsed from text. */
inline void aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

} // namespace objects_private

#endif
