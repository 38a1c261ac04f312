/*
** Lock-free queue: a fixed-capacity FIFO of fixed-size elements from exactly one producing thread to exactly
** one consuming thread. Each side owns one 32-bit count, advanced by 2 per element and odd while that side is
** copying, so neither side ever touches a slot the other is still copying. Nothing allocates after creation.
*/
#ifndef PLIX_KERNEL_LOCKFREEQUEUE_H
#define PLIX_KERNEL_LOCKFREEQUEUE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Waiting elements: (l_writecount - l_readcount) / 2, the difference taken modulo 2^32. */
typedef struct lockfreequeue {
    uint32_t l_writecount;   /* +2 per completed push; odd while a push copies; producer's only */
    uint32_t l_readcount;    /* +2 per completed pop; odd while a pop copies; consumer's only */
    int64_t l_capacity;      /* slots, a power of two */
    int64_t l_doublecapacity; /* 2 * capacity: the count difference of a full queue */
    int64_t l_elementsize;   /* bytes per slot, a power of two */
    char *l_storage;         /* capacity * elementsize bytes, zeroed when made */
} t_lockfreequeue;

enum {
    LOCKFREEQUEUE_OK = 0,
    LOCKFREEQUEUE_FULL = 1,      /* push: no free slot */
    LOCKFREEQUEUE_EMPTY = 1,     /* pop: nothing waiting */
    LOCKFREEQUEUE_BUSY = 2       /* the one slot that decides is still being copied by the other side */
};

/* Making and sizing. A capacity under 2 becomes 32, an element size of 0 or less 8; null when out of memory. */
t_lockfreequeue *lockfreequeue_new(int64_t capacity, int64_t elementsize);
/* Rounds both up to powers of two; -1 when both are already the present ones (or too large), else 0.
   Only for an empty, idle queue: the storage is replaced and the counts are kept. */
t_plixerr lockfreequeue_resize(t_lockfreequeue *x, int64_t capacity, int64_t elementsize);
void lockfreequeue_free(t_lockfreequeue *x);

/* Producer side: copies elementsize bytes in. 0 queued, 1 full, 2 full while the consumer copies the oldest. */
long lockfreequeue_push(t_lockfreequeue *x, const void *element);
/* Consumer side: copies elementsize bytes out. 0 copied, 1 empty, 2 the only element is still being pushed. */
long lockfreequeue_pop(t_lockfreequeue *x, void *element);

PLIX_EXTERN_C_END

#endif
