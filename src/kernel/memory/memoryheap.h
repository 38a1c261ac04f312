/*
** Small-block heaps: blocks of known size carved from large arenas by a bump pointer, with one free list per
** size class so a freed block is handed out again for the same size. Arena memory is never returned to the
** system. All heaps share one process-wide mutex; the two counters per heap are approximate under threads.
*/
#ifndef PLIX_KERNEL_MEMORYHEAP_H
#define PLIX_KERNEL_MEMORYHEAP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _memoryheap {
    char *next;               /* bump pointer inside the current arena */
    char *first;              /* the first arena's raw block */
    char *end;                /* end of the current arena */
    char *lowwater;           /* end minus 1,024 bytes */
    char *spare;              /* an arena prepared in advance (aligned start), or null */
    void **freelists;         /* one list head per size class; a free block's first word links the next */
    t_ptr_size arenasize;
    t_ptr_size granularity;   /* size-class step and alignment */
    t_ptr_size classcount;
    t_ptr_size largemask;     /* a rounded size sharing a bit with it is a plain memory block */
    t_ptr_size handedout;     /* the "gb" counter */
    t_ptr_size givenback;     /* the "fb" counter */
    t_ptr_size shift;         /* log2 of the granularity */
} t_memoryheap;

/* Set when a heap cannot prepare a spare arena and its current arena is nearly full; never cleared. */
extern volatile short g_plix_memislow;

/* Heaps. A size is rounded up to the granularity (0 counts as one granule); blocks go back with the size they
** were obtained with. Rounded sizes of granularity times class count or more are plain memory blocks. */
t_memoryheap *memoryheap_new(t_ptr_size arenasize, t_ptr_size granularity, t_ptr_size classcount, t_ptr_size shift);
void *memoryheap_getbytes(t_memoryheap *x, t_ptr_size size);       /* null when the heap cannot grow */
void memoryheap_freebytes(t_memoryheap *x, void *block, t_ptr_size size);
void memoryheap_poll(t_memoryheap *x);                              /* prepares a spare arena when there is none */

/* The kernel's heaps, made at start-up: an 8-byte heap and a 16-byte heap. */
void utils_init(void);
char *getbytes(t_ptr_size size);                 /* a plain memory block; null for 0 */
void freebytes(void *block);
char *getbytes16(t_ptr_size size);               /* from the 16-byte heap */
void freebytes16(char *block, t_ptr_size size);  /* gives back a getbytes16 block with the size it was asked with */
void utils_report(void);                         /* posts both heaps' counters */
void utils_resetcount(void);

/* Releases a raw object: the class's free function, then the memory block; no check, no notification. */
void freeraw(void *x, plixclass *c);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_MEMORYHEAP_H */
