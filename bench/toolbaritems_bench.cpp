// A patcher window whose toolbars hold every toolbar item (the title, the transport, the output meter and the
// audio power button, the calendar, the search bar, the snapshot menu and its autosave toggle) against the same
// window with every command left out of its toolbars (and with the buttons alone, which shows the items' own
// share): a full repaint of the window (wall-clock time of a
// paint of the whole window into an image), and the main thread's processor time over a second of the message loop while the
// patcher's transport runs at 300 beats a minute. Within 1.5 and 1.2 times the empty toolbar's respectively.
// Invariant: each benchmark opens its own window and closes it before the next one opens.
// Run it under a display:  tests/with_display.sh build/bench/toolbaritems_bench
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/time/transport.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gh = plix_gui_harness;

namespace {

using Clock = std::chrono::steady_clock;

/* The main-thread pump the application installs, and the scheduler polled from the message loop. */
void pumpSysqelem()
{
    juce::MessageManager::callAsync([] { sysqelem_dequeue(); });
}
void pumpSched()
{
    juce::MessageManager::callAsync([] { sched_dequeue(); });
}
void pumpPoll() {}
const plixapplication_pump s_pump = {pumpSched, pumpPoll, pumpSysqelem};

class SchedulerPoll : private juce::Timer {
public:
    SchedulerPoll() { startTimer(2); }
    ~SchedulerPoll() override { stopTimer(); }

private:
    void timerCallback() override
    {
        double now = systimer_gettime();
        sched_takepoll(1, &now);
    }
};

/* What the window's toolbars hold: every item and button (the items a toolbar leaves out unless asked for
   asked for), nothing (every command left out), or the buttons alone (every item left out). */
enum class Toolbars { everything, empty, buttons };

/* The window of a patcher of the "patcher" toolbar group. */
struct Window {
    t_jpatcher *patcher = nullptr;
    PatcherFrameComponent *frame = nullptr;

    explicit Window(Toolbars held)
    {
        const std::string items = R"("snapshotmenu", "autosavesnapshot", "audiopowercontrol", "meterslider", )"
                                  R"("transport", "calendar", "searchbar", "title")";
        const std::string buttons = R"("lock", "presentation", "newobjectbox", "zoom", "showgrid", "modifymenu", )"
                                    R"("reference", "showmappings", "showsidebarsearch")";
        const std::string lists = held == Toolbars::everything
                                      ? R"("toolbaradditions": ["autosavesnapshot", "calendar", "searchbar"])"
                                  : held == Toolbars::empty ? R"("toolbarexclusions": [)" + items + ", " + buttons + "]"
                                                            : R"("toolbarexclusions": [)" + items + "]";
        const std::string text = R"({"patcher": {"rect": [40, 40, 1250, 420], "toolbarvisible": 1, )"
                                 R"("toolbarid": "patcher", )" +
                                 lists + R"(, "boxes": []}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("toolbaritems.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        if (!patcher)
            throw std::runtime_error("the patcher did not load");
        object_method(patcher, gensym("vis"));
        auto *view = (t_patcherview *)jpatcher_get_firstview(patcher);
        juce::Component *c = nullptr;
        if (view)
            object_method(view, gensym("getframecomponent_nosearch"), &c);
        frame = dynamic_cast<PatcherFrameComponent *>(c);
        if (!frame || !gh::waitFor([this] { return frame->isShowing(); }) || !gh::settle())
            throw std::runtime_error("the window did not show");
        juce::Component *transport = frame->getToolbarItemForCommand("transport");
        const bool has = transport != nullptr && transport->isVisible() && transport->getWidth() > 0;
        if (has != (held == Toolbars::everything))
            throw std::runtime_error("the toolbar does not hold what the benchmark asked for");
    }
    ~Window()
    {
        object_free(patcher);
        gh::settle();
    }
};

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void fullRepaint(benchmark::State &state, Toolbars held)
{
    Window w(held);
    juce::Component *top = w.frame->getTopLevelComponent();
    juce::Image image(juce::Image::ARGB, top->getWidth(), top->getHeight(), true);
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            juce::Graphics g(image);
            top->paintEntireComponent(g, true);
        }
        state.SetIterationTime(seconds(start, Clock::now()));
    }
}

void BM_FullRepaintEmptyToolbar(benchmark::State &state)
{
    fullRepaint(state, Toolbars::empty);
}

/* The toolbars' buttons without the items: what of BM_FullRepaintEveryItem the items do not add. */
void BM_FullRepaintButtonsOnly(benchmark::State &state)
{
    fullRepaint(state, Toolbars::buttons);
}

/* Within 1.5 times BM_FullRepaintEmptyToolbar. */
void BM_FullRepaintEveryItem(benchmark::State &state)
{
    fullRepaint(state, Toolbars::everything);
}

/* The main thread's processor time over a second of the loop, the transport running at 300 beats a minute. */
void transportRunning(benchmark::State &state, Toolbars held)
{
    Window w(held);
    t_itm *t = itm_getfromarg((object *)w.patcher, csym_emptyname);
    if (!t) {
        state.SkipWithError("the patcher has no transport");
        return;
    }
    itm_settimesignature(t, 4, 4);
    itm_attr_settempo(t, 300.0);
    itm_resume(t);
    for (auto _ : state) {
        const double start = threadSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(bench_once::active() ? 50 : 1000);
        state.SetIterationTime(threadSeconds() - start);
    }
    itm_pause(t);
    gh::settle();
}

void BM_TransportRunningEmptyToolbar(benchmark::State &state)
{
    transportRunning(state, Toolbars::empty);
}

/* Within 1.2 times BM_TransportRunningEmptyToolbar. */
void BM_TransportRunningEveryItem(benchmark::State &state)
{
    transportRunning(state, Toolbars::everything);
}

BENCHMARK(BM_FullRepaintEmptyToolbar)->UseManualTime()->MinTime(bench_once::min_time(1.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintButtonsOnly)->UseManualTime()->MinTime(bench_once::min_time(1.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintEveryItem)->UseManualTime()->MinTime(bench_once::min_time(1.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportRunningEmptyToolbar)
    ->UseManualTime()
    ->Iterations(bench_once::iterations(3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransportRunningEveryItem)
    ->UseManualTime()
    ->Iterations(bench_once::iterations(3))
    ->Unit(benchmark::kMillisecond);

/* The application's interface file (commands, menus, toolbars) and its icons, from the source tree. */
void loadInterface()
{
    std::ifstream in(PLIX_SOURCE_ROOT "/resources/plixinterface.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    if (json.empty() || jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json") != 0)
        throw std::runtime_error("the interface file did not load");
    short path = 0;
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname(PLIX_SOURCE_ROOT "/resources/icons", &path, file) != 0)
        throw std::runtime_error("the icon folder is not there");
    path_addsearchpath(path, 0);
}

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    // Views exist only where the interface's loop runs: the start-up above ran before the loop existed.
    patcherview_initclass();
    loadInterface();
    plixapplication_setpump(&s_pump);
    sched_dequeue();
    SchedulerPoll poll;
    const int status = bench_main::run_benchmarks(argc, argv);
    plixapplication_setpump(nullptr);
    return status;
}
