// Box components made from the patcher's notices and painted, against the canvas's plain stand-in boxes at
// the same places in the same run: opening a 1,000- and a 10,000-box patcher (every component made and
// placed), a full paint of a 1,920 x 1,080 view of each (with the patcher's grid and without), and the repaint
// after one box changes: a redraw in the 10,000, and a text change in the 1,000 and the 10,000 (notice, then a
// paint of the area it dirtied; counter "boxes_painted" is how many boxes drew).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "../tests/ui/patcherview/canvas/canvas_fakes_helper.h"
#include "gui_bench_main.h"

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Box i of a grid of 40 columns of 48 pixels and rows of 40: the first 1,000 fill the view.
juce::Rectangle<double> boxRect(int i)
{
    return {8.0 + (i % 40) * 48.0, 8.0 + (i / 40) * 40.0, 40.0, 20.0};
}

// Grid step of both sides: a new patcher's 15, or 0 for no grid (the boxes' own cost alone).
double gridStep(bool grid)
{
    return grid ? 15.0 : 0.0;
}

struct Patcher {
    explicit Patcher(int n, bool grid = true)
    {
        p = uitest_patcher_new();
        // The attribute refuses steps below 2: no grid is set in the record itself.
        p->p_gridsize.width = p->p_gridsize.height = gridStep(grid);
        // Without the application's theme the patcher has no background colour: both sides paint white.
        p->p_editing_bgcolor = t_jrgba{1, 1, 1, 1};
        boxes.reserve((size_t)n);
        for (int i = n; i-- > 0;) {  // a new box goes behind the others: made front to back
            auto r = boxRect(i);
            boxes.push_back(uitestbox_new(p, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2, 1));
            boxes.back()->paintcolour = t_jrgba{0.2, 0.4, 0.9, 1.0};
        }
    }
    ~Patcher() { object_free(p); }
    long paints() const
    {
        long n = 0;
        for (auto *b : boxes)
            n += b->paints;
        return n;
    }
    t_jpatcher *p;
    std::vector<t_uitestbox *> boxes;
};

std::unique_ptr<PatcherCanvasView> openView(t_jpatcher *p)
{
    auto v = std::make_unique<PatcherCanvasView>(p);
    v->getCanvas().getViewport()->setScrollBarsShown(false, false);
    v->getCanvas().setSize(kWidth, kHeight);
    v->getCanvas().initBoundsAndVisibility();
    return v;
}

struct PlainCanvas {
    explicit PlainCanvas(int n, bool grid = true)
    {
        // The same grid as the patcher's, so both sides paint the same background.
        host.patcherAttributes.set("gridsize", juce::Array<juce::var>{gridStep(grid), gridStep(grid)});
        host.editingColour = juce::Colours::white;
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(kWidth, kHeight);
        for (int i = 0; i < n; ++i) {
            auto b = std::make_unique<canvas_fakes::Box>(canvas->getZoomController(), boxRect(i));
            host.span = i == 0 ? b->rect : host.span.getUnion(b->rect);
            canvas->addBoxComponent(std::move(b));
        }
        canvas->initBoundsAndVisibility();
    }
    canvas_fakes::Host host;
    std::unique_ptr<PatcherComponent> canvas;
};

void BM_Open_PlainBoxes(benchmark::State &state)
{
    for (auto _ : state) {
        PlainCanvas c((int)state.range(0));
        benchmark::DoNotOptimize(c.canvas->getNumBoxComponents());
    }
}
BENCHMARK(BM_Open_PlainBoxes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Open_BoxComponents(benchmark::State &state)
{
    Patcher patcher((int)state.range(0));
    for (auto _ : state) {
        auto view = openView(patcher.p);
        benchmark::DoNotOptimize(view->getCanvas().getNumBoxComponents());
    }
}
BENCHMARK(BM_Open_BoxComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Paint_PlainBoxes(benchmark::State &state)
{
    PlainCanvas c((int)state.range(0), state.range(1) != 0);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        c.canvas->getForegroundBoxLayer()->repaint();
        juce::Graphics g(image);
        c.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_Paint_PlainBoxes)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"boxes", "grid"})->Unit(benchmark::kMillisecond);

