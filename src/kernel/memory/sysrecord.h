/*
** Records: zero-filled blocks without a header, for small records of fixed size that only the module making
** them releases. They have no size query, resize or release check, and take a fifth to a half less memory than
** a pointer block of the same size. They come from the same allocator as every other block.
*/
#ifndef PLIX_KERNEL_SYSRECORD_H
#define PLIX_KERNEL_SYSRECORD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A new record of size bytes, all zero. Null for size 0; failure posts one line and gives null. */
t_ptr sysmem_newrecord(t_ptr_size size);
void sysmem_freerecord(void *record); /* a record from sysmem_newrecord; null is ignored */

PLIX_EXTERN_C_END

#endif
