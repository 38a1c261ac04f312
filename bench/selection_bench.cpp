// The rubber band over a 10,000-box canvas (a 100 x 100 grid): one drag step is one call of the rectangle
// rule with the band's new corner, the set change it causes and its notices included. The band's corner
// sweeps diagonally back and forth in 8-pixel steps, so each step adds or drops the boxes of the rows and
// columns it crosses, as a real drag does. The baseline is one pass that intersects the band with the same
// 10,000 rectangles held in a vector. A last benchmark shows the worst single step: a band that meets no box
// growing at once over every box.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include "../tests/ui/patcherview/canvas/canvas_fakes_helper.h"
#include "gui_bench_main.h"

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 100, kBoxes = 10000;

juce::Rectangle<double> boxRect(int i)
{
    return {8.0 + (i % kColumns) * 48.0, 8.0 + (i / kColumns) * 40.0, 40.0, 20.0};
}

// The view's notices are counted, not recorded: a long run would otherwise grow a list without end.
struct CountingHost : canvas_fakes::Host {
    long notices = 0;
    void viewAttributeModified(const char *) override { ++notices; }
};

struct Scene {
    Scene()
    {
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(1920, 1080);
        auto &zc = canvas->getZoomController();
        for (int i = 0; i < kBoxes; ++i)
            canvas->addBoxComponent(std::make_unique<canvas_fakes::Box>(zc, boxRect(i)));
        canvas->initBoundsAndVisibility();
    }
    ~Scene() { canvas->getSelectedBoxes().deselectAll(); }
    CountingHost host;
    std::unique_ptr<PatcherComponent> canvas;
};

// The band from a fixed corner to a corner that sweeps from (1000, 1000) to (3000, 3000) and back.
struct Sweep {
    int step = 0;
    juce::Rectangle<int> next()
    {
        const int span = 250;   // steps one way
        const int k = step % (2 * span);
        const int d = 1000 + 8 * (k < span ? k : 2 * span - k);
        ++step;
        const int o = ZoomController::worldOffset;
        return juce::Rectangle<int>::leftTopRightBottom(o + 500, o + 400, o + d, o + d);
    }
};

void BM_RubberBandStep_Baseline(benchmark::State &state)
{
    std::vector<juce::Rectangle<int>> rects;
    for (int i = 0; i < kBoxes; ++i) {
        const auto r = boxRect(i);
        rects.emplace_back(ZoomController::worldOffset + (int)r.getX(), ZoomController::worldOffset + (int)r.getY(),
                           (int)r.getWidth(), (int)r.getHeight());
    }
    Sweep sweep;
    for (auto _ : state) {
        const auto band = sweep.next();
        int inside = 0;
        for (const auto &r : rects)
            inside += r.intersects(band) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_RubberBandStep_Baseline)->Unit(benchmark::kMicrosecond);

void BM_RubberBandStep(benchmark::State &state)
{
    Scene scene;
    const bool toggle = state.range(0) != 0;
    Sweep sweep;
    for (auto _ : state) {
        const auto band = sweep.next();
        scene.canvas->selectWithin(true, false, &band, toggle);
    }
    state.counters["selected_at_end"] = scene.canvas->getSelectedBoxes().getNumSelected();
    state.counters["notices_per_step"] =
        benchmark::Counter((double)scene.host.notices / (double)state.iterations());
}
BENCHMARK(BM_RubberBandStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RubberBandStep_EverythingAtOnce(benchmark::State &state)
{
    Scene scene;
    const int o = ZoomController::worldOffset;
    const juce::Rectangle<int> all(o, o, 48 * kColumns + 16, 40 * (kBoxes / kColumns) + 16);
    for (auto _ : state) {
        scene.canvas->selectWithin(true, false, &all, false);
        state.PauseTiming();
        scene.canvas->getSelectedBoxes().deselectAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RubberBandStep_EverythingAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
