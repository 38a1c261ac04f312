/*
** The A* searcher. Open cells wait in a binary heap ordered by total cost, the newest first among equal
** costs; a cell whose cost is lowered is pushed again and its older heap entry is skipped when it surfaces.
** Open and closed cells are found through one map from the cell's 64-bit key to its node, so a cell is open,
** closed or unknown, never two of these, and nodes live in a pool until the next search or the searcher's end.
*/
#include "patcher/cords/astar/astar.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

plixclass *s_astar_class;

constexpr t_atom_long COST_MAX = std::numeric_limits<t_atom_long>::max() / 4;
constexpr long NEIGHBOURS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

bool in_range(t_atom_long v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

/* Both coordinates, 32 bits each: distinct cells always have distinct keys. */
uint64_t cellkey(t_atom_long x, t_atom_long y)
{
    assert(in_range(x) && in_range(y));
    return (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x);
}

/* Costs are the owner's to choose: sums saturate rather than wrap into negative costs. */
t_atom_long addcost(t_atom_long a, t_atom_long b)
{
    if (b < 0)
        b = 0;
    return a >= COST_MAX - b ? COST_MAX : a + b;
}

struct node {
    t_astarnode n;
    uint64_t stamp;   /* the heap entry that stands for this node now */
    bool closed;
};

struct entry {
    t_atom_long f;
    uint64_t stamp;
    node *nd;
};

/* The open order, as the heap wants it (true when a stands behind b): the heap's top is the smallest f, and
** among equal f the latest pushed. */
bool astarnode_cmpfun(const entry &a, const entry &b)
{
    return a.f != b.f ? a.f > b.f : a.stamp < b.stamp;
}

/* Nodes in blocks, so a node never moves while the search runs. */
struct nodepool {
    static constexpr size_t BLOCK = 4096;
    std::vector<std::unique_ptr<node[]>> blocks;
    size_t used = BLOCK;

    node *make(const node &n)
    {
        if (used == BLOCK) {
            blocks.emplace_back(new node[BLOCK]);
            used = 0;
        }
        node *nd = &blocks.back()[used++];
        *nd = n;
        return nd;
    }
    void clear()
    {
        blocks.clear();
        used = BLOCK;
    }
};

struct astar_search {
    nodepool pool;
    std::unordered_map<uint64_t, node *> cells;
    std::vector<entry> heap;
    uint64_t stamps = 0;
    node *goal = nullptr;
};

astar_search *state(t_astar *x)
{
    return static_cast<astar_search *>(x->a_search);
}

/* A node for cell (x, y), known from now on by its key. */
node *astarnode_new(astar_search *s, t_atom_long x, t_atom_long y)
{
    node *nd = s->pool.make(node{t_astarnode{nullptr, 0, x, y, 0, 0, 0}, 0, false});
    s->cells.emplace(cellkey(x, y), nd);
    return nd;
}

/* Opens the node at its f; a node opened again supersedes its older heap entry. A closed cell is refused. */
t_plixerr astar_insertopennode(astar_search *s, node *nd)
{
    if (nd->closed)
        return -1;
    nd->stamp = ++s->stamps;
    s->heap.push_back({nd->n.n_f, nd->stamp, nd});
    std::push_heap(s->heap.begin(), s->heap.end(), astarnode_cmpfun);
    return 0;
}

/* The open node of smallest f, the newest among equals, taken off the open set; null when none is left. */
node *astar_popnextopennode(astar_search *s)
{
    while (!s->heap.empty()) {
        std::pop_heap(s->heap.begin(), s->heap.end(), astarnode_cmpfun);
        entry e = s->heap.back();
        s->heap.pop_back();
        if (!e.nd->closed && e.stamp == e.nd->stamp) {
            e.nd->stamp = 0;   // no longer open
            return e.nd;
        }
    }
    return nullptr;
}

/* Closes a node just taken off the open set; a cell still open is refused. */
t_plixerr astar_insertclosednode(t_astar *x, node *nd)
{
    if (nd->stamp != 0)
        return -1;
    nd->closed = true;
    x->a_closedcount++;
    return 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void astarnode_neighborcoords(long d, t_atom_long x, t_atom_long y, t_atom_long *nx, t_atom_long *ny)
{
    assert(d >= 0 && d < 8);
    *nx = x + NEIGHBOURS[d][0];
    *ny = y + NEIGHBOURS[d][1];
}

long astar_initclass(void)
{
    if (s_astar_class)
        return 0;
    plixclass *c = class_new("astar", nullptr, PLIX_METHOD(astar_free), static_cast<long>(sizeof(t_astar)), nullptr, 0);
    if (!c)
        return -1;
    class_register(csym_nobox, c);
    s_astar_class = c;
    return 0;
}

t_astar *astar_new(object *owner, t_atom_long timelimit)
{
    if (!s_astar_class && astar_initclass() != 0)
        return nullptr;
    auto *x = static_cast<t_astar *>(object_alloc(s_astar_class));
    if (!x)
        return nullptr;
    x->a_search = new (std::nothrow) astar_search;
    if (!x->a_search) {
        object_free(x);
        return nullptr;
    }
    x->a_owner = owner;
    x->a_timelimit = timelimit;
    return x;
}

void astar_free(t_astar *x)
{
    delete state(x);
    x->a_search = nullptr;
}

t_atom_long astar_movementcost(t_astar *, t_astarnode *parent, t_atom_long cx, t_atom_long cy)
{
    const t_atom_long ax = parent->n_x > cx ? parent->n_x - cx : cx - parent->n_x;
    const t_atom_long ay = parent->n_y > cy ? parent->n_y - cy : cy - parent->n_y;
    return ax == ay ? 14 * ax : 10 * (ax + ay);
}

t_atom_long astar_heuristiccost(t_astar *x, t_atom_long cx, t_atom_long cy)
{
    const t_atom_long ax = x->a_goalx > cx ? x->a_goalx - cx : cx - x->a_goalx;
    const t_atom_long ay = x->a_goaly > cy ? x->a_goaly - cy : cy - x->a_goaly;
    return addcost(10 * ax, 10 * ay);
}

t_plixerr astar_process(t_astar *x, t_atom_long startx, t_atom_long starty, t_atom_long goalx, t_atom_long goaly)
{
    astar_search *s = x ? state(x) : nullptr;
    if (!s)
        return -1;
    const double began = systimer_gettime();
    // A searcher serves one search: a second one starts from nothing.
    s->pool.clear();
    s->cells.clear();
    s->heap.clear();
    s->goal = nullptr;
    x->a_closedcount = 0;
    x->a_startx = startx;
    x->a_starty = starty;
    x->a_goalx = goalx;
    x->a_goaly = goaly;
    if (!in_range(startx) || !in_range(starty) || !in_range(goalx) || !in_range(goaly))
        return -1;
    method mcost = x->a_owner ? zgetfn(x->a_owner, psym_movementcost) : nullptr;
    method mguess = x->a_owner ? zgetfn(x->a_owner, psym_heuristiccost) : nullptr;
    auto stepcost = mcost ? reinterpret_cast<t_astar_movementcost>(reinterpret_cast<void (*)(void)>(mcost)) : nullptr;
    auto guess = mguess ? reinterpret_cast<t_astar_heuristiccost>(reinterpret_cast<void (*)(void)>(mguess)) : nullptr;
    const long first = x->a_orthogonal ? 1 : 0, step = x->a_orthogonal ? 2 : 1;

    astar_insertopennode(s, astarnode_new(s, startx, starty));
    for (;;) {
        node *cur = astar_popnextopennode(s);
        if (!cur || systimer_gettime() - began > static_cast<double>(x->a_timelimit))
            return -1;
        if (x->a_cellbudget > 0 && x->a_closedcount >= x->a_cellbudget)
            return -1;
        astar_insertclosednode(x, cur);
        if (cur->n.n_x == goalx && cur->n.n_y == goaly) {
            s->goal = cur;
            return 0;
        }
        for (long d = first; d < 8; d += step) {
            t_atom_long nx, ny;
            astarnode_neighborcoords(d, cur->n.n_x, cur->n.n_y, &nx, &ny);
            if (!in_range(nx) || !in_range(ny))
                continue;
            const uint64_t key = cellkey(nx, ny);
            auto found = s->cells.find(key);
            node *nd = found != s->cells.end() ? found->second : nullptr;
            if (nd && nd->closed)
                continue;
            t_atom_long g = cur->n.n_g;
            // The goal is entered for nothing, so a goal among costly cells is still reached.
            if (nx != goalx || ny != goaly)
                g = addcost(g, stepcost ? stepcost(x->a_owner, x, &cur->n, nx, ny, d)
                                        : astar_movementcost(x, &cur->n, nx, ny));
            if (nd && nd->n.n_g <= g)
                continue;
            if (!nd)
                nd = astarnode_new(s, nx, ny);
            const t_atom_long h = guess ? guess(x->a_owner, x, nx, ny) : astar_heuristiccost(x, nx, ny);
            nd->n = t_astarnode{&cur->n, d, nx, ny, addcost(g, h), g, h};
            astar_insertopennode(s, nd);
        }
    }
}

void astar_getpath(t_astar *x, t_atom_long *count, t_atom_long **path)
{
    if (count)
        *count = 0;
    if (path)
        *path = nullptr;
    astar_search *s = x ? state(x) : nullptr;
    if (!s || !s->goal || !count || !path)
        return;
    t_atom_long n = 0;
    for (const t_astarnode *k = &s->goal->n; k; k = k->n_parent)
        n++;
    auto *out = reinterpret_cast<t_atom_long *>(sysmem_newptr(static_cast<t_ptr_size>(2 * n * sizeof(t_atom_long))));
    if (!out)
        return;
    t_atom_long i = n;
    for (const t_astarnode *k = &s->goal->n; k; k = k->n_parent) {
        i--;
        out[2 * i] = k->n_x;
        out[2 * i + 1] = k->n_y;
    }
    assert(i == 0);
    *count = n;
    *path = out;
}

PLIX_EXTERN_C_END
