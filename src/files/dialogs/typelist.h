/*
** Type lists: which kinds of file a dialog or a look-up accepts, made from flag bits whose groups always come
** in one order (plug-in bundles, patchers, collectives, device patchers, snapshots, code-generation
** patchers, snippets), and the type of a file a dialog chose. Invariant: a list holds at most
** TYPELIST_MAX types.
*/
#ifndef PLIX_FILES_DIALOGS_TYPELIST_H
#define PLIX_FILES_DIALOGS_TYPELIST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum {
    TYPELIST_MAX = 15,
    TYPELIST_PLUGINS = 2,
    TYPELIST_PATCHERS = 1,
    TYPELIST_COLLECTIVES = 4,
    TYPELIST_DEVICES = 8,
    TYPELIST_SNAPSHOTS = 0x10,
    TYPELIST_GENPATCHERS = 0x20,
    TYPELIST_SNIPPETS = 0x40
};

/* Fills types (room for TYPELIST_MAX) from the flags and *count with how many; unknown bits add nothing. */
void typelist_make(t_fourcc *types, long flags, short *count);
/* 1 when the type is among the first count entries of types, else 0. */
short typelist_included(t_fourcc type, const t_fourcc *types, short count);
/* The type of a file a dialog chose: in a folder (path id 0 or less) the type its name says, without reading
   it; in a collective (positive id) the collective's own answer. 0 when a type was decided, else non-zero
   (*type then 0). */
short getfiletype(const char *name, short path, t_fourcc *type);

PLIX_EXTERN_C_END

#endif
