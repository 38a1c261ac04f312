// Object box benchmarks: 1,000 object boxes typed as "+ 1" into a patcher and joined in a chain by patch cords,
// then the patcher freed, beside the same 1,000 "+" objects made directly by name and joined in a chain by bare
// outlet connections, then freed. The ratio is what typing text into boxes costs over the objects it makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "bench_main.h"

namespace {

void BM_TypedBoxesInAChain(benchmark::State &state)
{
    const long N = static_cast<long>(state.range(0));
    symbol *nobox = gensym("nobox"), *boxns = gensym("box"), *newobj = gensym("newobj");
    symbol *rect = gensym("patching_rect"), *plixclass_key = gensym("plixclass"), *text = gensym("text");
    symbol *poundP = gensym("#P");
    // Allocated once, outside the timed loop; each iteration overwrites the pointers, which are
    // stale once the patcher is freed.
    std::vector<t_jbox *> boxes(static_cast<size_t>(N));
    for (auto _ : state) {
        auto *p = static_cast<t_jpatcher *>(object_new_typed(nobox, gensym("jpatcher"), 0, nullptr));
        if (!p) {
            state.SkipWithError("no patcher could be made");
            return;
        }
        for (long i = 0; i < N; i++) {
            t_dictionary *d = dictionary_new();
            atom r[4];
            // Twenty boxes to a row, 60 apart across and 40 down, so boxes of 40 by 22 never
            // overlap. The second division is on integers: box 45 lands in column 5, row 2, at
            // 300, 80.
            atom_setfloat(r, static_cast<double>(i % 20) * 60.);
            atom_setfloat(r + 1, static_cast<double>(i / 20) * 40.);
            atom_setfloat(r + 2, 40.);
            atom_setfloat(r + 3, 22.);
            dictionary_appendsym(d, plixclass_key, newobj);
            dictionary_appendstring(d, text, "+ 1");
            dictionary_appendatoms(d, rect, 4, r);
            // Held by reference: d is freed on each turn, while the patcher must live on to take
            // the remaining boxes and the cords.
            dictionary_appendobject_flags(d, poundP, reinterpret_cast<object *>(p), DICTIONARY_FLAG_REF);
            atom a;
            atom_setobj(&a, d);
            boxes[static_cast<size_t>(i)] = static_cast<t_jbox *>(object_new_typed(boxns, newobj, 1, &a));
            // Freed ahead of the check, so the failure path has no dictionary left to release.
            object_free(d);
            // A box can exist although its text made no object; counting such a box would make the
            // run look cheaper than the work it stands for.
            if (!boxes[static_cast<size_t>(i)] || jbox_get_bogus(boxes[static_cast<size_t>(i)])) {
                object_free(p);
                state.SkipWithError("a typed box made no object");
                return;
            }
        }
        long made = 0;
        for (long i = 0; i + 1 < N; i++) {
            atom av[5];
            // The order is patcher, source box, outlet index, destination box, inlet index; both
            // indexes are 0, the leftmost.
            atom_setobj(av, p);
            atom_setobj(av + 1, boxes[static_cast<size_t>(i)]);
            atom_setlong(av + 2, 0);
            atom_setobj(av + 3, boxes[static_cast<size_t>(i + 1)]);
            atom_setlong(av + 4, 0);
            made += object_new_typed(nobox, gensym("jpatchline"), 5, av) ? 1 : 0;
        }
        // A chain of N boxes has N - 1 cords, 999 for 1,000 boxes. N must be at least 1: with 0,
        // made stays 0 against -1 and the run ends as an error.
        if (made != N - 1) {
            object_free(p);
            state.SkipWithError("not every cord could be made");
            return;
        }
        // Timed along with the making. The boxes and cords are not freed singly here; they go with
        // the patcher.
        object_free(p);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_TypedBoxesInAChain)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DirectObjectsInAChain(benchmark::State &state)
{
    const long N = static_cast<long>(state.range(0));
    symbol *boxns = gensym("box"), *cls = gensym("+");
    std::vector<object *> objs(static_cast<size_t>(N));
    for (auto _ : state) {
        for (long i = 0; i < N; i++) {
            atom a;
            // The argument arrives as a ready integer atom, so this side does no parsing of the
            // text "+ 1".
            atom_setlong(&a, 1);
            objs[static_cast<size_t>(i)] = static_cast<object *>(object_new_typed(boxns, cls, 1, &a));
            if (!objs[static_cast<size_t>(i)]) {
                state.SkipWithError("no object could be made");
                return;
            }
        }
        for (long i = 0; i + 1 < N; i++)
            benchmark::DoNotOptimize(outlet_add(outlet_nth(objs[static_cast<size_t>(i)], 0),
                                                objs[static_cast<size_t>(i + 1)]));
        // All connections are undone before the first object is freed, so no outlet in the chain
        // still refers to a freed neighbour.
        for (long i = 0; i + 1 < N; i++)
            outlet_rm(outlet_nth(objs[static_cast<size_t>(i)], 0), objs[static_cast<size_t>(i + 1)]);
        for (long i = 0; i < N; i++)
            object_free(objs[static_cast<size_t>(i)]);
    }
    // Counted per object, as the typed run counts per box, so the two rates compare directly; each
    // item carries its share of connecting and freeing.
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_DirectObjectsInAChain)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench_main::run(argc, argv); }
