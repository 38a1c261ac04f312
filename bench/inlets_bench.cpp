// A box of many inlets painted in an unlocked view (where every inlet is drawn): one box 800 pixels wide with
// 1 (the baseline, in the same run), 500, 2,000 and 8,000 inlets, painted whole into an image. The time of a
// paint grows with the inlets alone, linearly: counter "us_per_inlet" (the paint less the baseline's, per
// inlet) stays flat across the counts when nothing drawn for one inlet walks the others.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "gui_bench_main.h"

#include <chrono>
#include <memory>

namespace {

constexpr int kWidth = 840, kHeight = 140;

// The paint time of the baseline box (one inlet), measured first in the run.
double s_baselineUs = 0;

void BM_PaintBoxOfInlets(benchmark::State &state)
{
    const long inlets = (long)state.range(0);
    t_jpatcher *p = uitest_patcher_new();
    p->p_editing_bgcolor = t_jrgba{1, 1, 1, 1};
    p->p_gridsize.width = p->p_gridsize.height = 0;   // no grid: the box's own cost alone
    t_uitestbox *box = uitestbox_new(p, 20, 100, 800, 22, 1, 1);
    box->paintcolour = t_jrgba{0.9, 0.9, 0.9, 1.0};
    // The test box holds a few inlets of its own; the rest are plain proxies, as a long expression's are.
    long last = 0;
    for (long i = inlets - 1; i > 0; i--)
        proxy_new(box, i, &last);
    jbox_io(&box->b);
    auto view = std::make_unique<PatcherCanvasView>(p);
    view->setLocked(false);
    // Unselected boxes of an unlocked view show their inlets only without the automatic lock.
    view->setViewAttribute("autolockunselected", false);
    // Unselected boxes of an unlocked view show their inlets only without the automatic lock.
    view->setViewAttribute("autolockunselected", false);
    view->getCanvas().getViewport()->setScrollBarsShown(false, false);
    view->getCanvas().setSize(kWidth, kHeight);
    view->getCanvas().initBoundsAndVisibility();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    double totalUs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The box's own image is made again too: a repaint of the layer alone would copy it.
        for (PatcherCanvasBox *c : view->getCanvas().getBoxComponents())
            c->repaint();
        view->getCanvas().getForegroundBoxLayer()->repaint();
        juce::Graphics g(image);
        view->getCanvas().paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(30, 100));
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    const double perPaint = state.iterations() ? totalUs / (double)state.iterations() : 0;
    if (inlets == 1)
        s_baselineUs = perPaint;
    else
        state.counters["us_per_inlet"] = (perPaint - s_baselineUs) / (double)(inlets - 1);
    state.counters["inlets"] = (double)jbox_numinlets(&box->b);
    state.counters["box_paints"] = benchmark::Counter((double)box->paints, benchmark::Counter::kAvgIterations);
    view.reset();
    object_free(p);
}
BENCHMARK(BM_PaintBoxOfInlets)->Arg(1)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
