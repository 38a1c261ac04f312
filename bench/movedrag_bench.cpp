// One step of a box drag in a 10,000-box patcher (a 100 x 100 grid) with 100 boxes (a 10 x 10 block) moving:
// the canvas's move step, its writes, listeners and drag-over scan included, against the baseline of the same
// run: the step's writes alone (one bulk update setting the 100 rectangles). The argument is how many boxes of
// the patcher answer "testdragoverfeedback" (the scan's candidates), spread over the grid; with
// "moved_takers" the moved boxes answer it too, which adds the second pass (each moved taker against every box).
// The offset sweeps back and forth in 4-pixel steps, as a real drag does.
// BM_DragOneBox is one pointer step of dragging one box of a chain of n boxes joined by cords (each box's
// outlet to the next one's inlet), as the window delivers it: the search for the component under the pointer,
// then the drag event on the pressed box (its move, its two cords following, the repaints asked for). The
// baseline is the same step with 1,000 boxes: the step should not grow with the patcher.
// BM_ItemDragStep is one step of dragging an object name from elsewhere in the application over the same
// 10,000-box canvas: the drag move and the landing point's snap to box edges and the grid with its guides
// ("snap" 1), against the same step without snapping ("snap" 0).
// BM_SnapDragStep is one step of dragging one box of the 10,000-box canvas by mouse, with the sizing listener's
// snapping: to the grid only ("objects" 0, the baseline) or to other boxes' edges and centres and the grid, with
// the guides of each snap ("objects" 1). The "guided" counter is the share of steps that showed a guide.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/move/BoxMover.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/snap/SizingPatcherComponentListener.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "bench_box.h"
#include "gui_bench_main.h"

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 100, kBoxes = 10000;

juce::Rectangle<double> boxRect(int i)
{
    return {8.0 + (i % kColumns) * 48.0, 8.0 + (i / kColumns) * 40.0, 40.0, 20.0};
}

// A box that would take any box dragged over it.
struct taker {
    t_jbox b;
};
plixclass *s_taker;

void *taker_new(symbol *, long argc, atom *argv)
{
    auto *x = static_cast<taker *>(object_alloc(s_taker));
    if (x && jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    if (x)
        jbox_ready(&x->b);
    return x;
}
void taker_free(taker *x)
{
    jbox_free(&x->b);
}
long taker_test(taker *, object *)
{
    return 1;
}

symbol *takerClass()
{
    if (!s_taker) {
        s_taker = class_new("benchtaker", PLIX_METHOD(taker_new), PLIX_METHOD(taker_free), (long)sizeof(taker), nullptr,
                            A_GIMME, 0);
        jbox_initclass(s_taker, 0);
        class_addmethod(s_taker, PLIX_METHOD(taker_test), "testdragoverfeedback", A_CANT, 0);
        class_register(gensym("box"), s_taker);
    }
    return gensym("benchtaker");
}

t_jbox *newBox(t_jpatcher *p, symbol *cls, juce::Rectangle<double> r)
{
    t_dictionary *d = dictionary_new();
    atom a[4];
    atom_setfloat(a, r.getX());
    atom_setfloat(a + 1, r.getY());
    atom_setfloat(a + 2, r.getWidth());
    atom_setfloat(a + 3, r.getHeight());
    dictionary_appendsym(d, gensym("plixclass"), cls);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, a);
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), cls, 2, av);
    object_free(d);
    return b;
}

// An unlocked view of the patcher in a canvas of 1,920 x 1,080 without scroll bars.
std::unique_ptr<PatcherCanvasView> unlockedView(t_jpatcher *p)
{
    auto view = std::make_unique<PatcherCanvasView>(p);
    view->getCanvas().getViewport()->setScrollBarsShown(false, false);
    view->getCanvas().setSize(1920, 1080);
    view->getCanvas().initBoundsAndVisibility();
    view->setLocked(false);
    return view;
}

// The moved block: rows 0-9, columns 0-9.
bool isMoved(int i)
{
    return i % kColumns < 10 && i / kColumns < 10;
}

