/*
** Paths: folders named by 16-bit path ids and the files in them. This is the first, plain-folder form of
** the path layer: ids below 0 are folders registered by path_frompathname, id 0 takes the name as given
** (a full name, or one relative to the current folder), and ids above 0 (collectives) are not served yet.
** The full path layer replaces this file and keeps these calls.
*/
#ifndef PLIX_FILES_PATH_H
#define PLIX_FILES_PATH_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define MAX_PATH_CHARS 2048      /* a full name, terminator included */
#define MAX_FILENAME_CHARS 512   /* a file name, terminator included */

/* Permissions of path_opensysfile. */
enum { PATH_READ_PERM = 1, PATH_WRITE_PERM = 2, PATH_RW_PERM = 3 };

/* Folders. frompathname: the id of a folder (empty file name) or of a file's folder (its name in
   filename, MAX_FILENAME_CHARS); -1 when nothing is there. topathname: the full name of a file that
   exists in the folder (out holds MAX_PATH_CHARS); -1 otherwise. */
short path_getdefault(void);
short path_frompathname(const char *name, short *path, char *filename);
short path_topathname(short path, const char *name, char *out);

/* Files. Every file opened for writing is written to a temporary file beside it, which replaces it when
   the stream closes without a failed write; until then, and after a failure, the old file stays whole.
   opensysfile: an existing file, permission 1 read, 2 write, 3 both (a file opened for writing keeps
   its contents). createsysfile: a new or emptied file for reading and writing. The type is kept for
   the full path layer; plain folders have no file types. 0, or non-zero with *fh left null. */
short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm);
short path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh);
short path_deletefile(const char *name, short path);                      /* 0 or -1 */
/* Files keep no separate resource part here, so the resource file of a name is the file itself: opened
   as path_opensysfile does and marked SYSFILE_RESFILE (its close reports no error). Collective ids
   (above 0) are not served yet and fail like any missing file. */
short path_openressysfile(const char *name, short path, t_filehandle *fh, short perm);
/* Copies the source's contents over the target in the same folder (made when missing); equal names do
   nothing. Posts and returns the error: "%s: error %d renaming file", "%s: file is read-only" (-5000),
   "%s: error %d creating file". */
short path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type);
/* Remembers the existing file (name up to 2047 characters; null or empty forgets it) that the next file
   creation replaces. Plain folders keep it only for the full path layer. */
void path_setexistingfile(const char *name, short path);

/* Names. 1 when the name holds "/", ":" or a backslash, else 0; *fullpath (may be null) is 1 when the
   name counts as a full path: it begins with ":" or with "./" or ".\\", or its first separator is at its
   start or is ":" or a backslash. */
short path_namehasseparators(const char *name, char *fullpath);

PLIX_EXTERN_C_END

#endif
