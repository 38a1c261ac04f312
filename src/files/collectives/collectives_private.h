/*
** What the collective's reader, writer and record share inside this folder: the trace switch, the
** look-up key of a name, and making and listing entry records.
*/
#pragma once

#include "files/collectives/collectives.h"

PLIX_EXTERN_C_BEGIN

bool xpcoll_tracing(void);
symbol *xpcoll_keyof(const char *name);   /* ASCII letters lower-cased */
t_xpcentry *xpcoll_newentry(t_xpcoll *x); /* defaults: no decoding class, merge action 2 */
void xpcoll_appendentry(t_xpcoll *x, t_xpcentry *e);
/* A collective record appended to the open list; null when out of memory. */
t_xpcoll *xpcoll_new(symbol *name, short folder, t_filehandle fh, short vol);

PLIX_EXTERN_C_END
