/*
** The least an outlet hop can be, the baseline the port and debugger benchmarks measure a chain against: the
** receiver calls a sending function that walks an entry list and calls each destination's method, so each hop
** is two frames and three dependent loads, as in the real ports. bare_port_chain_run times a chain of n hops
** once an iteration. Header only: each benchmark program has its own copy.
*/
#ifndef PLIX_BENCH_BARE_PORT_CHAIN_H
#define PLIX_BENCH_BARE_PORT_CHAIN_H

#include "kernel/types.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bare_port_chain {

struct node;
struct entry {
    entry *next;
    node *dest;
    void *(*fn)(node *, t_atom_long);
};
struct port {
    entry *first;
};
struct node {
    port *out;
    t_atom_long sum;
};

__attribute__((noinline)) inline void *send(port *p, t_atom_long n)
{
    for (entry *e = p->first; e; e = e->next)
        e->fn(e->dest, n);
    return reinterpret_cast<void *>(1);
}

inline void *receive(node *x, t_atom_long n)
{
    x->sum += n;
    send(x->out, n + 1);
    return nullptr;
}

/* Runs the benchmark loop over a chain of n hops; the caller reports the rate it wants. */
inline void run(benchmark::State &state, int n)
{
    std::vector<node> nodes(n);
    std::vector<port> ports(n);
    std::vector<entry> entries(n);
    for (int i = 0; i < n; i++) {
        nodes[i].out = &ports[i];
        ports[i].first = i + 1 < n ? &entries[i] : nullptr;
        entries[i] = {nullptr, i + 1 < n ? &nodes[i + 1] : nullptr, receive};
    }
    auto *fn = receive;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn);
        fn(&nodes[0], 0);
    }
    benchmark::DoNotOptimize(nodes.back().sum);
}

} // namespace bare_port_chain

#endif
