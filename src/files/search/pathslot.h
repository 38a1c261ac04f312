/*
** Path slots: the numbered search-path entries a list editor reads and writes, each a folder path, a display
** name and flags (PATHSLOT_RECURSIVE, PATHSLOT_EMBED). With an owner every call is the owner's message of the
** same name; without one the calls act on the user slots of the search-path preferences and keep the search
** list in step with them. Slots count from 1. Main thread.
** Invariants: a folder path stored without an owner is absolute, names no ".." component and is an existing
** folder, or it is "<none>"; a refused path changes nothing and is named in a posted error.
*/
#ifndef PLIX_FILES_SEARCH_PATHSLOT_H
#define PLIX_FILES_SEARCH_PATHSLOT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;

enum {
    PATHSLOT_RECURSIVE = 1,   /* include sub-folders */
    PATHSLOT_EMBED = 256      /* embed the folder's files in collectives */
};

/* Without an owner the first slots are the system's own and cannot be edited. */
#define PATHSLOT_FIRSTUSERSLOT 5

long pathslot_getname(object *owner, long slot, struct symbol **name);
long pathslot_setname(object *owner, long slot, struct symbol *name);
long pathslot_getpath(object *owner, long slot, struct symbol **path);
/* 0, or -1 when the path was refused (nothing changed). */
long pathslot_setpath(object *owner, long slot, struct symbol *path);
long pathslot_getflags(object *owner, long slot, long *flags);
long pathslot_setflags(object *owner, long slot, long flags);
long pathslot_isreadonly(object *owner, long slot);
long pathslot_getprefsize(object *owner);
/* Stores a new slot: path null or "<none>" for none, name null for "userpath_<slot>". */
long pathslot_addslot(object *owner, long slot, struct symbol *path, long flags, struct symbol *name, long b);
long pathslot_removeslot(object *owner, long slot);
/* A relocatable text handle (sysmem) the caller frees; null when there is nothing to list. */
t_handle pathslot_listpaths(object *owner);

/* Whether a typed folder path may be stored: absolute, no ".." component, an existing folder. */
long pathslot_acceptablepath(const char *path);

PLIX_EXTERN_C_END

#endif
