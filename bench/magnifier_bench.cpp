// The magnifier's lens against a snapshot of the canvas: a patcher of 1,000 boxes in a view on the desktop,
// and the lens over it. Measured: one lens update (the pointer's position found on the desktop, the second
// view scrolled there and the lens painted at zoom 2 into an image of its size) against painting the same
// 100 x 100 canvas area at zoom 2 into an image of the same size from the first view (the target: within 1.5x).
// Painting is the software renderer, as on screen.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/magnifier/PatcherMagnifierComponent.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "../tests/ui/patcherview/embedded/embedded_helper.cpp"
#include "gui_bench_main.h"

namespace {

constexpr int kColumns = 40, kRows = 25, kWidth = kColumns * 30, kHeight = kRows * 30, kLens = 200;

struct LensScene {
    LensScene()
    {
        patcher = uitest_patcher_new();
        for (int i = 0; i < kColumns * kRows; i++)
            if (t_uitestbox *b = uitestbox_new(patcher, (i % kColumns) * 30.0 + 2, (i / kColumns) * 30.0 + 2, 24, 20, 1, 1))
                b->paintcolour = t_jrgba{0.2, 0.4, 0.8, 1};
        view = windowless_view(patcher, kWidth, kHeight);
        object_attr_setlong(view, gensym("locked"), 1);
        object_attr_setsym(view, gensym("toolbarid"), gensym("patchereditor"));
        canvas = canvas_of(view);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setTopLeftPosition(0, 0);
        canvas->addToDesktop(0);
        canvas->setVisible(true);
        lens = std::make_unique<PatcherMagnifierComponent>(nullptr);
        lens->setSize(kLens, kLens);
    }
    ~LensScene()
    {
        lens.reset();
        object_free(view);
        object_free(patcher);
    }
    // Points on the canvas's screen that the pointer visits in turn.
    juce::Point<int> point(int i) const
    {
        return {100 + (i * 37) % (kWidth - 200), 100 + (i * 53) % (kHeight - 200)};
    }
    t_jpatcher *patcher = nullptr;
    object *view = nullptr;
    PatcherComponent *canvas = nullptr;
    std::unique_ptr<PatcherMagnifierComponent> lens;
};

void BM_LensUpdate(benchmark::State &state)
{
    LensScene s;
    juce::Image image(juce::Image::ARGB, kLens, kLens, true);
    s.lens->updateWithScreenPosition(s.point(0));
    if (!s.lens->getFloatingView()) {
        state.SkipWithError("the lens magnified nothing");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        s.lens->updateWithScreenPosition(s.point(++i));
        juce::Graphics g(image);
        s.lens->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(kLens / 2, kLens / 2));
    }
}

// The two halves of an update, for seeing where its time goes.
void BM_LensUpdate_PositionOnly(benchmark::State &state)
{
    LensScene s;
    s.lens->updateWithScreenPosition(s.point(0));
    int i = 0;
    for (auto _ : state)
        s.lens->updateWithScreenPosition(s.point(++i));
}

void BM_LensUpdate_PaintOnly(benchmark::State &state)
{
    LensScene s;
    juce::Image image(juce::Image::ARGB, kLens, kLens, true);
    s.lens->updateWithScreenPosition(s.point(0));
    for (auto _ : state) {
        juce::Graphics g(image);
        s.lens->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(kLens / 2, kLens / 2));
    }
}

void BM_CanvasSnapshotAtZoom2(benchmark::State &state)
{
    LensScene s;
    juce::Image image(juce::Image::ARGB, kLens, kLens, true);
    int i = 0;
    for (auto _ : state) {
        const juce::Point<int> p = s.point(++i);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::translation((float)(kLens / 4 - p.x), (float)(kLens / 4 - p.y))
                           .scaled(2.0f));
        s.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(kLens / 2, kLens / 2));
    }
}

BENCHMARK(BM_CanvasSnapshotAtZoom2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LensUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LensUpdate_PositionOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LensUpdate_PaintOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
