/*
** The dependency graph. Nodes keep one edge list per inlet and per outlet; the graph keeps its source and
** sink lists current after every change. The scheduler counts a node ready when its completed inputs
** reach its required inputs (incoming edges less edges from itself), and ends a run that can make no
** progress (every worker waiting, nothing ready) instead of waiting forever.
*/
#include "kernel/containers/multigraph.h"
#include "kernel/invariants.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The four class records stay null until multinode_init and multigraph_init fill them. Each
// constructor in this file runs the matching set-up call before it reads its record.
plixclass *s_multinode_class = nullptr;
plixclass *s_multiedge_class = nullptr;
plixclass *s_graph_class = nullptr;
plixclass *s_scheduler_class = nullptr;

// The items of a list, read before a loop that may change the list.
std::vector<void *> items_of(t_linklist *l)
{
    // The copy lets a caller unlink items while it loops, which would break a walk along e->next.
    // It holds plain pointers and owns nothing: an item freed during the loop is still in the
    // vector, so callers must not touch one after freeing it. Elements whose item is null, such as
    // those waiting for a sweep, are skipped, and a null list gives an empty vector. No lock is
    // taken here.
    std::vector<void *> v;
    if (!l)
        return v;
    for (t_llelem *e = l->l_head; e; e = e->next)
        if (e->thing)
            v.push_back(e->thing);
    return v;
}

/* The packed destinations of a node's outgoing edges (t_multinode::successors): one entry per edge, kept
   with the outlet lists by the two calls that add and remove an edge there. */
struct successor_list {
    // Compared with the number of the current walk in multinode_reaches. A new list starts at 0
    // and walk numbers start at 1, so a new list counts as not yet met.
    uint64_t stamp;       // the last reachability walk that met the node
    uint32_t count;
    uint32_t capacity;
    // Declared with one entry but allocated with capacity entries behind the header. Parallel
    // edges to the same node take one entry each.
    t_multinode *dst[1];
};

// Every walk takes a number of its own, so stamps left by earlier walks never match and need no
// clearing.
std::atomic<uint64_t> s_walk_epoch{0};

successor_list *successors_of(const t_multinode *n)
{
    return static_cast<successor_list *>(n->successors);
}

// Appends one destination and answers false when memory runs out; n->successors is replaced only
// once the larger block exists. The list is made with the first outgoing edge, so a node that
// never had one keeps a null pointer.
bool successor_add(t_multinode *n, t_multinode *dst)
{
    successor_list *s = successors_of(n);
    if (!s || s->count == s->capacity) {
        // Doubling keeps growth rare: the first edge makes room for 4, the fifth for 8, the ninth
        // for 16.
        const uint32_t capacity = s ? s->capacity * 2 : 4;
        const size_t bytes = offsetof(successor_list, dst) + (size_t)capacity * sizeof(t_multinode *);
        auto *grown = static_cast<successor_list *>(s ? (void *)sysmem_resizeptr(s, (t_ptr_size)bytes)
                                                      : (void *)sysmem_newptr((t_ptr_size)bytes));
        if (!grown)
            return false;
        if (!s) {
            // Only a first block needs these set; a resized one carries its stamp and count over.
            grown->stamp = 0;
            grown->count = 0;
        }
        grown->capacity = capacity;
        n->successors = s = grown;
    }
    s->dst[s->count++] = dst;
    return true;
}

// Takes out one entry, not all equal ones, because each parallel edge has its own.
void successor_remove(t_multinode *n, t_multinode *dst)
{
    successor_list *s = successors_of(n);
    for (uint32_t i = 0; s && i < s->count; i++)
        if (s->dst[i] == dst) {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B. Nothing may rely on the order of the successors.
            s->dst[i] = s->dst[--s->count];
            return;
        }
    assert(!"an edge's destination is among its source's successors");
}

// The data flag keeps the list from freeing its items or sending them messages. These lists only
// refer to nodes and edges that are owned elsewhere.
t_linklist *data_list()
{
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, OBJ_FLAG_DATA);
    return l;
}

// OBJ_FLAG_OBJ is 0, so data without flags is freed as an object. The reference and data bits win
// over the memory bit: with flags 0x4 the block goes to sysmem_freeptr, with 0x5 nothing is freed.
void free_data_by_flags(void *data, long flags)
{
    if (!data || (flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA)))
        return;
    if (flags & OBJ_FLAG_MEMORY)
        sysmem_freeptr(data);
    else
        freeobject(static_cast<object *>(data));
}

// Answers the value after the addition. The scheduler compares that with the required count to
// learn which addition completed a node.
int32_t atomic_add(int32_t *p, int32_t v)
{
    return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST);
}

int32_t atomic_read(int32_t *p)
{
    return __atomic_load_n(p, __ATOMIC_SEQ_CST);
}

/* ---- walks ---- */

struct Walk {
    // One Walk is shared by all levels of the recursion. The visited set holds what the callback
    // is given, which is an edge, a data pointer or a node depending on the flags.
    long flags;
    multinode_iterfn fn;
    void *arg;
    std::unordered_set<void *> visited;
    bool stopped = false;
};

