// Opening and switching sidebar panes: from a sidebar command ("showmappings", then "showsidebarsearch" to
// switch) to the pane's first complete paint (every box in its visible part painted once), the pane a view of
// a 200-box chain patcher made fresh for each iteration, shown through the view's drawer hooks (the drawer
// controller a stand-in whose show functions ask the view to show the pane, as the real one does). The
// baseline, in the same run, shows the same kind of pane view's canvas in a plain drawer: a component at the
// right of a plain window. Target: within 1.5 times the baseline. Opening from a closed drawer also waits for
// the frame's animated growth of the window (its drawer's room), which switching does not. Times are
// wall-clock (manual time).
// Invariant: every iteration starts with the drawer closed and no pane left from the one before.
// Run it under a display:  tests/with_display.sh build/bench/sidebar_bench
#include <benchmark/benchmark.h>

#include "bench_once.h"

#include "chain_patcher.h"
#include "console/postrow.h"
#include "files/load/load.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "bench_main.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/SidebarSeams.h"
#include "ui/patcherview/view/patcherview.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace gh = plix_gui_harness;

namespace {

using Clock = std::chrono::steady_clock;

constexpr long paneBoxes = 200;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

t_jpatcher *loadText(const std::string &t)
{
    auto *p = static_cast<t_jpatcher *>(lowload_jpatcher_frombuffer(t.c_str(), static_cast<long>(t.size())));
    if (!p)
        throw std::runtime_error("the patcher did not load");
    return p;
}

bool paintedOnce(PatcherComponent &canvas)
{
    if (!canvas.isShowing())
        return false;
    const auto area = canvas.getVisibleCanvasRect();
    if (area.isEmpty())
        return false;
    long visible = 0;
    for (PatcherCanvasBox *c : canvas.getBoxComponents()) {
        auto *box = dynamic_cast<BoxComponent *>(c);
        if (!box || !box->isVisible())
            continue;
        const t_rect r = box->getBoxRect();
        if (!area.intersects(juce::Rectangle<double>(r.x, r.y, r.width, r.height)))
            continue;
        ++visible;
        if (!box->hasBeenPainted())
            return false;
    }
    return visible > 0;
}

/* A pane: a view of its own chain patcher, without window or frame, as a pane's maker makes it. */
struct Pane {
    t_jpatcher *patcher = nullptr;
    object *view = nullptr;
    Pane()
    {
        patcher = loadText(chain_patcher::text(paneBoxes - 3));
        atom args[2];
        atom_setobj(args, patcher);
        atom_setsym(args + 1, csym_emptyname);
        view = (object *)object_new_typed(csym_nobox, gensym("patcherview"), 2, args);
        if (!view)
            throw std::runtime_error("no pane view");
    }
    ~Pane()
    {
        object_free(view);
        object_free(patcher);
        postrow_drain(-1, [](void *, const postrow *) {}, nullptr);
    }
    PatcherComponent &canvas() const { return *patcherview_getcanvas((t_patcherview *)view); }
};

// The stand-in drawer controller: "activeview" and "activeviewname", and show functions that ask its view to
// show the pane the benchmark has ready.
struct Controller {
    object ob;
    object *activeview;
    symbol *activeviewname;
    object *owner;
};
plixclass *s_controllerclass = nullptr;
object *s_next = nullptr;

object *controller_new(object *view)
{
    if (!s_controllerclass) {
        s_controllerclass = class_new("sidebarbench_controller", nullptr, nullptr, (long)sizeof(Controller), nullptr, 0);
        class_addattr(s_controllerclass, attr_offset_new("activeview", csym_object, 0, nullptr, nullptr,
                                                          offsetof(Controller, activeview)));
        class_addattr(s_controllerclass, attr_offset_new("activeviewname", csym_symbol, 0, nullptr, nullptr,
                                                          offsetof(Controller, activeviewname)));
        class_register(csym_nobox, s_controllerclass);
    }
    auto *x = (Controller *)object_alloc(s_controllerclass);
    x->activeview = nullptr;
    x->activeviewname = gensym("");
    x->owner = view;
    return (object *)x;
}

void show(object *controller, const char *tab)
{
    auto *x = (Controller *)controller;
    x->activeviewname = gensym(tab);
    object_method(x->owner, gensym("opendrawerwithpatcherview"), s_next);
}
void show_mappings(object *c) { show(c, "Mappings"); }
void show_search(object *c) { show(c, "Search"); }

/* The window whose drawer shows the panes. */
struct Window {
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    Window()
    {
        g_patcherview_sidebarseams.drawercontroller_new = controller_new;
        g_patcherview_sidebarseams.drawercontroller_mappings = show_mappings;
        g_patcherview_sidebarseams.drawercontroller_search = show_search;
        patcher = loadText(R"({"patcher": {"rect": [80, 80, 700, 500], "boxes": []}})");
        object_method(patcher, csym_vis);
        view = reinterpret_cast<t_patcherview *>(jpatcher_getnthview(patcher, 0));
        if (!view || !view->v_drawercontroller)
            throw std::runtime_error("the window has no drawer controller");
        view->v_drawerwidth = 300;
        gh::settle();
    }
    ~Window()
    {
        object_free(patcher);
        gh::settle();
        g_patcherview_sidebarseams = g_patcherview_sidebarseams_defaults;
    }
    void command(const char *name)
    {
        atom rv;
        patcherview_docommand(view, gensym(name), 0, nullptr, &rv);
    }
    bool drawerOpen() { return object_attr_getlong(view, gensym("patcherdraweropen")) != 0; }
};

/* A pane shown by the view's hooks: opened by "showmappings" from a closed drawer, or switched to by
   "showsidebarsearch" while another pane shows. */
void BM_SidebarPaneFirstPaint(benchmark::State &state)
{
    const bool switching = state.range(0) != 0;
    Window w;
    for (auto _ : state) {
        std::unique_ptr<Pane> first, second;
        first = std::make_unique<Pane>();
        if (switching) {
            s_next = first->view;
            w.command("showmappings");
            if (!gh::waitFor([&] { return paintedOnce(first->canvas()); }, 20000)) {
                state.SkipWithError("the first pane did not paint");
                return;
            }
            second = std::make_unique<Pane>();
        }
        Pane &shown = switching ? *second : *first;
        s_next = shown.view;
        const auto start = Clock::now();
        w.command(switching ? "showsidebarsearch" : "showmappings");
        const bool painted = gh::waitFor([&] { return paintedOnce(shown.canvas()); }, 20000);
        state.SetIterationTime(seconds(start, Clock::now()));
        if (!painted || !w.drawerOpen()) {
            state.SkipWithError("the pane did not paint in the drawer");
            return;
        }
        // Closed again (the same tab's command), and the panes go before the next iteration.
        w.command(switching ? "showsidebarsearch" : "showmappings");
        s_next = nullptr;
        object_attr_setobj(w.view->v_drawercontroller, gensym("activeview"), nullptr);
        second.reset();
        first.reset();
        gh::settle();
    }
}

/* The baseline: the same pane view's canvas shown in a plain drawer of a plain window. */
void BM_PlainDrawerPaneFirstPaint(benchmark::State &state)
{
    juce::Component window, drawer;
    window.setBounds(80, 80, 1000, 500);
    drawer.setBounds(700, 0, 300, 500);
    window.addAndMakeVisible(drawer);
    window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible(true);
    gh::settle();
    for (auto _ : state) {
        auto pane = std::make_unique<Pane>();
        PatcherComponent &canvas = pane->canvas();
        const auto start = Clock::now();
        canvas.setBounds(drawer.getLocalBounds());
        drawer.addAndMakeVisible(canvas);
        const bool painted = gh::waitFor([&] { return paintedOnce(canvas); }, 20000);
        state.SetIterationTime(seconds(start, Clock::now()));
        drawer.removeChildComponent(&canvas);
        pane.reset();
        gh::settle();
        if (!painted) {
            state.SkipWithError("the pane did not paint in the plain drawer");
            return;
        }
    }
    window.removeFromDesktop();
}

BENCHMARK(BM_PlainDrawerPaneFirstPaint)->UseManualTime()->MinTime(bench_once::min_time(1.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidebarPaneFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->MinTime(bench_once::min_time(1.0))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    // Views exist only where the interface's loop runs: the start-up above ran before the loop existed.
    patcherview_initclass();
    return bench_main::run_benchmarks(argc, argv);
}