void BM_Paint_BoxComponents(benchmark::State &state)
{
    Patcher patcher((int)state.range(0), state.range(1) != 0);
    auto view = openView(patcher.p);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        view->getCanvas().getForegroundBoxLayer()->repaint();
        juce::Graphics g(image);
        view->getCanvas().paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_Paint_BoxComponents)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "grid"})
    ->Unit(benchmark::kMillisecond);

// The same box components kept by the GUI library's own buffering, which copies the whole component (margin
// included): the measure of what copying only the painted part of each box saves.
void BM_Paint_BoxComponents_LibraryBuffer(benchmark::State &state)
{
    Patcher patcher((int)state.range(0), state.range(1) != 0);
    auto view = openView(patcher.p);
    for (PatcherCanvasBox *c : view->getCanvas().getBoxComponents()) {
        c->setCachedComponentImage(nullptr);
        c->setBufferedToImage(true);
    }
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        view->getCanvas().getForegroundBoxLayer()->repaint();
        juce::Graphics g(image);
        view->getCanvas().paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_Paint_BoxComponents_LibraryBuffer)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "grid"})
    ->Unit(benchmark::kMillisecond);

// The area a repaint of one component dirties, in the canvas's pixels.
juce::Rectangle<int> areaOf(PatcherComponent &canvas, juce::Component &c)
{
    return canvas.getLocalArea(&c, c.getLocalBounds());
}

void BM_RepaintOneBox_Plain(benchmark::State &state)
{
    PlainCanvas c(10000);
    auto *one = *c.canvas->getBoxComponents().begin();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        one->repaint();
        juce::Graphics g(image);
        g.reduceClipRegion(areaOf(*c.canvas, *one));
        c.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_RepaintOneBox_Plain)->Unit(benchmark::kMicrosecond);

// One box's notice ("redraw", or "textchanged" for a box that shows a text), then a paint of the area that
// box dirties, in a patcher of range(0) boxes. Counters: boxes_painted per iteration (1 when only that box
// drew) and painted_area, the pixels of that area (the box's rectangle for a text change).
void repaintOneBox(benchmark::State &state, const char *notice, long flags)
{
    Patcher patcher((int)state.range(0));
    // The first box of the grid, at the view's top left, made last (so it is in front).
    t_uitestbox *first = patcher.boxes.back();
    if (flags) {
        auto r = boxRect(0);
        t_rect away = {5000, 5000, r.getWidth(), r.getHeight()};  // out of the view: the new box takes its place
        jbox_set_patching_rect(&first->b, &away);
        first = uitestbox_new(patcher.p, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2, 1, flags);
        first->paintcolour = t_jrgba{0.2, 0.4, 0.9, 1.0};
        patcher.boxes.push_back(first);
    }
    auto view = openView(patcher.p);
    t_jbox *box = &first->b;
    BoxComponent *one = view->getNotices().componentOf(box);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    {
        juce::Graphics g(image);
        view->getCanvas().paintEntireComponent(g, false);
    }
    // What a text change dirties: the box rectangle without the margin around it.
    const auto area = areaOf(view->getCanvas(), *one).reduced(flags ? one->getMarginForScreen() : 0);
    const long before = patcher.paints();
    long iterations = 0;
    for (auto _ : state) {
        view->getNotices().boxNotify(gensym(notice), box);
        juce::Graphics g(image);
        g.reduceClipRegion(area);
        view->getCanvas().paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        ++iterations;
    }
    state.counters["boxes_painted"] = iterations ? (double)(patcher.paints() - before) / (double)iterations : 0;
    state.counters["painted_area"] = (double)(area.getWidth() * area.getHeight());
}

void BM_RepaintOneBox_BoxComponents(benchmark::State &state)
{
    repaintOneBox(state, "redraw", 0);
}
BENCHMARK(BM_RepaintOneBox_BoxComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterTextChange_BoxComponents(benchmark::State &state)
{
    repaintOneBox(state, "textchanged", JBOX_TEXTFIELD);
}
BENCHMARK(BM_RepaintAfterTextChange_BoxComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
