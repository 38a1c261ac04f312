// A connection into a domain graph of 10,000 nodes with its loop check: a chain of nodes and one node outside
// it, connected into the chain's head, so the check walks the whole chain before the edge is made (and then
// removed again). Baseline in the same run: a breadth-first walk of the same chain held in plain vectors,
// looking for the same node. Aim: within 2x of the baseline.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "kernel/containers/multigraph.h"
#include "objects/patching/patcherdomain.h"

#include <vector>

namespace {

const long k_nodes = 10000;

struct Chain {
    t_multigraph *g = multigraph_new(nullptr, 1);
    std::vector<t_multinode *> nodes;
    t_multinode *outside = nullptr;
    Chain()
    {
        for (long i = 0; i < k_nodes; i++) {
            nodes.push_back(multinode_new(1, 1, nullptr, 1));
            multigraph_add(g, nodes.back());
        }
        for (long i = 0; i + 1 < k_nodes; i++)
            multigraph_connect(g, nodes[(size_t)i], 0, nodes[(size_t)i + 1], 0, nullptr, 1);
        outside = multinode_new(1, 1, nullptr, 1);
        multigraph_add(g, outside);
    }
    ~Chain() { multigraph_free(g); }
};

void BM_BreadthFirstInVectors(benchmark::State &state)
{
    std::vector<std::vector<long>> next((size_t)k_nodes + 1);
    for (long i = 0; i + 1 < k_nodes; i++)
        next[(size_t)i].push_back(i + 1);
    const long target = k_nodes;   // the node outside the chain
    std::vector<char> seen;
    std::vector<long> queue;
    for (auto _ : state) {
        seen.assign(next.size(), 0);
        queue.clear();
        queue.push_back(0);
        seen[0] = 1;
        bool found = false;
        for (size_t q = 0; q < queue.size() && !found; q++)
            for (long n : next[(size_t)queue[q]]) {
                if (n == target)
                    found = true;
                if (!seen[(size_t)n]) {
                    seen[(size_t)n] = 1;
                    queue.push_back(n);
                }
            }
        benchmark::DoNotOptimize(found);
    }
}

/* The domain's check and connection (the graph's own connect would test for the loop a second time); the
   edge is taken out again outside the timing. */
void BM_ConnectWithLoopCheck(benchmark::State &state)
{
    Chain c;
    for (auto _ : state) {
        if (patcherdomain_node_reaches(c.nodes[0], c.outside, k_nodes + 1) ||
            multigraph_connect_relaxed(c.g, c.outside, 0, c.nodes[0], 0, nullptr, 1) != 0) {
            state.SkipWithError("the connection was refused");
            break;
        }
        state.PauseTiming();
        multigraph_disconnect(c.g, c.outside, 0, c.nodes[0], 0);
        state.ResumeTiming();
    }
}

/* The loop test alone. */
void BM_LoopCheckAlone(benchmark::State &state)
{
    Chain c;
    for (auto _ : state)
        benchmark::DoNotOptimize(patcherdomain_node_reaches(c.nodes[0], c.outside, k_nodes + 1));
}

/* The graph's own connect with its recursive test, for comparison. */
void BM_GraphConnect(benchmark::State &state)
{
    Chain c;
    for (auto _ : state) {
        if (multigraph_connect(c.g, c.outside, 0, c.nodes[0], 0, nullptr, 1) != 0) {
            state.SkipWithError("the connection was refused");
            break;
        }
        state.PauseTiming();
        multigraph_disconnect(c.g, c.outside, 0, c.nodes[0], 0);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_BreadthFirstInVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConnectWithLoopCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopCheckAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphConnect)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
