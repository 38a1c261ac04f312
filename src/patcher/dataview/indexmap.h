/*
** The index map: the ordered row ids of one data view section, with a hash from row id to entry so that a
** row's position is found in constant time. Class "indexmap" (not registered in a namespace).
** Invariants: for every position p below count, array[p] is an entry whose position is p; the hash maps each
** entry's row id to that entry and holds nothing else; a row id occurs at most once (appending one the map
** holds is refused). Changes (append, delete, clear, sort) hold the map's mutex for their whole duration;
** look-ups take none and belong to the main thread, as do all changes of a data view's sections. A change
** asked for by a comparison while the map sorts (on the sorting thread, holding the lock) is refused.
** The array grows by 100 slots or half its capacity, whichever is more; the hash starts with 1,021 slots and
** doubles (plus one) whenever it holds more rows than slots, so appends and look-ups stay constant time.
*/
#ifndef PLIX_PATCHER_DATAVIEW_INDEXMAP_H
#define PLIX_PATCHER_DATAVIEW_INDEXMAP_H

#include "kernel/types.h"
#include "kernel/containers/linklist.h"

PLIX_EXTERN_C_BEGIN

typedef struct _indexmap_entry {
    t_atom_long position;          /* its slot in the array */
    void *rowid;                   /* the owner's value */
    t_atom_long mark;              /* 1 while a batch delete has picked it */
    struct _indexmap_entry *next;  /* the next entry of its hash slot */
} t_indexmap_entry;

typedef struct _indexmap {
    object m_ob;
    t_indexmap_entry **m_slots;    /* the hash: m_slotcount chains */
    t_atom_long m_slotcount;       /* 1,021 at first */
    t_indexmap_entry **m_array;    /* entries in displayed order */
    t_atom_long m_capacity;        /* slots in the array: 100 at first */
    t_atom_long m_count;           /* entries in use */
    void *m_lock;                  /* a t_systhread_mutex guarding changes */
    t_indexmap_entry **m_blocks;   /* the entries live in blocks of INDEXMAP_BLOCK, made as needed */
    t_atom_long m_blockcount;
    t_atom_long m_blockused;       /* entries handed out from the last block */
    t_indexmap_entry *m_free;      /* freed entries, chained by next, handed out first */
    char m_sorting;                /* 1 while indexmap_sort runs its comparisons */
} t_indexmap;

enum { INDEXMAP_START_CAPACITY = 100, INDEXMAP_START_SLOTS = 1021, INDEXMAP_BLOCK = 256 };

void indexmap_initclass(void);
t_indexmap *indexmap_new(void);
void indexmap_free(t_indexmap *x);
void indexmap_clear(t_indexmap *x);
/* 0 when appended; -1 (nothing changed) for a null map, a row id the map holds already, no memory, or a
   change asked for during the map's own sort. The changes below refuse that case alike. */
t_plixerr indexmap_append(t_indexmap *x, void *rowid);
/* 0 when found and removed, -1 when absent. Later entries move down one slot. */
t_plixerr indexmap_delete(t_indexmap *x, void *rowid);
/* Removes every given row id found (absent ones are ignored) in one pass over the map. 0, or -1 when refused. */
t_plixerr indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **rowids);
void *indexmap_datafromindex(t_indexmap *x, t_atom_long position);          /* null out of range */
t_plixerr indexmap_indexfromdata(t_indexmap *x, void *rowid, t_atom_long *position); /* -1 absent */
t_atom_long indexmap_getsize(t_indexmap *x);
/* Stable sort: cmp(a, b) non-zero keeps row a ahead of row b (the kernel list's merge sort). */
void indexmap_sort(t_indexmap *x, t_cmpfn cmp);
/* Asserts the invariants above under the map's lock (positions dense, every entry hashed once, nothing else
   hashed); changes run it when the kernel's invariant checks are compiled in. */
void indexmap_check(t_indexmap *x);
/* The capacity of the array and of the hash, for tests and benchmarks. */
t_atom_long indexmap_getcapacity(t_indexmap *x);
t_atom_long indexmap_getslotcount(t_indexmap *x);

PLIX_EXTERN_C_END

#endif
