// Placeholder benchmarks: a patcher text whose one box names a class nobody has, fed by n "+ 1" boxes, each cord
// into inlet i of the placeholder (so it makes n inlets on demand, as a damaged or foreign file makes it do),
// beside the same text with every cord into its first inlet (one inlet made). Per source box the two should stay
// level as n grows: the ports are placed once, not once per port made nor once per port asked about.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_records.h"
#include "plix_startup.h"

namespace {

/* n sources in a row, each joined to inlet (spread ? i : 0) of one box of an unknown class below them. */
std::string patcher_text(long n, bool spread)
{
    std::string s = "{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"dest\", \"plixclass\": \"newobj\", "
                    "\"patching_rect\": [20.0, 400.0, 800.0, 22.0], \"text\": \"nosuchclassanywhere\"}}";
    char buf[256];
    for (long i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf,
                      ", {\"box\": {\"id\": \"s%ld\", \"plixclass\": \"newobj\", \"patching_rect\": [%ld.0, "
                      "%ld.0, 40.0, 22.0], \"text\": \"+ 1\"}}",
                      i, (i % 20) * 50, (i / 20) * 30);
        s += buf;
    }
    s += "], \"lines\": [";
    for (long i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%s{\"patchline\": {\"source\": [\"s%ld\", 0], \"destination\": [\"dest\", %ld]}}",
                      i ? ", " : "", i, spread ? i : 0L);
        s += buf;
    }
    s += "]}}\n";
    return s;
}

void load_and_free(benchmark::State &state, bool spread)
{
    const long n = state.range(0);
    const std::string t = patcher_text(n, spread);
    for (auto _ : state) {
        auto *p = static_cast<t_jpatcher *>(
            jpatcher_load_frombuffer("bench.plixpat", 0, t.c_str(), static_cast<long>(t.size()), 0, nullptr));
        const long cords = p && p->p_lines ? static_cast<long>(linklist_getsize(p->p_lines)) : 0;
        if (p)
            object_free(p);
        if (cords != n) {
            state.SkipWithError("the patcher was not made with every cord");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlaceholderCordsIntoOneInletEach(benchmark::State &state)
{
    load_and_free(state, true);
}
BENCHMARK(BM_PlaceholderCordsIntoOneInletEach)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlaceholderCordsAllIntoTheFirstInlet(benchmark::State &state)
{
    load_and_free(state, false);
}
BENCHMARK(BM_PlaceholderCordsAllIntoTheFirstInlet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
