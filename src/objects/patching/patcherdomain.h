/*
** Inlet and outlet arrays of the objects of a class-namespace domain. An inlet array holds the proxies of the
** inlets after the object's own first one, highest inlet number first, and ends with null; an outlet array
** holds outlet i at element i and ends with null. Invariant: whether made at once or grown by a resize, the
** proxy of inlet k is numbered k, so the inlet number a message reports is its place on the box.
*/
#ifndef PLIX_OBJECTS_PATCHING_PATCHERDOMAIN_H
#define PLIX_OBJECTS_PATCHING_PATCHERDOMAIN_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct outlet;

/* count - 1 proxies for inlets count - 1 down to 1 (null below 2); inletnum is the proxies' number storage. */
t_plixerr patcherdomain_makeinlets(object *x, long count, void ***out, long *inletnum);
/* Keeps the proxies of the inlets both counts share, appends the new ones numbered on from the last existing
   inlet, deletes the surplus (the highest numbers). A class without a first inlet of its own has one proxy per
   inlet, numbered from 0. */
t_plixerr patcherdomain_inlets_resize(object *x, long count, void ***array, long oldcount, long *inletnum);
void patcherdomain_freeinlets(void *ignored, void **array);
t_plixerr patcherdomain_makeoutlets(object *x, long count, void ***out, symbol *type);
t_plixerr patcherdomain_outlets_resize(object *x, long count, void ***array, long oldcount, symbol *type);
void patcherdomain_freeoutlets(void *ignored, void **array);   /* the outlets stay the object's */

PLIX_EXTERN_C_END

#endif