// Goes depth first from n and reports what lies beyond it, never n itself unless a loop leads
// back. Without MULTINODE_ITER_ONCE a node reached by two paths is reported twice, and a loop in
// the graph would recurse without end unless the callback breaks the walk or recursion is turned
// off.
void walk_from(Walk &w, t_multinode *n)
{
    const bool backward = w.flags & MULTINODE_ITER_BACKWARD;
    const t_atom_long count = backward ? n->numinlets : n->numoutlets;
    t_linklist **lists = backward ? n->inlets : n->outlets;
    // Relies on the node's edge counters, so edges made with multiedge_new alone, which leaves the
    // counters as they are, can go unseen.
    if ((backward ? n->incount : n->outcount) == 0 || !lists)
        return;
    for (t_atom_long i = 0; i < count && !w.stopped; i++) {
        for (void *p : items_of(lists[i])) {
            auto *e = static_cast<t_multiedge *>(p);
            t_multinode *next = backward ? e->src : e->dst;
            void *item = (w.flags & MULTINODE_ITER_EDGES) ? (void *)e
                         : (w.flags & MULTINODE_ITER_DATA) ? (next ? next->data : nullptr)
                                                           : (void *)next;
            if (w.flags & MULTINODE_ITER_ONCE) {
                if (!w.visited.insert(item).second)
                    continue; // seen: so is everything behind it
            }
            if (w.fn(item, w.arg) && (w.flags & MULTINODE_ITER_BREAK)) {
                // The flag unwinds the outer levels too: each tests it when its recursive call
                // comes back.
                w.stopped = true;
                return;
            }
            if (!(w.flags & MULTINODE_ITER_NORECURSE) && next)
                walk_from(w, next);
            if (w.stopped)
                return;
        }
    }
}

/* ---- dependency chain ---- */

struct Chain {
    // Nodes serve as keys through a cast to symbol pointer; only the pointer matters. While the
    // chain is built, the list runs from users to the nodes they depend on, and a node with a
    // higher number stands further back.
    t_hashtab *numbers;
    t_linklist *list;
    // Starts at 1 because number() answers 0 for a node that has none yet.
    t_atom_long next = 1;

    t_atom_long number(t_multinode *n)
    {
        t_atom_long v = 0;
        return hashtab_lookuplong(numbers, reinterpret_cast<symbol *>(n), &v) == 0 ? v : 0;
    }
    void give_number(t_multinode *n)
    {
        hashtab_storelong(numbers, reinterpret_cast<symbol *>(n), next++);
    }
};

// Moves s to the end of the list with a new, higher number, then does the same for each source of
// s that now stands ahead of it, so sources stay behind their users. Meeting origin on the way
// means origin depends on itself through other nodes; it is returned as the loop, and null means
// none was met.
t_multinode *dependency_shift(Chain &c, t_multinode *s, t_multinode *origin)
{
    linklist_chuckobject(c.list, s);
    linklist_append(c.list, s);
    c.give_number(s);
    const t_atom_long mine = c.number(s);
    for (t_atom_long i = 0; i < s->numinlets; i++) {
        for (void *p : items_of(s->inlets[i])) {
            t_multinode *src = static_cast<t_multiedge *>(p)->src;
            if (!src)
                continue;
            if (src == origin)
                return origin;
            // A source with a higher number is already behind s and stays put. An edge from s to
            // itself compares equal and is passed over.
            const t_atom_long num = c.number(src);
            if (num && num < mine) {
                if (t_multinode *loop = dependency_shift(c, src, origin))
                    return loop;
            }
        }
    }
    return nullptr;
}

// Numbers n and its new sources, and pulls sources listed too early behind n. Example: C has
// inputs from A and B, and B has one from A. The visit of C gives C 1, A 2, B 3. The visit of B
// finds A at 2, below 3, and shifts it to 4, so the list reads C, B, A and reverses to A, B, C.
t_multinode *dependency_visit(Chain &c, t_multinode *n)
{
    if (!c.number(n)) {
        c.give_number(n);
        linklist_append(c.list, n);
    }
    std::vector<t_multinode *> fresh;
    for (t_atom_long i = 0; i < n->numinlets; i++) {
        for (void *p : items_of(n->inlets[i])) {
            t_multinode *s = static_cast<t_multiedge *>(p)->src;
            if (!s)
                continue;
            const t_atom_long num = c.number(s);
            if (!num) {
                c.give_number(s);
                linklist_append(c.list, s);
                fresh.push_back(s);
            } else if (num < c.number(n)) {
                if (t_multinode *loop = dependency_shift(c, s, n))
                    return loop;
            }
        }
    }
    // Recursion waits until all sources of n are numbered, so that the comparisons above see every
    // direct source in place.
    for (t_multinode *s : fresh)
        if (t_multinode *loop = dependency_visit(c, s))
            return loop;
    return nullptr;
}

// Lists the starts and all they depend on, sources first. Nodes that lead to no start are not in
// the chain. The caller owns the returned list but not the nodes in it. Null means failed
// allocation or a loop, and loopout is written only for a loop, so a caller that must tell them
// apart sets it to null first.
t_linklist *dependency_chain(const std::vector<t_multinode *> &starts, long slots, t_multinode **loopout)
{
    Chain c;
    c.numbers = hashtab_new(slots);
    c.list = data_list();
    if (!c.numbers || !c.list) {
        if (c.numbers)
            object_free(c.numbers);
        if (c.list)
            linklist_chuck(c.list);
        return nullptr;
    }
    hashtab_flags(c.numbers, OBJ_FLAG_DATA | OBJ_FLAG_SILENT);
    t_multinode *loop = nullptr;
    for (t_multinode *s : starts)
        if ((loop = dependency_visit(c, s)))
            break;
    object_free(c.numbers);
    if (loop) {
        linklist_chuck(c.list);
        if (loopout)
            *loopout = loop;
        return nullptr;
    }
    // The list was built from the starts back to their sources; reversed, each node comes after
    // those it depends on.
    linklist_reverse(c.list);
    return c.list;
}

