// Dependency graph: chains, loops (self-edges included), source and sink upkeep, notifications, and the
// scheduler driving a parallel task over small graphs.
#include <gtest/gtest.h>

#include "kernel/containers/linklist.h"
#include "kernel/containers/multigraph.h"
#include "kernel/objects/object.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

// Joins the nodes' labels in list order, reading each node's data as a C string, so every node in
// the list needs a label. A null list gives "(null)" while an empty one gives "", which keeps a
// refused chain apart from a chain without nodes.
std::string multigraph_names(t_linklist *l)
{
    std::string s;
    if (!l)
        return "(null)";
    for (t_atom_long i = 0; i < linklist_getsize(l); i++)
        s += static_cast<const char *>(static_cast<t_multinode *>(linklist_getindex(l, (long)i))->data);
    return s;
}

bool contains(t_linklist *l, void *p)
{
    return linklist_objptr2index(l, p) >= 0;
}

// Owns one graph for the length of a test. The destructor frees only g, so a node that a test
// takes out of the graph has to be freed by that test.
struct Graph {
    t_multigraph *g = multigraph_new(nullptr, 0);
    t_multinode *node(const char *name, long ins = 1, long outs = 1)
    {
        // The name is static text: plain data, never freed.
        t_multinode *n = multinode_new(ins, outs, const_cast<char *>(name), OBJ_FLAG_DATA);
        multigraph_add(g, n);
        return n;
    }
    ~Graph() { object_free(g); }
};

} // namespace

TEST(Multigraph, ChainAndDiamondOrder)
{
    Graph a;
    t_multinode *A = a.node("A"), *B = a.node("B"), *C = a.node("C");
    ASSERT_EQ(multigraph_connect(a.g, A, 0, B, 0, nullptr, 0), 0);
    ASSERT_EQ(multigraph_connect(a.g, B, 0, C, 0, nullptr, 0), 0);
    t_linklist *chain = multigraph_dependency_chain(a.g, nullptr);
    EXPECT_EQ(multigraph_names(chain), "ABC");
    // Chucking drops the list but leaves the nodes alone: they still belong to the graph.
    linklist_chuck(chain);

    Graph d;
    // D has two inlets so that B and C each arrive at their own.
    t_multinode *DA = d.node("A"), *DB = d.node("B"), *DC = d.node("C"), *DD = d.node("D", 2, 1);
    multigraph_connect(d.g, DA, 0, DB, 0, nullptr, 0);
    multigraph_connect(d.g, DA, 0, DC, 0, nullptr, 0);
    multigraph_connect(d.g, DB, 0, DD, 0, nullptr, 0);
    multigraph_connect(d.g, DC, 0, DD, 1, nullptr, 0);
    chain = multigraph_dependency_chain(d.g, nullptr);
    const std::string order = multigraph_names(chain);
    // The size is asserted first because front() and back() need a non-empty string. Only the ends
    // are checked: B and C do not depend on each other, so both ABCD and ACBD are valid.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), 'A');
    EXPECT_EQ(order.back(), 'D');
    linklist_chuck(chain);

    // A node's own chain: what it depends on, itself last.
    chain = multinode_dependency_chain(DD, nullptr);
    EXPECT_EQ(multigraph_names(chain).back(), 'D');
    // A is reached through B and through C but is listed once, giving 4 nodes and not 5.
    EXPECT_EQ(linklist_getsize(chain), 4);
    linklist_chuck(chain);
}

