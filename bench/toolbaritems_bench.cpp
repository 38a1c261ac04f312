// A patcher window whose toolbars hold every toolbar item (the title, the transport, the output meter and the
// audio power button, the calendar, the search bar, the snapshot menu and its autosave toggle) against the same
// window with every command left out of its toolbars (and with the buttons alone, which shows the items' own
// share): a full repaint of the window (wall-clock time of a
// paint of the whole window into an image), and the main thread's processor time over a second of the message loop while the
// patcher's transport runs at 300 beats a minute. Within 1.5 and 1.2 times the empty toolbar's respectively.
// And twenty windows shown at once whose output meters poll a stand-in mixer every 33 ms (its meters report new
// peaks at every poll, so every poll repaints the meter; every meter enabled, as in an active window) against
// the same twenty windows without a mixer, each meter repainted by a plain 33 ms timer instead: the main
// thread's processor time over a second, within 2 times.
// Invariant: each benchmark opens its own windows and closes them before the next one opens.
// Run it under a display:  tests/with_display.sh build/bench/toolbaritems_bench
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/time/transport.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/audio/ToolbarMeterSliderComponent.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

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

    /* With a mixer owner, the window's audio items find it; x and y place the window on the screen. */
    explicit Window(Toolbars held, object *mixerOwner = nullptr, int x = 40, int y = 40)
    {
        const std::string items = R"("snapshotmenu", "autosavesnapshot", "audiopowercontrol", "meterslider", )"
                                  R"("transport", "calendar", "searchbar", "title")";
        const std::string buttons = R"("lock", "presentation", "newobjectbox", "zoom", "showgrid", "modifymenu", )"
                                    R"("reference", "showmappings", "showsidebarsearch")";
        const std::string lists = held == Toolbars::everything
                                      ? R"("toolbaradditions": ["autosavesnapshot", "calendar", "searchbar"])"
                                  : held == Toolbars::empty ? R"("toolbarexclusions": [)" + items + ", " + buttons + "]"
                                                            : R"("toolbarexclusions": [)" + items + "]";
        const std::string text = R"({"patcher": {"rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                                 std::to_string(x + 1210) + ", " + std::to_string(y + 380) +
                                 R"(], "toolbarvisible": 1, "toolbarid": "patcher", )" +
                                 lists + R"(, "boxes": []}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("toolbaritems.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        if (!patcher)
            throw std::runtime_error("the patcher did not load");
        if (mixerOwner)
            object_obex_storeflags(patcher, gensym("##mixerpatcherowner##"), mixerOwner, 1);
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

    ToolbarMeterSliderComponent *meter() const
    {
        auto *item = dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand("meterslider"));
        return item ? dynamic_cast<ToolbarMeterSliderComponent *>(item->getControlComponent()) : nullptr;
    }
};

/* ---- a stand-in of the audio library's mixer objects, and a mixer owner ----
   The meter object reports other peaks at every read (-6 dB and -30 dB in turn on the left, the other way round
   on the right): every poll of a meter changes its levels. */
struct t_standin {
    object ob;
    double gain;
    long reads;
};
struct t_standinowner {
    object ob;
    symbol *unique;
    t_atom_long started;
    t_atom_long exclusive;
};
plixclass *s_global_class, *s_gain_class, *s_meter_class, *s_owner_class;

void *global_new(symbol *, long, atom *)
{
    return object_alloc(s_global_class);
}
void *gain_new(symbol *, long, atom *)
{
    auto *x = (t_standin *)object_alloc(s_gain_class);
    if (x)
        x->gain = 1.0;
    return x;
}
void *meter_new(symbol *, long, atom *)
{
    auto *x = (t_standin *)object_alloc(s_meter_class);
    if (x)
        x->reads = 0;
    return x;
}
void standin_patcher(t_standin *, symbol *, long, atom *) {}
t_plixerr meter_getpeaks(t_standin *x, void *, long *ac, atom **av)
{
    const bool even = (x->reads++ & 1) == 0;
    const double peaks[2] = {even ? -6.0 : -30.0, even ? -30.0 : -6.0};
    return atom_answer_floats(ac, av, 2, peaks);
}

