/*
** Attribute calls for the kernel's own classes and the box code's helpers (not part of the plug-in interface).
** A class marked here keeps no modified state for its instances: setting one of their attributes records
** nothing in the instance's extra table (so makes none), and object_attr_ismodified answers 0 for them. The
** mark is set before the class's first instance and never cleared.
*/
#ifndef PLIX_KERNEL_ATTRIBUTES_OBJATTR_PRIVATE_H
#define PLIX_KERNEL_ATTRIBUTES_OBJATTR_PRIVATE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* For classes whose attributes only their owner sets and which nobody saves or asks about by their modified
** state (a box's text field): the record cost an extra table and its entry for every instance. */
void class_attr_keepnomodified(plixclass *c);
/* 1 when the class was marked by class_attr_keepnomodified. */
long class_attr_keepsnomodified(const plixclass *c);

PLIX_EXTERN_C_END

#endif
