/*
** Records: zero-filled blocks without a header, for small records of fixed size that only the module making
** them releases. They have no size query, resize or release check, and take a fifth to a half less memory than
** a pointer block of the same size. They come from the same allocator as every other block. Also the call that
** makes memory freed in one block size usable by the others.
*/
#ifndef PLIX_KERNEL_SYSRECORD_H
#define PLIX_KERNEL_SYSRECORD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A new record of size bytes, all zero. Null for size 0; failure posts one line and gives null. */
t_ptr sysmem_newrecord(t_ptr_size size);
void sysmem_freerecord(void *record); /* a record from sysmem_newrecord; null is ignored */
/* Hands the calling thread's emptied allocator pages back for blocks of any size: a page that emptied stays
** with its own block size until then, so memory freed in many small blocks (a parsed file's dictionaries)
** would not serve blocks of another size made next. Costs a walk of the thread's pages: for phases, not loops. */
void sysmem_gather(void);

PLIX_EXTERN_C_END

#endif
