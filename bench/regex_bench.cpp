// The regular-expression object over 1 MB of parameter text: every match found (and every match replaced),
// with the pattern JIT-compiled beside the same pattern run by the interpreter, in the same run. The
// answers (matches as atoms, group arrays) are built in both, so the ratio is what the JIT saves a caller.
#include <benchmark/benchmark.h>

#include <string>

#include "data/regex/plixpcre.h"
#include "data/regex/regex_private.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/object.h"
#include "plix_startup.h"

namespace {

const std::string &text()
{
    static const std::string t = [] {
        std::string s;
        const char *names[] = {"gain", "freq", "cutoff", "q", "mix", "name"};
        const char *values[] = {"20", "440.5", "1200", "0.707", "-6", "osc3"};
        for (unsigned i = 0; s.size() < (1u << 20); i++)
            s += std::string(names[i % 6]) + "=" + values[(i / 6 + i) % 6] + (i % 4 == 3 ? "\n" : " ");
        return s;
    }();
    return t;
}

t_plixpcre *make(bool jit, const char *pattern, const char *subst)
{
    plixpcre_usejit(jit ? 1 : 0);
    t_plixpcre *x = plixpcre_new(pattern, subst);
    plixpcre_usejit(1);
    return x;
}

void run(benchmark::State &state, bool jit, const char *pattern, const char *subst)
{
    plix_startup();
    t_plixpcre *x = make(jit, pattern, subst);
    const std::string &t = text();
    long matches = 0;
    for (auto _ : state) {
        t_atomarray *res = nullptr;
        t_string *out = nullptr;
        if (plixpcre_execute(x, t.c_str(), &res, subst ? &out : nullptr) != 0)
            state.SkipWithError("no match");
        matches = atomarray_getsize(res);
        benchmark::DoNotOptimize(out);
        object_free(res);
        if (out)
            object_free(out);
    }
    state.counters["atoms"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
    object_free(x);
}

void BM_GlobalMatch_Jit(benchmark::State &s) { run(s, true, "(\\w+)=(\\S+)", nullptr); }
void BM_GlobalMatch_Interpreter(benchmark::State &s) { run(s, false, "(\\w+)=(\\S+)", nullptr); }
void BM_Substitute_Jit(benchmark::State &s) { run(s, true, "(\\w+)=(\\S+)", "%2:%1"); }
void BM_Substitute_Interpreter(benchmark::State &s) { run(s, false, "(\\w+)=(\\S+)", "%2:%1"); }
// Few matches: the search itself dominates.
void BM_RareMatch_Jit(benchmark::State &s) { run(s, true, "cutoff=1200\\s+q=0\\.707", nullptr); }
void BM_RareMatch_Interpreter(benchmark::State &s) { run(s, false, "cutoff=1200\\s+q=0\\.707", nullptr); }

BENCHMARK(BM_GlobalMatch_Jit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalMatch_Interpreter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Substitute_Jit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Substitute_Interpreter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareMatch_Jit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareMatch_Interpreter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
