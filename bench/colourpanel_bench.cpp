// The colour panel colouring the selection of a patcher view. BM_ColourPanelSelection/1000: 1,000 selected
// boxes of a 1,000-box patcher take each colour the panel reports as one undoable transaction (what a colour
// with no client does to the front view, colorpanel_colourview); "baseline_ms" is, in the same run, the same
// colours set on the same boxes through the editing controller in one transaction of the same name, and
// "ratio" the one over the other (target: within 1.5).
// BM_ColourPanelSliderStep/100: a slider drag in the panel over 100 selected boxes, each step the panel's
// report of the next colour, the system queue served (the boxes' redraws) and the changed area of the view
// painted; "max_ms" is the slowest step (target: 4 ms), "p95_ms" the step 95 in 100 steps stay within,
// "median_ms" and "mean_ms", "colour_ms" and "queue_ms" the means of the colouring and of the queue's service
// within it (the rest is the painting). The view is painted once before the first step, as a window shows its
// boxes before a slider moves. "cpu_max_ms", "cpu_p95_ms" and "cpu_median_ms" are the same steps in the
// thread's processor time: the step's own work, without the time the thread waited while the machine's other
// processes ran (on a busy machine one such wait adds a whole scheduler tick to a step's "max_ms").
// BM_ColourPanelSelectAll/10000: Select All of a 10,000-box view, nothing selected before, and the main-thread
// queue served after it, with the panel shown for nobody (so it follows the selection); "baseline_ms" is, in
// the same run, the same Select All with a client attached (the panel then ignores the selection), "ratio" the
// one over the other (target: within 1.1) and "colour_reads" how many times a Select All worked out the
// selection's colour (target: 1).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/load/load.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/colours/colorpanel.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/ViewFrameHost.h"

#include "bench_once.h"
#include "gui_bench_main.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace {

/* A frame for a view that has no window. */
struct Frame : juce::Component, PatcherViewFrame {
    juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> r) const override { return r; }
    juce::Rectangle<int> adjustPatcherRectForSave(juce::Rectangle<int> r) const override { return r; }
    juce::Component *getContentComponent() const override { return nullptr; }
    void updateTabs() override {}
    void updateToolbarItemPositions() override {}
    PatcherFindBar *getPatcherFindBar() const override { return const_cast<FindComponent *>(&bar); }
    void setFindVisible(bool, bool) override {}
    bool isFindVisible() const override { return false; }
    FindComponent bar{true};
};

