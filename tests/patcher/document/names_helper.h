// Boxes for the name and moniker tests: "namestestbox" (a box that is its own object, with a "frequency"
// attribute, holding at most one patcher it does not own) and "poly~" (the same, handing out instance
// patchers whose association it is), and "namestestinner", a plain object that a box can hold or that can host a patcher.
#pragma once

#include "patcher/patcher_records.h"

/* A namestestbox in p named name (the empty string: unnamed), holding sub when given. */
t_jbox *namesbox_new(t_jpatcher *p, const char *name, t_jpatcher *sub = nullptr);
/* A poly~ box in p named name whose instances are the n patchers given (at most 4); each instance's
   association becomes the poly~. */
t_jbox *namesbox_poly_new(t_jpatcher *p, const char *name, t_jpatcher **instances, long n);
/* Gives b the scripting name: through the box's setter, else straight into the patcher's name table. */
void namesbox_setname(t_jbox *b, const char *name);
/* A plain object with a named-object table; freed with object_free. */
object *namesinner_new(void);
/* The same, answering "getindex" with index (a negative index: none). */
object *namesinner_indexed_new(t_atom_long index);
