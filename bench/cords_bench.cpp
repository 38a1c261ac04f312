// Cord components against the canvas's plain stand-in cords at the same places in the same run: a full
// paint of a 1,920 x 1,080 view of 1,000 cords (the cord draws itself through the drawing interface), and
// a rubber-band hit test of every cord.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"

#include "../tests/ui/patcherview/cords/cords_fakes_helper.h"
#include "gui_bench_main.h"

#include <memory>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Cord i runs from grid point i down and right to the next row: 1,000 of them fill the view.
juce::Point<double> from(int i) { return {28.0 + (i % 40) * 48.0, 28.0 + (i / 40) * 40.0}; }
juce::Point<double> to(int i) { return from(i) + juce::Point<double>(30.0, 32.0); }

struct Canvas {
    explicit Canvas(int n, bool plain)
    {
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(kWidth, kHeight);
        host.span = {0, 0, kWidth - 40.0, kHeight - 40.0};
        for (int i = 0; i < n; ++i) {
            if (plain) {
                canvas->addCordComponent(std::make_unique<canvas_fakes::Cord>(canvas->getZoomController(), from(i), to(i)));
            } else {
                auto m = std::make_unique<cords_fakes::Model>();
                m->points = {from(i), to(i)};
                canvas->addCordComponent(std::make_unique<PatchlineComponent>(*canvas, std::move(m)));
            }
        }
        canvas->initBoundsAndVisibility();
        for (PatcherCanvasCord *c : canvas->getCordComponents())
            c->updateComponentBounds();
    }
    canvas_fakes::Host host;
    std::unique_ptr<PatcherComponent> canvas;
};

void paintAll(benchmark::State &state, bool plain)
{
    Canvas c((int)state.range(0), plain);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        c.canvas->getCordLayer()->repaint();
        juce::Graphics g(image);
        c.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}

void BM_Paint_PlainCords(benchmark::State &state) { paintAll(state, true); }
BENCHMARK(BM_Paint_PlainCords)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Paint_PatchlineComponents(benchmark::State &state) { paintAll(state, false); }
BENCHMARK(BM_Paint_PatchlineComponents)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every cord asked whether a band crossing its bounds touches it (the cord answers).
void BM_RubberBand_PatchlineComponents(benchmark::State &state)
{
    Canvas c((int)state.range(0), false);
    for (auto _ : state) {
        long hits = 0;
        for (PatcherCanvasCord *cord : c.canvas->getCordComponents()) {
            auto *line = static_cast<PatchlineComponent *>(cord);
            auto b = line->getBounds();
            hits += line->intersects({b.getX() + 2, b.getY() + 2, 6, 6});
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_RubberBand_PatchlineComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
