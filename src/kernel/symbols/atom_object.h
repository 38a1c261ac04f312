/*
** What the atom layer needs of objects: class names, string objects, cloning and freeing. Internal to the
** kernel (not part of the plug-in interface); every call accepts a null object.
*/
#ifndef PLIX_KERNEL_ATOM_OBJECT_H
#define PLIX_KERNEL_ATOM_OBJECT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

symbol *atom_object_classname(object *o);          /* the empty symbol for null or class-less objects */
const char *atom_object_stringtext(object *o);     /* a string object's text (may be null) */
object *atom_object_stringnew(const char *text);   /* a new string object, or null */
object *atom_object_clone(object *o);              /* a clone, or null when the object cannot be cloned */
void atom_object_free(object *o);

PLIX_EXTERN_C_END

#endif
