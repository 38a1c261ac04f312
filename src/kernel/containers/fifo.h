/*
** The FIFO: a bounded list of the most recent items, newest at index 0, for lists of recently used entries.
** It never frees its items: an item that drops out or is removed goes back to the caller. Helpers store
** symbols and hand them back as atoms. No lock of its own beyond its list's; a sequence of calls is not atomic.
*/
#ifndef PLIX_KERNEL_FIFO_H
#define PLIX_KERNEL_FIFO_H

#include "kernel/containers/linklist.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _fifo {
    object f_ob;
    t_linklist *f_items;      /* newest first */
    t_atom_long f_max;        /* items kept */
    long f_reference;         /* 1: the items are never freed */
} t_fifo;

/* Flags of fifo_symbols_fromatoms. */
enum {
    FIFO_FLAG_UNIQUE = 0x2,   /* add through fifo_add_unique */
    FIFO_FLAG_FORWARD = 0x4   /* add first to last, so the last atom ends up newest */
};

long fifo_initclass(void);                 /* makes "fifo" and registers it in "nobox"; fifo_new calls it */
t_fifo *fifo_new(t_atom_long max);         /* null when the FIFO or its list cannot be made */
void fifo_free(t_fifo *x);                 /* frees the list, never the items */
t_atom_long fifo_getitemcount(t_fifo *x);

/* Adding a null item does nothing. Each answers the item that dropped out past the maximum, or null. */
void *fifo_add(t_fifo *x, void *item);
void *fifo_add_unique(t_fifo *x, void *item);   /* an item already present moves to the front */
t_atom_long fifo_deleteindex(t_fifo *x, long index);   /* the new count, or -1 */
void fifo_clear(t_fifo *x);
long fifo_contains(t_fifo *x, void *item);

/* A new array (sysmem_freeptr it) of the items newest first; the number copied, -1 when empty. */
t_atom_long fifo_getall_newestfirst(t_fifo *x, long *count, void ***items);
/* A new array (sysmem_freeptr it) of symbol atoms newest first; an empty FIFO leaves the outputs alone. */
t_plixerr fifo_symbols_toatoms_newestfirst(t_fifo *x, long *ac, atom **av);
void fifo_symbols_fromatoms(t_fifo *x, long ac, atom *av, long flags);

PLIX_EXTERN_C_END

#endif
