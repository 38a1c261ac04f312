/*
** Object prototypes gathered from the "object-prototypes" folders: per class, the prototype files in the order
** found, the first file of a name winning. Invariant: a record's name is its file name without the suffix.
** Main thread only.
*/
#ifndef PLIX_PATCHER_PROTOTYPES_PROTOTYPES_H
#define PLIX_PATCHER_PROTOTYPES_PROTOTYPES_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

typedef struct _prototype {
    symbol *filename; /* with its suffix */
    symbol *name;     /* without it */
    short folder;
} t_prototype;

/* Gathers the prototypes of these prototype folders, in order, in place of any gathered before. */
void prototype_gatherfolders(const short *folders, long count);
/* Forgets what was gathered: the next prototype_init5 gathers again. */
void prototype_forget(void);
/* The prototype of that name for the class, or null. */
const t_prototype *prototype_getnamed(symbol *classname, symbol *name);
/* The names of the class's prototypes in the order found, at most max into names; answers how many there are. */
long prototype_list(symbol *classname, long max, symbol **names);

PLIX_EXTERN_C_END

#endif
