// Scripting-name look-up: 10,000 boxes of one patcher, each found by its name, beside an std::unordered_map
// of the same names (the obvious baseline). The names are looked up both as symbols (what callers hold) and
// from their text (a symbol made first, as a scripting message does).
// Numbered names: 1,000 and 10,000 boxes each given the one base name "gain" (the setter numbers them
// "gain[1]", "gain[2]" ...) then unnamed, against the same boxes given names of their own; the time per box
// should not grow with the number of boxes sharing the base.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"

namespace {

plixclass *s_box;

void *benchbox_new(symbol *, long argc, atom *argv)
{
    auto *x = static_cast<t_jbox *>(object_alloc(s_box));
    if (!x)
        return nullptr;
    if (jbox_new(x, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b_firstin = reinterpret_cast<object *>(x);
    jbox_ready(x);
    return x;
}

void benchbox_free(t_jbox *x) { jbox_free(x); }

void box_class()
{
    if (s_box)
        return;
    s_box = class_new("namesbench_box", PLIX_METHOD(benchbox_new), PLIX_METHOD(benchbox_free),
                      static_cast<long>(sizeof(t_jbox)), nullptr, A_GIMME, 0);
    jbox_initclass(s_box, 0);
    class_register(gensym("box"), s_box);
}

std::string name_of(long i) { return "voice_" + std::to_string(i) + "_gain"; }

/* One patcher of n named boxes, made once for all runs. */
struct Named {
    t_jpatcher *p = nullptr;
    std::vector<symbol *> names;
    std::vector<std::string> texts;
    explicit Named(long n)
    {
        box_class();
        p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("plixclass"), gensym("namesbench_box"));
        for (long i = 0; i < n; i++) {
            atom av[2];
            atom_setobj(av, reinterpret_cast<object *>(p));
            atom_setobj(av + 1, reinterpret_cast<object *>(d));
            auto *b = static_cast<t_jbox *>(object_new_typed(gensym("box"), gensym("namesbench_box"), 2, av));
            texts.push_back(name_of(i));
            symbol *s = gensym(texts.back().c_str());
            names.push_back(s);
            jbox_setname(b, s);
            if (jpatcher_getnamedbox(p, s) != b) {   // until the box notices keep the table
                b->b_varname = s;
                hashtab_storeflags(p->p_namedboxes, s, reinterpret_cast<object *>(b), OBJ_FLAG_REF);
            }
        }
        object_free(d);
    }
};

Named &named()
{
    static Named n(10000);
    return n;
}

void BM_NamedBoxBySymbol(benchmark::State &state)
{
    Named &n = named();
    for (auto _ : state) {
        long found = 0;
        for (symbol *s : n.names)
            found += jpatcher_getnamedbox(n.p, s) != nullptr;
        if (found != static_cast<long>(n.names.size()))
            state.SkipWithError("a name was not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n.names.size()));
}
BENCHMARK(BM_NamedBoxBySymbol)->Unit(benchmark::kMicrosecond);

void BM_NamedBoxFromText(benchmark::State &state)
{
    Named &n = named();
    for (auto _ : state) {
        long found = 0;
        for (const std::string &t : n.texts)
            found += jpatcher_getnamedbox(n.p, gensym(t.c_str())) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n.texts.size()));
}
BENCHMARK(BM_NamedBoxFromText)->Unit(benchmark::kMicrosecond);

void BM_NamedBoxResolve(benchmark::State &state)
{
    Named &n = named();
    for (auto _ : state) {
        long found = 0;
        for (symbol *s : n.names)
            found += jpatcher_resolvebox(n.p, s, nullptr) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n.names.size()));
}
BENCHMARK(BM_NamedBoxResolve)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapByText(benchmark::State &state)
{
    Named &n = named();
    std::unordered_map<std::string, void *> map;
    for (size_t i = 0; i < n.texts.size(); i++)
        map.emplace(n.texts[i], n.names[i]);
    for (auto _ : state) {
        long found = 0;
        for (const std::string &t : n.texts)
            found += map.find(t) != map.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n.texts.size()));
}
BENCHMARK(BM_UnorderedMapByText)->Unit(benchmark::kMicrosecond);

/* A patcher of n unnamed boxes per count, made once. */
struct Unnamed {
    t_jpatcher *p = nullptr;
    std::vector<t_jbox *> boxes;
    std::vector<symbol *> own; // a name of its own per box
    explicit Unnamed(long n)
    {
        box_class();
        p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("plixclass"), gensym("namesbench_box"));
        for (long i = 0; i < n; i++) {
            atom av[2];
            atom_setobj(av, reinterpret_cast<object *>(p));
            atom_setobj(av + 1, reinterpret_cast<object *>(d));
            boxes.push_back(static_cast<t_jbox *>(object_new_typed(gensym("box"), gensym("namesbench_box"), 2, av)));
            own.push_back(gensym(("own_" + std::to_string(i)).c_str()));
        }
        object_free(d);
    }
};

Unnamed &unnamed(long n)
{
    static std::unordered_map<long, Unnamed *> made;
    Unnamed *&u = made[n];
    if (!u)
        u = new Unnamed(n);
    return *u;
}

void name_all(benchmark::State &state, bool onebase)
{
    Unnamed &u = unnamed(state.range(0));
    symbol *base = gensym("gain");
    symbol *none = gensym("");
    for (auto _ : state) {
        for (size_t i = 0; i < u.boxes.size(); i++)
            jbox_setname(u.boxes[i], onebase ? base : u.own[i]);
        for (t_jbox *b : u.boxes)
            jbox_setname(b, none);
    }
    // The last box of the run got the last number of the series.
    jbox_setname(u.boxes[0], base);
    for (size_t i = 1; i < u.boxes.size(); i++)
        jbox_setname(u.boxes[i], base);
    std::string last = "gain[" + std::to_string(u.boxes.size() - 1) + "]";
    if (onebase && jbox_get_varname(u.boxes.back()) != gensym(last.c_str()))
        state.SkipWithError("the series was not numbered in order");
    for (t_jbox *b : u.boxes)
        jbox_setname(b, none);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(u.boxes.size()));
}

void BM_NumberedNamesOfOneBase(benchmark::State &state) { name_all(state, true); }
BENCHMARK(BM_NumberedNamesOfOneBase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NamesOfTheirOwnBaseline(benchmark::State &state) { name_all(state, false); }
BENCHMARK(BM_NamesOfTheirOwnBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    plix_startup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
