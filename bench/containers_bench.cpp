// Kernel containers beside their standard-library baselines: appending to and iterating a linked list of
// 100,000 items against std::list, and looking symbol keys up in a hash table against std::unordered_map.
#include <benchmark/benchmark.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"

namespace {

constexpr long kItems = 100000;

// The detour through void (*)(void) avoids compiler warnings about casting between unlike function
// types. Only the pointer's type changes, so f must still have the signature its caller uses.
template <class F> method as_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f)); }

// Numbers in pointer form, never dereferenced here: item(0) is 1 and item(99999) is 100000. Adding
// 1 keeps the first item from being a null pointer.
void *item(long i) { return reinterpret_cast<void *>(i + 1); }

void BM_LinkListAppend(benchmark::State &state)
{
    for (auto _ : state) {
        t_linklist *l = linklist_new();
        // The items are plain numbers, not objects, so the list is flagged as holding data before
        // the first append.
        linklist_flags(l, OBJ_FLAG_DATA);
        for (long i = 0; i < kItems; i++)
            linklist_append(l, item(i));
        benchmark::DoNotOptimize(l);
        state.PauseTiming();
        object_free(l);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LinkListAppend)->Unit(benchmark::kMillisecond);

void BM_StdListAppend(benchmark::State &state)
{
    for (auto _ : state) {
        // Allocated with new so that the delete can fall inside the paused stretch; a local list
        // would be destroyed at the end of the round, with the clock running again.
        auto *l = new std::list<void *>;
        for (long i = 0; i < kItems; i++)
            l->push_back(item(i));
        benchmark::DoNotOptimize(l);
        state.PauseTiming();
        delete l;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdListAppend)->Unit(benchmark::kMillisecond);

// Both walks call this function, so the work per item is the same. acc must point to a uintptr_t
// that the caller has set to zero; a full walk leaves 100000 * 100001 / 2 = 5000050000 in it.
void *sum_item(void *it, void *acc)
{
    *static_cast<uintptr_t *>(acc) += reinterpret_cast<uintptr_t>(it);
    return nullptr;
}

void BM_LinkListFunall(benchmark::State &state)
{
    t_linklist *l = linklist_new();
    linklist_flags(l, OBJ_FLAG_DATA);
    for (long i = 0; i < kItems; i++)
        linklist_append(l, item(i));
    for (auto _ : state) {
        uintptr_t acc = 0;
        linklist_funall(l, as_method(sum_item), &acc);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    object_free(l);
}
BENCHMARK(BM_LinkListFunall)->Unit(benchmark::kMillisecond);

// The same walk through a function pointer, without the list's per-item unlock and relock.
void BM_StdListIterate(benchmark::State &state)
{
    std::list<void *> l;
    for (long i = 0; i < kItems; i++)
        l.push_back(item(i));
    // A volatile pointer is read again for each call, which stops the compiler from inlining
    // sum_item and folding the loop.
    void *(*volatile fn)(void *, void *) = sum_item;
    for (auto _ : state) {
        uintptr_t acc = 0;
        for (void *p : l)
            fn(p, &acc);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdListIterate)->Unit(benchmark::kMillisecond);

std::vector<symbol *> &keys()
{
    // Made once, on the first call, which comes from an untimed fill loop after main has started
    // the kernel. Both lookup benchmarks then use the same 1,000 symbol pointers.
    static std::vector<symbol *> k = [] {
        std::vector<symbol *> v;
        for (int i = 0; i < 1000; i++)
            v.push_back(gensym(("key" + std::to_string(i)).c_str()));
        return v;
    }();
    return k;
}

// A table of 1,000 symbol keys in 1,009 slots: the size a caller picks for this content.
void BM_HashTabLookup(benchmark::State &state)
{
    t_hashtab *t = hashtab_new(1009);
    for (size_t i = 0; i < keys().size(); i++)
        hashtab_storelong(t, keys()[i], (t_atom_long)i);
    size_t i = 0;
    for (auto _ : state) {
        object *v = nullptr;
        hashtab_lookup(t, keys()[i], &v);
        benchmark::DoNotOptimize(v);
        // Steps through the keys in order and wraps from 999 to 0, so each lookup is a hit.
        i = (i + 1) % keys().size();
    }
    state.SetItemsProcessed(state.iterations());
    object_free(t);
}
BENCHMARK(BM_HashTabLookup);

void BM_UnorderedMapLookup(benchmark::State &state)
{
    std::unordered_map<void *, void *> m;
    for (size_t i = 0; i < keys().size(); i++)
        m[keys()[i]] = reinterpret_cast<void *>(i);
    size_t i = 0;
    for (auto _ : state) {
        auto it = m.find(keys()[i]);
        benchmark::DoNotOptimize(it);
        i = (i + 1) % keys().size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapLookup);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
