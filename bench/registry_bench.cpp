// Registration and notification benchmarks beside their plain baselines: finding a registered object
// (std::unordered_map look-up), notifying 1, 3, 10 and 100 clients (a loop of direct calls), and registering
// and freeing 100,000 named objects (inserting and erasing in a std::unordered_map).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"

namespace {

// Objects of one small class are registered under "nobox", found, attached to a server and
// notified, while std::unordered_map or direct calls do the like as a baseline. The keys are made
// into symbols before the timed loops, so gensym is not part of the times. Google Benchmark may
// call a function several times, and the same names come back each time, so each benchmark
// releases its objects before it returns.
struct thing {
    object ob;
    void *extra;
    long heard;
};

// Counting gives the call an effect to measure; the direct-call baseline runs this same function,
// so the two differ in how it is reached.
void *thing_notify(thing *x, symbol *, symbol *, void *, void *)
{
    x->heard++;
    return nullptr;
}

plixclass *thing_class()
{
    // The static makes the class once, at the first call, and later calls return the same pointer.
    // The class is not registered by name: objects are made from the pointer with object_alloc.
    static plixclass *c = [] {
        plixclass *k = class_new("bench_thing", nullptr, nullptr, sizeof(thing), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(thing_notify), "notify", A_CANT, 0);
        class_obexoffset_set(k, offsetof(thing, extra));
        return k;
    }();
    return c;
}

// The same prefix and number give the same symbols again, so a benchmark and its baseline use
// equal keys. A name over 63 characters would be cut and could repeat another; the longest here,
// "bench_reg_99999", has 15.
std::vector<symbol *> names(int n, const char *prefix)
{
    std::vector<symbol *> v;
    char buf[64];
    for (int i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
        v.push_back(gensym(buf));
    }
    return v;
}

void BM_findregistered(benchmark::State &state)
{
    symbol *ns = gensym("nobox");
    auto keys = names(1000, "bench_find_");
    std::vector<thing *> objs;
    for (symbol *k : keys) {
        auto *t = static_cast<thing *>(object_alloc(thing_class()));
        object_register(ns, k, t);
        objs.push_back(t);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object_findregistered(ns, keys[i]));
        i = (i + 1) % keys.size();
    }
    for (thing *t : objs)
        object_release(t);
}
BENCHMARK(BM_findregistered);

void BM_findregistered_baseline_unordered_map(benchmark::State &state)
{
    auto keys = names(1000, "bench_find_");
    std::unordered_map<symbol *, void *> map;
    for (symbol *k : keys)
        map[k] = k;
    size_t i = 0;
    for (auto _ : state) {
        // The result of find is used without a test for end, which holds because every key was put
        // in the map above.
        benchmark::DoNotOptimize(map.find(keys[i])->second);
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_findregistered_baseline_unordered_map);

void BM_notify(benchmark::State &state)
{
    auto *server = static_cast<thing *>(object_alloc(thing_class()));
    // A fresh unique name keeps this server from meeting another object already registered under
    // "nobox".
    object_register(gensym("nobox"), symbol_unique(), server);
    std::vector<thing *> clients;
    for (long i = 0; i < state.range(0); i++) {
        auto *c = static_cast<thing *>(object_alloc(thing_class()));
        object_attach_byptr(c, server);
        clients.push_back(c);
    }
    symbol *msg = gensym("changed");
    for (auto _ : state)
        object_notify(server, msg, nullptr);
    // The clients go before the server, so none of them is still attached when it is released.
    for (thing *c : clients)
        object_release(c);
    object_release(server);
}
BENCHMARK(BM_notify)->Arg(1)->Arg(3)->Arg(10)->Arg(100);

void BM_notify_baseline_direct_calls(benchmark::State &state)
{
    std::vector<thing> clients(state.range(0));
    // The volatile pointer is read again for each call, so the compiler can't inline thing_notify
    // and fold the loop away.
    void *(*volatile fn)(thing *, symbol *, symbol *, void *, void *) = thing_notify;
    symbol *msg = gensym("changed");
    for (auto _ : state)
        for (thing &c : clients)
            fn(&c, nullptr, msg, nullptr, nullptr);
    benchmark::DoNotOptimize(clients.data());
}
BENCHMARK(BM_notify_baseline_direct_calls)->Arg(1)->Arg(3)->Arg(10)->Arg(100);

void BM_register_and_free(benchmark::State &state)
{
    symbol *ns = gensym("nobox");
    auto keys = names((int)state.range(0), "bench_reg_");
    std::vector<thing *> objs(keys.size());
    for (auto _ : state) {
        // All objects are registered before the first is released, so the registry holds the full
        // count at its peak. The next iteration registers the same names again.
        for (size_t i = 0; i < keys.size(); i++) {
            objs[i] = static_cast<thing *>(object_alloc(thing_class()));
            object_register(ns, keys[i], objs[i]);
        }
        for (thing *t : objs)
            object_release(t);
    }
}
BENCHMARK(BM_register_and_free)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Makes and frees the same number of objects without names; the time that the 100,000 row above
// takes beyond this is the cost of registration.
void BM_alloc_and_free_100000_unregistered(benchmark::State &state)
{
    std::vector<thing *> objs(100000);
    for (auto _ : state) {
        for (thing *&t : objs)
            t = static_cast<thing *>(object_alloc(thing_class()));
        for (thing *t : objs)
            object_release(t);
    }
}
BENCHMARK(BM_alloc_and_free_100000_unregistered)->Unit(benchmark::kMillisecond);

void BM_register_and_free_100000_baseline_unordered_map(benchmark::State &state)
{
    auto keys = names(100000, "bench_reg_");
    for (auto _ : state) {
        // Made anew in each iteration, so the time includes growing the table from empty.
        std::unordered_map<symbol *, thing *> map;
        for (symbol *k : keys)
            map[k] = new thing();
        for (auto &kv : map)
            delete kv.second;
        map.clear();
    }
}
BENCHMARK(BM_register_and_free_100000_baseline_unordered_map)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program with status 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