t_jpatcher *makePatcher(int n)
{
    std::string all;
    for (int i = 0; i < n; i++)
        all += (i ? ", " : "") + std::string(R"({"box": {"id": "obj-)") + std::to_string(i + 1) +
               R"(", "plixclass": "newobj", "text": "t b", "patching_rect": [)" + std::to_string(8 + (i % 40) * 48) +
               ", " + std::to_string(8 + (i / 40) * 40) + ", 40, 20]}}";
    const std::string text = R"({"patcher": {"rect": [0, 0, 1920, 1080], "boxes": [)" + all + "]}}";
    return (t_jpatcher *)jpatcher_load_frombuffer("colourpanel_bench.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                  nullptr);
}

/* An unlocked view of the patcher with every box selected. */
struct Scene {
    explicit Scene(int n)
    {
        patcherview_initclass();
        colorpanel_initclass();
        patcher = makePatcher(n);
        if (!patcher)
            return;
        PatcherViewFrame::setMaker([](t_patcherview *) -> juce::Component * { return new Frame(); });
        atom a;
        atom_setobj(&a, patcher);
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
        ViewFrameHost::registerFrameMaker();
        if (!view)
            return;
        object_attr_setlong(view, gensym("locked"), 0);
        for (t_llelem *e = patcher->p_boxes->l_head; e; e = e->next) {
            atom b;
            atom_setobj(&b, e->thing);
            boxes.push_back(b);
        }
        object_attr_setvalueof(view, gensym("selectedboxes"), (long)boxes.size(), boxes.data());
        sysqelem_dequeue();
    }
    ~Scene()
    {
        if (view)
            object_free(view);
        if (patcher)
            object_free(patcher);
    }
    long selected() const
    {
        PatcherComponent *c = view ? patcherview_getcanvas(view) : nullptr;
        return c ? c->boxselectcount() : 0;
    }
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    std::vector<atom> boxes;
};

/* The calling thread's processor time, in seconds. */
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

t_jrgba colourAt(long i)
{
    return t_jrgba{(double)(i % 256) / 255.0, 0.3, 0.6, 1.0};
}

void BM_ColourPanelSelection(benchmark::State &state)
{
    Scene s((int)state.range(0));
    if (!s.view || s.selected() != state.range(0)) {
        state.SkipWithError("the view did not select every box");
        return;
    }
    auto *controller = (t_jpatchercontroller *)s.patcher->p_controller;
    symbol *colorchange = gensym("colorchange"), *color = gensym("color");
    double panelSeconds = 0, baselineSeconds = 0;
    long i = 0, rounds = 0;
    for (auto _ : state) {
        const t_jrgba c = colourAt(i++);
        auto t0 = std::chrono::steady_clock::now();
        colorpanel_colourview((object *)s.view, &c);
        auto t1 = std::chrono::steady_clock::now();
        // The baseline: the same colour (another one, so that every set changes something) set on the same
        // boxes through the controller, one transaction.
        const t_jrgba d = colourAt(i++);
        atom rgba[4];
        atom_setfloat(&rgba[0], d.red);
        atom_setfloat(&rgba[1], d.green);
        atom_setfloat(&rgba[2], d.blue);
        atom_setfloat(&rgba[3], d.alpha);
        auto t2 = std::chrono::steady_clock::now();
        jpatchercontroller_begintransaction_localized(controller, colorchange);
        for (atom &b : s.boxes)
            jpatchercontroller_setattr(controller, 1, &b, color, -1, 4, rgba);
        jpatchercontroller_endtransaction(controller);
        auto t3 = std::chrono::steady_clock::now();
        panelSeconds += std::chrono::duration<double>(t1 - t0).count();
        baselineSeconds += std::chrono::duration<double>(t3 - t2).count();
        rounds++;
        // Redraw requests the sets made are served outside the timed spans, as the message loop would.
        sysqelem_dequeue();
    }
    state.counters["panel_ms"] = rounds ? panelSeconds * 1000 / (double)rounds : 0;
    state.counters["baseline_ms"] = rounds ? baselineSeconds * 1000 / (double)rounds : 0;
    state.counters["ratio"] = baselineSeconds > 0 ? panelSeconds / baselineSeconds : 0;
}
BENCHMARK(BM_ColourPanelSelection)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(50));

