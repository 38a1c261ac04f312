// Per-keystroke completion of an object box name over a catalogue of 5,000 registered box classes (and a
// full typed-name history of 500 names): two queries (a prefix while the name is typed, a content match),
// each handed out in catalogue order or ranked by how recently a name was typed. The baseline is the same
// scan over the same names held in a plain vector of strings, in the same run. BM_Keystroke is what the
// completion popup does for one typed character: both queries and both orderings of its sections.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/prefs/userhistory.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/objectbox/newobj_completion.h"
#include "plix_startup.h"
#include "ui/patcherview/completion/CompletionOrder.h"

namespace {

const int k_names = 5000;
std::vector<std::string> s_catalogue;

void *bench_new(symbol *, long, atom *)
{
    return nullptr;
}

// Syllables make names that share prefixes and inner parts the way real object names do.
std::string name_for(int i)
{
    static const char *const parts[] = {"met", "ro", "line", "pack", "zl", "buf", "tr", "ig", "ine", "sel"};
    std::string s;
    for (int k = i; s.size() < 6 || k > 0; k /= 10)
        s += parts[k % 10];
    return s + std::to_string(i);
}

void setup_catalogue()
{
    if (!s_catalogue.empty())
        return;
    for (int i = 0; i < k_names; i++) {
        s_catalogue.push_back(name_for(i));
        plixclass *c = class_new(s_catalogue.back().c_str(), PLIX_METHOD(bench_new), nullptr, (long)sizeof(object),
                                 nullptr, A_GIMME, 0);
        class_register(gensym("box"), c);
    }
    for (int i = 0; i < USERHISTORY_MAXENTRIES; i++)
        userhistory_add(gensym("newobj"), gensym(s_catalogue[(size_t)(i * 7) % s_catalogue.size()].c_str()),
                        gensym("object"), nullptr);
}

struct QueryCase {
    const char *pattern;
    long mode;
};
const QueryCase k_cases[] = {{"met", 0}, {"ine", 3}};

void BM_Completion(benchmark::State &state)
{
    setup_catalogue();
    const QueryCase q = k_cases[state.range(0)];
    const bool byRecency = state.range(1) != 0;
    long found = 0;
    for (auto _ : state) {
        long n = 0;
        symbol **names = nullptr, **kinds = nullptr;
        t_hashtab *history = nullptr;
        newobj_autocompletion_query(nullptr, q.pattern, q.mode, &n, &names, &kinds, &history);
        if (byRecency && n > 0) {
            std::vector<std::pair<t_atom_long, symbol *>> ranked;
            for (long i = 0; i < n; i++) {
                t_atom_long date = 0;
                if (history)
                    hashtab_lookuplong(history, names[i], &date);
                ranked.emplace_back(-date, names[i]);
            }
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            benchmark::DoNotOptimize(ranked.data());
        }
        found = n;
        sysmem_freeptr(names);
        sysmem_freeptr(kinds);
        if (history)
            object_free(history);
    }
    state.counters["candidates"] = (double)found;
}
BENCHMARK(BM_Completion)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"query", "recency"})
    ->Unit(benchmark::kMicrosecond);

/* One query handed to the popup's ordering, with its history stamps. */
size_t queryAndOrder(const char *pattern, long mode)
{
    long n = 0;
    symbol **names = nullptr, **kinds = nullptr;
    t_hashtab *history = nullptr;
    newobj_autocompletion_query(nullptr, pattern, mode, &n, &names, &kinds, &history);
    std::vector<symbol *> found(names, names + n);
    completion::History stamps;
    for (symbol *s : found) {
        t_atom_long date = 0;
        if (history && hashtab_lookuplong(history, s, &date) == 0)
            stamps[s] = date;
    }
    completion::orderNames(pattern, found, history ? &stamps : nullptr, nullptr);
    sysmem_freeptr(names);
    sysmem_freeptr(kinds);
    if (history)
        object_free(history);
    return found.size();
}

void BM_Keystroke(benchmark::State &state)
{
    setup_catalogue();
    size_t found = 0;
    for (auto _ : state) {
        found = queryAndOrder("met", 0) + queryAndOrder("met", 2);
        benchmark::DoNotOptimize(found);
    }
    state.counters["candidates"] = (double)found;
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// The baseline: the same names and the same match, in a vector of strings, sorted results.
void BM_PlainScanBaseline(benchmark::State &state)
{
    setup_catalogue();
    const QueryCase q = k_cases[state.range(0)];
    const size_t len = strlen(q.pattern);
    for (auto _ : state) {
        std::vector<const std::string *> out;
        for (const auto &s : s_catalogue) {
            const bool prefix = s.compare(0, len, q.pattern) == 0;
            if (q.mode == 0 ? prefix : (!prefix && s.find(q.pattern) != std::string::npos))
                out.push_back(&s);
        }
        std::sort(out.begin(), out.end(), [](const std::string *a, const std::string *b) { return *a < *b; });
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainScanBaseline)->Arg(0)->Arg(1)->ArgName("query")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
