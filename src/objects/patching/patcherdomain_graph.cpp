/*
** Class-namespace domains: setting up a domain's namespace and classes, one dependency graph per domain and
** patcher whose nodes are the domain objects, the ready-made connection check that refuses a cord closing a
** loop, and the cord update that keeps the graph in step with the patcher's cords (see patcherdomain.h).
** Invariants: a domain graph exists exactly while it holds a node; every edge of it stands for one cord,
** and an outlet's edges run from the rightmost destination to the leftmost. Main thread.
*/
#include "objects/patching/patcherdomain.h"

#include "kernel/containers/linklist.h"
#include "kernel/containers/multigraph.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

/* The domain graphs, by patcher and domain. */
/* The graph key each node was made under: a box being freed with its patcher may no longer find the
   patcher, and its node must still leave the graph it joined (else the graph and the node are kept). */
std::map<const void *, std::pair<const void *, symbol *>> &domaingraph_nodekeys()
{
    static std::map<const void *, std::pair<const void *, symbol *>> keys;
    return keys;
}

std::map<std::pair<const void *, symbol *>, t_multigraph *> &domaingraph_table()
{
    static std::map<std::pair<const void *, symbol *>, t_multigraph *> table;
    return table;
}

object *domaingraph_patcher(object *x)
{
    object *p = nullptr;
    if (!x || object_obex_lookup(x, csym_pound_P, &p) != 0)
        return nullptr;
    return p;
}

symbol *domaingraph_domain(object *x, long side, long index)
{
    return (symbol *)object_method(x, gensym("patcherdomain_getdomain"), (void *)(t_ptr_int)side,
                                   (void *)(t_ptr_int)index);
}

t_multinode *domaingraph_node(object *x, symbol *domain, long side, long index)
{
    return (t_multinode *)object_method(x, gensym("patcherdomain_getmultinode"), domain, (void *)(t_ptr_int)side,
                                        (void *)(t_ptr_int)index);
}

t_multigraph *domaingraph_graph(object *x, symbol *domain)
{
    return (t_multigraph *)object_method(x, gensym("patcherdomain_getmultigraph"), domain);
}

/* Whether b is reached from a along the graph's edges (a itself included). */
bool domaingraph_reaches(t_multinode *a, t_multinode *b, size_t)
{
    return multinode_reaches(a, b) != 0;
}

