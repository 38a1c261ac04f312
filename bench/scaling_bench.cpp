// One step of dragging the box scaling overlay with 1,000 selected boxes (a 40 x 25 grid on a 1,920 x 1,080
// canvas), against the baseline of the same run: one step of moving the same 1,000 boxes with the canvas's move
// gesture. BM_ScaleStep drags the overlay's bottom-right handle (mode "scale": positions, sizes and the frame's
// readout); BM_ScaleMoveStep drags inside its frame (the overlay's move); BM_MoveStep is the plain move. With
// "cords" 1 every box's outlet is joined to the next box's inlet (999 cords among the boxes, each with a bend),
// so the bends are scaled too and the steps run in one bulk update. The offset sweeps back and forth in 4-pixel
// steps, as a real drag does.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "bench_box.h"
#include "gui_bench_main.h"

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 40, kBoxes = 1000;

t_jbox *newBox(t_jpatcher *p, int i)
{
    t_dictionary *d = dictionary_new();
    atom a[4];
    atom_setfloat(a, 8.0 + (i % kColumns) * 46.0);
    atom_setfloat(a + 1, 8.0 + (i / kColumns) * 40.0);
    atom_setfloat(a + 2, 40.0);
    atom_setfloat(a + 3, 20.0);
    dictionary_appendsym(d, gensym("plixclass"), bench_box::class_name());
    dictionary_appendatoms(d, gensym("patching_rect"), 4, a);
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), bench_box::class_name(), 2, av);
    object_free(d);
    return b;
}

struct Scene {
    explicit Scene(bool cords)
    {
        p = uitest_patcher_new();
        std::vector<t_jbox *> made;
        for (int i = 0; i < kBoxes; ++i) {
            made.push_back(newBox(p, i));
            atom a;
            atom_setobj(&a, (object *)made.back());
            boxes.push_back(a);
        }
        if (cords)
            for (int i = 0; i + 1 < kBoxes; ++i)
                if (t_jpatchline *l = uitest_connect(p, made[(size_t)i], 0, made[(size_t)i + 1], 0)) {
                    t_rect r{};
                    jbox_get_patching_rect(made[(size_t)i], &r);
                    atom bend[4];
                    atom_setfloat(bend, r.x + 3), atom_setfloat(bend + 1, r.y + 30);
                    atom_setfloat(bend + 2, r.x + 49), atom_setfloat(bend + 3, r.y + 34);
                    object_attr_setvalueof(l, csym_midpoints, 4, bend);
                }
        view = std::make_unique<PatcherCanvasView>(p);
        auto &c = view->getCanvas();
        c.getViewport()->setScrollBarsShown(false, false);
        c.setSize(1920, 1080);
        c.initBoundsAndVisibility();
        view->setLocked(false);
        view->setViewAttribute("gridsnap", 0);
        view->setViewAttribute("snaptoobjects", 0);
        c.setSelectedBoxes((long)boxes.size(), boxes.data());
    }
    ~Scene()
    {
        view.reset();
        object_free(p);
    }
    t_jpatcher *p;
    std::unique_ptr<PatcherCanvasView> view;
    std::vector<atom> boxes;
};

struct Sweep {
    int step = 0;
    double next()
    {
        const int span = 50;
        const int k = step++ % (2 * span);
        return 4.0 * (k < span ? k : 2 * span - k) + 4.0;
    }
};

void scaleOrMove(benchmark::State &state, SizingMode part)
{
    Scene scene(state.range(0) != 0);
    auto &canvas = scene.view->getCanvas();
    canvas.handle_scale_menu(0);
    BoxScalingComponent *o = canvas.getScalingComponent();
    if (!o || o->getBoxes().size() != (size_t)kBoxes) {
        state.SkipWithError("the overlay did not take the 1,000 boxes");
        return;
    }
    o->pressPart(part);
    o->dragStep(1, 1, {});   // the first step begins the gesture (and reads the bends once)
    Sweep sweep;
    for (auto _ : state) {
        const double d = sweep.next();
        o->dragStep(d, d / 2, {});
    }
    o->release();
}

void BM_ScaleStep(benchmark::State &state)
{
    scaleOrMove(state, SizingMode::bottomRight);
}

void BM_ScaleMoveStep(benchmark::State &state)
{
    scaleOrMove(state, SizingMode::move);
}

void BM_MoveStep(benchmark::State &state)
{
    Scene scene(state.range(0) != 0);
    auto &canvas = scene.view->getCanvas();
    canvas.beginMoveBoxes((long)scene.boxes.size(), scene.boxes.data(), "Move", true);
    canvas.moveBoxes(1, 1);
    Sweep sweep;
    for (auto _ : state) {
        const double d = sweep.next();
        canvas.moveBoxes(d, d / 2);
    }
    canvas.endMoveBoxes();
}

BENCHMARK(BM_MoveStep)->ArgName("cords")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleStep)->ArgName("cords")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleMoveStep)->ArgName("cords")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