/* ---- graph upkeep ---- */

// What a whole-graph check walks: the nodes and the edges made through the graph.
[[maybe_unused]] t_atom_long graph_size(t_multigraph *x)
{
    return x ? linklist_getsize(x->nodes) + linklist_getsize(x->edges) : 0;
}

// The edges of one side of a node: edge lists exist, each edge names this node and its index, and the
// count matches the lists.
void check_side(t_multinode *n, t_linklist **lists, t_atom_long count, t_atom_long edges, bool inlets)
{
    assert(count >= 0 && (count == 0 || lists) && "one edge list per inlet and per outlet");
    t_atom_long total = 0;
    for (t_atom_long i = 0; i < count; i++) {
        assert(lists[i] && "one edge list per inlet and per outlet");
        for (void *p : items_of(lists[i])) {
            auto *e = static_cast<t_multiedge *>(p);
            assert((inlets ? e->dst == n && e->inlet == i : e->src == n && e->outlet == i) &&
                   "an edge is listed at its own end");
            total++;
        }
    }
    // This holds only after the counters are raised or lowered, so the check belongs at the end of
    // multinode_connect and multinode_disconnect, not between their steps.
    assert(total == edges && "the node counts the edges of its lists");
    if (!inlets) {
        const successor_list *s = successors_of(n);
        // Listed destinations count up and packed ones count down, so every total must end at 0.
        // Comparing amounts rather than positions allows for the reordering in successor_remove.
        std::unordered_map<t_multinode *, long> want;
        for (t_atom_long i = 0; i < count; i++)
            for (void *p : items_of(lists[i]))
                want[static_cast<t_multiedge *>(p)->dst]++;
        for (uint32_t i = 0; s && i < s->count; i++)
            want[s->dst[i]]--;
        for (const auto &w : want)
            assert(w.second == 0 && "the packed successors are the destinations of the outlet lists");
    }
}

// Expects the counts from before the change while the node already holds the new ones. Only a step
// to or from 0 touches the lists: incount going from 0 to 1 takes n off the sources, 1 to 2 does
// nothing, and 1 to 0 puts it back.
void multigraph_updatefast(t_multigraph *g, t_multinode *n, t_atom_long oldin, t_atom_long oldout)
{
    if (oldin != 0 && n->incount == 0)
        linklist_append(g->sources, n);
    else if (oldin == 0 && n->incount > 0)
        linklist_chuckobject(g->sources, n);
    if (oldout != 0 && n->outcount == 0)
        linklist_append(g->sinks, n);
    else if (oldout == 0 && n->outcount > 0)
        linklist_chuckobject(g->sinks, n);
}

void update_pair(t_multigraph *g, t_multinode *src, t_atom_long srcin, t_atom_long srcout, t_multinode *dst,
                 t_atom_long dstin, t_atom_long dstout)
{
    multigraph_updatefast(g, src, srcin, srcout);
    // For a self-edge the first call has handled both counts; a second would list the node twice.
    if (dst != src)
        multigraph_updatefast(g, dst, dstin, dstout);
}

/* ---- scheduler ---- */

using RequiredMap = std::unordered_map<t_multinode *, int32_t>;

// Self-edges are taken off because the scheduler's release does not count them either. A node with
// three incoming edges, one of them its own, waits for 2.
int32_t required_inputs(t_multinode *n)
{
    int32_t count = (int32_t)n->incount;
    for (t_atom_long i = 0; i < n->numinlets; i++)
        for (void *p : items_of(n->inlets[i]))
            if (static_cast<t_multiedge *>(p)->src == n)
                count--;
    return count;
}

// The table is filled when the scheduler is made, so its nodes keep the requirement they had then,
// even if edges change later. Nodes outside the table are counted afresh.
int32_t required_of(t_multigraph_scheduler *x, t_multinode *n)
{
    auto *req = static_cast<RequiredMap *>(x->required);
    auto it = req->find(n);
    return it == req->end() ? required_inputs(n) : it->second;
}

// Pending nodes whose inputs are all complete; called with the mutex held.
t_atom_long count_ready(t_multigraph_scheduler *x)
{
    t_atom_long n = 0;
    for (void *p : items_of(x->pending)) {
        auto *node = static_cast<t_multinode *>(p);
        // A node without inputs requires 0 and has completed 0, so it is ready from the start.
        if (atomic_read(&node->completed) >= required_of(x, node))
            n++;
    }
    return n;
}

t_systhread_mutex sched_mutex(t_multigraph_scheduler *x)
{
    return x->mutex;
}

t_systhread_cond sched_cond(t_multigraph_scheduler *x)
{
    return x->cond;
}

// Each worker loops until acquire answers null, which ends the run for it. The node is released
// only after the callback returns, so no dependent node starts before this one's work is done.
void multigraph_parallel_iterator_workerproc(t_sysparallel_worker *w)
{
    auto *it = static_cast<t_multigraph_parallel_iterator *>(w->data);
    while (t_multinode *node = multigraph_scheduler_acquire(it->scheduler)) {
        if (it->fn)
            it->fn(w, node, it->data);
        multigraph_scheduler_release(it->scheduler, node);
    }
}

