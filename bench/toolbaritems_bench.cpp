// A patcher window whose toolbars hold every toolbar item (the title, the transport, the output meter and the
// audio power button, the calendar, the search bar, the snapshot menu and its autosave toggle) against the same
// window with every command left out of its toolbars: a full repaint of the window (wall-clock time of a
// synchronous paint), and the main thread's processor time over a second of the message loop while the
// patcher's transport runs at 300 beats a minute. Within 1.5 and 1.2 times the empty toolbar's respectively.
// Invariant: each benchmark opens its own window and closes it before the next one opens.
// Run it under a display:  tests/with_display.sh build/bench/toolbaritems_bench
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include "files/load/load.h"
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
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"

#include <chrono>
#include <cstdio>
#include <ctime>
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

/* The window of a patcher of the "patcher" toolbar group: with items, the items a toolbar leaves out unless
   asked for are asked for; without, every command of both toolbars is left out. */
struct Window {
    t_jpatcher *patcher = nullptr;
    PatcherFrameComponent *frame = nullptr;

    explicit Window(bool items)
    {
        const std::string lists = items ? R"("toolbaradditions": ["autosavesnapshot", "calendar", "searchbar"])"
                                        : R"("toolbarexclusions": ["lock", "presentation", "newobjectbox", "zoom", )"
                                          R"("showgrid", "modifymenu", "reference", "snapshotmenu", )"
                                          R"("autosavesnapshot", "showmappings", "showsidebarsearch", )"
                                          R"("audiopowercontrol", "meterslider", "transport", "calendar", )"
                                          R"("searchbar", "title"])";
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
        const bool has = frame->getToolbarItemForCommand("transport") != nullptr;
        if (has != items)
            throw std::runtime_error("the toolbar does not hold what the benchmark asked for");
    }
    ~Window()
    {
        object_free(patcher);
        gh::settle();
    }
    juce::ComponentPeer &peer() const { return *frame->getTopLevelComponent()->getPeer(); }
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

void fullRepaint(benchmark::State &state, bool items)
{
    Window w(items);
    juce::Component *top = w.frame->getTopLevelComponent();
    for (auto _ : state) {
        top->repaint();
        const auto start = Clock::now();
        w.peer().performAnyPendingRepaintsNow();
        state.SetIterationTime(seconds(start, Clock::now()));
    }
}

void BM_FullRepaintEmptyToolbar(benchmark::State &state)
{
    fullRepaint(state, false);
}

/* Within 1.5 times BM_FullRepaintEmptyToolbar. */
void BM_FullRepaintEveryItem(benchmark::State &state)
{
    fullRepaint(state, true);
}

/* The main thread's processor time over a second of the loop, the transport running at 300 beats a minute. */
void transportRunning(benchmark::State &state, bool items)
{
    Window w(items);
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
    transportRunning(state, false);
}

/* Within 1.2 times BM_TransportRunningEmptyToolbar. */
void BM_TransportRunningEveryItem(benchmark::State &state)
{
    transportRunning(state, true);
}

BENCHMARK(BM_FullRepaintEmptyToolbar)->UseManualTime()->MinTime(bench_once::min_time(1.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintEveryItem)->UseManualTime()->MinTime(bench_once::min_time(1.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportRunningEmptyToolbar)
    ->UseManualTime()
    ->Iterations(bench_once::iterations(3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransportRunningEveryItem)
    ->UseManualTime()
    ->Iterations(bench_once::iterations(3))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    // Views exist only where the interface's loop runs: the start-up above ran before the loop existed.
    patcherview_initclass();
    plixapplication_setpump(&s_pump);
    sched_dequeue();
    SchedulerPoll poll;
    const int status = bench_main::run_benchmarks(argc, argv);
    plixapplication_setpump(nullptr);
    return status;
}
