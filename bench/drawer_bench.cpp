// Showing sidebar panes in a patcher window's drawer. BM_DrawerSwitchPane alternates two panes (each a patcher
// view of 60 boxes) through the drawer controller, as a tab click does: the controller, the view's
// "opendrawerwithpatcherview", the frame's drawer and its layout, then the drawer's first paint into an image
// of its size. The "baseline" counter is the same pane views' canvases (second views of the same patchers, framed
// as the drawer frames its panes) shown in a plain component of the drawer's size and painted the same way, in the same run; "ratio" is the one over
// the other (target: within 1.5).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/load/load.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"

#include "gui_bench_main.h"

#include <chrono>
#include <string>

namespace {

t_jpatcher *panePatcher(int seed)
{
    std::string boxes;
    for (int i = 0; i < 60; i++)
        boxes += (i ? ", " : "") + std::string(R"({"box": {"id": "obj-)") + std::to_string(i + 1) +
                 R"(", "plixclass": "newobj", "text": "+ )" + std::to_string(i + seed) + R"(", "patching_rect": [)" +
                 std::to_string(10 + (i % 4) * 70) + ", " + std::to_string(10 + (i / 4) * 30) + ", 60, 22]}}";
    const std::string text = R"({"patcher": {"rect": [0, 0, 300, 500], "boxes": [)" + boxes + "]}}";
    return (t_jpatcher *)jpatcher_load_frombuffer("pane.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
}

object *viewOf(t_jpatcher *p)
{
    // A pane's view has no window of its own: the drawer's window shows it.
    atom a[2];
    atom_setobj(a, p);
    atom_setsym(a + 1, gensym(""));
    return (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a);
}

t_jpatcher *s_panes[2];
object *s_paneviews[2];
int s_next = 0;

object *console_pane()
{
    return s_paneviews[0];
}
object *lessons_pane(object *)
{
    return s_paneviews[1];
}

juce::Component *componentOf(object *view)
{
    juce::Component *c = nullptr;
    object_method(view, gensym("getcomponent"), &c);
    return c;
}

void paintInto(juce::Component &c)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
}

void BM_DrawerSwitchPane(benchmark::State &state)
{
    patcherview_initclass();
    for (int i = 0; i < 2; i++) {
        s_panes[i] = panePatcher(i * 100);
        s_paneviews[i] = s_panes[i] ? viewOf(s_panes[i]) : nullptr;
    }
    const std::string text = R"({"patcher": {"rect": [100, 100, 700, 500], "boxes": []}})";
    auto *p = (t_jpatcher *)jpatcher_load_frombuffer("drawer.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    if (!p || !s_paneviews[0] || !s_paneviews[1]) {
        state.SkipWithError("the patchers were not made");
        return;
    }
    object_method(p, gensym("vis"));
    auto *view = (t_patcherview *)jpatcher_get_firstview(p);
    juce::Component *fc = nullptr;
    if (view)
        object_method(view, gensym("getframecomponent_nosearch"), &fc);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(fc);
    if (!frame || !view->v_drawercontroller) {
        state.SkipWithError("no window frame or drawer controller");
        object_free(p);
        return;
    }
    g_drawer_paneseams.plixwindowcontroller_drawer = console_pane;
    g_drawer_paneseams.lessonbrowser_drawerview = lessons_pane;
    // The baseline's panes: second views of the same patchers, in a plain component of the drawer's size.
    object *plainviews[2] = {viewOf(s_panes[0]), viewOf(s_panes[1])};
    for (object *v : plainviews)
        if (v && !((t_patcherview *)v)->v_frame)
            patcherview_makeframe((t_patcherview *)v);   // framed as the drawer frames its panes
    juce::Component plain;
    double drawerSeconds = 0, plainSeconds = 0, clickSeconds = 0;
    long steps = 0;
    for (auto _ : state) {
        const bool first = (s_next++ % 2) == 0;
        auto t0 = std::chrono::steady_clock::now();
        drawercontroller_clicked(view->v_drawercontroller, gensym(first ? "Plix" : "Lessons"));
        auto tc = std::chrono::steady_clock::now();
        DrawerComponent *drawer = frame->getDrawer();
        if (drawer)
            paintInto(*drawer);
        auto t1 = std::chrono::steady_clock::now();
        clickSeconds += std::chrono::duration<double>(tc - t0).count();
        plain.removeAllChildren();
        plain.setSize(drawer ? drawer->getWidth() : 300, drawer ? drawer->getHeight() : 400);
        if (juce::Component *c = componentOf(plainviews[first ? 0 : 1])) {
            plain.addAndMakeVisible(c);
            c->setBounds(plain.getLocalBounds());
        }
        paintInto(plain);
        auto t2 = std::chrono::steady_clock::now();
        drawerSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        steps++;
    }
    state.counters["drawer_ms"] = steps ? drawerSeconds * 1000 / (double)steps : 0;
    state.counters["baseline_ms"] = steps ? plainSeconds * 1000 / (double)steps : 0;
    state.counters["ratio"] = plainSeconds > 0 ? drawerSeconds / plainSeconds : 0;
    state.counters["show_ms"] = steps ? clickSeconds * 1000 / (double)steps : 0;
    state.counters["width"] = frame->getDrawer() ? frame->getDrawer()->getWidth() : 0;
    plain.removeAllChildren();
    object_free(p);
    for (object *v : plainviews)
        object_free(v);
    g_drawer_paneseams = g_drawer_paneseams_defaults;
}
BENCHMARK(BM_DrawerSwitchPane)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