plixclass *multigraph_make_class(const char *name, method mfree, long size)
{
    plixclass *c = class_new(name, nullptr, mfree, size, nullptr, A_CANT, 0);
    if (c)
        class_register(csym_nobox, c);
    return c;
}

} // namespace

extern "C" {

// Concurrent first calls wait in call_once until both classes have been made; later calls pass
// straight through.
long multinode_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_multinode_class = multigraph_make_class("multinode", PLIX_METHOD(multinode_free), sizeof(t_multinode));
        s_multiedge_class = multigraph_make_class("multiedge", PLIX_METHOD(multiedge_free), sizeof(t_multiedge));
    });
    return 0;
}

long multigraph_init(void)
{
    multinode_init();
    static std::once_flag once;
    std::call_once(once, [] {
        s_graph_class = multigraph_make_class("graph", PLIX_METHOD(multigraph_free), sizeof(t_multigraph));
        s_scheduler_class = multigraph_make_class("multigraph_scheduler", PLIX_METHOD(multigraph_scheduler_free),
                                       sizeof(t_multigraph_scheduler));
    });
    return 0;
}

/* ---- nodes and edges ---- */

t_multinode *multinode_new(long numinlets, long numoutlets, void *data, long flags)
{
    multinode_init();
    auto *x = static_cast<t_multinode *>(object_alloc(s_multinode_class));
    if (!x)
        return nullptr;
    x->flags = flags;
    x->data = data;
    multinode_resizeio(x, numinlets, numoutlets);
    if ((x->numinlets && !x->inlets) || (x->numoutlets && !x->outlets)) {
        x->data = nullptr; // the caller keeps its data when the node cannot be made
        freeobject(&x->n_ob);
        return nullptr;
    }
    return x;
}

// Frees the edge lists but not the edges, whose src and dst would still point here. Disconnect a
// node before freeing it on its own, as multigraph_remove does.
void multinode_free(t_multinode *x)
{
    if (!x)
        return;
    for (t_atom_long i = 0; i < x->numinlets; i++)
        if (x->inlets && x->inlets[i])
            linklist_chuck(x->inlets[i]);
    for (t_atom_long i = 0; i < x->numoutlets; i++)
        if (x->outlets && x->outlets[i])
            linklist_chuck(x->outlets[i]);
    sysmem_freeptr(x->inlets);
    sysmem_freeptr(x->outlets);
    sysmem_freeptr(x->successors);
    x->inlets = x->outlets = nullptr;
    x->successors = nullptr;
    x->numinlets = x->numoutlets = 0;
    free_data_by_flags(x->data, x->flags);
    x->data = nullptr;
}

// Enters the edge in the outlet list, the inlet list and the packed successors, or in none of
// them. The edge counters and the graph's lists stay unchanged: multinode_connect adds the former,
// multigraph_connect_relaxed the latter.
t_multiedge *multiedge_new(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *data, long flags)
{
    multinode_init();
    if (!src || !dst || outlet < 0 || outlet >= src->numoutlets || inlet < 0 || inlet >= dst->numinlets)
        return nullptr;
    auto *x = static_cast<t_multiedge *>(object_alloc(s_multiedge_class));
    if (!x)
        return nullptr;
    x->flags = flags;
    x->data = data;
    x->src = src;
    x->outlet = outlet;
    x->dst = dst;
    x->inlet = inlet;
    if (linklist_append(src->outlets[outlet], x) < 0) {
        // With data cleared, multiedge_free has nothing to release, and the caller keeps its data.
        x->data = nullptr;
        freeobject(&x->e_ob);
        return nullptr;
    }
    // successor_add comes last, so a failure there leaves only the two lists to undo. If the inlet
    // append was what failed, the second chuck simply finds nothing.
    if (linklist_append(dst->inlets[inlet], x) < 0 || !successor_add(src, dst)) {
        linklist_chuckobject(src->outlets[outlet], x);
        linklist_chuckobject(dst->inlets[inlet], x);
        x->data = nullptr;
        freeobject(&x->e_ob);
        return nullptr;
    }
    return x;
}

// Releases the data only. The edge must already be out of its nodes' lists, or they would keep a
// dangling pointer.
void multiedge_free(t_multiedge *x)
{
    if (!x)
        return;
    free_data_by_flags(x->data, x->flags);
    x->data = nullptr;
}

t_multiedge *multinode_connect(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *data, long flags)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, 0, (multinode_check(src), multinode_check(dst)));
    t_multiedge *e = multiedge_new(src, outlet, dst, inlet, data, flags);
    if (e) {
        src->outcount++;
        dst->incount++;
    }
    return e;
}

// Detaches the first edge that matches all four values, so of several identical edges one goes per
// call. The edge is returned unfreed, still naming its ends, and the caller must free it; null
// means no match.
t_multiedge *multinode_disconnect(t_multinode *src, long outlet, t_multinode *dst, long inlet)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, 0, (multinode_check(src), multinode_check(dst)));
    if (!src || outlet < 0 || outlet >= src->numoutlets)
        return nullptr;
    for (void *p : items_of(src->outlets[outlet])) {
        auto *e = static_cast<t_multiedge *>(p);
        if (e->src == src && e->outlet == outlet && e->dst == dst && e->inlet == inlet) {
            multiedge_disconnect(e, nullptr);
            src->outcount--;
            if (dst)
                dst->incount--;
            return e;
        }
    }
    return nullptr;
}

