// The patcher canvas against plain components: a full repaint of a 1,920 x 1,080 view of 1,000 boxes and
// 1,000 cords (the baseline is the same number of plain components painting the same rectangles and paths),
// a zoom change with 5,000 boxes (the baseline sets the same bounds on plain components in one loop), and
// the bytes the layer caches hold at zoom 1 and 4 (counter "cache_bytes"; the world would be 16 GiB).
// Painting is the software renderer into an image, as on screen.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include "../tests/ui/patcherview/canvas/canvas_fakes_helper.h"
#include "gui_bench_main.h"

#include <memory>
#include <vector>

namespace {

using canvas_fakes::Box;
using canvas_fakes::Cord;
using canvas_fakes::Host;

constexpr int kWidth = 1920, kHeight = 1080;

// Box i of a grid that fills the view: 40 columns of 48 pixels, rows of 40.
juce::Rectangle<double> boxRect(int i, int columns = 40)
{
    return {8.0 + (i % columns) * 48.0, 8.0 + (i / columns) * 40.0, 40.0, 20.0};
}

// Cord i joins box i's outlet to the box below it (or to its right neighbour in the last row).
std::pair<int, int> cordEnds(int i, int boxes)
{
    const int below = i + 40;
    return {i, below < boxes ? below : (i + 1) % boxes};
}

struct CanvasScene {
    explicit CanvasScene(int boxes, int cords)
    {
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(kWidth, kHeight);
        auto &zc = canvas->getZoomController();
        std::vector<Box *> made;
        for (int i = 0; i < boxes; ++i) {
            auto b = std::make_unique<Box>(zc, boxRect(i));
            made.push_back(b.get());
            host.span = i == 0 ? b->rect : host.span.getUnion(b->rect);
            canvas->addBoxComponent(std::move(b));
        }
        for (int i = 0; i < cords; ++i) {
            auto [a, b] = cordEnds(i, boxes);
            auto from = made[(size_t)a]->rect.getBottomLeft().translated(4, 0);
            auto to = made[(size_t)b]->rect.getTopLeft().translated(4, 0);
            canvas->addCordComponent(std::make_unique<Cord>(zc, from, to, made[(size_t)a]->getBoxObject(),
                                                            made[(size_t)b]->getBoxObject()));
        }
        canvas->initBoundsAndVisibility();
    }
    Host host;
    std::unique_ptr<PatcherComponent> canvas;
};

// The baseline: plain components at the same places painting the same things.
struct PlainScene : juce::Component {
    struct PlainBox : juce::Component {
        void paint(juce::Graphics &g) override
        {
            g.setColour(juce::Colours::blue);
            g.fillRect(getLocalBounds());
            g.setColour(juce::Colours::black);
            g.drawRect(getLocalBounds());
        }
    };
    struct PlainCord : juce::Component {
        juce::Point<float> from, to;
        void paint(juce::Graphics &g) override
        {
            juce::Path p;
            p.startNewSubPath(from);
            p.lineTo(to);
            g.setColour(juce::Colours::black);
            g.strokePath(p, juce::PathStrokeType(1.5f));
        }
    };
    PlainScene(int boxes, int cords)
    {
        setSize(kWidth, kHeight);
        for (int i = 0; i < boxes; ++i) {
            auto &b = boxList.emplace_back(std::make_unique<PlainBox>());
            b->setBounds(boxRect(i).toNearestInt());
            addAndMakeVisible(*b);
        }
        for (int i = 0; i < cords; ++i) {
            auto [a, b] = cordEnds(i, boxes);
            auto from = boxRect(a).getBottomLeft().translated(4, 0);
            auto to = boxRect(b).getTopLeft().translated(4, 0);
            auto r = juce::Rectangle<double>(from, to).expanded(2);
            auto &c = cordList.emplace_back(std::make_unique<PlainCord>());
            c->from = (from - r.getPosition()).toFloat();
            c->to = (to - r.getPosition()).toFloat();
            c->setBounds(r.toNearestInt());
            addAndMakeVisible(*c);
        }
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
    std::vector<std::unique_ptr<PlainBox>> boxList;
    std::vector<std::unique_ptr<PlainCord>> cordList;
};

void BM_FullRepaint_PlainComponents(benchmark::State &state)
{
    PlainScene scene(1000, 1000);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        scene.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_FullRepaint_PlainComponents)->Unit(benchmark::kMillisecond);

// Every layer redrawn, the cord layer's cache included (what the first paint of a view costs).
void BM_FullRepaint_Canvas(benchmark::State &state)
{
    CanvasScene scene(1000, 1000);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        scene.canvas->getCordLayer()->repaint();
        juce::Graphics g(image);
        scene.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_FullRepaint_Canvas)->Unit(benchmark::kMillisecond);

// A repaint that does not touch the cords: the cord layer comes from its cache.
void BM_FullRepaint_CanvasCordsCached(benchmark::State &state)
{
    CanvasScene scene(1000, 1000);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        scene.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_FullRepaint_CanvasCordsCached)->Unit(benchmark::kMillisecond);

// Baseline of a zoom change: the same bounds set on plain components, in one loop.
void BM_ZoomChange_PlainBounds(benchmark::State &state)
{
    juce::Component parent;
    std::vector<std::unique_ptr<juce::Component>> boxes;
    for (int i = 0; i < 5000; ++i) {
        auto &b = boxes.emplace_back(std::make_unique<juce::Component>());
        b->setBounds(boxRect(i, 100).toNearestInt());
        parent.addAndMakeVisible(*b);
    }
    double zoom = 1.0;
    for (auto _ : state) {
        zoom = zoom == 1.0 ? 1.5 : 1.0;
        for (int i = 0; i < 5000; ++i) {
            auto r = boxRect(i, 100);
            const int l = ZoomController::roundCoordinate(r.getX() * zoom);
            const int t = ZoomController::roundCoordinate(r.getY() * zoom);
            const int rr = ZoomController::roundCoordinate(r.getRight() * zoom);
            const int bb = ZoomController::roundCoordinate(r.getBottom() * zoom);
            boxes[(size_t)i]->setBounds(l, t, rr - l, bb - t);
        }
    }
}
BENCHMARK(BM_ZoomChange_PlainBounds)->Unit(benchmark::kMillisecond);

// The canvas's zoom change: the walk of the whole tree, the extent update, the view kept in place.
void BM_ZoomChange_Canvas(benchmark::State &state)
{
    CanvasScene scene(5000, 0);
    double zoom = 1.0;
    for (auto _ : state) {
        zoom = zoom == 1.0 ? 1.5 : 1.0;
        scene.canvas->ZoomTo(zoom, true, {400, 300});
    }
}
BENCHMARK(BM_ZoomChange_Canvas)->Unit(benchmark::kMillisecond);

// The bytes held by every layer cache after a full paint, at zoom 1 and at zoom 4.
void BM_LayerCacheMemory(benchmark::State &state)
{
    CanvasScene scene(1000, 1000);
    const double zoom = (double)state.range(0);
    scene.canvas->ZoomTo(zoom, false, {});
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    double bytes = 0;
    for (auto _ : state) {
        scene.canvas->getCordLayer()->repaint();
        juce::Graphics g(image);
        scene.canvas->paintEntireComponent(g, false);
        bytes = 0;
        for (auto *layer : {scene.canvas->getBackgroundBoxLayer(), scene.canvas->getForegroundBoxLayer(),
                            scene.canvas->getCordLayer(), scene.canvas->getToolsLayer(),
                            scene.canvas->getHideWhenDraggingLayer(), scene.canvas->getPatchingToolsLayer()})
            if (auto *cache = layer->getLayerImage(); cache != nullptr && cache->getImage().isValid())
                bytes += (double)cache->getImage().getWidth() * cache->getImage().getHeight() * 4;
    }
    state.counters["cache_bytes"] = bytes;
    state.counters["view_bytes"] = (double)kWidth * kHeight * 4;
}
BENCHMARK(BM_LayerCacheMemory)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
