// Drawing by messages: one "move_to" message to an offscreen "mgraphics" object against the direct
// jgraphics_move_to on the same context; and 10,000 rectangles filled by messages ("set_source_rgb",
// "rectangle", "fill") into a 512 x 512 offscreen image against the same calls made directly. Run each pair
// together: the ratio is what counts.
#include <benchmark/benchmark.h>

#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/graphics/mgraphics.h"
#include "bench_main.h"

namespace {

// Both rectangle benchmarks use this as loop bound and as item multiplier, so their items per
// second count rectangles and compare directly.
constexpr int k_mgraphics_rects = 10000;

// The caller owns the returned object and releases it with object_free once its timed loop is
// over.
t_mgraphics *mgraphics_bench_object(long w, long h)
{
    atom av[2];
    atom_setlong(av, w);
    atom_setlong(av + 1, h);
    return static_cast<t_mgraphics *>(object_new_typed(csym_nobox, gensym("mgraphics"), 2, av));
}

void mgraphics_dispatch_message(benchmark::State &state)
{
    t_mgraphics *x = mgraphics_bench_object(64, 64);
    symbol *move_to = gensym("move_to");
    atom av[2];
    atom_setfloat(av, 10.5);
    atom_setfloat(av + 1, 20.5);
    // The symbol and both atoms are prepared before the loop, so the timed part holds just the
    // message send.
    for (auto _ : state)
        object_method_typed(x, move_to, 2, av, nullptr);
    object_free(x);
}

void mgraphics_dispatch_direct(benchmark::State &state)
{
    t_mgraphics *x = mgraphics_bench_object(64, 64);
    for (auto _ : state) {
        jgraphics_move_to(x->m_jgraphics, 10.5, 20.5);
        // Makes the compiler assume memory is read here, so the call's writes to the context can't
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
    object_free(x);
}

void mgraphics_rects_message(benchmark::State &state)
{
    t_mgraphics *x = mgraphics_bench_object(512, 512);
    symbol *rgb = gensym("set_source_rgb"), *rect = gensym("rectangle"), *fill = gensym("fill");
    atom colour[3], r[4];
    for (auto _ : state) {
        for (int i = 0; i < k_mgraphics_rects; i++) {
            // Red climbs from 0 to 1 and restarts every 256 rectangles: i = 300 gives 44 / 255.0,
            // about 0.173. The divisor must stay floating, as integer division would give 0 for
            // nearly all values.
            atom_setfloat(colour, (i & 255) / 255.0);
            atom_setfloat(colour + 1, 0.5);
            atom_setfloat(colour + 2, 0.25);
            // The remainder keeps the corner within 0 to 499, so a 12-unit side ends at 511 at
            // most, inside the 512 image. For i = 14 the corner is (18, 274).
            atom_setlong(r, (i * 37) % 500);
            atom_setlong(r + 1, (i * 91) % 500);
            atom_setlong(r + 2, 12);
            atom_setlong(r + 3, 12);
            object_method_typed(x, rgb, 3, colour, nullptr);
            object_method_typed(x, rect, 4, r, nullptr);
            object_method_typed(x, fill, 0, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_mgraphics_rects);
    object_free(x);
}

void mgraphics_rects_direct(benchmark::State &state)
{
    t_mgraphics *x = mgraphics_bench_object(512, 512);
    // Borrowed from x, so x is freed only after the last drawing call.
    t_jgraphics *g = x->m_jgraphics;
    for (auto _ : state) {
        for (int i = 0; i < k_mgraphics_rects; i++) {
            jgraphics_set_source_rgb(g, (i & 255) / 255.0, 0.5, 0.25);
            jgraphics_rectangle(g, (i * 37) % 500, (i * 91) % 500, 12, 12);
            jgraphics_fill(g);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_mgraphics_rects);
    object_free(x);
}

BENCHMARK(mgraphics_dispatch_message);
BENCHMARK(mgraphics_dispatch_direct);
// One iteration draws the whole batch, hence milliseconds; the single-call pair above keeps the
// default nanoseconds.
BENCHMARK(mgraphics_rects_message)->Unit(benchmark::kMillisecond);
BENCHMARK(mgraphics_rects_direct)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