TEST(Multigraph, LoopsAreRefusedSelfEdgesIncluded)
{
    Graph a;
    t_multinode *A = a.node("A"), *B = a.node("B"), *C = a.node("C");
    multigraph_connect(a.g, A, 0, B, 0, nullptr, 0);
    multigraph_connect(a.g, B, 0, C, 0, nullptr, 0);
    // With A to B to C in place, C to A would close the loop, and B to B is a loop of one node.
    // Both are refused with -1.
    EXPECT_EQ(multigraph_connect(a.g, C, 0, A, 0, nullptr, 0), -1);
    EXPECT_EQ(multigraph_connect(a.g, B, 0, B, 0, nullptr, 0), -1);
    // A refused connection must leave no trace: B still has just the edge from A and the edge to
    // C.
    EXPECT_EQ(B->incount, 1);
    EXPECT_EQ(B->outcount, 1);
    EXPECT_EQ(multigraph_connect(a.g, nullptr, 0, B, 0, nullptr, 0), -1);

    EXPECT_EQ(multinode_hasdescendant(A, C), 1);
    EXPECT_EQ(multinode_hasdescendant(C, A), 0);
    // A node is not its own descendant while the graph has no loop. The same question gives 1 once
    // the relaxed connection closes one.
    EXPECT_EQ(multinode_hasdescendant(A, A), 0);

    // Without the test the loop closes; a loop leading to no sink leaves its nodes out of the chain.
    EXPECT_EQ(multigraph_connect_relaxed(a.g, C, 0, A, 0, nullptr, 0), 0);
    EXPECT_EQ(multinode_hasdescendant(A, A), 1);
    t_multinode *loop = nullptr;
    t_linklist *chain = multigraph_dependency_chain(a.g, &loop);
    ASSERT_NE(chain, nullptr);
    // After C to A every node has an outgoing edge, so there is no sink to start from. The result
    // is an empty list, not null.
    EXPECT_EQ(linklist_getsize(chain), 0);
    linklist_chuck(chain);

    // A loop that still reaches a sink gives no chain and names a node of the loop.
    t_multinode *D = a.node("D");
    // D becomes a sink fed by C, so following the inputs back from D enters the loop C, B, A.
    multigraph_connect(a.g, C, 0, D, 0, nullptr, 0);
    EXPECT_EQ(multigraph_dependency_chain(a.g, &loop), nullptr);
    // Which of the three is named depends on where the walk notices the loop, so any of them is
    // accepted.
    EXPECT_TRUE(loop == A || loop == B || loop == C);
}

TEST(Multigraph, SourcesAndSinksFollowEveryChange)
{
    Graph a;
    t_multinode *A = a.node("A"), *B = a.node("B");
    // A node without edges counts as both a source and a sink.
    EXPECT_TRUE(contains(a.g->sources, A) && contains(a.g->sinks, A));
    ASSERT_EQ(multigraph_connect(a.g, A, 0, B, 0, nullptr, 0), 0);
    EXPECT_TRUE(contains(a.g->sources, A));
    EXPECT_FALSE(contains(a.g->sinks, A));
    EXPECT_FALSE(contains(a.g->sources, B));
    EXPECT_TRUE(contains(a.g->sinks, B));

    EXPECT_EQ(multigraph_disconnect(a.g, A, 0, B, 0), 0);
    // The only edge is already gone, so a second disconnection finds nothing and reports -1.
    EXPECT_EQ(multigraph_disconnect(a.g, A, 0, B, 0), -1);
    EXPECT_TRUE(contains(a.g->sinks, A) && contains(a.g->sources, B));
    EXPECT_EQ(linklist_getsize(a.g->edges), 0);

    // Removing hands the node back, disconnected.
    multigraph_connect(a.g, A, 0, B, 0, nullptr, 0);
    EXPECT_EQ(multigraph_remove(a.g, B), 1);
    EXPECT_EQ(B->incount, 0);
    EXPECT_EQ(A->outcount, 0);
    EXPECT_TRUE(contains(a.g->sinks, A));
    EXPECT_FALSE(contains(a.g->sinks, B) || contains(a.g->sources, B));
    object_free(B);
}

