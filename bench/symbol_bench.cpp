// Interning an existing name: gensym against std::unordered_map::find over the same 12-character names,
// on one thread and on eight. gensym's hit path takes no lock, so it should scale like the map's find.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "plix_startup.h"
#include "kernel/symbols/symbol.h"

namespace {

constexpr int kNames = 1024;

// 12-character names, interned once before timing.
const std::vector<std::string> &names()
{
    static const std::vector<std::string> v = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kNames; i++) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "benchname%03d", i);
            out.emplace_back(buf);
        }
        return out;
    }();
    return v;
}

const std::unordered_map<std::string, void *> &map()
{
    static const std::unordered_map<std::string, void *> m = [] {
        std::unordered_map<std::string, void *> out;
        for (auto &n : names())
            out.emplace(n, gensym(n.c_str()));
        return out;
    }();
    return m;
}

void BM_GensymExisting(benchmark::State &state)
{
    const auto &v = names();
    size_t i = static_cast<size_t>(state.thread_index()) * 131;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gensym(v[i % kNames].c_str()));
        i++;
    }
    state.SetItemsProcessed(state.iterations());
}

// The baseline finds a std::string key, as a caller holding the name would.
void BM_UnorderedMapFind(benchmark::State &state)
{
    const auto &v = names();
    const auto &m = map();
    size_t i = static_cast<size_t>(state.thread_index()) * 131;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.find(v[i % kNames]));
        i++;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_GensymExisting)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_UnorderedMapFind)->Threads(1)->Threads(8)->UseRealTime();

int main(int argc, char **argv)
{
    plix_startup();
    map(); // interns every name before timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
