// Port benchmarks, each beside plain C++ virtual calls doing the same work: an int passed down a chain of
// 1,000 objects (reported per hop), one outlet fanned out to 100 inlets, and a 10-atom list spread over inlets.
// The chain also runs beside a bare port shape (receiver, sending function, entry list, no checks): every outlet
// hop is two nested calls, and past a few dozen of them the processor no longer predicts the returns.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bare_port_chain.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "plix_startup.h"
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

void *hop_in(hop *x, t_atom_long n)
{
    x->sum += n;
    return nullptr;
}

void make_class()
{
    if (s_hop)
        return;
    s_hop = class_new("benchhop", nullptr, nullptr, sizeof(hop), nullptr, 0);
    class_addmethod(s_hop, PLIX_METHOD(hop_int), "int", A_LONG, 0);
    for (const char *n : {"in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9"})
        class_addmethod(s_hop, PLIX_METHOD(hop_in), n, A_LONG, 0);
    class_register(gensym("nobox"), s_hop);
}

hop *make_hop()
{
    make_class();
    hop *x = static_cast<hop *>(object_alloc(s_hop));
    x->out = intout(x);
    return x;
}

struct vnode {
    virtual ~vnode() = default;
    virtual void receive(t_atom_long n) = 0;
};

struct vhop final : vnode {
    vnode *next = nullptr;
    t_atom_long sum = 0;
    t_atom_long served = 0;
    // Depth first like an outlet: the call returns here before the sender goes on, so it is no tail call;
    // not inlined into itself, so every hop is one real call and return, as every outlet hop is.
    __attribute__((noinline)) void receive(t_atom_long n) override
    {
        sum += n;
        vnode *to = next;
        benchmark::DoNotOptimize(to);
        if (to)
            to->receive(n + 1);
        served++;
    }
};


void BM_OutletChain(benchmark::State &state)
{
    const int kChain = static_cast<int>(state.range(0));
    std::vector<hop *> chain;
    for (int i = 0; i < kChain; i++)
        chain.push_back(make_hop());
    for (int i = 0; i + 1 < kChain; i++)
        outlet_add(chain[i]->out, &chain[i + 1]->ob);
    for (auto _ : state)
        hop_int(chain[0], 0);
    benchmark::DoNotOptimize(chain.back()->sum);
    state.SetItemsProcessed(state.iterations() * kChain);
    state.counters["ns_per_hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChain,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (hop *x : chain)
        freeobject(&x->ob);
}
BENCHMARK(BM_OutletChain)->Arg(1000)->Arg(100)->Arg(10);

void BM_VirtualChain(benchmark::State &state)
{
    const int kChain = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<vhop>> chain;
    for (int i = 0; i < kChain; i++)
        chain.push_back(std::make_unique<vhop>());
    for (int i = 0; i + 1 < kChain; i++)
        chain[i]->next = chain[i + 1].get();
    vnode *head = chain[0].get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(head);
        head->receive(0);
    }
    benchmark::DoNotOptimize(chain.back()->sum);
    state.SetItemsProcessed(state.iterations() * kChain);
    state.counters["ns_per_hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChain,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VirtualChain)->Arg(1000)->Arg(100)->Arg(10);

/* The least an outlet hop can be (bare_port_chain.h). */
void BM_BarePortChain(benchmark::State &state)
{
    const int kChain = static_cast<int>(state.range(0));
    bare_port_chain::run(state, kChain);
    state.counters["ns_per_hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChain,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BarePortChain)->Arg(1000)->Arg(100)->Arg(10);

void BM_OutletFanout100(benchmark::State &state)
{
    hop *src = make_hop();
    std::vector<hop *> sinks;
    for (int i = 0; i < 100; i++) {
        sinks.push_back(make_hop());
        outlet_add(src->out, static_cast<object *>(static_cast<void *>(intin(sinks.back(), 1))));
    }
    for (auto _ : state)
        outlet_int(src->out, 1);
    benchmark::DoNotOptimize(sinks.back()->sum);
    freeobject(&src->ob);
    for (hop *x : sinks)
        freeobject(&x->ob);
}
BENCHMARK(BM_OutletFanout100);

struct vsink final : vnode {
    t_atom_long sum = 0;
    void receive(t_atom_long n) override { sum += n; }
};

void BM_VirtualFanout100(benchmark::State &state)
{
    std::vector<std::unique_ptr<vnode>> sinks;
    for (int i = 0; i < 100; i++)
        sinks.push_back(std::make_unique<vsink>());
    for (auto _ : state)
        for (auto &s : sinks) {
            vnode *p = s.get();
            benchmark::DoNotOptimize(p);
            p->receive(1);
        }
}
BENCHMARK(BM_VirtualFanout100);

void BM_ListSpread10(benchmark::State &state)
{
    hop *src = make_hop();
    hop *dst = make_hop();
    outlet_free(dst->out);  // the receiver only collects
    dst->out = nullptr;
    for (short n = 9; n >= 1; n--)
        intin(dst, n);
    t_outlet *lo = listout(src);
    outlet_add(lo, &dst->ob);
    atom av[10];
    for (int i = 0; i < 10; i++) {
        av[i].a_type = A_LONG;
        av[i].a_w.w_long = i;
    }
    symbol *list = gensym("list");
    for (auto _ : state)
        outlet_list(lo, list, 10, av);
    benchmark::DoNotOptimize(dst->sum);
    freeobject(&src->ob);
    freeobject(&dst->ob);
}
BENCHMARK(BM_ListSpread10);

void BM_VirtualListSpread10(benchmark::State &state)
{
    std::vector<std::unique_ptr<vnode>> inlets;
    for (int i = 0; i < 10; i++)
        inlets.push_back(std::make_unique<vsink>());
    atom av[10];
    for (int i = 0; i < 10; i++) {
        av[i].a_type = A_LONG;
        av[i].a_w.w_long = i;
    }
    for (auto _ : state)
        for (int i = 9; i >= 0; i--) {
            vnode *p = inlets[i].get();
            benchmark::DoNotOptimize(p);
            p->receive(av[i].a_w.w_long);
        }
}
BENCHMARK(BM_VirtualListSpread10);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
