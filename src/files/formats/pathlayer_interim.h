/*
** Path calls that the full path layer provides (folder tests, file dates, sub-folder ids, the support
** folder, name conforming). Until that layer is in, pathlayer_interim.cpp gives them a plain-folder form
** over files/path.h; the names and arguments are the path layer's.
*/
#ifndef PLIX_FILES_PATHLAYER_INTERIM_H
#define PLIX_FILES_PATHLAYER_INTERIM_H

#include <stdint.h>

#include "files/path.h"

PLIX_EXTERN_C_BEGIN

/* Styles and kinds of path_nameconform used here. */
enum { PATH_STYLE_NATIVE = 1, PATH_TYPE_BOOT = 3, PATH_TYPE_PATH = 5 };

/* 1 when the name in the folder is a folder and, when notpackage is set, not a package; else 0. */
short path_namesfolder(short path, const char *name, short notpackage);
/* The file's modification date in seconds since 1 January 1904 UTC; 0 or -1 (date cleared). */
short path_getfilemoddate(const char *name, short path, uint64_t *date);
/* The id of the sub-folder name of the folder path; 0 or -1. */
short path_getpath(short path, const char *name, short *outpath);
/* The support folder's id; 0 when there is none. */
short path_getsupportpath(void);
/* The name in another style and kind (out holds MAX_PATH_CHARS); 0 or -1. */
short path_nameconform(const char *src, char *dst, long style, long kind);

PLIX_EXTERN_C_END

#endif
