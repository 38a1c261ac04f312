/*
** What the object box tells of a class while its text is typed, until the help subsystem's reference pages
** exist: a reference dictionary of the shape those pages give ("objargs", "attributes"), built from what the
** kernel itself knows of the class: the arguments its constructor declares by type, and its attributes with
** their labels, categories, sizes and defaults. Invariants: one dictionary per class, made on first ask and
** kept for the process (the object box hands out texts that point into it); a class the kernel does not hold
** has none. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_COMPLETION_CLASSREFERENCE_H
#define PLIX_UI_PATCHERVIEW_COMPLETION_CLASSREFERENCE_H

#include "kernel/types.h"

struct _dictionary;

/* The reference dictionary of the class named in the namespace, or null when no such class is loaded. */
struct _dictionary *classreference_classinfo(symbol *ns, symbol *classname);
/* Makes the object box ask classreference_classinfo for what it tells of classes. */
void classreference_fillseams();

#endif
