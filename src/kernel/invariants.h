/*
** Invariant checks of the containers. Each container has a check function asserting what its file head
** promises; its mutating entry points call it last through PLIX_CHECK_INVARIANTS. The calls are compiled in
** when PLIX_INVARIANTS is 1 (the build sets it for debug and sanitized builds) and are nothing otherwise,
** since many checks walk the whole container; the check functions themselves exist in every build.
*/
#ifndef PLIX_KERNEL_INVARIANTS_H
#define PLIX_KERNEL_INVARIANTS_H

#include "kernel/types.h"

#ifndef PLIX_INVARIANTS
#define PLIX_INVARIANTS 0
#endif

PLIX_EXTERN_C_BEGIN

/* The kinds of automatic check, counted apart so a test can see its own container's check run. */
typedef enum plix_check {
    PLIX_CHECK_LINKLIST,
    PLIX_CHECK_HASHTAB,
    PLIX_CHECK_QUICKMAP,
    PLIX_CHECK_ATOMARRAY,
    PLIX_CHECK_STRING,
    PLIX_CHECK_FIFO,
    PLIX_CHECK_MULTIGRAPH,
    PLIX_CHECK_ATOMBUF,
    PLIX_CHECK_BINBUF,
    PLIX_CHECK_OUTLET,
    PLIX_CHECK_LOCKFREEQUEUE,
    PLIX_CHECK_MEMORYHEAP,
    PLIX_CHECK_DICTIONARY,
    PLIX_CHECK_INDEXMAP,
    PLIX_CHECK_KINDS
} t_plix_check;

/* Whether the automatic checks are compiled into the kernel. */
long plix_invariants_on(void);

/* Decides whether a check of a container of the given size runs now, and counts it when it does. Containers
** up to PLIX_INVARIANTS_FULL elements are checked after every change; larger ones on a share of changes
** that shrinks with their size, so checking costs about PLIX_INVARIANTS_FULL steps per change on average
** and a test that grows a large container does not turn quadratic. The share is kept small: a step of a
** dictionary's check is a table lookup, and at 1,024 steps a change the instrumented trees spent seconds
** filling one 10,000-entry table. */
long plix_invariants_due(t_plix_check kind, t_atom_long size);
#define PLIX_INVARIANTS_FULL 256

/* Holds the automatic checks off on the calling thread (on 1) until as many plix_invariants_hold(0) let them go:
** for set-up code that fills a container with thousands of entries of its own making before the work it
** checks begins (a fuzz target's start), where even the sampled checks cost seconds under the sanitizers. */
void plix_invariants_hold(long on);

/* How often checks of a kind have run in this process. */
t_atom_long plix_invariants_runs(t_plix_check kind);

/* The checks: each asserts its container's promises (a failed one aborts with the broken condition) and
** takes the container's own lock where it has one. Null is a valid, empty container. */
struct _linklist;
struct _hashtab;
struct _quickmap;
struct _atomarray;
struct _string;
struct _fifo;
struct _multigraph;
struct _multinode;
struct _atombuf;
struct _binbuf;
struct outlet;
struct lockfreequeue;
struct _memoryheap;
void linklist_check(struct _linklist *x);
/* linklist_check, then visit(item, ctx) on every item still in the list (not deleted while an iteration
   runs) with the list's lock held (visit must not use the list). */
void linklist_check_items(struct _linklist *x, void (*visit)(void *item, void *ctx), void *ctx);
void hashtab_check(struct _hashtab *x);
void hashtab_check_key(struct _hashtab *x, symbol *key);  /* the slot of one key only */
void quickmap_check(struct _quickmap *x);
/* quickmap_check, then for stored 1 (after a store) both sides hold the pair, for 0 (after a drop) neither
** side holds its key; other values check nothing more. */
void quickmap_check_pair(struct _quickmap *x, void *p1, void *p2, long stored);
void atomarray_check(struct _atomarray *x);
void string_check(struct _string *x);
void fifo_check(struct _fifo *x);
void multigraph_check(struct _multigraph *x);
void multinode_check(struct _multinode *x);
void atombuf_check(struct _atombuf *x);
void binbuf_check(struct _binbuf *x);
void outlet_check(struct outlet *x);
void lockfreequeue_check(struct lockfreequeue *x);
void memoryheap_check(struct _memoryheap *x);

PLIX_EXTERN_C_END

/* The one call at the end of a mutating entry point: runs `call` (a check) when checks are compiled in and
** the sampling rule above says so. size is evaluated only then. */
#if PLIX_INVARIANTS
#define PLIX_CHECK_INVARIANTS(kind, size, call) \
    do {                                        \
        if (plix_invariants_due((kind), (size))) \
            call;                               \
    } while (0)
#else
#define PLIX_CHECK_INVARIANTS(kind, size, call) \
    do {                                        \
    } while (0)
#endif

/* The same for an entry point with several ways out, written once at its top: the check runs as the call
** returns, whichever way it returns. */
#if PLIX_INVARIANTS && defined(__cplusplus)
namespace plix_invariants {
template <class F> class at_return {
public:
    explicit at_return(F f) : f_(f) {}
    ~at_return() { f_(); }
    at_return(const at_return &) = delete;
    at_return &operator=(const at_return &) = delete;

private:
    F f_;
};
} // namespace plix_invariants
#define PLIX_CHECK_INVARIANTS_ON_RETURN(kind, size, call) \
    plix_invariants::at_return plix_invariants_on_return_([&] { PLIX_CHECK_INVARIANTS(kind, size, call); })
#else
#define PLIX_CHECK_INVARIANTS_ON_RETURN(kind, size, call) \
    do {                                                  \
    } while (0)
#endif

#endif /* PLIX_KERNEL_INVARIANTS_H */