// Unlinks the edge from both ends, except from the node given as spare, whose lists stay as they
// are. The edge counters are left to the caller.
void multiedge_disconnect(t_multiedge *x, t_multinode *spare)
{
    if (!x)
        return;
    // The packed entry goes only if the edge was really found in the outlet list. A repeated call
    // therefore cannot remove the entry of a parallel edge.
    if (x->src && x->src != spare && x->outlet >= 0 && x->outlet < x->src->numoutlets &&
        linklist_chuckobject(x->src->outlets[x->outlet], x) == PLIX_ERR_NONE)
        successor_remove(x->src, x->dst);
    if (x->dst && x->dst != spare && x->inlet >= 0 && x->inlet < x->dst->numinlets)
        linklist_chuckobject(x->dst->inlets[x->inlet], x);
}

// Resizes one side: keeps the first lists, adds empty ones, releases removed ones (already emptied).
static bool resize_side(t_linklist ***lists, t_atom_long *count, long newcount)
{
    if (newcount < 0)
        newcount = 0;
    if (newcount == *count && (newcount == 0 || *lists))
        return true;
    t_linklist **fresh = nullptr;
    if (newcount) {
        // The new array is completed before the old one is touched, so a failure leaves the side
        // as it was.
        fresh = reinterpret_cast<t_linklist **>(sysmem_newptrclear((t_ptr_size)newcount * sizeof(t_linklist *)));
        if (!fresh)
            return false;
    }
    for (long i = 0; i < newcount; i++) {
        if (i < *count && *lists) {
            fresh[i] = (*lists)[i];
        } else if (!(fresh[i] = data_list())) {
            // Only lists made in this call are released. Growing from 2 to 5 and failing at index
            // 3 frees the list at index 2; those at 0 and 1 still belong to the old array.
            for (long j = *count; j < i; j++)
                linklist_chuck(fresh[j]);
            sysmem_freeptr(fresh);
            return false;
        }
    }
    for (t_atom_long i = newcount; i < *count; i++)
        if (*lists && (*lists)[i])
            linklist_chuck((*lists)[i]);
    sysmem_freeptr(*lists);
    *lists = fresh;
    *count = newcount;
    return true;
}

// Edges on an inlet or outlet about to go must be disconnected first: their lists are dropped here
// without changing the edges or the counters.
void multinode_resizeio(t_multinode *x, long numinlets, long numoutlets)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, 0, multinode_check(x));
    if (!x)
        return;
    resize_side(&x->inlets, &x->numinlets, numinlets);
    resize_side(&x->outlets, &x->numoutlets, numoutlets);
}

// Follows outgoing edges only, and a node reaches itself even without edges. Since it stamps the
// successor lists it meets, this is not a read-only call.
long multinode_reaches(t_multinode *a, t_multinode *b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    // A node without successors can only be the one sought, so only nodes with a list are stacked, each
    // once: its list carries the stamp of the walk that met it.
    static thread_local std::vector<successor_list *> stack;
    // Relaxed order is enough, as only the number's uniqueness matters.
    const uint64_t epoch = s_walk_epoch.fetch_add(1, std::memory_order_relaxed) + 1;
    // An earlier walk on this thread that found its target returned with entries still stacked.
    stack.clear();
    if (successor_list *s = successors_of(a)) {
        s->stamp = epoch;
        stack.push_back(s);
    }
    while (!stack.empty()) {
        successor_list *s = stack.back();
        stack.pop_back();
        for (uint32_t i = 0; i < s->count; i++) {
            t_multinode *d = s->dst[i];
            if (d == b)
                return 1;
            successor_list *next = successors_of(d);
            // Stamping before stacking puts each list on the stack at most once, so the walk ends
            // even in a graph with loops.
            if (next && next->count && next->stamp != epoch) {
                next->stamp = epoch;
                stack.push_back(next);
            }
        }
    }
    return 0;
}

// Answers 0 in every case, also after a break; a callback reports its findings through arg.
long multinode_iterfun(t_multinode *x, long flags, multinode_iterfn fn, void *arg)
{
    if (!x || !fn)
        return 0;
    Walk w{flags, fn, arg, {}};
    // The start is a node, not an edge, so MULTINODE_ITER_SELF has no effect together with
    // MULTINODE_ITER_EDGES.
    if ((flags & MULTINODE_ITER_SELF) && !(flags & MULTINODE_ITER_EDGES)) {
        void *item = (flags & MULTINODE_ITER_DATA) ? x->data : (void *)x;
        // Marks the start as seen, so a loop back to it does not report it again.
        if (flags & MULTINODE_ITER_ONCE)
            w.visited.insert(item);
        if (fn(item, arg) && (flags & MULTINODE_ITER_BREAK))
            return 0;
    }
    walk_from(w, x);
    return 0;
}

static long multinode_findfn(void *item, void *arg)
{
    auto *find = static_cast<std::pair<t_multinode *, bool> *>(arg);
    if (item == find->first)
        find->second = true;
    return find->second ? 1 : 0;
}