void BM_ColourPanelSliderStep(benchmark::State &state)
{
    Scene s((int)state.range(0));
    if (!s.view || s.selected() != state.range(0)) {
        state.SkipWithError("the view did not select every box");
        return;
    }
    PatcherComponent *canvas = patcherview_getcanvas(s.view);
    // The changed area: the rectangle around the boxes' components, in the canvas's coordinates.
    juce::Rectangle<int> area;
    for (atom &b : s.boxes)
        if (juce::Component *c = s.view->v_canvasview->getNotices().componentOf((t_jbox *)atom_getobj(&b)))
            area = area.getUnion(canvas->getLocalArea(c, c->getLocalBounds()));
    if (area.isEmpty()) {
        state.SkipWithError("the boxes have no components");
        return;
    }
    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    auto paint = [&] {
        juce::Graphics g(image);
        g.setOrigin(-area.getPosition());
        canvas->paintEntireComponent(g, false);
    };
    paint();   // on screen before the drag: the first step is not the boxes' first paint
    double slowest = 0, total = 0, colourSeconds = 0, queueSeconds = 0;
    std::vector<double> steps, cpuSteps;
    long i = 0;
    for (auto _ : state) {
        const t_jrgba c = colourAt(i++);
        const double c0 = threadSeconds();
        auto t0 = std::chrono::steady_clock::now();
        // No client is attached and no patcher window is in front: the step colours the view directly, as the
        // panel's report does for the front window's view.
        colorpanel_colourview((object *)s.view, &c);
        auto ta = std::chrono::steady_clock::now();
        sysqelem_dequeue();
        auto tb = std::chrono::steady_clock::now();
        paint();
        auto t1 = std::chrono::steady_clock::now();
        cpuSteps.push_back(threadSeconds() - c0);
        const double step = std::chrono::duration<double>(t1 - t0).count();
        slowest = std::max(slowest, step);
        steps.push_back(step);
        total += step;
        colourSeconds += std::chrono::duration<double>(ta - t0).count();
        queueSeconds += std::chrono::duration<double>(tb - ta).count();
    }
    std::sort(steps.begin(), steps.end());
    std::sort(cpuSteps.begin(), cpuSteps.end());
    auto at = [](const std::vector<double> &v, double q) {
        return v.empty() ? 0.0 : v[(size_t)(q * (double)(v.size() - 1))] * 1000;
    };
    state.counters["max_ms"] = slowest * 1000;
    state.counters["median_ms"] = at(steps, 0.5);
    state.counters["p95_ms"] = at(steps, 0.95);
    state.counters["cpu_max_ms"] = at(cpuSteps, 1.0);
    state.counters["cpu_median_ms"] = at(cpuSteps, 0.5);
    state.counters["cpu_p95_ms"] = at(cpuSteps, 0.95);
    state.counters["mean_ms"] = i ? total * 1000 / (double)i : 0;
    state.counters["colour_ms"] = i ? colourSeconds * 1000 / (double)i : 0;
    state.counters["queue_ms"] = i ? queueSeconds * 1000 / (double)i : 0;
}
BENCHMARK(BM_ColourPanelSliderStep)->Arg(100)->Unit(benchmark::kMicrosecond)->Iterations(bench_once::iterations(300));


void noColour(void *, long, const t_jrgba *) {}

void BM_ColourPanelSelectAll(benchmark::State &state)
{
    Scene s((int)state.range(0));
    PatcherComponent *canvas = s.view ? patcherview_getcanvas(s.view) : nullptr;
    t_colorproxy *client = colorproxy_new(noColour, nullptr);
    if (!canvas || s.selected() != state.range(0) || !client) {
        state.SkipWithError("the view did not select every box");
        return;
    }
    // Shown by a client that lets it go: the panel is left following the selection.
    const t_jrgba grey = {0.5, 0.5, 0.5, 1};
    colorproxy_enable(client, &grey, 1);
    colorproxy_enable(client, nullptr, 0);
    /* One Select All from nothing selected, the queue served after it: its seconds; the panel's colour
       reads it made added to *reads. */
    auto selectAll = [&](long *reads) {
        canvas->getSelectedBoxes().deselectAll();
        sched_dequeue();
        sysqelem_dequeue();
        const long before = colorpanel_selectionreads();
        auto t0 = std::chrono::steady_clock::now();
        canvas->selectAll();
        sched_dequeue();
        auto t1 = std::chrono::steady_clock::now();
        *reads += colorpanel_selectionreads() - before;
        sysqelem_dequeue();
        return std::chrono::duration<double>(t1 - t0).count();
    };
    double panelSeconds = 0, baselineSeconds = 0;
    long rounds = 0, reads = 0, baselineReads = 0;
    for (auto _ : state) {
        panelSeconds += selectAll(&reads);
        colorproxy_enable(client, &grey, 0);
        baselineSeconds += selectAll(&baselineReads);
        colorproxy_enable(client, nullptr, 0);
        rounds++;
    }
    if (s.selected() != state.range(0))
        state.SkipWithError("Select All left boxes out");
    else if (reads == 0 || baselineReads != 0)
        state.SkipWithError("the panel did not follow the selection, or followed it with a client");
    object_free(client);
    state.counters["panel_ms"] = rounds ? panelSeconds * 1000 / (double)rounds : 0;
    state.counters["baseline_ms"] = rounds ? baselineSeconds * 1000 / (double)rounds : 0;
    state.counters["ratio"] = baselineSeconds > 0 ? panelSeconds / baselineSeconds : 0;
    state.counters["colour_reads"] = rounds ? (double)reads / (double)rounds : 0;
}
BENCHMARK(BM_ColourPanelSelectAll)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_once::iterations(5));

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
