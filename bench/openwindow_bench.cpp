// Opening a patcher in a window: from the open request (the patcher text read and "vis" sent, as opening a
// document does) to the window's first complete paint (every box in the visible part of the canvas painted
// once), on a 1,000- and a 10,000-box patcher with a cord between each neighbouring pair (chain_patcher.h).
// The baseline, in the same run, loads the same text headless. Times are wall-clock (manual time): the
// window's paint waits on the X server and the window manager, which processor time would not see.
// Invariant: every iteration starts with no window and no patcher left from the one before.
// Run it under a display with a window manager:  tests/with_display.sh --wm build/bench/openwindow_bench
#include <benchmark/benchmark.h>

#include "bench_once.h"

#include "chain_patcher.h"
#include "console/postrow.h"
#include "files/load/load.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_services.h"
#include "bench_main.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace gh = plix_gui_harness;

namespace {

using Clock = std::chrono::steady_clock;

/* The chain patcher with exactly `boxes` boxes (the chain adds a loadbang, a trigger and a print); with
   toolbar, its window shows the full "patchereditor" toolbar (without, the patcher names no toolbar). */
const std::string &text(long boxes, bool toolbar = false)
{
    static std::map<std::pair<long, bool>, std::string> texts;
    auto it = texts.find({boxes, toolbar});
    if (it == texts.end()) {
        std::string t = chain_patcher::text(boxes - 3);
        if (toolbar) {
            const std::string key = "\"rect\"";
            t.insert(t.find(key), "\"toolbarvisible\": 1,\n\t\t\"toolbarid\": \"patchereditor\",\n\t\t");
        }
        it = texts.emplace(std::make_pair(boxes, toolbar), t).first;
    }
    return it->second;
}

t_jpatcher *load(long boxes, bool toolbar = false)
{
    const std::string &t = text(boxes, toolbar);
    auto *p = static_cast<t_jpatcher *>(lowload_jpatcher_frombuffer(t.c_str(), static_cast<long>(t.size())));
    if (!p)
        throw std::runtime_error("the generated patcher did not load");
    return p;
}

/* The chain's "print" posts a row per open: dropped, so the console's store does not grow over the run. */
void drainConsole()
{
    postrow_drain(-1, [](void *, const postrow *) {}, nullptr);
}

/* The boxes inside the visible part of the canvas, and how many of them have not painted yet. A canvas not
   on screen or not laid out yet (an empty visible part) has nothing painted. */
struct PaintState {
    long visible = 0, unpainted = 0;
    bool complete() const { return visible > 0 && unpainted == 0; }
};

PaintState paintState(PatcherComponent &canvas)
{
    PaintState s;
    if (!canvas.isShowing())
        return s;
    const auto area = canvas.getVisibleCanvasRect();
    if (area.isEmpty())
        return s;
    for (PatcherCanvasBox *c : canvas.getBoxComponents()) {
        auto *box = dynamic_cast<BoxComponent *>(c);
        if (!box || !box->isVisible())
            continue;
        const t_rect r = box->getBoxRect();
        if (!area.intersects(juce::Rectangle<double>(r.x, r.y, r.width, r.height)))
            continue;
        ++s.visible;
        if (!box->hasBeenPainted())
            ++s.unpainted;
    }
    return s;
}

/* Opens the patcher in a window and waits for its first complete paint; the visible box count, or -1 when
   the window did not paint in time. The patcher is left open in *out. */
long openAndPaint(long boxes, t_jpatcher **out, bool toolbar = false)
{
    t_jpatcher *p = load(boxes, toolbar);
    *out = p;
    object_method(p, csym_vis);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_getnthview(p, 0));
    PatcherComponent *canvas = view ? patcherview_getcanvas(view) : nullptr;
    if (!canvas)
        return -1;
    PaintState s;
    const bool painted = gh::waitFor([&] { return (s = paintState(*canvas)).complete(); }, 60000);
    return painted ? s.visible : -1;
}

void closeAll(t_jpatcher *p)
{
    object_free(p);   // its views and their windows go with it
    gh::settle();
    drainConsole();
}

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_OpenHeadless(benchmark::State &state)
{
    const long boxes = state.range(0);
    closeAll(load(boxes));   // untimed: the first load of a size finds the heap short
    for (auto _ : state) {
        const auto start = Clock::now();
        t_jpatcher *p = load(boxes);
        state.SetIterationTime(seconds(start, Clock::now()));
        closeAll(p);
    }
    state.counters["boxes"] = (double)boxes;
}

/* Opening with or without the toolbar, the one the baseline of the other. */
void openWindowToFirstPaint(benchmark::State &state, bool toolbar)
{
    const long boxes = state.range(0);
    {
        t_jpatcher *warm = nullptr;   // untimed: fonts, the window manager's first window, the heap
        const long visible = openAndPaint(boxes, &warm, toolbar);
        closeAll(warm);
        if (visible < 0) {
            state.SkipWithError("the window did not paint its boxes");
            return;
        }
    }
    long visible = 0;
    for (auto _ : state) {
        t_jpatcher *p = nullptr;
        const auto start = Clock::now();
        visible = openAndPaint(boxes, &p, toolbar);
        state.SetIterationTime(seconds(start, Clock::now()));
        closeAll(p);
        if (visible < 0) {
            state.SkipWithError("the window did not paint its boxes");
            return;
        }
    }
    state.counters["boxes"] = (double)boxes;
    state.counters["visible_boxes"] = (double)visible;
}

void BM_OpenWindowToFirstPaint(benchmark::State &state)
{
    openWindowToFirstPaint(state, false);
}

/* The same window with the full "patchereditor" toolbar: its items, icons and layout, within 1.3 times the
   window without (BM_OpenWindowToFirstPaint of the same size). */
void BM_OpenWindowWithToolbarToFirstPaint(benchmark::State &state)
{
    openWindowToFirstPaint(state, true);
}

BENCHMARK(BM_OpenHeadless)->Arg(1000)->Arg(10000)->UseManualTime()->MinTime(bench_once::min_time(2.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowToFirstPaint)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(bench_once::min_time(2.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowWithToolbarToFirstPaint)
    ->Arg(1000)
    ->UseManualTime()
    ->MinTime(bench_once::min_time(2.0))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    // Views exist only where the interface's loop runs: the start-up above ran before the loop existed.
    patcherview_initclass();
    if (!gh::windowManagerRunning()) {
        std::fprintf(stderr, "openwindow_bench: needs a window manager (run it under tests/with_display.sh --wm)\n");
        return 1;
    }
    return bench_main::run_benchmarks(argc, argv);
}
