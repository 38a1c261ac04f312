// Point look-ups in a patcher of 10,000 boxes: the hit test, the nearest box and the nearest inlet, each by
// the grid kept beside the box list and by the plain loop over every box (the baseline) in the same run, at
// the same points. The argument is the kind of point: 0 inside a box, 1 just above one (its inlet), 2 in a gap.
// The hit test's plain loop asks the nearest remaining box and drops it until one answers, so a point in a gap
// costs it a pass over the box list per box.
#include <benchmark/benchmark.h>

#include "bench_once.h"

#include "bench_box.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/jpatcher_boxindex.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"

namespace {

/* A patching view that is not locked. */
struct benchview {
    object ob;
    t_atom_long presentation;
};
plixclass *s_view;

object *view_new()
{
    if (!s_view) {
        s_view = class_new("hittestbench_view", nullptr, nullptr, static_cast<long>(sizeof(benchview)), nullptr, 0);
        class_addattr(s_view, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr,
                                              static_cast<long>(offsetof(benchview, presentation))));
        class_register(csym_nobox, s_view);
    }
    return static_cast<object *>(object_alloc(s_view));
}

/* 10,000 boxes of 40 x 20 on a 100 x 100 lattice with gaps between them, a few dozen of them shifted so they
   overlap their neighbours; the points: inside boxes, just above them (their inlets), and in the gaps. */
struct scene {
    t_jpatcher *p = nullptr;
    object *view = nullptr;
    std::vector<atom> all;
    std::vector<double> xs[3], ys[3];   /* by kind: inside a box, an inlet from just above, a gap */

    scene()
    {
        p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        view = view_new();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0., 1.);
        symbol *cls = bench_box::class_name(), *rect = gensym("patching_rect");
        for (long i = 0; p && i < 10000; i++) {
            t_dictionary *d = dictionary_new();
            atom r[4];
            const double shift = i % 300 == 0 ? 30. : 0.;
            atom_setfloat(r, static_cast<double>(i % 100) * 60. + shift);
            atom_setfloat(r + 1, static_cast<double>(i / 100) * 40. + shift / 2.);
            atom_setfloat(r + 2, 40.);
            atom_setfloat(r + 3, 20.);
            dictionary_appendsym(d, gensym("plixclass"), cls);
            dictionary_appendatoms(d, rect, 4, r);
            atom av[2];
            atom_setobj(av, p);
            atom_setobj(av + 1, d);
            object_new_typed(gensym("box"), cls, 2, av);
            object_free(d);
        }
        long n = 0;
        atom *av = nullptr;
        jpatcher_getboxes(p, &n, &av);
        all.assign(av, av + n);
        sysmem_freeptr(av);
        const double dx[3] = {20., 10., 50.}, dy[3] = {10., -1., 30.};
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < 16; i++) {
                const double bx = std::floor(u(rng) * 100.) * 60., by = std::floor(u(rng) * 100.) * 40.;
                xs[k].push_back(bx + dx[k]), ys[k].push_back(by + dy[k]);
            }
    }
    ~scene()
    {
        object_free(view);
        object_free(p);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void BM_HitTestGrid(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        long kind = 0, part = 0;
        t_jbox *b = nullptr;
        jpatcher_hittest(s.p, s.view, &kind, &b, &part, s.xs[k][i % 16], s.ys[k][i % 16]);
        benchmark::DoNotOptimize(b);
        i++;
    }
}
BENCHMARK(BM_HitTestGrid)->DenseRange(0, 2);

void BM_HitTestPlainLoop(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        long kind = 0, part = 0;
        t_jbox *b = nullptr;
        jpatcher_hittest_plain(s.p, s.view, &kind, &b, &part, s.xs[k][i % 16], s.ys[k][i % 16]);
        benchmark::DoNotOptimize(b);
        i++;
    }
}
BENCHMARK(BM_HitTestPlainLoop)->DenseRange(0, 2)->Iterations(bench_once::iterations(16))->Unit(benchmark::kMillisecond);

