// The debugger's cost on message dispatch, each beside a baseline run in the same process: an int passed down a
// chain of 1,000 objects with tracing off (the send path's one test of the trace switch) against the bare port
// shape of ports_bench (no checks at all), and with tracing on (a stack node per hop) against tracing off and
// against tracing on with a debugger that records nothing (the outlet's own traced path); and
// a cord carrying 100,000 messages with a watch watchpoint against the same cord without one, both with
// tracing on (a watchpoint records only then). The watchpoint's history stays at its 2,048 atoms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bare_port_chain.h"
#include "bench_main.h"
#include "console/debugger/msgstack.h"
#include "console/debugger/wiretap.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"

namespace {

struct hop {
    object ob;
    t_outlet *out;
    t_atom_long sum;
};

plixclass *s_hop;

void *hop_int(hop *x, t_atom_long n)
{
    x->sum += n;
    outlet_int(x->out, n + 1);
    return nullptr;
}

hop *make_hop()
{
    if (!s_hop) {
        s_hop = class_new("debugbenchhop", nullptr, nullptr, sizeof(hop), nullptr, 0);
        class_addmethod(s_hop, PLIX_METHOD(hop_int), "int", A_LONG, 0);
        class_register(gensym("nobox"), s_hop);
    }
    hop *x = static_cast<hop *>(object_alloc(s_hop));
    x->out = intout(x);
    return x;
}

struct chain {
    std::vector<hop *> hops;
    explicit chain(int n)
    {
        for (int i = 0; i < n; i++)
            hops.push_back(make_hop());
        for (int i = 0; i + 1 < n; i++)
            outlet_add(hops[i]->out, &hops[i + 1]->ob);
    }
    ~chain()
    {
        for (hop *x : hops)
            freeobject(&x->ob);
    }
};

void per_hop(benchmark::State &state, int n)
{
    state.counters["ns_per_hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run_chain(benchmark::State &state, bool traced)
{
    const int n = static_cast<int>(state.range(0));
    chain c(n);
    if (traced)
        trace_enable(1);
    for (auto _ : state)
        hop_int(c.hops[0], 0);
    if (traced)
        trace_enable(0);
    benchmark::DoNotOptimize(c.hops.back()->sum);
    per_hop(state, n);
}

void BM_ChainTracingOff(benchmark::State &state)
{
    run_chain(state, false);
}
BENCHMARK(BM_ChainTracingOff)->Arg(1000);

void BM_ChainTracingOn(benchmark::State &state)
{
    run_chain(state, true);
}
BENCHMARK(BM_ChainTracingOn)->Arg(1000);

/* Tracing on with a debugger that records nothing: what the outlet's own traced path costs, apart from the
** stack. */
void BM_ChainTracingOnEmptyDebugger(benchmark::State &state)
{
    const ports_seams saved = g_ports_seams;
    static char token;
    g_ports_seams.msg_stack_current = [] { return static_cast<void *>(&token); };
    g_ports_seams.message_debug_push_outlet = [](void *, t_outlet *, symbol *, long, atom *) {};
    g_ports_seams.message_debug_pop_outlet = [](void *, t_outlet *) {};
    g_ports_seams.message_debug_outlet_target = [](void *, void *, t_dll *) {};
    run_chain(state, true);
    g_ports_seams = saved;
}
BENCHMARK(BM_ChainTracingOnEmptyDebugger)->Arg(1000);

/* The bare port shape (bare_port_chain.h): a receiver calling a sending function over an entry list. */
void BM_BarePortChain(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    bare_port_chain::run(state, n);
    per_hop(state, n);
}
BENCHMARK(BM_BarePortChain)->Arg(1000);

void run_cord(benchmark::State &state, bool watched)
{
    chain c(2);
    t_wiretap *w = nullptr;
    if (watched)
        w = wiretap_new(c.hops[0]->out, &c.hops[0]->ob, &c.hops[1]->ob, &c.hops[1]->ob, nullptr, nullptr, 0,
                        WIRETAP_WATCH);
    trace_enable(1);
    for (auto _ : state)
        for (int i = 0; i < 100000; i++)
            outlet_int(c.hops[0]->out, i);
    if (w) {
        state.counters["history_atoms"] = static_cast<double>(w->history->count);
        state.counters["history_capacity"] = static_cast<double>(w->history->capacity);
        object_free(w); // the last watchpoint: tracing goes off with it
    }
    trace_enable(0);
    benchmark::DoNotOptimize(c.hops.back()->sum);
    state.counters["ns_per_message"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100000,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CordWithoutWatchpoint(benchmark::State &state)
{
    run_cord(state, false);
}
BENCHMARK(BM_CordWithoutWatchpoint)->Unit(benchmark::kMillisecond);

void BM_CordWithWatchWatchpoint(benchmark::State &state)
{
    run_cord(state, true);
}
BENCHMARK(BM_CordWithWatchWatchpoint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
