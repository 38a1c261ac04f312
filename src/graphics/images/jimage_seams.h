/*
** What image and SVG file loading needs of the files layer: path ids and names to full and native names,
** temporary copies of files inside collectives, file deletion and the search path. The ui's start-up fills
** the record with the files layer's own calls; while a slot is empty the calls that need it answer null
** (or -1), as for a file that cannot be found.
*/
#ifndef PLIX_GRAPHICS_IMAGES_JIMAGE_SEAMS_H
#define PLIX_GRAPHICS_IMAGES_JIMAGE_SEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The files layer's styles and kinds asked for here: a POSIX name from the root (PATH_STYLE_SLASH and
   PATH_TYPE_BOOT); the provider asserts that its own values equal these. */
#define JGRAPHICS_PATH_STYLE_SLASH 3
#define JGRAPHICS_PATH_TYPE_BOOT 3
#define JGRAPHICS_MAX_PATH_CHARS 2048

typedef struct jgraphics_fileseams {
    short (*topathname)(short path, const char *name, char *out);                      /* path_topathname */
    short (*topotentialname)(short path, const char *name, char *out, short check);    /* path_topotentialname */
    short (*nameconform)(const char *src, char *dst, long style, long type);           /* path_nameconform */
    short (*copytotempfile)(short path, const char *name, short *outpath, char *outname); /* path_copytotempfile */
    short (*deletefile)(const char *name, short path);                                 /* path_deletefile */
    short (*locatefile_extended)(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                 short count);                                         /* locatefile_extended */
} jgraphics_fileseams;

extern jgraphics_fileseams g_jgraphics_fileseams;

PLIX_EXTERN_C_END

#endif