size_t domaingraph_size(t_multigraph *g)
{
    return g && g->nodes ? (size_t)linklist_getsize(g->nodes) : 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long patcherdomain_node_reaches(void *a, void *b, long nodes)
{
    return domaingraph_reaches((t_multinode *)a, (t_multinode *)b, nodes > 0 ? (size_t)nodes : 0) ? 1 : 0;
}

void patcherdomain_namespace_init(symbol *ns, method maker)
{
    if (!ns)
        return;
    if (maker && !object_findregistered(psym_jpatcher_classfactory, ns)) {
        object *f = jpatcher_classfactory_new(ns, maker);
        if (f && object_register(psym_jpatcher_classfactory, ns, f) != f)
            object_free(f);
    }
    if (!class_findbyname(ns, csym_newobj)) {
        class_copy(csym_box, csym_newobj, ns, csym_newobj);
        class_copy(csym_box, csym_comment, ns, csym_comment);
    }
}

t_plixerr patcherdomain_class_register(symbol *ns, plixclass *c)
{
    if (!ns || !c)
        return -1;
    c->c_flags &= ~(long)CLASS_FLAG_BOX;
    t_plixerr err = class_register(ns, c);
    c->c_flags |= CLASS_FLAG_BOX;
    return err;
}

void *patcherdomain_node_new(object *x, symbol *domain, long numinlets, long numoutlets, t_multigraph **graph)
{
    if (graph)
        *graph = nullptr;
    object *p = domaingraph_patcher(x);
    if (!x || !domain || !p)
        return nullptr;
    t_multinode *node = multinode_new(numinlets, numoutlets, x, 1);
    if (!node)
        return nullptr;
    t_multigraph *&g = domaingraph_table()[{p, domain}];
    if (!g)
        g = multigraph_new(p, 1);
    if (!g) {
        domaingraph_table().erase({p, domain});
        object_free(node);
        return nullptr;
    }
    multigraph_add(g, node);
    domaingraph_nodekeys()[node] = {p, domain};
    if (graph)
        *graph = g;
    return node;
}

t_plixerr patcherdomain_node_free(object *x, symbol *domain, void *node)
{
    auto *n = (t_multinode *)node;
    if (!n)
        return 0;
    std::pair<const void *, symbol *> key{domaingraph_patcher(x), domain};
    auto made = domaingraph_nodekeys().find(n);
    if (made != domaingraph_nodekeys().end()) {
        key = made->second;
        domaingraph_nodekeys().erase(made);
    }
    auto it = domaingraph_table().find(key);
    if (it != domaingraph_table().end()) {
        t_multigraph *g = it->second;
        multigraph_disconnectnode(g, n);
        if (multigraph_remove(g, n) == 0) {
            domaingraph_table().erase(it);
            object_free(g);
        }
    }
    object_free(n);
    return 0;
}

t_multigraph *patcherdomain_graph(object *x, symbol *domain)
{
    auto it = domaingraph_table().find({domaingraph_patcher(x), domain});
    return it == domaingraph_table().end() ? nullptr : it->second;
}

long patcherdomain_simple_connectionaccept(object *src, object *dst, long outlet, long inlet)
{
    if (!src || !dst || src == dst)
        return 0;
    symbol *domain = domaingraph_domain(src, 1, outlet);
    t_multinode *from = domaingraph_node(src, domain, 1, outlet);
    t_multinode *to = domaingraph_node(dst, domain, 0, inlet);
    if (!from || !to || from == to)
        return 0;
    return domaingraph_reaches(to, from, domaingraph_size(domaingraph_graph(src, domain))) ? 0 : 1;
}

long patcherdomain_patchline_cmpfn(void *a, void *b)
{
    auto *ea = (t_multiedge *)a, *eb = (t_multiedge *)b;
    double ax = 0, ay = 0, bx = 0, by = 0;
    jpatchline_getendpoint((t_jpatchline *)ea->data, &ax, &ay);
    jpatchline_getendpoint((t_jpatchline *)eb->data, &bx, &by);
    if (ax != bx)
        return ax > bx ? 1 : 0;
    return ay >= by ? 1 : 0;   // ties keep their order
}

t_plixerr patcherdomain_simple_patchlineupdate(object *x, t_jpatchline *cord, long kind, object *target,
                                               long outlet, object *dst, long inlet)
{
    if (!x || x != target || !dst)
        return 0;
    symbol *domain = domaingraph_domain(x, 1, outlet);
    t_multigraph *g = domaingraph_graph(x, domain);
    t_multinode *from = domaingraph_node(x, domain, 1, outlet);
    t_multinode *to = domaingraph_node(dst, domain, 0, inlet);
    if (!g || !from || !to)
        return 0;
    if (kind == 0) {
        multigraph_disconnect(g, from, outlet, to, inlet);
        return 0;
    }
    if (kind != 1 && kind != 2)
        return 0;
    if (kind == 1) {
        if (inlet == 0 && to->numinlets == 0)
            return -1;
        // The loop test once, here, rather than again inside the graph's own connect.
        long err = domaingraph_reaches(to, from, domaingraph_size(g)) ? -1 : multigraph_connect_relaxed(g, from, outlet, to, inlet, cord, 1);
        if (err != 0) {
            object_error(x, "infinite loop connecting outlet %ld to (%s) inlet %ld", outlet,
                         object_classname(dst)->s_name, inlet);
            return err;
        }
    }
    if (outlet >= 0 && outlet < from->numoutlets && from->outlets[outlet] &&
        linklist_getsize(from->outlets[outlet]) > 1)
        linklist_sort(from->outlets[outlet], (t_cmpfn)patcherdomain_patchline_cmpfn);
    return 0;
}

PLIX_EXTERN_C_END
