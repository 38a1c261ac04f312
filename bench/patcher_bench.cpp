// Patcher benchmarks: one patcher filled with 10,000 boxes joined in a ring by 10,000 patch cords and then
// freed, beside the same number of plain kernel objects joined by bare outlet connections and freed (the
// kernel work a patcher cannot avoid). The ratio is the cost of boxes and cords over their objects and ports.
// The cords alone are measured the same way against the bare connections they keep.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "plix_startup.h"

namespace {


/* A user-interface box: the box header, one inlet (the box itself) and one outlet. */
struct benchbox {
    // The box header has to stay the first member: the code casts between benchbox, t_jbox and
    // object pointers, so all three must share one address.
    t_jbox b;
    t_outlet *out;
};

plixclass *s_box;

// Called through object_new_typed with the box class name. It takes its arguments as a raw atom
// list (A_GIMME) and hands them unread to jbox_new; a null result means that no box was made.
void *benchbox_new(symbol *, long argc, atom *argv)
{
    auto *x = static_cast<benchbox *>(object_alloc(s_box));
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The box stands as its own first inlet, so a cord into inlet 0 leads to the box itself and
    // its "int" method.
    x->b.b_firstin = reinterpret_cast<object *>(x);
    x->out = outlet_append(reinterpret_cast<object *>(x), nullptr, nullptr);
    // Comes last, once the first inlet and the outlet are in place, so the box is complete when it
    // is declared ready.
    jbox_ready(&x->b);
    return x;
}

void benchbox_free(benchbox *x)
{
    jbox_free(&x->b);
}

// Shared by both classes, so the first argument may really be a plain object of only
// sizeof(object) bytes. It must stay unread here.
void benchbox_int(benchbox *, t_atom_long) {}

void box_class()
{
    // The library may call a benchmark function several times, and two benchmarks call this one,
    // so the class is made and registered on the first call only.
    if (s_box)
        return;
    s_box = class_new("patcherbench_box", PLIX_METHOD(benchbox_new), PLIX_METHOD(benchbox_free),
                      static_cast<long>(sizeof(benchbox)), nullptr, A_GIMME, 0);
    jbox_initclass(s_box, 0);
    class_addmethod(s_box, PLIX_METHOD(benchbox_int), "int", A_LONG, 0);
    // The namespace and the class name together are what object_new_typed(boxns, cls, ...) looks
    // up in the benchmarks.
    class_register(gensym("box"), s_box);
}

/* The baseline's object: a plain kernel object with one outlet. */
plixclass *s_plain;

void plain_class()
{
    if (s_plain)
        return;
    // Just the bare object header, with no constructor or free method of its own; the baselines
    // allocate it straight from the class pointer with object_alloc.
    s_plain = class_new("patcherbench_plain", nullptr, nullptr, static_cast<long>(sizeof(object)), nullptr, 0);
    class_addmethod(s_plain, PLIX_METHOD(benchbox_int), "int", A_LONG, 0);
    class_register(gensym("nobox"), s_plain);
}

void BM_PatcherBoxesAndCords(benchmark::State &state)
{
    const long N = static_cast<long>(state.range(0));
    box_class();
    symbol *nobox = gensym("nobox"), *boxns = gensym("box"), *cls = gensym("patcherbench_box");
    symbol *rect = gensym("patching_rect"), *plixclass_key = gensym("plixclass");
    // Sized before the loop, so this allocation stays out of the timing.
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
            // Boxes lie in rows of 100, 60 apart across and 40 apart down: box 250 gets x = 50 *
            // 60 = 3000 and y = 2 * 40 = 80.
            atom_setfloat(r, static_cast<double>(i % 100) * 60.);
            atom_setfloat(r + 1, static_cast<double>(i / 100) * 40.);
            atom_setfloat(r + 2, 40.);
            atom_setfloat(r + 3, 20.);
            dictionary_appendsym(d, plixclass_key, cls);
            dictionary_appendatoms(d, rect, 4, r);
            atom av[2];
            atom_setobj(av, p);
            atom_setobj(av + 1, d);
            boxes[static_cast<size_t>(i)] = static_cast<t_jbox *>(object_new_typed(boxns, cls, 2, av));
            // The dictionary serves one box only, so making, filling and freeing it all count in
            // the timed cost per box.
            object_free(d);
        }
        long made = 0;
        for (long i = 0; i < N; i++) {
            atom av[5];
            atom_setobj(av, p);
            atom_setobj(av + 1, boxes[static_cast<size_t>(i)]);
            atom_setlong(av + 2, 0);
            // A cord's arguments are patcher, source box, outlet index, destination box, inlet
            // index. The remainder closes the ring: with N = 1000, box 999 is joined to box 0.
            atom_setobj(av + 3, boxes[static_cast<size_t>((i + 1) % N)]);
            atom_setlong(av + 4, 0);
            made += object_new_typed(nobox, gensym("jpatchline"), 5, av) ? 1 : 0;
        }
        // A short count would make the run look faster than it is, so it is reported as an error;
        // the patcher is freed first because the return skips the free below.
        if (made != N) {
            object_free(p);
            state.SkipWithError("not every cord could be made");
            return;
        }
        object_free(p);
    }
    // One item is a box together with its cord, so the rates for 1,000 and 10,000 can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_PatcherBoxesAndCords)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlainObjectsAndConnections(benchmark::State &state)
{
    const long N = static_cast<long>(state.range(0));
    plain_class();
    std::vector<object *> objs(static_cast<size_t>(N));
    std::vector<t_outlet *> outs(static_cast<size_t>(N));
    for (auto _ : state) {
        for (long i = 0; i < N; i++) {
            objs[static_cast<size_t>(i)] = static_cast<object *>(object_alloc(s_plain));
            outs[static_cast<size_t>(i)] = outlet_append(objs[static_cast<size_t>(i)], nullptr, nullptr);
        }
        for (long i = 0; i < N; i++)
            benchmark::DoNotOptimize(outlet_add(outs[static_cast<size_t>(i)], objs[static_cast<size_t>((i + 1) % N)]));
        // Every connection is taken away before any object is freed, so no outlet still points at
        // a freed object. The index pairs must match those of the adding loop.
        for (long i = 0; i < N; i++)
            outlet_rm(outs[static_cast<size_t>(i)], objs[static_cast<size_t>((i + 1) % N)]);
        for (long i = 0; i < N; i++)
            object_free(objs[static_cast<size_t>(i)]);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_PlainObjectsAndConnections)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

/* The cords alone: boxes made and the patcher freed outside the timing; the cords are made and then freed
** newest first (the patcher's cord list holds the newest first). Beside it, bare connections of plain
** objects made and removed. */
void BM_CordsOnly(benchmark::State &state)
{
    const long N = static_cast<long>(state.range(0));
    box_class();
    symbol *nobox = gensym("nobox"), *boxns = gensym("box"), *cls = gensym("patcherbench_box");
    std::vector<t_jbox *> boxes(static_cast<size_t>(N));
    std::vector<object *> cords(static_cast<size_t>(N));
    for (auto _ : state) {
        state.PauseTiming();
        auto *p = static_cast<t_jpatcher *>(object_new_typed(nobox, gensym("jpatcher"), 0, nullptr));
        // With a null patcher this loop runs zero times, and the check after the timer resumes
        // reports the failure.
        for (long i = 0; p && i < N; i++) {
            atom av[1];
            atom_setobj(av, p);
            boxes[static_cast<size_t>(i)] = static_cast<t_jbox *>(object_new_typed(boxns, cls, 1, av));
        }
        state.ResumeTiming();
        if (!p) {
            state.SkipWithError("no patcher could be made");
            return;
        }
        for (long i = 0; i < N; i++) {
            atom av[5];
            atom_setobj(av, p);
            atom_setobj(av + 1, boxes[static_cast<size_t>(i)]);
            atom_setlong(av + 2, 0);
            atom_setobj(av + 3, boxes[static_cast<size_t>((i + 1) % N)]);
            atom_setlong(av + 4, 0);
            cords[static_cast<size_t>(i)] = static_cast<object *>(object_new_typed(nobox, gensym("jpatchline"), 5, av));
        }
        // Counting down means that each cord freed is the one at the front of the patcher's list.
        for (long i = N - 1; i >= 0; i--)
            object_free(cords[static_cast<size_t>(i)]);
        state.PauseTiming();
        // From here the pointers in boxes and cords are stale; the next iteration overwrites them
        // before reading them.
        object_free(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_CordsOnly)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

// Objects and outlets are made once and reused, since each iteration removes every connection it
// added and leaves the outlets as it found them.
void BM_PlainConnectionsOnly(benchmark::State &state)
{
    const long N = static_cast<long>(state.range(0));
    plain_class();
    std::vector<object *> objs(static_cast<size_t>(N));
    std::vector<t_outlet *> outs(static_cast<size_t>(N));
    for (long i = 0; i < N; i++) {
        objs[static_cast<size_t>(i)] = static_cast<object *>(object_alloc(s_plain));
        outs[static_cast<size_t>(i)] = outlet_append(objs[static_cast<size_t>(i)], nullptr, nullptr);
    }
    for (auto _ : state) {
        for (long i = 0; i < N; i++)
            benchmark::DoNotOptimize(outlet_add(outs[static_cast<size_t>(i)], objs[static_cast<size_t>((i + 1) % N)]));
        // Newest first, to match the order in which the cords are freed in the benchmark beside
        // it.
        for (long i = N - 1; i >= 0; i--)
            outlet_rm(outs[static_cast<size_t>(i)], objs[static_cast<size_t>((i + 1) % N)]);
    }
    for (long i = 0; i < N; i++)
        object_free(objs[static_cast<size_t>(i)]);
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_PlainConnectionsOnly)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Has to precede the run, because the benchmark bodies intern symbols and create classes; the
    // BENCHMARK lines themselves only register functions.
    plix_startup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