TEST(Multigraph, EdgesCheckTheirIndices)
{
    // No graph is involved here: the nodes are connected directly, and the test owns both nodes
    // and each edge. Valid outlets of a are 0 and 1, as are valid inlets of b, so outlet 2 is one
    // past the end.
    t_multinode *a = multinode_new(1, 2, nullptr, 0), *b = multinode_new(2, 1, nullptr, 0);
    EXPECT_EQ(multinode_connect(a, 2, b, 0, nullptr, 0), nullptr);
    EXPECT_EQ(multinode_connect(a, 0, b, -1, nullptr, 0), nullptr);
    EXPECT_EQ(multinode_connect(a, 0, nullptr, 0, nullptr, 0), nullptr);
    t_multiedge *e = multinode_connect(a, 1, b, 1, nullptr, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(a->outcount, 1);
    EXPECT_EQ(b->incount, 1);
    // Both indices must match the edge, which runs from outlet 1 to inlet 1; inlet 0 finds
    // nothing. The matching call returns the edge itself, detached from both nodes, for the caller
    // to free.
    EXPECT_EQ(multinode_disconnect(a, 1, b, 0), nullptr);
    EXPECT_EQ(multinode_disconnect(a, 1, b, 1), e);
    EXPECT_EQ(linklist_getsize(b->inlets[1]), 0);
    object_free(e);

    // Resizing keeps the first lists.
    e = multinode_connect(a, 0, b, 0, nullptr, 0);
    // b shrinks from two inlets to one and grows from one outlet to three. The edge on inlet 0
    // lies within the kept range and survives.
    multinode_resizeio(b, 1, 3);
    EXPECT_EQ(b->numinlets, 1);
    EXPECT_EQ(linklist_getsize(b->inlets[0]), 1);
    EXPECT_EQ(b->numoutlets, 3);
    multinode_disconnect(a, 0, b, 0);
    object_free(e);
    object_free(a);
    object_free(b);
}

namespace {

// Keeps untyped pointers because the walk passes either nodes or edges. Repeats are kept too, so
// the size counts visits, not distinct items.
long countItem(void *item, void *arg)
{
    static_cast<std::vector<void *> *>(arg)->push_back(item);
    return 0;
}

} // namespace

TEST(Multigraph, WalkFlags)
{
    Graph a;
    t_multinode *A = a.node("A", 1, 2), *B = a.node("B"), *C = a.node("C", 2, 1);
    multigraph_connect(a.g, A, 0, B, 0, nullptr, 0);
    multigraph_connect(a.g, A, 1, C, 0, nullptr, 0);
    // This gives C a second route from A, so a walk without the once flag visits it twice.
    multigraph_connect(a.g, B, 0, C, 1, nullptr, 0);
    struct Case {
        t_multinode *start;
        long flags;
        size_t want;
    } cases[] = {
        {A, 0, 3},                                            // B, C (via B), C
        {A, MULTINODE_ITER_ONCE, 2},                          // B, C
        {A, MULTINODE_ITER_NORECURSE, 2},                     // B, C
        {A, MULTINODE_ITER_SELF | MULTINODE_ITER_ONCE, 3},    // A, B, C
        {A, MULTINODE_ITER_EDGES, 3},                         // all three edges
        {C, MULTINODE_ITER_BACKWARD | MULTINODE_ITER_ONCE, 2}, // A, B
    };
    for (const Case &c : cases) {
        std::vector<void *> seen;
        EXPECT_EQ(multinode_iterfun(c.start, c.flags, countItem, &seen), 0);
        EXPECT_EQ(seen.size(), c.want) << "flags " << c.flags;
    }
}

namespace {

// Shared by all workers of a run: order is guarded by lock, while the two counters are atomic and
// need no lock.
struct RunLog {
    std::mutex lock;
    std::string order;
    std::atomic<int> running{0}, maxRunning{0};
};

void logNode(t_sysparallel_worker *, t_multinode *node, void *data)
{
    auto *log = static_cast<RunLog *>(data);
    int now = ++log->running;
    int prev = log->maxRunning.load();
    // Raises the maximum without a lock. A failed exchange reloads prev, so the test is repeated
    // against the newer value: with now 2 and prev 1, another worker storing 3 makes the exchange
    // fail, prev becomes 3 and the loop ends.
    while (now > prev && !log->maxRunning.compare_exchange_weak(prev, now)) {
    }
    {
        std::lock_guard<std::mutex> g(log->lock);
        log->order += static_cast<const char *>(node->data);
    }
    --log->running;
}

} // namespace

TEST(Multigraph, ParallelIteratorRunsEveryNodeAfterItsInputs)
{
    Graph d;
    t_multinode *A = d.node("A"), *B = d.node("B"), *C = d.node("C"), *D = d.node("D", 2, 1);
    multigraph_connect(d.g, A, 0, B, 0, nullptr, 0);
    multigraph_connect(d.g, A, 0, C, 0, nullptr, 0);
    multigraph_connect(d.g, B, 0, D, 0, nullptr, 0);
    multigraph_connect(d.g, C, 0, D, 1, nullptr, 0);
    t_multigraph_scheduler *s = multigraph_scheduler_new(d.g);
    ASSERT_NE(s, nullptr);
    // Only A has no inputs, so it alone is ready at the start.
    EXPECT_EQ(s->readycount, 1);
    RunLog log;
    t_multigraph_parallel_iterator *it = multigraph_parallel_iterator_new(s, &log, logNode, 3, 0);
    ASSERT_NE(it, nullptr);
    // Thread timing differs between runs, so the order is checked over many of them, all on the
    // same scheduler and iterator.
    for (int run = 0; run < 20; run++) {
        log.order.clear();
        ASSERT_EQ(multigraph_parallel_iterator_execute(it), 0);
        ASSERT_EQ(log.order.size(), 4u) << "run " << run;
        EXPECT_EQ(log.order.front(), 'A');
        EXPECT_EQ(log.order.back(), 'D');
        EXPECT_EQ(s->readycount, -1);
        // A finished run leaves readycount at -1; completing restores the starting count of 1 for
        // the next run.
        multigraph_scheduler_complete(s);
        EXPECT_EQ(s->readycount, 1);
    }
    // The iterator was built on the scheduler, so it goes first, and the graph outlives both.
    multigraph_parallel_iterator_free(it);
    object_free(s);
}

TEST(Multigraph, UnconnectedNodesAreAllReadyAtOnce)
{
    Graph a;
    a.node("A");
    a.node("B");
    a.node("C");
    t_multigraph_scheduler *s = multigraph_scheduler_new(a.g);
    EXPECT_EQ(s->readycount, 3);
    t_multinode *got[3];
    // One thread acquires all three nodes before releasing any, so an acquire that waited for a
    // release would hang here.
    for (auto &g : got)
        g = multigraph_scheduler_acquire(s); // three workers, each one node, nobody waits
    EXPECT_TRUE(got[0] && got[1] && got[2]);
    for (auto *g : got)
        multigraph_scheduler_release(s, g);
    // With every node released the run is over, and acquire returns null instead of waiting.
    EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr);
    // The next run hands them out in the order this one did.
    multigraph_scheduler_complete(s);
    for (auto *g : got)
        EXPECT_EQ(multigraph_scheduler_acquire(s), g);
    object_free(s);
}

