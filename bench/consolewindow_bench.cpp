// The console on screen against baselines in the same run. Painting a 1,920 x 1,080 console list of 10,000
// rows wrapped to two or three lines each, and one scroll step (the view moved one line and painted), against
// the GUI library's plain ListBox painting the same strings on one line each. And a 10,000-line burst drained
// while the console window's own patcher shows it, its list following its end: the longest main-thread turn (a
// chunk taken into the store, filtered by the view's model, the rows the end shows measured, the list updated
// once, by the new rows alone; and the idle turns between and after that measure the other rows a few at a time
// until every row is measured) against the longest turn of the same burst drained with no view at all; by the
// wall clock, and by the thread's processor time, which the load of other processes on the machine changes
// little (the median of the iterations' longest, and their longest; and, to tell which turn is the longest,
// the medians of the first drain turn after the clear and of the drain turns after it).
#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/consolesettings.h"
#include "console/plixwindow.h"
#include "console/postrow.h"
#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/plixviewerbox.h"
#include "ui/windows/console/plixwindowcontroller.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 10000, kWidth = 1920, kHeight = 1080;

std::string row_text(int i)
{
    std::string s = "row " + std::to_string(i) + ":";
    // Long enough to wrap at the width: two or three lines at the console's font.
    const int words = 40 + (i % 3) * 30;
    for (int w = 0; w < words; w++)
        s += " word" + std::to_string((i + w) % 97);
    return s;
}

const std::vector<std::string> &texts()
{
    static const std::vector<std::string> t = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kRows; i++)
            v.push_back(row_text(i));
        return v;
    }();
    return t;
}

t_plixwindow *fresh()
{
    t_plixwindow *x = plixwindow_get();
    if (!x)
        std::abort();
    plixwindow_flush(x);
    postrow_drain(-1, nullptr, nullptr);
    plixwindow_clear(x);
    return x;
}

void post_all(int count)
{
    for (int i = 0; i < count; i++)
        object_poststring(nullptr, 0, 7, texts()[(size_t)i].c_str());
}

/* A patcher with a console viewer box shown by an off-screen view, its list at the given size. */
struct ConsoleView {
    t_jpatcher *patcher = nullptr;
    object *box = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    EventViewerComponent *list = nullptr;
    ConsoleView(int w, int h)
    {
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        box = newobject_sprintf((object *)patcher, "@plixclass plixviewerbox @patching_rect 0 0 %d %d", w, h);
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(w + 20, h + 20);
        list = plixviewerbox_getcomponent(box);
        if (!list)
            std::abort();
        list->setSize(w, h);
    }
    ~ConsoleView()
    {
        view.reset();
        object_free(patcher);
    }
};

/* The console window's own patcher, made by its controller, shown by an off-screen view: its list follows new
   rows to its end as the window's does. */
struct ConsoleWindowView {
    t_plixwindowcontroller *controller = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    EventViewerComponent *list = nullptr;
    ConsoleWindowView(int w, int h)
    {
#ifdef PLIX_BENCH_EXTERNALS
        short folder = 0;
        char file[MAX_FILENAME_CHARS] = "";
        if (path_frompathname(PLIX_BENCH_EXTERNALS, &folder, file) == 0)
            path_addsearchpath(folder, 0);
#endif
        controller = plixwindowcontroller_new(0);
        if (!controller || !controller->c_patcher || !controller->c_viewerbox)
            std::abort();
        view = std::make_unique<PatcherCanvasView>(controller->c_patcher, 1.0);
        view->getCanvas().setSize(w + 20, h + 20);
        list = plixviewerbox_getcomponent(controller->c_viewerbox);
        if (!list)
            std::abort();
        list->setSize(w, h);
    }
    ~ConsoleWindowView()
    {
        view.reset();
        object_free(controller->c_patcher);   // its free notice frees the controller
    }
};

