/*
** Inlet and outlet arrays of the objects of a class-namespace domain. An inlet array holds the proxies of the
** inlets after the object's own first one, highest inlet number first, and ends with null; an outlet array
** holds outlet i at element i and ends with null. Invariant: whether made at once or grown by a resize, the
** proxy of inlet k is numbered k, so the inlet number a message reports is its place on the box.
*/
#ifndef PLIX_OBJECTS_PATCHING_PATCHERDOMAIN_H
#define PLIX_OBJECTS_PATCHING_PATCHERDOMAIN_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct outlet;

/* count - 1 proxies for inlets count - 1 down to 1 (null below 2); inletnum is the proxies' number storage. */
t_plixerr patcherdomain_makeinlets(object *x, long count, void ***out, long *inletnum);
/* Keeps the proxies of the inlets both counts share, appends the new ones numbered on from the last existing
   inlet, deletes the surplus (the highest numbers). A class without a first inlet of its own has one proxy per
   inlet, numbered from 0. */
t_plixerr patcherdomain_inlets_resize(object *x, long count, void ***array, long oldcount, long *inletnum);
void patcherdomain_freeinlets(void *ignored, void **array);
t_plixerr patcherdomain_makeoutlets(object *x, long count, void ***out, symbol *type);
t_plixerr patcherdomain_outlets_resize(object *x, long count, void ***array, long oldcount, symbol *type);
void patcherdomain_freeoutlets(void *ignored, void **array);   /* the outlets stay the object's */

/* ---- Domains: namespaces, classes and dependency graphs (patcherdomain_graph.cpp). Main thread. ---- */

struct _multigraph;
struct _jpatchline;

/* Registers a class factory with the maker for the namespace when none is, and copies the "box" namespace's
   "newobj" and "comment" into it when it has no "newobj". */
void patcherdomain_namespace_init(symbol *ns, method maker);
/* Registers the class in the namespace as an ordinary class, then marks it a box class. */
t_plixerr patcherdomain_class_register(symbol *ns, struct plixclass *c);
/* The object's node in the domain graph of its patcher ("#P"), the graph made on the first node; null when the
   object has no patcher or the node cannot be made. */
void *patcherdomain_node_new(object *x, symbol *domain, long numinlets, long numoutlets,
                             struct _multigraph **graph);
/* Removes and frees the node; the graph goes with its last node. 0. */
t_plixerr patcherdomain_node_free(object *x, symbol *domain, void *node);
struct _multigraph *patcherdomain_graph(object *x, symbol *domain);   /* null when none */
/* "connectionaccept" of domain objects: 1 unless the cord would close a loop or a node is missing. */
long patcherdomain_simple_connectionaccept(object *src, object *dst, long outlet, long inlet);
/* "patchlineupdate" of domain objects at the source end: kind 1 connects the nodes (a loop is refused with
   the error "infinite loop connecting outlet %ld to (%s) inlet %ld"), 0 disconnects, 2 only re-sorts. */
t_plixerr patcherdomain_simple_patchlineupdate(object *x, struct _jpatchline *cord, long kind, object *target,
                                               long outlet, object *dst, long inlet);
/* Whether node b is reached from node a (a itself included): the loop test of the two above. nodes: about how
   many nodes the graph holds (the walk's table is sized for it; it grows as needed). */
long patcherdomain_node_reaches(void *a, void *b, long nodes);
/* The order of one outlet's edges: the rightmost cord end first, the lower first at equal x. */
long patcherdomain_patchline_cmpfn(void *a, void *b);

PLIX_EXTERN_C_END

#endif