// Unlike multinode_reaches, this answers 1 for a equal to b only when a loop leads from a back to
// itself.
long multinode_hasdescendant(t_multinode *a, t_multinode *b)
{
    if (!a || !b)
        return 0;
    std::pair<t_multinode *, bool> find(b, false);
    multinode_iterfun(a, MULTINODE_ITER_ONCE | MULTINODE_ITER_BREAK, multinode_findfn, &find);
    return find.second ? 1 : 0;
}

t_linklist *multinode_dependency_chain(t_multinode *x, t_multinode **loop)
{
    if (!x)
        return nullptr;
    return dependency_chain({x}, 0, loop);
}

/* ---- graphs ---- */

t_multigraph *multigraph_new(void *data, long flags)
{
    multigraph_init();
    auto *x = static_cast<t_multigraph *>(object_alloc(s_graph_class));
    if (!x)
        return nullptr;
    x->flags = flags;
    x->data = data;
    x->nodes = linklist_new();
    x->edges = linklist_new();
    x->sources = data_list();
    x->sinks = data_list();
    if (!x->nodes || !x->edges || !x->sources || !x->sinks) {
        // Also works on a half-made graph, because multigraph_free tests each list before
        // releasing it.
        freeobject(&x->g_ob);
        return nullptr;
    }
    return x;
}

void multigraph_free(t_multigraph *x)
{
    if (!x)
        return;
    // Sources and sinks list nodes that x->nodes holds as well, so these two lists are chucked.
    // The other two are freed as objects, which clears them and frees items as their flags say.
    if (x->sources)
        linklist_chuck(x->sources);
    if (x->sinks)
        linklist_chuck(x->sinks);
    if (x->nodes)
        object_free(x->nodes);
    if (x->edges)
        object_free(x->edges);
    x->sources = x->sinks = x->nodes = x->edges = nullptr;
}

// Does not look for duplicates: a node may be added once only. Edges the node already has are not
// entered in x->edges.
t_atom_long multigraph_add(t_multigraph *x, t_multinode *node)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, graph_size(x), multigraph_check(x));
    if (!x || !node)
        return x ? linklist_getsize(x->nodes) : 0;
    linklist_append(x->nodes, node);
    if (node->incount == 0)
        linklist_append(x->sources, node);
    if (node->outcount == 0)
        linklist_append(x->sinks, node);
    object_notify(x, csym_add, node);
    return linklist_getsize(x->nodes);
}

// The node is handed back to the caller, not freed. Disconnecting first brings its counters to 0,
// which puts it on both the source and sink lists; the two tests then take it off again.
t_atom_long multigraph_remove(t_multigraph *x, t_multinode *node)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, graph_size(x), multigraph_check(x));
    if (!x || !node)
        return x ? linklist_getsize(x->nodes) : 0;
    multigraph_disconnectnode(x, node);
    linklist_chuckobject(x->nodes, node);
    if (node->incount == 0)
        linklist_chuckobject(x->sources, node);
    if (node->outcount == 0)
        linklist_chuckobject(x->sinks, node);
    object_notify(x, csym_remove, node);
    return linklist_getsize(x->nodes);
}

long multigraph_disconnectnode(t_multigraph *x, t_multinode *node)
{
    if (!x || !node)
        return 0;
    for (t_atom_long i = 0; i < node->numinlets; i++)
        for (void *p : items_of(node->inlets[i])) {
            auto *e = static_cast<t_multiedge *>(p);
            multigraph_disconnect(x, e->src, (long)e->outlet, e->dst, (long)e->inlet);
        }
    // The outlet lists are read after the inlet loop has finished, so a self-edge freed there is
    // not met a second time.
    for (t_atom_long i = 0; i < node->numoutlets; i++)
        for (void *p : items_of(node->outlets[i])) {
            auto *e = static_cast<t_multiedge *>(p);
            multigraph_disconnect(x, e->src, (long)e->outlet, e->dst, (long)e->inlet);
        }
    return 0;
}

long multigraph_connect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet, void *data,
                        long flags)
{
    // A null argument answers -1 here but 0 in multigraph_connect_relaxed.
    if (!x || !src || !dst)
        return -1;
    // An edge from a node to itself is a loop too: the scheduler could never complete such a node.
    if (src == dst || multinode_reaches(dst, src))
        return -1;
    return multigraph_connect_relaxed(x, src, outlet, dst, inlet, data, flags);
}

// Accepts loops and self-edges. The graph's lists are brought up to date before the connect
// notification, so a listener sees the finished state.
long multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet,
                                void *data, long flags)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, graph_size(x), multigraph_check(x));
    if (!x || !src || !dst)
        return 0;
    const t_atom_long srcin = src->incount, srcout = src->outcount, dstin = dst->incount, dstout = dst->outcount;
    t_multiedge *e = multinode_connect(src, outlet, dst, inlet, data, flags);
    if (!e)
        return -1;
    linklist_append(x->edges, e);
    update_pair(x, src, srcin, srcout, dst, dstin, dstout);
    object_notify(x, csym_connect, e);
    return 0;
}

long multigraph_disconnect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_MULTIGRAPH, graph_size(x), multigraph_check(x));
    if (!x || !src || !dst)
        return 0;
    const t_atom_long srcin = src->incount, srcout = src->outcount, dstin = dst->incount, dstout = dst->outcount;
    t_multiedge *e = multinode_disconnect(src, outlet, dst, inlet);
    if (!e)
        return -1;
    // Sent before the free, so a listener can still read the edge, and before update_pair, so it
    // sees the source and sink lists as they were.
    object_notify(x, csym_disconnect, e);
    linklist_chuckobject(x->edges, e);
    freeobject(&e->e_ob);
    update_pair(x, src, srcin, srcout, dst, dstin, dstout);
    return 0;
}