struct Scene {
    Scene(int takers, bool movedTakers)
    {
        p = uitest_patcher_new();
        symbol *plain = bench_box::class_name();
        symbol *take = takerClass();
        const int stride = takers > 0 ? kBoxes / takers : kBoxes + 1;
        for (int i = 0; i < kBoxes; ++i) {
            // Takers sit along the block's path (the first rows) first, then spread over the grid.
            const bool isTaker = isMoved(i) ? movedTakers : (takers > 0 && (i % stride) == stride / 2);
            t_jbox *b = newBox(p, isTaker ? take : plain, boxRect(i));
            if (isMoved(i)) {
                atom a;
                atom_setobj(&a, (object *)b);
                moved.push_back(a);
            }
        }
        view = unlockedView(p);
    }
    ~Scene()
    {
        view.reset();
        object_free(p);
    }
    t_jpatcher *p;
    std::unique_ptr<PatcherCanvasView> view;
    std::vector<atom> moved;
};

struct Sweep {
    int step = 0;
    double next()
    {
        const int span = 50;
        const int k = step++ % (2 * span);
        return 4.0 * (k < span ? k : 2 * span - k);
    }
};

void BM_DragStep_WritesOnly(benchmark::State &state)
{
    Scene scene((int)state.range(0), false);
    Sweep sweep;
    std::vector<t_rect> start(scene.moved.size());
    for (size_t i = 0; i < start.size(); ++i)
        jbox_get_patching_rect((t_jbox *)atom_getobj(&scene.moved[i]), &start[i]);
    for (auto _ : state) {
        const double d = sweep.next();
        jpatcher_beginbulkupdate(scene.p);
        for (size_t i = 0; i < start.size(); ++i)
            jbox_setrect((t_jbox *)atom_getobj(&scene.moved[i]), gensym("patching_rect"), start[i].x + d,
                         start[i].y + d / 2, start[i].width, start[i].height);
        jpatcher_finishbulkupdate(scene.p);
    }
}

void BM_DragStep_CanvasWithScan(benchmark::State &state)
{
    Scene scene((int)state.range(0), state.range(1) != 0);
    auto &canvas = scene.view->getCanvas();
    canvas.beginMoveBoxes((long)scene.moved.size(), scene.moved.data(), "Move", true);
    Sweep sweep;
    for (auto _ : state) {
        const double d = sweep.next();
        canvas.moveBoxes(d, d / 2);
    }
    canvas.endMoveBoxes();
}

void BM_DragoverScanAlone(benchmark::State &state)
{
    Scene scene((int)state.range(0), state.range(1) != 0);
    auto &canvas = scene.view->getCanvas();
    canvas.beginMoveBoxes((long)scene.moved.size(), scene.moved.data(), "Move", true);
    canvas.moveBoxes(100, 50);
    for (auto _ : state)
        canvas.getBoxMover().updateDragoverFeedback(false);
    canvas.endMoveBoxes();
}

struct ChainScene {
    explicit ChainScene(int n)
    {
        p = uitest_patcher_new();
        symbol *plain = bench_box::class_name();
        std::vector<t_jbox *> boxes;
        for (int i = 0; i < n; ++i)
            boxes.push_back(newBox(p, plain, boxRect(i)));
        for (int i = 0; i + 1 < n; ++i)
            jpatcher_connectobj(p, boxes[(size_t)i], 0, boxes[(size_t)i + 1], 0, nullptr, 0, 0);
        first = boxes.front();
        view = unlockedView(p);
    }
    ~ChainScene()
    {
        view.reset();
        object_free(p);
    }
    t_jpatcher *p;
    t_jbox *first = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
};

juce::MouseEvent pointerEvent(juce::Component *c, juce::Point<float> local, juce::Point<float> downAt, bool dragged)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, local, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, c, c, now, downAt, now, 1, dragged);
}

void BM_DragOneBox(benchmark::State &state)
{
    ChainScene scene((int)state.range(0));
    auto &canvas = scene.view->getCanvas();
    juce::Component *box = canvas.boxComponentFromBox(scene.first);
    auto *content = canvas.getContentComponent();
    if (box == nullptr || content == nullptr) {
        state.SkipWithError("the first box has no component");
        return;
    }
    // Pressed by its middle, then dragged past the threshold before the timed steps.
    const juce::Point<float> grip = box->getLocalBounds().getCentre().toFloat();
    const juce::Point<int> pressedAt = box->getPosition() + grip.toInt();
    box->mouseDown(pointerEvent(box, grip, grip, false));
    box->mouseDrag(pointerEvent(box, grip + juce::Point<float>(8, 4), grip, true));
    Sweep sweep;
    for (auto _ : state) {
        const double d = sweep.next();
        const juce::Point<int> world = pressedAt + juce::Point<int>(8 + (int)d, 4 + (int)(d / 2));
        const auto inContent = content->getLocalPoint(canvas.getWorldComponent(), world);
        benchmark::DoNotOptimize(content->getComponentAt(inContent));
        const auto local = (world - box->getPosition()).toFloat();
        box->mouseDrag(pointerEvent(box, local, grip, true));
    }
    box->mouseUp(pointerEvent(box, (pressedAt - box->getPosition()).toFloat(), grip, true));
}

