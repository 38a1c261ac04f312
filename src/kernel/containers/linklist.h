/*
** The linked list: a doubly linked list of untyped item pointers that is itself a kernel object of the class
** "linklist". It carries its own lock (a mutex, a reader-writer lock, or none) and owns its items as its
** ownership flags say. Iterations release the lock around each callback; while any iteration runs, no
** element's memory is released, so no iteration ever steps onto a freed element.
*/
#ifndef PLIX_KERNEL_LINKLIST_H
#define PLIX_KERNEL_LINKLIST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Ownership flags of the list and of single elements. */
enum {
    OBJ_FLAG_OBJ = 0x0,    /* items are objects: freed with freeobject, sent messages */
    OBJ_FLAG_REF = 0x1,    /* items are references: never freed, sent messages */
    OBJ_FLAG_DATA = 0x2,   /* items are plain data: never freed, never sent messages */
    OBJ_FLAG_MEMORY = 0x4  /* items are memory blocks: freed with sysmem_freeptr, never sent messages */
};

/* Lock kinds. */
enum {
    LINKLIST_LOCK_MUTEX = 0,  /* a normal, non-recursive mutex */
    LINKLIST_LOCK_RWLOCK = 1, /* a system reader-writer lock */
    LINKLIST_LOCK_NONE = 2    /* any other value: no lock */
};

/* An element. Returned element pointers are opaque handles: compare them with null only. */
typedef struct _llelem {
    void *thing;            /* the item; null once freed or detached */
    struct _llelem *next;
    struct _llelem *prev;
    t_atom_long flags;      /* element flags: bits 1 and 2 keep the item from being freed */
    t_atom_long marked;     /* 1 while the element waits for the sweep */
} t_llelem;

typedef struct _linklist {
    object l_ob;
    t_atom_long l_count;        /* elements, marked ones included */
    t_llelem *l_head;
    t_llelem *l_tail;
    t_atom_long l_readonly;     /* non-zero: no locking at all */
    void *l_lock;               /* mutex or reader-writer lock, or null */
    t_llelem *l_cursor;         /* element last reached by next, prev or last; searches try it first */
    t_atom_long l_flags;        /* ownership flags */
    t_llelem *l_current;        /* element the innermost iteration visits; compared, never followed */
    int32_t l_iterating;        /* running iterations; atomic adds only */
    t_atom_long l_dirty;        /* an element was deleted during an iteration: sweep needed */
    t_atom_long l_locktype;     /* LINKLIST_LOCK_... */
    t_llelem *l_released;       /* private: unlinked elements kept until no iteration runs (chained by prev) */
} t_linklist;

/* Callback types. A compare answers non-zero when its first item may stay ahead of its second; a test
** answers non-zero for a match. */
typedef long (*t_cmpfn)(void *item, void *data);

struct _hashtab_entry;

/* Class set-up: makes the class "linklist" once (a second call does nothing). The object model registers
** the class record, linklist_class_get(), in "nobox". */
void linklist_initclass(void);
plixclass *linklist_class_get(void);

/* Construction and settings. Every call accepts a null list. */
t_linklist *linklist_new(void);
t_linklist *linklist_new_locktype(long locktype);
t_linklist *linklist_new_readonly(long readonly);   /* the mutex is made only when readonly is 0 */
t_plixerr linklist_readonly(t_linklist *x, long readonly);
void linklist_flags(t_linklist *x, long flags);
long linklist_getflags(t_linklist *x);
t_plixerr linklist_objptrflags(t_linklist *x, void *o, long flags);
long linklist_getobjptrflags(t_linklist *x, void *o);
long linklist_isiterating(t_linklist *x);           /* no lock */
void linklist_free(t_linklist *x);                  /* class free function: clears (freeing items), frees the lock */
void linklist_chuck(t_linklist *x);                 /* frees the list, never the items */

/* Size and access. Marked elements count and answer null. */
t_atom_long linklist_getsize(t_linklist *x);        /* no lock */
void *linklist_getindex(t_linklist *x, long index);
t_atom_long linklist_objptr2index(t_linklist *x, void *p);   /* -1 when absent or null */
t_plixerr linklist_next(t_linklist *x, void *p, void **next);
t_plixerr linklist_prev(t_linklist *x, void *p, void **prev);
t_plixerr linklist_last(t_linklist *x, void **item);
t_atom_long linklist_makearray(t_linklist *x, void **a, long max);       /* -1: null array or empty list */
t_atom_long linklist_makeatomarray(t_linklist *x, long max, atom *a);    /* note: maximum before array */

/* Insertion. A null list or failed allocation gives -1 or null and leaves the list unchanged. */
t_atom_long linklist_append(t_linklist *x, void *o);                    /* the new count */
void linklist_append_unique(t_linklist *x, void *o);
t_atom_long linklist_insertindex(t_linklist *x, void *o, long index);
t_atom_long linklist_insert_sorted(t_linklist *x, void *o, t_cmpfn cmpfn); /* compare(new, existing) runs locked */
t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr);
t_llelem *linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr);
t_llelem *linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr);
t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr);

