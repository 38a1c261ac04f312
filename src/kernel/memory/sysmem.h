/*
** Memory blocks and handles: every allocation of the kernel and of the classes built on it.
** Pointer blocks carry a hidden 16-byte header (requested size, marker 'LARG') so they can be resized, measured
** and checked on release without the caller keeping the size. Handles are relocatable blocks reached through a
** master pointer; callers dereference a handle again after every call that may resize it.
*/
#ifndef PLIX_KERNEL_SYSMEM_H
#define PLIX_KERNEL_SYSMEM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define SYSMEM_MARKER_LARGE PLIX_FOURCC('L', 'A', 'R', 'G') /* written on every allocated block */
#define SYSMEM_MARKER_SMALL PLIX_FOURCC('S', 'M', 'A', 'L') /* accepted on release, never written */

/* The lock bit of a handle's state byte: a locked handle's data stays put but for its own resizes. */
#define SYSMEM_HANDLE_LOCKED 0x80

/* Error codes of handle operations (16-bit, widened to long). */
enum {
    SYSMEM_ERR_MEMFULL = -108,   /* no room */
    SYSMEM_ERR_NILHANDLE = -109, /* null or invalid handle */
};

/* Largest block either family hands out; larger requests fail like any allocation failure. */
#define SYSMEM_MAXSIZE ((t_ptr_size)1 << 47)

/* ---- Pointer blocks -------------------------------------------------------------------------------- */

/* A new block, or null. Size 0 gives null without allocating or posting; failure posts one line. */
t_ptr sysmem_newptr(t_ptr_size size);
t_ptr sysmem_newptrclear(t_ptr_size size);
t_ptr_size sysmem_ptrsize(t_ptr ptr); /* the requested size; 0 for null */
/* A new block holding the first min(old, new) bytes; the old block is released. Size 0 releases and gives
   null. When the new block cannot be had, null is returned and the old block stays the caller's, intact. */
t_ptr sysmem_resizeptr(void *ptr, t_ptr_size newsize);
t_ptr sysmem_resizeptrclear(void *ptr, t_ptr_size newsize); /* as above; grown bytes are zero */
/* Null is ignored. A block without a valid marker (e.g. released twice) is refused with one line. */
void sysmem_freeptr(void *ptr);
void sysmem_copyptr(const void *src, void *dst, t_ptr_size bytes); /* source first; overlap allowed */

/* ---- Handles --------------------------------------------------------------------------------------- */

t_handle sysmem_newhandle(t_ptr_size size);      /* null when refused */
t_handle sysmem_newhandleclear(t_ptr_size size); /* data zero-filled */
/* 0, or a SYSMEM_ERR_ code; a failed resize keeps the data. The data may move, a locked handle's only when
   it grows beyond its room: dereference the handle again afterwards. */
long sysmem_resizehandle(t_handle handle, t_ptr_size newsize);
t_ptr_size sysmem_handlesize(t_handle handle); /* 0 for null */
long sysmem_lockhandle(t_handle handle, long lock); /* nonzero locks, 0 unlocks; the previous lock bit */
void sysmem_hlock(t_handle handle);
void sysmem_hunlock(t_handle handle);
void sysmem_freehandle(t_handle handle); /* null is ignored */

/* Byte and text helpers: -1 for a null or zero argument, else 0 or the resize error. Append and prepend
   leave the handle unlocked whatever its state was. */
long sysmem_ptrandhand(void *p, t_handle handle, t_ptr_size size);    /* append the bytes */
long sysmem_ptrbeforehand(void *p, t_handle handle, t_ptr_size size); /* insert the bytes at the start */
long sysmem_appendtextptrtohand(const char *text, t_handle handle);   /* ends with exactly one zero byte */
long sysmem_nullterminatehandle(t_handle handle); /* last byte made zero, growing by one if needed */

/* ---- Classic aliases ------------------------------------------------------------------------------- */

t_handle newhandle(long size);              /* sysmem_newhandle; null for a negative size */
int growhandle(t_handle handle, long size); /* 0, or -1 on any resize error */
void disposhandle(t_handle handle);         /* sysmem_freehandle */

PLIX_EXTERN_C_END

#endif