// Starts from all sinks. A graph without sinks, the empty graph included, gives an empty list
// rather than null.
t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **loop)
{
    if (!x)
        return nullptr;
    std::vector<t_multinode *> sinks;
    for (void *p : items_of(x->sinks))
        sinks.push_back(static_cast<t_multinode *>(p));
    return dependency_chain(sinks, linklist_getsize(x->nodes) <= 200 ? 13 : 57, loop);
}

/* ---- scheduler ---- */

t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph)
{
    multigraph_init();
    auto *x = static_cast<t_multigraph_scheduler *>(object_alloc(s_scheduler_class));
    if (!x)
        return nullptr;
    x->graph = graph;
    t_systhread_mutex m = nullptr;
    t_systhread_cond c = nullptr;
    systhread_mutex_new(&m, SYSTHREAD_MUTEX_NORMAL);
    systhread_cond_new(&c, 0);
    auto *req = new (std::nothrow) RequiredMap;
    x->mutex = m;
    x->cond = c;
    x->required = req;
    // A graph with a loop has no chain: such a scheduler has nothing to hand out.
    x->pending = graph ? multigraph_dependency_chain(graph, nullptr) : nullptr;
    if (!x->pending)
        x->pending = data_list();
    x->handedout = data_list();
    if (!m || !c || !req || !x->pending || !x->handedout) {
        freeobject(&x->s_ob);
        return nullptr;
    }
    // The completed counter lives in the node itself, so two schedulers must not run over the same
    // nodes at the same time.
    for (void *p : items_of(x->pending)) {
        auto *n = static_cast<t_multinode *>(p);
        (*req)[n] = required_inputs(n);
    }
    x->readycount = count_ready(x);
    return x;
}

// No worker may still be inside acquire or release. The nodes belong to the graph and are left
// alone.
void multigraph_scheduler_free(t_multigraph_scheduler *x)
{
    if (!x)
        return;
    if (x->pending)
        linklist_chuck(x->pending);
    if (x->handedout)
        linklist_chuck(x->handedout);
    if (x->cond)
        systhread_cond_free(x->cond);
    if (x->mutex)
        systhread_mutex_free(x->mutex);
    delete static_cast<RequiredMap *>(x->required);
    x->pending = x->handedout = nullptr;
    x->mutex = x->cond = x->required = nullptr;
}

// readycount above 0 is the number of nodes to hand out, 0 means none at present and -1 that the
// run is over. Null tells the worker to stop.
t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x)
{
    if (!x)
        return nullptr;
    systhread_mutex_lock(sched_mutex(x));
    // A caller counts as idle until it leaves the wait. With two workers on a chain, one waits
    // while the other works, leaving activeworkers at 1. If the other returns having made nothing
    // ready, the count falls to 0, the run ends, and the broadcast wakes the waiting one to a
    // readycount of -1.
    x->activeworkers--;
    while (x->readycount == 0) {
        // Nobody left to release a node: nothing can become ready, so the run is over.
        if (x->activeworkers <= 0 || linklist_getsize(x->pending) == 0) {
            x->readycount = -1;
            systhread_cond_broadcast(sched_cond(x));
            break;
        }
        // The wait gives up the mutex while it sleeps. The loop tests again on waking, since
        // another worker may have taken the node.
        systhread_cond_wait(sched_cond(x), sched_mutex(x));
    }
    x->activeworkers++;
    t_multinode *node = nullptr;
    if (x->readycount > 0) {
        for (void *p : items_of(x->pending)) {
            auto *n = static_cast<t_multinode *>(p);
            if (atomic_read(&n->completed) >= required_of(x, n)) {
                node = n;
                break;
            }
        }
        if (node) {
            linklist_chuckobject(x->pending, node);
            // The list keeps the order of handing out, which multigraph_scheduler_complete uses
            // for the next run.
            linklist_append(x->handedout, node);
            x->readycount--;
        } else { // counts and nodes disagree: end the run rather than hand out a node too early
            x->readycount = -1;
            systhread_cond_broadcast(sched_cond(x));
        }
    }
    // Another worker is woken only when ready nodes outnumber the active workers, who otherwise
    // fetch them on their next call. The decision is made under the lock and signalled after it,
    // so the woken thread need not wait for this one to unlock.
    const bool more = x->readycount > x->activeworkers;
    systhread_mutex_unlock(sched_mutex(x));
    if (more)
        systhread_cond_signal(sched_cond(x));
    return node;
}

