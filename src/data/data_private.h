/*
** Small helpers that data sources of several folders share, kept in one place so that each has one
** definition (the sources may be compiled together in one batch). Not part of the plug-in interface.
*/
#ifndef PLIX_DATA_DATA_PRIVATE_H
#define PLIX_DATA_DATA_PRIVATE_H

#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace data_private {

/* Whether o is a dictionary (a null o is not). */
inline bool is_dictionary(object *o) { return o && object_classname(o) == csym_dictionary; }

/* An attribute of c over the field at offset with the given setter; one that could not be made or added
   is dropped. */
inline void add_attr(plixclass *c, const char *name, const char *type, method set, long offset)
{
    object *a = attr_offset_new(name, gensym(type), 0, nullptr, set, offset);
    if (a && class_addattr(c, a))
        object_free(a);
}

} // namespace data_private

#endif
