// Cord geometry in a patcher of 1,000 boxes (a 40 x 25 lattice of 40 x 20 boxes, 80 x 60 apart): routing 100
// cords around the boxes with the A* search (time per route; the longest route is reported as a counter),
// against laying the same cords out in right angles ("lineup") in the same run; building a cord's path and
// testing a rectangle against it, for routed cords with their bends and for the straight-line baseline of the
// same cords without midpoints.
#include <benchmark/benchmark.h>

#include "bench_box.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"

namespace {

struct scene {
    t_jpatcher *p = nullptr;
    std::vector<t_jbox *> boxes;
    std::vector<t_jpatchline *> cords;

    scene()
    {
        p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        symbol *cls = bench_box::class_name(), *rect = gensym("patching_rect");
        for (long i = 0; p && i < 1000; i++) {
            t_dictionary *d = dictionary_new();
            atom r[4];
            atom_setfloat(r, static_cast<double>(i % 40) * 80.);
            atom_setfloat(r + 1, static_cast<double>(i / 40) * 60.);
            atom_setfloat(r + 2, 40.);
            atom_setfloat(r + 3, 20.);
            dictionary_appendsym(d, gensym("plixclass"), cls);
            dictionary_appendatoms(d, rect, 4, r);
            atom av[2];
            atom_setobj(av, p);
            atom_setobj(av + 1, d);
            boxes.push_back(static_cast<t_jbox *>(object_new_typed(gensym("box"), cls, 2, av)));
            object_free(d);
        }
        // 100 cords from boxes of the upper rows to boxes some rows further down and across.
        std::mt19937 rng(11);
        for (int i = 0; i < 100; i++) {
            const long from = static_cast<long>(rng() % 400), rows = 2 + static_cast<long>(rng() % 8);
            const long across = static_cast<long>(rng() % 17) - 8;
            const long col = std::clamp(from % 40 + across, 0L, 39L);
            const long to = std::min(24L, from / 40 + rows) * 40 + col;
            atom av[5];
            atom_setobj(av, p), atom_setobj(av + 1, boxes[from]), atom_setlong(av + 2, 0);
            atom_setobj(av + 3, boxes[to]), atom_setlong(av + 4, 0);
            cords.push_back(static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av)));
        }
    }
    ~scene() { object_free(p); }
};

scene &the_scene()
{
    static scene *s = new scene;
    return *s;
}

void BM_Route(benchmark::State &state)
{
    scene &s = the_scene();
    size_t i = 0;
    double longest = 0;
    long failed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        failed += jpatchline_route(s.cords[i % s.cords.size()]) != 0;
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        i++;
    }
    state.counters["longest_ms"] = longest;
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_Route)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_LineupBaseline(benchmark::State &state)
{
    scene &s = the_scene();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(jpatchline_lineup(s.cords[i++ % s.cords.size()]));
}
BENCHMARK(BM_LineupBaseline)->Unit(benchmark::kMicrosecond);

/* Arg 0: the cords routed (bends); 1: the same cords straight, without midpoints (the baseline). */
void prepare(scene &s, bool straight)
{
    for (t_jpatchline *l : s.cords) {
        if (straight)
            object_attr_setvalueof(l, csym_midpoints, 0, nullptr);
        else if (!l->l_midpoints || l->l_midpoints->count == 0)
            jpatchline_route(l);
    }
}

void BM_CordPath(benchmark::State &state)
{
    scene &s = the_scene();
    prepare(s, state.range(0) == 1);
    size_t i = 0;
    for (auto _ : state) {
        t_jpatchline *l = s.cords[i++ % s.cords.size()];
        jpatchline_freepath(l);
        t_rect r;
        jpatchline_getbounds(l, &r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CordPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CordHitTest(benchmark::State &state)
{
    scene &s = the_scene();
    prepare(s, state.range(0) == 1);
    std::vector<t_rect> near;
    for (t_jpatchline *l : s.cords) {
        t_rect b;
        jpatchline_getbounds(l, &b);
        near.push_back({b.x + b.width / 2 - 3, b.y + b.height / 2 - 3, 6, 6});
    }
    size_t i = 0;
    long hits = 0;
    for (auto _ : state) {
        const size_t k = i++ % s.cords.size();
        atom av[4], rv;
        atom_setfloat(av, near[k].x), atom_setfloat(av + 1, near[k].y), atom_setfloat(av + 2, 6), atom_setfloat(av + 3, 6);
        jpatchline_hittest(s.cords[k], nullptr, 4, av, &rv);
        hits += atom_getlong(&rv) >= 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_CordHitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    plix_startup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
