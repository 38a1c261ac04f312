/*
** The dependency graph: a directed multigraph of nodes with numbered inlets and outlets joined by edges
** (outlet to inlet), with a loop test, the dependency chain (every node after all nodes feeding it), and
** a scheduler that hands out nodes whose inputs are complete to the workers of a parallel task.
** Graphs own their nodes and the edges they made; graph and node calls are used from one thread at a time.
** multigraph_connect refuses every edge that would close a loop, an edge from a node to itself included.
*/
#ifndef PLIX_KERNEL_MULTIGRAPH_H
#define PLIX_KERNEL_MULTIGRAPH_H

#include "kernel/threads/sysparallel.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;

/* Data ownership flags of nodes, edges and graphs: bit 1 reference, bit 2 plain data (neither freed);
   else bit 4 a memory block (sysmem_freeptr); no bit an object (freeobject). */

typedef struct _multinode {
    object n_ob;
    long flags;
    void *data;
    t_atom_long numinlets;
    struct _linklist **inlets;       /* per inlet, the edges ending there */
    t_atom_long incount;             /* edges ending at the node */
    t_atom_long numoutlets;
    struct _linklist **outlets;      /* per outlet, the edges leaving it, in connection order */
    t_atom_long outcount;            /* edges leaving the node */
    int32_t completed;               /* the scheduler's completed inputs; atomic adds only */
    void *successors;                /* private: the destination of every outgoing edge, packed for walks */
} t_multinode;

typedef struct _multiedge {
    object e_ob;
    long flags;
    void *data;
    t_multinode *src;
    t_atom_long outlet;
    t_multinode *dst;
    t_atom_long inlet;
} t_multiedge;

typedef struct _multigraph {
    object g_ob;
    long flags;                      /* kept, never acted on */
    void *data;                      /* the owner; never freed by the graph */
    struct _linklist *nodes;         /* owns its nodes */
    struct _linklist *edges;         /* owns the edges made through the graph */
    struct _linklist *sources;       /* nodes without incoming edges */
    struct _linklist *sinks;         /* nodes without outgoing edges */
} t_multigraph;

typedef struct _multigraph_scheduler {
    object s_ob;
    void *mutex;                     /* a t_systhread_mutex: guards both lists and both counts */
    void *cond;                      /* a t_systhread_cond */
    t_multigraph *graph;
    struct _linklist *pending;       /* not yet handed out, in dependency order */
    struct _linklist *handedout;     /* handed out this run, in that order */
    t_atom_long activeworkers;       /* workers not waiting in acquire */
    t_atom_long readycount;          /* pending nodes with all inputs complete; -1 when the run is over */
    void *required;                  /* private: each node's inputs to wait for (self-edges left out) */
} t_multigraph_scheduler;

/* The node function of a parallel iterator: called on a worker with a node whose inputs are complete. */
typedef void (*multigraph_nodefn)(t_sysparallel_worker *w, t_multinode *node, void *data);

typedef struct _multigraph_parallel_iterator {
    t_sysparallel_task *task;
    t_multigraph_scheduler *scheduler;
    void *data;                      /* the iterator itself when none was given */
    multigraph_nodefn fn;
} t_multigraph_parallel_iterator;

/* Walk flags of multinode_iterfun. */
enum {
    MULTINODE_ITER_BACKWARD = 0x1,   /* through inlets to sources */
    MULTINODE_ITER_EDGES = 0x2,      /* hand over edges instead of nodes */
    MULTINODE_ITER_DATA = 0x4,       /* hand over node data (without 0x2) */
    MULTINODE_ITER_ONCE = 0x8,       /* each item at most once */
    MULTINODE_ITER_BREAK = 0x10,     /* stop at the first nonzero answer */
    MULTINODE_ITER_NORECURSE = 0x20, /* direct neighbours only */
    MULTINODE_ITER_SELF = 0x40       /* first the start node itself (without 0x2) */
};
typedef long (*multinode_iterfn)(void *item, void *arg);

/* Set-up: registers the four classes in "nobox" (the object model's start-up calls it). */
long multinode_init(void);
long multigraph_init(void);             /* 0 */

/* Nodes and edges (no graph involved). */
t_multinode *multinode_new(long numinlets, long numoutlets, void *data, long flags);
void multinode_free(t_multinode *x);
t_multiedge *multiedge_new(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *data, long flags);
void multiedge_free(t_multiedge *x);
t_multiedge *multinode_connect(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *data, long flags);
t_multiedge *multinode_disconnect(t_multinode *src, long outlet, t_multinode *dst, long inlet); /* not freed */
void multiedge_disconnect(t_multiedge *x, t_multinode *spare);
void multinode_resizeio(t_multinode *x, long numinlets, long numoutlets);
long multinode_iterfun(t_multinode *x, long flags, multinode_iterfn fn, void *arg);  /* 0 */
long multinode_hasdescendant(t_multinode *a, t_multinode *b);
/* Whether b is reached from a along outgoing edges (a itself included), each node met once; walks of one
   graph run one at a time, as every call on it does. */
long multinode_reaches(t_multinode *a, t_multinode *b);
/* A new list (not owning) of the node and all it depends on, the node last; null on a loop (*loop set). */
struct _linklist *multinode_dependency_chain(t_multinode *x, t_multinode **loop);

/* Graphs (notify "add", "remove", "connect", "disconnect" to attached clients). */
t_multigraph *multigraph_new(void *data, long flags);
void multigraph_free(t_multigraph *x);
t_atom_long multigraph_add(t_multigraph *x, t_multinode *node);      /* the node count */
t_atom_long multigraph_remove(t_multigraph *x, t_multinode *node);   /* the node count; the caller owns it */
long multigraph_disconnectnode(t_multigraph *x, t_multinode *node);
/* -1 when an argument is null or the edge would close a loop (a self-edge included). */
long multigraph_connect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet, void *data,
                        long flags);
long multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet,
                                void *data, long flags);
long multigraph_disconnect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet);
struct _linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **loop);

/* Scheduler: made for one graph shape; make it again after the graph changes. */
t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph);
void multigraph_scheduler_free(t_multigraph_scheduler *x);
t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x); /* null when the run is over */
long multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node); /* nodes made ready */
void multigraph_scheduler_complete(t_multigraph_scheduler *x);        /* prepares the next run */

/* Parallel iterator. */
t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *s, void *data,
                                                                 multigraph_nodefn fn, long workercount,
                                                                 long priority);
void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x, t_multigraph_scheduler *s);
void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data);
long multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x);
void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x);

PLIX_EXTERN_C_END

#endif
