// The drawing interface against the same drawing done straight on juce::Graphics: 10,000 rectangles, rounded
// rectangles and bezier paths filled and stroked on a 1,024 x 1,024 surface (the aim is within 1.5x of the
// baseline), and the fast operations against their path forms. Shapes are the same in every run.
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <random>
#include <vector>

#include "graphics/context/jgraphics_internal.h"
#include "graphics/drawing/jdraw.h"

namespace {

constexpr int k_size = 1024;
constexpr int k_shapes = 10000;

struct Shape {
    float x, y, w, h;
};

const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> all = [] {
        // The fixed seed makes the list repeat, but the standard leaves the distribution's
        // algorithm to the library, so another standard library may give other shapes.
        std::mt19937 rng(46);
        // Positions stop at 1024 - 60 = 964, so even a shape 60 wide starting there ends at 1024,
        // within the surface.
        std::uniform_real_distribution<float> pos(0, k_size - 60), size(4, 60);
        std::vector<Shape> v(k_shapes);
        for (Shape &s : v)
            s = {pos(rng), pos(rng), size(rng), size(rng)};
        return v;
    }();
    return all;
}

// The values travel as benchmark arguments and are cast back, so their order sets what each number
// means: kind 2 is bezier, and op 1 is stroke.
enum Kind { rect, rounded, bezier };
enum Op { fill, stroke };

// Adds the outline to the context's current path and draws nothing; the caller's fill or stroke
// does that.
void jg_shape(t_jgraphics *g, Kind kind, const Shape &s)
{
    switch (kind) {
    case rect:
        jgraphics_rectangle(g, s.x, s.y, s.w, s.h);
        break;
    case rounded:
        jgraphics_rectangle_rounded(g, s.x, s.y, s.w, s.h, 8, 8);
        break;
    // Two joined curves with no closing call: for a 60 x 30 shape at 0, 0 they run from (0, 0) to
    // (60, 30) and back to (20, 0).
    case bezier:
        jgraphics_move_to(g, s.x, s.y);
        jgraphics_curve_to(g, s.x + s.w, s.y, s.x, s.y + s.h, s.x + s.w, s.y + s.h);
        jgraphics_curve_to(g, s.x + s.w / 2, s.y + s.h, s.x, s.y + s.h / 2, s.x + s.w / 3, s.y);
        break;
    }
}

// Mirrors jg_shape case by case; a change to one outline must be made in the other too, or the two
// timings stop comparing the same drawing.
void juce_shape(juce::Path &p, Kind kind, const Shape &s)
{
    switch (kind) {
    case rect:
        p.addRectangle(s.x, s.y, s.w, s.h);
        break;
    case rounded:
        p.addRoundedRectangle(s.x, s.y, s.w, s.h, 4, 4);
        break;
    case bezier:
        p.startNewSubPath(s.x, s.y);
        p.cubicTo(s.x + s.w, s.y, s.x, s.y + s.h, s.x + s.w, s.y + s.h);
        p.cubicTo(s.x + s.w / 2, s.y + s.h, s.x, s.y + s.h / 2, s.x + s.w / 3, s.y);
        break;
    }
}

void BM_Interface(benchmark::State &state)
{
    const Kind kind = (Kind)state.range(0);
    const Op op = (Op)state.range(1);
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, k_size, k_size);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 0.2, 0.4, 0.8, 1);
    jgraphics_set_line_width(g, 2);
    for (auto _ : state)
        for (const Shape &sh : shapes()) {
            // No path is reset here, so the loop counts on each fill or stroke to end the current
            // path before the next shape is added.
            jg_shape(g, kind, sh);
            op == fill ? jgraphics_fill(g) : jgraphics_stroke(g);
        }
    state.SetItemsProcessed(state.iterations() * k_shapes);
    // The context goes before the surface it was made on.
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

void BM_JuceBaseline(benchmark::State &state)
{
    const Kind kind = (Kind)state.range(0);
    const Op op = (Op)state.range(1);
    juce::Image image(juce::Image::ARGB, k_size, k_size, true);
    // The image is declared first so that it outlives the graphics context drawing into it.
    juce::Graphics gfx(image);
    gfx.setColour(juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.8f, 1));
    // The width of 2 matches the line width set in BM_Interface.
    const juce::PathStrokeType type(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Path p;
    for (auto _ : state)
        for (const Shape &sh : shapes()) {
            // juce_shape only appends, so without this the third shape would be drawn along with
            // the first two.
            p.clear();
            juce_shape(p, kind, sh);
            op == fill ? gfx.fillPath(p) : gfx.strokePath(p, type);
        }
    state.SetItemsProcessed(state.iterations() * k_shapes);
}

// The fast operations (range 0: 0 rectangle fill, 1 rectangle outline, 2 line) and their path forms (range 1).
void BM_Fast(benchmark::State &state)
{
    const int what = (int)state.range(0);
    const bool path_form = state.range(1) != 0;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, k_size, k_size);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 0.1, 0.1, 0.1, 1);
    // The path forms take their width from the context; the fast outline and line are passed the
    // same 1 as an argument.
    jgraphics_set_line_width(g, 1);
    for (auto _ : state)
        for (const Shape &sh : shapes()) {
            if (!path_form) {
                if (what == 0)
                    jgraphics_rectangle_fill_fast(g, sh.x, sh.y, sh.w, sh.h);
                else if (what == 1)
                    jgraphics_rectangle_draw_fast(g, sh.x, sh.y, sh.w, sh.h, 1);
                else
                    jgraphics_line_draw_fast(g, sh.x, sh.y, sh.x + sh.w, sh.y + sh.h, 1);
                continue;
            }
            if (what == 2) {
                jgraphics_move_to(g, sh.x, sh.y);
                jgraphics_line_to(g, sh.x + sh.w, sh.y + sh.h);
            } else {
                jgraphics_rectangle(g, sh.x, sh.y, sh.w, sh.h);
            }
            // Operations 0 and 1 share the rectangle path and part only here: 0 fills it, while
            // the outline and the line are stroked.
            what == 0 ? jgraphics_fill(g) : jgraphics_stroke(g);
        }
    state.SetItemsProcessed(state.iterations() * k_shapes);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

void shape_args(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"kind", "stroke"});
    for (int kind : {rect, rounded, bezier})
        for (int op : {fill, stroke})
            b->Args({kind, op});
    b->Unit(benchmark::kMillisecond);
}

// Sharing shape_args gives both benchmarks the same six argument pairs, so each interface row has
// a baseline row to divide by.
BENCHMARK(BM_Interface)->Apply(shape_args);
BENCHMARK(BM_JuceBaseline)->Apply(shape_args);
BENCHMARK(BM_Fast)
    ->ArgNames({"op", "pathform"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

// Stays outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
