/*
** Collections: named groupings of files (file lists, stored searches, containers) kept as one JSON file each
** in the user's and the packages' "collections" folders and in the factory list.
** Invariants: every array or name list answered is new and the caller's to free; nothing answered is kept.
*/
#ifndef PLIX_BROWSER_COLLECTIONS_COLLECTION_H
#define PLIX_BROWSER_COLLECTIONS_COLLECTION_H

#include "kernel/containers/atomarray.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;

/* Where collections come from: the user's folder, the factory list, the enabled packages' folders. */
enum { COLLECTION_SOURCE_USER = 1, COLLECTION_SOURCE_FACTORY = 2, COLLECTION_SOURCE_PACKAGES = 4 };

/* The collection dictionaries of the sources in flags, in the order user, factory, packages: a new array
   that frees its dictionaries (possibly empty); answers 0. */
long collection_getall(t_atomarray **out, long flags);
/* The names of the collections of the sources in flags, as symbols in one new array: 0 when any name was
   found, else -1 and none. */
long collection_getallnames(t_atomarray **out, long flags);
/* The names of one folder's collections (folder 0: the user's folder) or of a list file in it: a new array
   of *count names the caller frees with sysmem_freeptr; 0, or -1 when the folder or file cannot be read. */
long collection_getnamesinvol(const char *listfile, short folder, long *count, struct symbol ***names);
/* The collection dictionaries of one folder or of a list file in it: a new array, or none when the folder
   or file cannot be read. */
t_atomarray *collection_getatomarrayforvol(const char *listfile, short folder);

PLIX_EXTERN_C_END

#endif
