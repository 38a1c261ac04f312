/*
** File I/O of the platform: open files are small integer references, every call answers a file code
** (0, -39 at end of file, other negative codes for the failures below), and files that are written are
** staged in a temporary file beside the target and only put in its place by rename when all went well.
*/
#ifndef PLIX_PLATFORM_FILEIO_H
#define PLIX_PLATFORM_FILEIO_H

#include <stdint.h>
#ifdef __cplusplus
#include <string>
#endif

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* File codes. Kept apart from errno values so that no system error can read as end of file. */
enum {
    PLATFORM_FILE_NOERR = 0,
    PLATFORM_FILE_DISKFULL = -34,
    PLATFORM_FILE_IOERR = -36,
    PLATFORM_FILE_BADNAME = -37,
    PLATFORM_FILE_EOF = -39,
    PLATFORM_FILE_POSITION = -40,
    PLATFORM_FILE_TOOMANY = -42,
    PLATFORM_FILE_NOTFOUND = -43,
    PLATFORM_FILE_WRITEPROTECTED = -44,
    PLATFORM_FILE_PARAM = -50,
    PLATFORM_FILE_BADREF = -51,
    PLATFORM_FILE_ACCESS = -5000
};

/* Position modes of platform_fileio_setpos. */
enum { PLATFORM_FILE_FROMSTART = 1, PLATFORM_FILE_FROMEND = 2, PLATFORM_FILE_FROMMARK = 3 };

short platform_fileio_code(int err); /* the file code of an errno value */
/* What a file code means, in a few words for the console ("disk full"); any other value: "error". */
const char *platform_fileio_reason(long code);
/* Copies what is left to read of one descriptor to another (EINTR retried); 0 or a file code. */
short platform_fileio_copyfd(int from, int to);

/* Opening. permission: 1 read, 2 write, 3 read and write. The file must exist. */
short platform_fileio_open(const char *name, long permission, int32_t *ref);
short platform_fileio_close(int32_t ref);

/* Moving bytes. The count goes in as asked and comes out as moved; a read cut short by the end of the
   file answers -39. nocache asks the system not to keep the bytes in its cache. */
short platform_fileio_read(int32_t ref, void *dst, uint64_t *count, int nocache);
short platform_fileio_write(int32_t ref, const void *src, uint64_t *count, int nocache);

short platform_fileio_getpos(int32_t ref, uint64_t *pos);
short platform_fileio_setpos(int32_t ref, long mode, int64_t offset);
short platform_fileio_geteof(int32_t ref, uint64_t *size);
short platform_fileio_seteof(int32_t ref, uint64_t size);

/* Staged replacement. begin makes a temporary file beside target (a copy of target's contents when
   keep is set, else empty) opened for reading and writing, and hands back its name (sysmem_freeptr).
   A target that exists but may not be written answers -5000. commit flushes and closes the temporary
   file and renames it over the target; abandon closes and removes it, leaving the target as it was. */
short platform_fileio_begin_replace(const char *target, int keep, int32_t *ref, char **tempname);
short platform_fileio_commit_replace(int32_t ref, const char *tempname, const char *target);
void platform_fileio_abandon_replace(int32_t ref, const char *tempname);

short platform_fileio_delete(const char *name);

/* Temporary files of staged writes are named ".<name>.plixtmp-<process id>-XXXXXX" beside their target
   (the name cut to 200 bytes), and their writer holds a lock on each (an open-file-description write lock)
   for as long as it has it open (platform_fileio_stage below). A leftover is such a file older than a
   minute whose writer is gone: nothing holds its lock, or, for one that cannot be opened, the process its
   name gives has ended. sweepfolder removes the leftovers in a folder and in its sub-folders down to depth
   more levels, sweeptarget those of one target's writes; both answer how many went. */
long platform_fileio_sweepfolder(const char *folder, int depth);
long platform_fileio_sweeptarget(const char *target);

PLIX_EXTERN_C_END

#ifdef __cplusplus
/* A temporary file for target (a symbolic link's destination when target is one), open for reading and
   writing and locked; 0 or a file code. */
short platform_fileio_stage(const std::string &target, int *fd, std::string *name);
#endif

#endif
