// Shorthand dictionary text to JSON: the same number of tokens at one level and nested ever deeper, with the
// values at the innermost level. Reading the text once, the nested texts cost what the flat one does; reading
// it again per level, they cost as many times more as they are deep. The flat text is the baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "data/dictobj.h"
#include "kernel/memory/sysmem.h"
#include "plix_startup.h"

namespace {

const int kValues = 20000;

/* depth 0: "k : v v v ..."; depth d: "k : { k1 : { ... kd : v v v ... } ... }" */
std::string text(int depth)
{
    std::string s = "k : ";
    for (int i = 1; i <= depth; i++)
        s += "{ k" + std::to_string(i) + " : ";
    for (int i = 0; i < kValues; i++)
        s += "v" + std::to_string(i % 10) + " ";
    for (int i = 1; i <= depth; i++)
        s += "} ";
    return s;
}

void BM_ShorthandToJson(benchmark::State &state)
{
    const std::string t = text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        long size = 0;
        char *json = nullptr;
        dictobj_jsonfromstring(&size, &json, t.c_str());
        benchmark::DoNotOptimize(json);
        sysmem_freeptr(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_ShorthandToJson)->Arg(0)->Arg(10)->Arg(90)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