/* The plain list: the same strings, one line each. */
struct PlainModel : juce::ListBoxModel {
    int getNumRows() override { return kRows; }
    void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        g.fillAll(selected ? juce::Colours::lightblue : ((row & 1) ? juce::Colours::white : juce::Colours::whitesmoke));
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawText(juce::String(texts()[(size_t)row]), 10, 0, w - 15, h, juce::Justification::centredLeft, false);
    }
    juce::Font font{juce::Font("DejaVu Sans", 12.0f, juce::Font::plain).withPointHeight(12.0f)};
};

void paint(juce::Component &c, juce::Image &image)
{
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
}

void BM_ConsoleListPaint(benchmark::State &state)
{
    consolesettings_setqueuesize(2 * kRows);   // room for every row at once
    fresh();
    post_all(kRows);
    plixwindow_flush(plixwindow_peek());
    ConsoleView v(kWidth, kHeight);
    v.list->scrollToEnd(false);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state)
        paint(*v.list, image);
    state.counters["rows"] = v.list->getList().getNumRows();
    state.counters["lines"] = v.list->getList().getContentHeight() / v.list->getList().getLineHeight();
    fresh();
    consolesettings_setqueuesize(POSTROW_QUEUESIZE);
}
BENCHMARK(BM_ConsoleListPaint)->Unit(benchmark::kMillisecond);

void BM_PlainListBoxPaint(benchmark::State &state)
{
    PlainModel model;
    juce::ListBox list("plain", &model);
    list.setRowHeight(18);
    list.setBounds(0, 0, kWidth, kHeight);
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen(kRows - 1);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state)
        paint(list, image);
}
BENCHMARK(BM_PlainListBoxPaint)->Unit(benchmark::kMillisecond);

void BM_ConsoleListScrollStep(benchmark::State &state)
{
    consolesettings_setqueuesize(2 * kRows);   // room for every row at once
    fresh();
    post_all(kRows);
    plixwindow_flush(plixwindow_peek());
    ConsoleView v(kWidth, kHeight);
    juce::Viewport *vp = v.list->getList().getViewport();
    const int step = v.list->getList().getLineHeight();
    const int end = v.list->getList().getContentHeight() - vp->getMaximumVisibleHeight();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    int y = end / 2;
    for (auto _ : state) {
        y = y + step > end ? end / 2 : y + step;
        vp->setViewPosition(0, y);
        paint(*v.list, image);
    }
    fresh();
    consolesettings_setqueuesize(POSTROW_QUEUESIZE);
}
BENCHMARK(BM_ConsoleListScrollStep)->Unit(benchmark::kMillisecond);

void BM_PlainListBoxScrollStep(benchmark::State &state)
{
    PlainModel model;
    juce::ListBox list("plain", &model);
    list.setRowHeight(18);
    list.setBounds(0, 0, kWidth, kHeight);
    list.updateContent();
    juce::Viewport *vp = list.getViewport();
    const int end = kRows * 18 - vp->getMaximumVisibleHeight();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    int y = end / 2;
    for (auto _ : state) {
        y = y + 18 > end ? end / 2 : y + 18;
        vp->setViewPosition(0, y);
        paint(list, image);
    }
}
BENCHMARK(BM_PlainListBoxScrollStep)->Unit(benchmark::kMillisecond);

/* The drain turns of a 10,000-line burst, with a view showing the console or with none: the longest, and the
   turn it was and the median, which say whether one turn or every one is slow. */
struct Turns {
    double longest = 0, median = 0;
    double longestCpu = 0;   // the longest turn by the thread's processor time, which other processes leave be
    double firstCpu = 0;     // the first drain turn's: the list's first layout after the clear emptied it
    double drainCpu = 0;     // the median drain turn's, the first left out
    int longestAt = -1;
    int idleTurns = 0;
};
double thread_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}
/* With a list, each drain turn is the console window's: its list follows new rows to its end; an idle turn
   comes between two drain turns while rows wait to be measured, and idle turns go on after the burst until none
   waits. */
