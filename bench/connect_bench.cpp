// Auto-targeting while a cord is drawn in a patcher of 10,000 boxes on a real canvas: each step is what a
// mouse move costs the connector (the history, the free end, and the guess of the inlet the pointer heads
// for), with the pointer still and with it moving. Baselines in the same run: one plain pass over every box
// (listing the boxes and testing each rectangle against the search square, the walk the targeting makes),
// and the same step in a patcher of 100 boxes. Aim: each step within 4 ms.
#include <benchmark/benchmark.h>

#include "bench_box.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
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
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <memory>
#include <vector>

namespace {

struct Pointer : CanvasInputSource {
    juce::Point<int> screen;
    juce::ModifierKeys getModifiers() override { return {}; }
    juce::Point<int> getMousePosition() override { return screen; }
};

/* Boxes of 40 x 20 on a lattice of 100 columns, 60 by 40 apart; a cord pending from the first box's outlet. */
struct Scene {
    explicit Scene(long boxes)
    {
        p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        symbol *cls = bench_box::class_name(), *rect = gensym("patching_rect");
        for (long i = 0; i < boxes; i++) {
            t_dictionary *d = dictionary_new();
            atom r[4];
            atom_setfloat(r, static_cast<double>(i % 100) * 60.);
            atom_setfloat(r + 1, static_cast<double>(i / 100) * 40.);
            atom_setfloat(r + 2, 40.);
            atom_setfloat(r + 3, 20.);
            dictionary_appendsym(d, gensym("plixclass"), cls);
            dictionary_appendatoms(d, rect, 4, r);
            atom av[2];
            atom_setobj(av, p);
            atom_setobj(av + 1, d);
            auto *b = static_cast<t_jbox *>(object_new_typed(gensym("box"), cls, 2, av));
            if (i == 0)
                first = b;
            object_free(d);
        }
        view = std::make_unique<PatcherCanvasView>(p);
        view->getCanvas().setSize(1920, 1080);
        view->getCanvas().setInputSource(&pointer);
        // The pointer sweeps a row of boxes in the middle of the patcher, a little above their inlets.
        const double y = static_cast<double>(boxes / 200) * 40. - 6.;
        for (int k = 0; k < 64; k++)
            points.push_back(world(static_cast<double>(k) * 37. + 10., y));
        pointer.screen = view->getCanvas().getWorldComponent()->localPointToGlobal(points[0]);
        view->getCanvas().getConnector().startConnecting(first, 0, true);
    }
    ~Scene()
    {
        view->getCanvas().getConnector().abandonPendingLine(false);
        view->getCanvas().setInputSource(nullptr);
        view.reset();
        object_free(p);
    }
    juce::Point<int> world(double x, double y) const
    {
        int wx = 0, wy = 0;
        view->getCanvas().getZoomController().canvasToWorld(x, y, wx, wy);
        return {wx, wy};
    }
    juce::MouseEvent event(juce::Point<int> at) const
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        auto *w = view->getCanvas().getWorldComponent();
        return juce::MouseEvent(source, at.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, juce::Time(),
                                at.toFloat(), juce::Time(), 1, true);
    }
    /* One mouse move while connecting. */
    void step(juce::Point<int> at)
    {
        auto &c = view->getCanvas().getConnector();
        c.addMousePositionToHistory(event(at));
        c.updatePendingLinesEndpoint(at);
    }

    t_jpatcher *p = nullptr;
    t_jbox *first = nullptr;
    Pointer pointer;
    std::unique_ptr<PatcherCanvasView> view;
    std::vector<juce::Point<int>> points;
};

/* Baseline: the plain walk over every box, listing them and testing each against a 200-unit square. */
void BM_WalkEveryBox(benchmark::State &state)
{
    Scene s(state.range(0));
    size_t k = 0;
    for (auto _ : state) {
        long n = 0;
        atom *av = nullptr;
        jpatcher_getboxes(s.p, &n, &av);
        const t_rect square{static_cast<double>(k % 64) * 37. - 90., 1900., 200., 200.};
        jpatcher_rectintersectsboxrect(s.p, &square, csym_patching_rect, &n, av);
        benchmark::DoNotOptimize(n);
        sysmem_freeptr(av);
        k++;
    }
}
BENCHMARK(BM_WalkEveryBox)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

/* The pointer keeps coming back to one place: no direction of motion (the history stays short). */
void BM_AutoTargetStill(benchmark::State &state)
{
    Scene s(state.range(0));
    auto &c = s.view->getCanvas().getConnector();
    size_t k = 0;
    for (auto _ : state) {
        c.clearMousePositionHistory();
        s.step(s.points[k++ % s.points.size()]);
    }
}
BENCHMARK(BM_AutoTargetStill)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

/* The pointer sweeps along the row: the direction wedge narrows the candidates on every step. */
void BM_AutoTargetMoving(benchmark::State &state)
{
    Scene s(state.range(0));
    size_t k = 0;
    for (auto _ : state)
        s.step(s.points[k++ % s.points.size()]);
}
BENCHMARK(BM_AutoTargetMoving)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    plix_startup();
    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