/* Deletion: delete frees the item as the flags say, chuck detaches it. During an iteration an element other
** than the visited one stays linked with a null item until the sweep, and the index and pointer calls then
** answer -1. */
t_atom_long linklist_deleteindex(t_linklist *x, long index);   /* the item is freed with the lock released */
t_atom_long linklist_chuckindex(t_linklist *x, long index);
t_plixerr linklist_deleteobject(t_linklist *x, void *o);       /* 0 found, -1 not */
t_plixerr linklist_chuckobject(t_linklist *x, void *o);
/* linklist_chuckobject for a list that holds o at most once (a server list, a hub's records): searched from
   both ends at once, so taking items out in or against the order they came in costs a step each. */
t_plixerr linklist_chuckobject_unique(t_linklist *x, void *o);
t_atom_long linklist_deleteptr(t_linklist *x, t_llelem *p);     /* the new count, or -1 */
t_atom_long linklist_chuckptr(t_linklist *x, t_llelem *p);
void linklist_clear(t_linklist *x);                              /* item free functions run with the list locked */
void linklist_prune(t_linklist *x, t_cmpfn test, void *data, long flags); /* flags bit 1: chuck, else delete */
void linklist_sweep(t_linklist *x);

/* Order changes. */
void linklist_reverse(t_linklist *x);
void linklist_rotate(t_linklist *x, long n);       /* n > 0: last to front n times; n < 0: first to end */
void linklist_swap(t_linklist *x, long a, long b); /* swaps items; element flags stay in place */
void linklist_shuffle(t_linklist *x);              /* uniform over all orders */
void linklist_sort(t_linklist *x, t_cmpfn cmpfn);  /* stable merge sort with a less-or-equal compare; runs locked */
t_plixerr linklist_substitute(t_linklist *x, void *p, void *newp);

/* A walk one item at a time, for a caller that cannot do its work inside a callback (the JSON writer keeps
** its own stack of walks rather than recursing). From begin to end the list counts as iterated, so an item
** deleted meanwhile is skipped and no element the walk stands on is released: every begun walk must end. */
typedef struct _linklist_walk {
    t_linklist *list;
    t_llelem *next;   /* where the next step starts */
} t_linklist_walk;
void linklist_walk_begin(t_linklist *x, t_linklist_walk *w);
void *linklist_walk_next(t_linklist_walk *w);   /* the next item, or null at the end */
void linklist_walk_end(t_linklist_walk *w);

/* Callbacks and messages. Iteration callbacks run unlocked and may change the list; find, issorted, sort
** and insert_sorted callbacks run locked and must not call into the same list. */
t_plixerr linklist_funall(t_linklist *x, method fun, void *arg);
long linklist_funall_break(t_linklist *x, method fun, void *arg);  /* 1 when a callback answered non-zero */
/* linklist_methodall(x, selector, up to 8 raw arguments) sends to every item unless the flags have bit 2 or 4;
** linklist_methodindex(x, index, selector, up to 7) to one item and answers its result. The missing arguments
** are passed as 0; the functions of the same names read exactly eight (seven) and are meant for plug-in tables. */
void linklist_methodall_imp(t_linklist *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7, void *p8);
void *linklist_methodindex_imp(t_linklist *x, long index, symbol *s, void *p1, void *p2, void *p3, void *p4,
                               void *p5, void *p6, void *p7);
void (linklist_methodall)(t_linklist *x, symbol *s, ...);
void *(linklist_methodindex)(t_linklist *x, long index, symbol *s, ...);
#define PLIX_LL_ARG(p) ((void *)(t_ptr_int)(p))
#define PLIX_LL_METHODALL10(x, s, a, b, c, d, e, f, g, h, ...) \
    linklist_methodall_imp(x, s, PLIX_LL_ARG(a), PLIX_LL_ARG(b), PLIX_LL_ARG(c), PLIX_LL_ARG(d), \
                           PLIX_LL_ARG(e), PLIX_LL_ARG(f), PLIX_LL_ARG(g), PLIX_LL_ARG(h))
#define linklist_methodall(x, ...) PLIX_LL_METHODALL10(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define PLIX_LL_METHODINDEX10(x, i, s, a, b, c, d, e, f, g, ...) \
    linklist_methodindex_imp(x, i, s, PLIX_LL_ARG(a), PLIX_LL_ARG(b), PLIX_LL_ARG(c), PLIX_LL_ARG(d), \
                             PLIX_LL_ARG(e), PLIX_LL_ARG(f), PLIX_LL_ARG(g))
#define linklist_methodindex(x, i, ...) PLIX_LL_METHODINDEX10(x, i, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0)
void *linklist_funindex(t_linklist *x, long index, method fun, void *arg); /* runs unlocked */
t_atom_long linklist_findfirst(t_linklist *x, void **o, t_cmpfn test, void *data);  /* index or -1 */
void linklist_findall(t_linklist *x, t_linklist **out, t_cmpfn test, void *data);   /* out null when none */
t_atom_long linklist_findfirst_hashkey(t_linklist *x, struct _hashtab_entry **o, symbol *key);
long linklist_issorted(t_linklist *x, t_cmpfn cmpfn);
long linklist_match(void *a, void *b);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_LINKLIST_H */
