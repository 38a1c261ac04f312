/*
** The loader's small services the kernel calls: padded argument lists with a fresh unique number and
** opening a file once. The general file loader is not built yet:
** fileload_unique finds nothing until it is.
*/
#ifndef PLIX_FILES_FILELOAD_H
#define PLIX_FILES_FILELOAD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Number of elements argpad always gives: the unique number and nine arguments. */
#define ARGPAD_COUNT 10

/* outav[0] = a long from a process-wide counter that every call advances; outav[1..9] = the first nine
** arguments, the long 0 where there are fewer; *outac = 10. */
void argpad(short ac, const atom *av, short *outac, atom *outav);
/* The object the loader made for the file (or the open window's object when flag is set and one is
** open); null when nothing was loaded. */
void *fileload_unique(const char *name, short path, t_fourcc type, long flag);

PLIX_EXTERN_C_END

#endif
