/*
** Relative path names: the folders of project items, search-path entries and development folders are kept
** relative to a base folder ("." , "..", "./x", "../../x") so a project folder can be moved or copied whole.
** Invariants: an answer never holds a name longer than its buffer (a longer one is refused, never cut); a
** relative name is resolved name by name ("a/../x" stays inside the base); folders are created only at or
** below the base folder.
*/
#ifndef PLIX_BROWSER_PROJECTS_RELATIVEPATH_H
#define PLIX_BROWSER_PROJECTS_RELATIVEPATH_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define RELATIVEPATH_MAX 2048 /* the output of path_torelativepath, terminator included */

/* The relative name that leads from the base folder to the full path name, into out (RELATIVEPATH_MAX
   bytes): 0; -1 on failure, with out empty, or holding the name unchanged when it lies on another volume. */
long path_torelativepath(short basefolder, const char *pathname, char *out);
/* 1 when the name is relative: begins with "." or holds no ":/" nor ":\"; 0 for null, empty, or a name
   beginning with "/" or "\". */
long path_isrelativepath(const char *name);
/* Resolves the relative name against the base folder into a folder id and a file name (outname holds
   MAX_FILENAME_CHARS bytes; empty when the name is a folder). With create, missing folders of the name are
   made, only at or below the base folder: a name that climbs above it is refused (said). 0, or non-zero. */
long path_fromrelativepath(short basefolder, const char *name, char *outname, short *outfolder, long create);

PLIX_EXTERN_C_END

#endif
