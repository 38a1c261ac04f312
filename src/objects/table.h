/*
** Tables of integers made from loaded data. The table object is not built yet: tabfromhandle makes
** nothing and leaves the handle to its caller.
*/
#ifndef PLIX_OBJECTS_TABLE_H
#define PLIX_OBJECTS_TABLE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* h holds n 64-bit integers; answers the table made (null: none), the handle stays the caller's. */
void *tabfromhandle(t_handle h, void *ignored, long n);

PLIX_EXTERN_C_END

#endif