TEST(Multigraph, SchedulerNeverWaitsForeverOnASelfEdge)
{
    Graph a;
    t_multinode *A = a.node("A"), *B = a.node("B"), *C = a.node("C");
    multigraph_connect(a.g, A, 0, B, 0, nullptr, 0);
    multigraph_connect(a.g, B, 0, C, 0, nullptr, 0);
    ASSERT_EQ(multigraph_connect_relaxed(a.g, B, 0, B, 0, nullptr, 0), 0); // what the loop test refuses
    t_multigraph_scheduler *s = multigraph_scheduler_new(a.g);
    RunLog log;
    t_multigraph_parallel_iterator *it = multigraph_parallel_iterator_new(s, &log, logNode, 2, 0);
    ASSERT_EQ(multigraph_parallel_iterator_execute(it), 0);
    EXPECT_EQ(log.order, "ABC"); // B waits for A only, not for itself
    multigraph_parallel_iterator_free(it);
    object_free(s);
}

// The reachability walk reads each node's packed successors, which its edge lists must keep in step through
// every change: a fixed run of random connections (loops, self-edges and repeated edges included),
// disconnections and node removals, with every pair asked of the walk and of the edge-list walk after each.
TEST(Multigraph, ReachesAgreesWithTheEdgeListsThroughEveryChange)
{
    Graph a;
    static const char *const labels[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    std::vector<t_multinode *> nodes;
    for (const char *l : labels)
        nodes.push_back(a.node(l, 2, 2));
    struct Edge {
        t_multinode *src;
        long outlet;
        t_multinode *dst;
        long inlet;
    };
    // The test's own record of the graph's edges. Repeated edges get one entry each, matching a
    // disconnection that removes one edge per call.
    std::vector<Edge> edges;
    // The fixed seed makes a failure repeat at the same step.
    std::mt19937 rng(7);
    auto pick = [&](size_t n) { return (size_t)(rng() % n); };
    for (int step = 0; step < 400; step++) {
        const unsigned what = rng() % 10;
        // Values 0 to 5 connect, 6 to 8 disconnect and 9 replaces a node. An empty edge list
        // forces a connection, so pick is not called with 0, which would divide by zero.
        if (what < 6 || edges.empty()) {
            Edge e{nodes[pick(nodes.size())], (long)pick(2), nodes[pick(nodes.size())], (long)pick(2)};
            ASSERT_EQ(multigraph_connect_relaxed(a.g, e.src, e.outlet, e.dst, e.inlet, nullptr, 0), 0);
            edges.push_back(e);
        } else if (what < 9) {
            const size_t i = pick(edges.size());
            const Edge e = edges[i];
            ASSERT_EQ(multigraph_disconnect(a.g, e.src, e.outlet, e.dst, e.inlet), 0);
            edges.erase(edges.begin() + (long)i);
        } else {
            const size_t i = pick(nodes.size());
            t_multinode *gone = nodes[i];
            multigraph_disconnectnode(a.g, gone);
            multigraph_remove(a.g, gone);
            object_free(gone);
            // Edges touching the removed node leave the record as well, or a later step would try
            // to disconnect them.
            edges.erase(std::remove_if(edges.begin(), edges.end(),
                                       [&](const Edge &e) { return e.src == gone || e.dst == gone; }),
                        edges.end());
            nodes[i] = a.node(labels[i], 2, 2);
        }
        for (t_multinode *x : nodes)
            for (t_multinode *y : nodes) {
                // multinode_reaches counts a node as reaching itself, while
                // multinode_hasdescendant does so only through a loop, so equal nodes expect 1
                // directly.
                const long want = x == y ? 1 : multinode_hasdescendant(x, y);
                ASSERT_EQ(multinode_reaches(x, y), want)
                    << "step " << step << ": from " << (const char *)x->data << " to " << (const char *)y->data;
            }
    }
}