void BM_ItemDragStep(benchmark::State &state)
{
    Scene scene(0, false);
    const bool snap = state.range(0) != 0;
    scene.view->setViewAttribute("snaptoobjects", snap ? 1 : 0);
    scene.view->setViewAttribute("gridsnap", snap ? 1 : 0);
    auto &canvas = scene.view->getCanvas();
    t_jdrag *drag = jdrag_new();
    symbol *role = gensym("object");
    jdrag_additem(drag, "metro", nullptr, 1, &role);
    juce::DragAndDropTarget::SourceDetails details(juce::String(jdrag_tostring(drag)), nullptr, {400, 300});
    details.imageOffset = {10, 5};
    if (!canvas.isInterestedInDragSource(details)) {
        state.SkipWithError("the canvas does not take the drag");
        object_free(drag);
        return;
    }
    canvas.itemDragEnter(details);
    Sweep sweep;
    for (auto _ : state) {
        const double d = sweep.next();
        details.localPosition = {400 + (int)d, 300 + (int)(d / 2)};
        canvas.itemDragMove(details);
        juce::Point<int> corner = details.localPosition - details.imageOffset;
        canvas.itemSnapDragPosition(details, corner);
        benchmark::DoNotOptimize(corner);
    }
    canvas.itemDragExit(details);
    object_free(drag);
}

void BM_SnapDragStep(benchmark::State &state)
{
    Scene scene(0, false);
    const bool objects = state.range(0) != 0;
    scene.view->setViewAttribute("snaptoobjects", objects ? 1 : 0);
    scene.view->setViewAttribute("gridsnap", 1);
    auto &canvas = scene.view->getCanvas();
    // A box well inside the visible area, pressed as the mouse would (the hover target), moved alone.
    t_jbox *b = nullptr;
    for (auto *x = (t_jbox *)linklist_getindex(scene.p->p_boxes, 0); x; x = jbox_get_nextobject(x)) {
        t_rect r{};
        jbox_get_patching_rect(x, &r);
        if (r.x == boxRect(1010).getX() && r.y == boxRect(1010).getY())
            b = x;
    }
    SizingPatcherComponentListener *snap = nullptr;
    for (int i = 0; i < canvas.getListeners().size(); i++)
        if (auto *l = dynamic_cast<SizingPatcherComponentListener *>(canvas.getListeners().get(i)))
            snap = l;
    auto *comp = b ? canvas.boxComponentFromBox(b) : nullptr;
    if (!comp || !snap) {
        state.SkipWithError("the dragged box or the snap listener is missing");
        return;
    }
    atom a;
    atom_setobj(&a, (object *)b);
    canvas.setSelectedBoxes(1, &a);
    canvas.updateMouseNearParameters(1, dynamic_cast<juce::Component *>(comp), 0);
    canvas.beginMoveBoxes(1, &a, "Move", true);
    canvas.moveBoxes(1, 1); // the first step builds the edge index (once for the gesture)
    Sweep sweep;
    double guided = 0, steps = 0;
    for (auto _ : state) {
        const double d = sweep.next() + 0.5;
        canvas.moveBoxes(d, d / 2);
        guided += snap->getVerticalGuide() != nullptr || snap->getHorizontalGuide() != nullptr;
        steps++;
    }
    canvas.endMoveBoxes();
    state.counters["guided"] = steps > 0 ? guided / steps : 0;
}

BENCHMARK(BM_DragOneBox)->ArgName("boxes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep_WritesOnly)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep_CanvasWithScan)
    ->ArgNames({"takers", "moved_takers"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragoverScanAlone)
    ->ArgNames({"takers", "moved_takers"})
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
BENCHMARK(BM_ItemDragStep)->ArgName("snap")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapDragStep)->ArgName("objects")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