void BM_NearestBoxGrid(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    symbol *rect = gensym("patching_rect");
    size_t i = 0;
    for (auto _ : state) {
        t_jbox *b = nullptr;
        jpatcher_boxindex_nearest(s.p, rect, s.xs[k][i % 16], s.ys[k][i % 16], &b);
        benchmark::DoNotOptimize(b);
        i++;
    }
}
BENCHMARK(BM_NearestBoxGrid)->DenseRange(0, 2);

void BM_NearestBoxPlainLoop(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        t_jbox *b = nullptr;
        jpatcher_nearestbox(s.p, s.view, static_cast<long>(s.all.size()), s.all.data(), &b, s.xs[k][i % 16],
                            s.ys[k][i % 16]);
        benchmark::DoNotOptimize(b);
        i++;
    }
}
BENCHMARK(BM_NearestBoxPlainLoop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_NearestInletGrid(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    const double margin = jpatcher_boxreach(s.p);
    size_t i = 0;
    for (auto _ : state) {
        t_jbox *b = nullptr;
        long n = -1;
        jpatcher_boxindex_nearestinlet(s.p, s.view, s.xs[k][i % 16], s.ys[k][i % 16], margin, &b, &n);
        benchmark::DoNotOptimize(b);
        i++;
    }
}
BENCHMARK(BM_NearestInletGrid)->DenseRange(0, 2);

void BM_NearestInletPlainLoop(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        t_jbox *b = nullptr;
        long n = -1;
        jpatcher_nearestinlet(s.p, s.view, static_cast<long>(s.all.size()), s.all.data(), &b, &n,
                              s.xs[k][i % 16], s.ys[k][i % 16]);
        benchmark::DoNotOptimize(b);
        i++;
    }
}
BENCHMARK(BM_NearestInletPlainLoop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

/* What keeping the grid costs: one box moved, then one look-up, which rebuilds the grid. */
void BM_MoveThenNearestBoxGrid(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    symbol *rect = gensym("patching_rect");
    auto *moved = static_cast<t_jbox *>(atom_getobj(&s.all[5000]));
    const t_rect r0 = moved->b_patching_rect;
    size_t i = 0;
    for (auto _ : state) {
        jbox_setrect(moved, rect, r0.x + static_cast<double>(i % 2), r0.y, r0.width, r0.height);
        t_jbox *b = nullptr;
        jpatcher_boxindex_nearest(s.p, rect, s.xs[k][i % 16], s.ys[k][i % 16], &b);
        benchmark::DoNotOptimize(b);
        i++;
    }
    jbox_setrect(moved, rect, r0.x, r0.y, r0.width, r0.height);
}
BENCHMARK(BM_MoveThenNearestBoxGrid)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

/* The same move followed by the plain search: the baseline of the one above. */
void BM_MoveThenNearestBoxPlainLoop(benchmark::State &state)
{
    scene &s = the_scene();
    const size_t k = static_cast<size_t>(state.range(0));
    symbol *rect = gensym("patching_rect");
    auto *moved = static_cast<t_jbox *>(atom_getobj(&s.all[5000]));
    const t_rect r0 = moved->b_patching_rect;
    size_t i = 0;
    for (auto _ : state) {
        jbox_setrect(moved, rect, r0.x + static_cast<double>(i % 2), r0.y, r0.width, r0.height);
        t_jbox *b = nullptr;
        jpatcher_nearestbox(s.p, s.view, static_cast<long>(s.all.size()), s.all.data(), &b, s.xs[k][i % 16],
                            s.ys[k][i % 16]);
        benchmark::DoNotOptimize(b);
        i++;
    }
    jbox_setrect(moved, rect, r0.x, r0.y, r0.width, r0.height);
}
BENCHMARK(BM_MoveThenNearestBoxPlainLoop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    plix_startup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
