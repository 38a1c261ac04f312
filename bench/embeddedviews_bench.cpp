// Embedded patcher views against one canvas holding the same boxes: a view of a patcher with 100 embedded
// patcher boxes, each showing a patcher of 100 boxes, against a view of one patcher with the same 10,000 boxes
// at the same places on the screen. Measured: a full repaint of the view (the target: within 2x of the one
// canvas) and opening the view, from making it to its first complete paint (within 1.5x). Painting is the
// software renderer into an image of the view's size, as on screen.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/view/patcherview.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "../tests/ui/patcherview/embedded/embedded_helper.cpp"
#include "gui_bench_main.h"

#include <memory>

namespace {

// 10 x 10 embedded boxes of 180 x 100, each with 10 x 10 boxes of 16 x 8 on a grid of 18 x 10.
constexpr int kOuter = 10, kInner = 10, kWidth = kOuter * 180, kHeight = kOuter * 100;

juce::Rectangle<double> embeddedRect(int i) { return {(i % kOuter) * 180.0, (i / kOuter) * 100.0, 180, 100}; }
juce::Rectangle<double> innerRect(int j) { return {1.0 + (j % kInner) * 18.0, 1.0 + (j / kInner) * 10.0, 16, 8}; }

void addBox(t_jpatcher *p, juce::Rectangle<double> r)
{
    t_uitestbox *b = uitestbox_new(p, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 1, 0);
    if (b)
        b->paintcolour = t_jrgba{0.2, 0.4, 0.8, 1};
}

/* The patcher whose view the benchmark opens: nested (100 embedded patchers of 100 boxes) or flat. */
t_jpatcher *scene(bool nested)
{
    t_jpatcher *p = uitest_patcher_new();
    for (int i = 0; i < kOuter * kOuter; i++) {
        const auto outer = embeddedRect(i);
        if (nested) {
            t_jbox *e = embedded_box(p, outer.getX(), outer.getY(), outer.getWidth(), outer.getHeight());
            t_jpatcher *q = shown_by(e);
            for (int j = 0; j < kInner * kInner; j++)
                addBox(q, innerRect(j));
        } else {
            for (int j = 0; j < kInner * kInner; j++)
                addBox(p, innerRect(j).translated(outer.getX(), outer.getY()));
        }
    }
    return p;
}

struct Scene {
    explicit Scene(bool nested) : patcher(scene(nested)) {}
    ~Scene() { object_free(patcher); }
    t_jpatcher *patcher;
};

object *openView(t_jpatcher *p)
{
    object *v = windowless_view(p, kWidth, kHeight);
    object_attr_setlong(v, gensym("locked"), 1);
    if (PatcherComponent *c = canvas_of(v))
        c->getViewport()->setScrollBarsShown(false, false);
    return v;
}

void paint(object *v, juce::Image &image)
{
    juce::Graphics g(image);
    canvas_of(v)->paintEntireComponent(g, false);
    benchmark::DoNotOptimize(image.getPixelAt(kWidth / 2, kHeight / 2));
}

void repaint(benchmark::State &state, bool nested)
{
    Scene s(nested);
    object *v = openView(s.patcher);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    paint(v, image);
    for (auto _ : state)
        paint(v, image);
    state.counters["boxes"] = kOuter * kOuter * kInner * kInner;
    object_free(v);
}

void open(benchmark::State &state, bool nested)
{
    Scene s(nested);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        object *v = openView(s.patcher);
        paint(v, image);
        state.PauseTiming();
        object_free(v);
        state.ResumeTiming();
    }
}

void BM_FullRepaint_OneCanvas(benchmark::State &state) { repaint(state, false); }
void BM_FullRepaint_EmbeddedViews(benchmark::State &state) { repaint(state, true); }
void BM_Open_OneCanvas(benchmark::State &state) { open(state, false); }
void BM_Open_EmbeddedViews(benchmark::State &state) { open(state, true); }
BENCHMARK(BM_FullRepaint_OneCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint_EmbeddedViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_OneCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_EmbeddedViews)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