void mixer_standin_classes()
{
    if (s_global_class)
        return;
    s_global_class = class_new("mixer_global", PLIX_METHOD(global_new), nullptr, (long)sizeof(t_standin), nullptr,
                               A_GIMME, 0);
    class_addmethod(s_global_class, PLIX_METHOD(standin_patcher), "patcher", A_GIMME, 0);
    class_register(csym_nobox, s_global_class);
    s_gain_class = class_new("mixer_gaincontrol", PLIX_METHOD(gain_new), nullptr, (long)sizeof(t_standin), nullptr,
                             A_GIMME, 0);
    class_addattr(s_gain_class,
                  attr_offset_new("gain", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_standin, gain)));
    class_register(csym_nobox, s_gain_class);
    s_meter_class = class_new("mixer_audiometer", PLIX_METHOD(meter_new), nullptr, (long)sizeof(t_standin), nullptr,
                              A_GIMME, 0);
    class_addmethod(s_meter_class, PLIX_METHOD(standin_patcher), "patcher", A_GIMME, 0);
    class_addattr(s_meter_class,
                  attr_offset_new("peakvalue", csym_float64, 0, PLIX_METHOD(meter_getpeaks), nullptr, 0));
    class_register(csym_nobox, s_meter_class);
    s_owner_class = class_new("bench_mixerowner", nullptr, nullptr, (long)sizeof(t_standinowner), nullptr, 0);
    class_addattr(s_owner_class, attr_offset_new("uniquename", csym_symbol, 0, nullptr, nullptr,
                                                 (long)offsetof(t_standinowner, unique)));
    class_addattr(s_owner_class, attr_offset_new("started", csym_long, 0, nullptr, nullptr,
                                                 (long)offsetof(t_standinowner, started)));
    class_addattr(s_owner_class, attr_offset_new("exclusivepatcher", csym_long, 0, nullptr, nullptr,
                                                 (long)offsetof(t_standinowner, exclusive)));
    class_register(csym_nobox, s_owner_class);
}

/* A mixer owner whose audio is started (the meter shows the audio colour). Free it with object_free. */
object *mixerowner_new(const char *unique)
{
    mixer_standin_classes();
    auto *x = (t_standinowner *)object_alloc(s_owner_class);
    if (!x)
        throw std::runtime_error("no mixer owner");
    x->unique = gensym(unique);
    x->started = 1;
    x->exclusive = 0;
    return (object *)x;
}

/* A plain 33 ms timer repainting a component. */
class PlainRepainter : private juce::Timer {
public:
    explicit PlainRepainter(juce::Component &c) : target(c) { startTimer(ToolbarMeterSliderComponent::pollMs); }
    ~PlainRepainter() override { stopTimer(); }

private:
    void timerCallback() override { target.repaint(); }
    juce::Component &target;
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

/* Twenty windows shown at once (staggered over the screen), each meter repainted at 33 ms either by its own poll
   of a stand-in mixer or, without a mixer (its poll then finds no meter object and repaints nothing), by a plain
   timer; the main thread's processor time over a second. */
constexpr int meterWindows = 20;

void twentyMeters(benchmark::State &state, bool polled)
{
    std::vector<object *> owners;
    std::vector<std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<PlainRepainter>> timers;
    for (int i = 0; i < meterWindows; ++i) {
        object *owner = polled ? mixerowner_new(("benchmeter" + std::to_string(i)).c_str()) : nullptr;
        if (owner)
            owners.push_back(owner);
        windows.push_back(std::make_unique<Window>(Toolbars::everything, owner, 10 + 3 * i, 30 + 30 * i));
    }
    bool ready = true;
    std::array<long, meterWindows> before{};
    for (int i = 0; i < meterWindows; ++i) {
        ToolbarMeterSliderComponent *m = windows[(size_t)i]->meter();
        if (!m || !m->isShowing() || m->getWidth() <= 0 || !m->getParentComponent()) {
            ready = false;
            break;
        }
        // The toolbar enables its items in the active window only: every meter is enabled here, as if each
        // window were the active one, so that all twenty poll (or are repainted) at once.
        windows[(size_t)i]->frame->getToolbarItemForCommand("meterslider")->setEnabled(true);
        if (!polled)
            timers.push_back(std::make_unique<PlainRepainter>(*m));
        before[(size_t)i] = m->getRepaintRequests();
    }
    if (ready) {
        // Every meter repaints at its 33 ms (polled: its levels change at every poll).
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        ready = gh::waitFor(
            [&] {
                for (int i = 0; i < meterWindows; ++i) {
                    ToolbarMeterSliderComponent *m = windows[(size_t)i]->meter();
                    if (polled && (!m->isPolling() || m->getRepaintRequests() - before[(size_t)i] < 3))
                        return false;
                }
                return true;
            },
            5000);
    }
    if (!ready) {
        state.SkipWithError("a window's meter is not shown or does not repaint at its poll");
    } else {
        for (auto _ : state) {
            const double start = threadSeconds();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(bench_once::active() ? 50 : 1000);
            state.SetIterationTime(threadSeconds() - start);
        }
    }
    timers.clear();
    windows.clear();
    for (object *o : owners)
        object_free(o);
    gh::settle();
}

void BM_TwentyWindowsPlainTimers(benchmark::State &state)
{
    twentyMeters(state, false);
}

/* Within 2 times BM_TwentyWindowsPlainTimers. */
void BM_TwentyWindowsMeters(benchmark::State &state)
{
    twentyMeters(state, true);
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
BENCHMARK(BM_TwentyWindowsPlainTimers)
    ->UseManualTime()
    ->Iterations(bench_once::iterations(3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyWindowsMeters)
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
