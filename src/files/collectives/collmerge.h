/*
** Merging a collective into a folder: each entry is compared with the disk copy the search path finds,
** conflicts get an action (collective's copy or disk copy), and the losing side is backed up into a dated
** "discarded" folder before anything is replaced. Names written come from entries and are refused unless
** plain file names, before the merge writes anything. Every file goes through a temporary file.
*/
#ifndef PLIX_FILES_COLLECTIVES_COLLMERGE_H
#define PLIX_FILES_COLLECTIVES_COLLMERGE_H

#include "files/collectives/collectives.h"

PLIX_EXTERN_C_BEGIN

enum {
    XPCENTRY_MERGE_UNDECIDED = 0,
    XPCENTRY_MERGE_NOTHING = 1,
    XPCENTRY_MERGE_USECOLLECTIVE = 2,
    XPCENTRY_MERGE_USEDISK = 3
};

enum {
    XPCOLL_MERGE_MAINPATCHER = 1,     /* the main patcher entry takes part */
    XPCOLL_MERGE_INSIDEDEVICEFOLDER = 2 /* a disk copy is replaced in place only inside the device-files folder */
};

/* Projects, patchers and the collective's unpacked assets as a merge needs them. Empty members: no
   project wants a file global, no patcher is told, nothing was unpacked, no bundle can be rebuilt. */
typedef struct xpcoll_mergeseams {
    long (*filewantsglobal)(object *project, symbol *name);
    void (*setfilewantsglobal)(object *project, symbol *name);
    short (*getprojectpath)(object *project);              /* 0 without one */
    void (*classupdate)(object *patcher, symbol *name);    /* the patcher's "classupdate" */
    void (*dopupdate)(const char *name);                   /* jpatcher_dopupdate */
    void (*setcoll)(object *patcher, t_xpcoll *coll);      /* the patcher's "setcoll" */
    symbol *(*patchername)(object *patcher);               /* its "name" */
    long (*unpackedintemp)(t_xpcoll *x, const char *filename); /* 1: in the temporary-folder cache */
    void (*unzipfolders)(t_xpcoll *x, short folder);       /* the folder pass of copying assets */
    long (*writemachoextern)(t_xpcoll *x, t_xpcentry *e, short folder); /* rebuilds a bundle; 0 done */
} xpcoll_mergeseams;

extern xpcoll_mergeseams g_xpcoll_mergeseams;

long xpcentry_mergeaction(t_xpcentry *e);
void xpcentry_setmergeaction(t_xpcentry *e, long action); /* marks the owner's counts stale */
long xpcentry_isconflict(t_xpcentry *e);
long xpcentry_isunresolvedconflict(t_xpcentry *e);
long xpcentry_islowpriority(t_xpcentry *e);

long xpcoll_numconflicts(t_xpcoll *x);
long xpcoll_numunresolvedconflicts(t_xpcoll *x);
long xpcoll_nummergeaction(t_xpcoll *x, long action);
long xpcoll_nummergeactionusedisk(t_xpcoll *x);
long xpcoll_nummergeactionusecollective(t_xpcoll *x);

/* Compares every entry with its disk copy; answer bit 0: there are low-priority entries, bit 1: one of
   them has no disk copy. */
long xpcoll_initmerge(t_xpcoll *x, long flags);
long xpcentry_initmerge(t_xpcentry *e, long flags);
/* Writes the entries by their actions into target (the device-files folder is its sub-folder devicefolder,
   when named). 0, or -1 with nothing written when an entry to be written has a name that is not plain. */
long xpcoll_merge(t_xpcoll *x, object *patcher, short target, symbol *devicefolder, long flags);
/* Writes a frozen device's files back into its project folder. 0, or -1 when conflicts are unresolved
   (nothing is written then). */
long xpcoll_unfreezedevice(t_xpcoll *x, object *patcher, object *project);

/* Adds "initmerge", "numconflicts", "numunresolvedconflicts", "nummergeaction", "nummergeactionusedisk",
   "nummergeactionusecollective" and "merge" to the collective's class (raw arguments, by name). */
void xpcoll_merge_addmethods(plixclass *c);

PLIX_EXTERN_C_END

#endif