// Credits each outgoing edge to its destination and answers how many nodes that made ready. Call
// it once for each acquired node, after its work is done.
long multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node)
{
    if (!x || !node)
        return 0;
    systhread_mutex_lock(sched_mutex(x));
    long made = 0;
    for (t_atom_long i = 0; i < node->numoutlets; i++) {
        for (void *p : items_of(node->outlets[i])) {
            t_multinode *d = static_cast<t_multiedge *>(p)->dst;
            if (!d || d == node) // a self-edge is no input to wait for
                continue;
            // Equality counts a node exactly once: with 2 inputs required, the first addition
            // gives 1 and only the second makes it ready. Parallel edges add 1 each, matching the
            // required count.
            if (atomic_add(&d->completed, 1) == required_of(x, d))
                made++;
        }
    }
    // A run that has ended stays at -1, whatever the nodes still at work release.
    if (x->readycount >= 0)
        x->readycount += made;
    // Lets the node start from 0 in the next run.
    __atomic_store_n(&node->completed, 0, __ATOMIC_SEQ_CST);
    // All nodes have been handed out, so waiting workers can leave even if others are still at
    // work.
    if (x->readycount == 0 && linklist_getsize(x->pending) == 0) {
        x->readycount = -1;
        systhread_cond_broadcast(sched_cond(x));
    }
    const bool more = x->readycount > x->activeworkers;
    systhread_mutex_unlock(sched_mutex(x));
    if (more)
        systhread_cond_signal(sched_cond(x));
    return made;
}

// Prepares the scheduler for another run and must be called between runs, when no worker holds a
// node. After A, B, C have run in a chain, they become the pending list again and readycount goes
// from -1 to 1, for A.
void multigraph_scheduler_complete(t_multigraph_scheduler *x)
{
    if (!x)
        return;
    systhread_mutex_lock(sched_mutex(x));
    // Nodes a stopped run left pending stay in the set, after the ones that ran.
    for (void *p : items_of(x->pending)) {
        linklist_chuckobject(x->pending, p);
        linklist_append(x->handedout, p);
    }
    // The loop has emptied pending, so after the swap handedout is empty.
    t_linklist *t = x->pending;
    x->pending = x->handedout;
    x->handedout = t;
    // A run that ended early can leave counters partly filled, which would make nodes ready too
    // soon.
    for (void *p : items_of(x->pending))
        __atomic_store_n(&static_cast<t_multinode *>(p)->completed, 0, __ATOMIC_SEQ_CST);
    x->readycount = count_ready(x);
    systhread_mutex_unlock(sched_mutex(x));
}

/* ---- parallel iterator ---- */

t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *s, void *data,
                                                                 multigraph_nodefn fn, long workercount,
                                                                 long priority)
{
    auto *x = reinterpret_cast<t_multigraph_parallel_iterator *>(
        sysmem_newptrclear(sizeof(t_multigraph_parallel_iterator)));
    if (!x)
        return nullptr;
    x->scheduler = s;
    // Without data of its own the callback receives the iterator. A null set later through
    // multigraph_parallel_iterator_data is passed on as null.
    x->data = data ? data : x;
    x->fn = fn;
    x->task = sysparallel_task_new(x, multigraph_parallel_iterator_workerproc, workercount);
    // An iterator without a task is still returned; execute then answers 0 and runs nothing.
    if (x->task)
        x->task->priority = (char)priority;
    return x;
}

void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x, t_multigraph_scheduler *s)
{
    if (x)
        x->scheduler = s;
}

void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data)
{
    if (x)
        x->data = data;
}

long multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x)
{
    if (!x || !x->scheduler)
        return 0;
    t_multigraph_scheduler *s = x->scheduler;
    systhread_mutex_lock(sched_mutex(s));
    const bool nothing = s->readycount == 0 && linklist_getsize(s->pending) == 0;
    // Must be set before the workers start, since each acquire first subtracts one. Left at 0, the
    // first worker to find nothing ready would end the run for all.
    if (!nothing && x->task)
        s->activeworkers = x->task->workercount;
    systhread_mutex_unlock(sched_mutex(s));
    if (nothing || !x->task)
        return 0;
    x->task->flags &= ~(uint64_t)SYSPARALLEL_FLAG_SKIPSIGNAL;
    return sysparallel_task_execute(x->task);
}

/* ---- invariant checks ---- */

void multinode_check(t_multinode *x)
{
    if (!x)
        return;
    check_side(x, x->inlets, x->numinlets, x->incount, true);
    check_side(x, x->outlets, x->numoutlets, x->outcount, false);
}

/* Every node is sound; the source list holds exactly the nodes without incoming edges and the sink list
** exactly those without outgoing edges, each once. */
void multigraph_check(t_multigraph *x)
{
    if (!x)
        return;
    std::unordered_set<t_multinode *> nodes;
    size_t sources = 0, sinks = 0;
    for (void *p : items_of(x->nodes)) {
        auto *n = static_cast<t_multinode *>(p);
        assert(nodes.insert(n).second && "a node is in the graph once");
        multinode_check(n);
        sources += n->incount == 0;
        sinks += n->outcount == 0;
    }
    std::unordered_set<t_multinode *> listed;
    for (void *p : items_of(x->sources)) {
        auto *n = static_cast<t_multinode *>(p);
        assert(nodes.count(n) && n->incount == 0 && listed.insert(n).second && "the source list is current");
    }
    // Each listed node is a distinct source of this graph, so equal sizes prove that none is
    // missing.
    assert(listed.size() == sources && "the source list is current");
    // A node without edges is on both lists, so the set must start empty for the sinks.
    listed.clear();
    for (void *p : items_of(x->sinks)) {
        auto *n = static_cast<t_multinode *>(p);
        assert(nodes.count(n) && n->outcount == 0 && listed.insert(n).second && "the sink list is current");
    }
    assert(listed.size() == sinks && "the sink list is current");
}

// Frees the iterator and its task; the scheduler and the data stay with their owners.
void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x)
{
    if (!x)
        return;
    if (x->task)
        object_free(x->task);
    sysmem_freeptr(x);
}

} // extern "C"
