/*
** Memory blocks and handles. Pointer blocks carry a hidden 16-byte header (size, 'LARG'), so they can be
** resized, measured and checked on release without the caller keeping the size. Handles are relocatable
** blocks reached through a master pointer.
*/
#ifndef PLIX_KERNEL_SYSMEM_H
#define PLIX_KERNEL_SYSMEM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define SYSMEM_MARKER_LARGE PLIX_FOURCC('L', 'A', 'R', 'G')
#define SYSMEM_MARKER_SMALL PLIX_FOURCC('S', 'M', 'A', 'L')

/* Pointer blocks. A size of 0 gives null without a message. */
t_ptr sysmem_newptr(t_ptr_size size);
t_ptr sysmem_newptrclear(t_ptr_size size);
t_ptr_size sysmem_ptrsize(t_ptr ptr);
t_ptr sysmem_resizeptr(void *ptr, t_ptr_size newsize);
t_ptr sysmem_resizeptrclear(void *ptr, t_ptr_size newsize);
void sysmem_freeptr(void *ptr);
void sysmem_copyptr(const void *src, void *dst, t_ptr_size bytes); /* source first; overlap allowed */

PLIX_EXTERN_C_END

#endif