Turns drain_turns(t_plixwindow *x, EventViewerComponent *list = nullptr)
{
    std::vector<double> times, drains;
    Turns t;
    const auto turn = [&](auto &&body, bool drain) {
        const auto a = Clock::now();
        const double c = thread_seconds();
        const bool more = body();
        const double cpu = thread_seconds() - c;
        t.longestCpu = std::max(t.longestCpu, cpu);
        if (drain) {
            if (times.empty())
                t.firstCpu = cpu;
            else
                drains.push_back(cpu);
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - a).count());
        return more;
    };
    const auto idle = [&] {
        t.idleTurns++;
        return list->settleIdleTurn();
    };
    for (int turns = 0; plixwindow_getcount(x) < kRows && turns < 400; turns++) {
        turn([&] {
            plixwindow_qfn(x);
            return true;
        }, true);
        if (list)
            turn(idle, false);
    }
    for (int turns = 0; list && turns < 4 * kRows && turn(idle, false); turns++) {
    }
    std::sort(drains.begin(), drains.end());
    t.drainCpu = drains.empty() ? 0 : drains[drains.size() / 2];
    for (size_t i = 0; i < times.size(); i++)
        if (times[i] > t.longest) {
            t.longest = times[i];
            t.longestAt = (int)i;
        }
    std::sort(times.begin(), times.end());
    t.median = times.empty() ? 0 : times[times.size() / 2];
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/* The iterations' longest turns by processor time: their median, which one slow iteration (a cold first
   one, a process of another job taking the core) does not move, and their longest. Beside them the medians
   of the first drain turn's and of each iteration's median drain turn: which of the turns makes the longest. */
void count_cpu(benchmark::State &state, std::vector<double> cpu, const std::vector<double> &first,
               const std::vector<double> &drain)
{
    std::sort(cpu.begin(), cpu.end());
    state.counters["longest_cpu_us"] = median(cpu) * 1e6;
    state.counters["longest_cpu_max_us"] = cpu.empty() ? 0 : cpu.back() * 1e6;
    state.counters["first_drain_cpu_us"] = median(first) * 1e6;
    state.counters["drain_cpu_us"] = median(drain) * 1e6;
}

void BM_BurstLongestTurnWithView(benchmark::State &state)
{
    consolesettings_setqueuesize(2 * kRows);
    t_plixwindow *x = fresh();
    ConsoleWindowView v(kWidth / 2, kHeight / 2);
    Turns t;
    std::vector<double> cpu, first, drain;
    for (auto _ : state) {
        fresh();
        post_all(kRows);
        t = drain_turns(x, v.list);
        state.SetIterationTime(t.longest);
        cpu.push_back(t.longestCpu);
        first.push_back(t.firstCpu);
        drain.push_back(t.drainCpu);
    }
    state.counters["rows_shown"] = v.list->getList().getNumRows();
    state.counters["idle_turns"] = t.idleTurns;
    state.counters["longest_at_turn"] = t.longestAt;
    state.counters["median_us"] = t.median * 1e6;
    count_cpu(state, cpu, first, drain);
    fresh();
    consolesettings_setqueuesize(POSTROW_QUEUESIZE);
}
BENCHMARK(BM_BurstLongestTurnWithView)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_BurstLongestTurnHeadless(benchmark::State &state)
{
    consolesettings_setqueuesize(2 * kRows);
    t_plixwindow *x = fresh();
    Turns t;
    std::vector<double> cpu, first, drain;
    for (auto _ : state) {
        fresh();
        post_all(kRows);
        t = drain_turns(x);
        state.SetIterationTime(t.longest);
        cpu.push_back(t.longestCpu);
        first.push_back(t.firstCpu);
        drain.push_back(t.drainCpu);
    }
    state.counters["longest_at_turn"] = t.longestAt;
    state.counters["median_us"] = t.median * 1e6;
    count_cpu(state, cpu, first, drain);
    fresh();
    consolesettings_setqueuesize(POSTROW_QUEUESIZE);
}
BENCHMARK(BM_BurstLongestTurnHeadless)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
