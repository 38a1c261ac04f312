// The colour picker popup, from the open request (the popup made for its owner and sent "show", as a colour
// well does at a click) to its first complete paint (every box of the popup patcher painted once), against the
// baseline in the same run: a popup holder window showing one plain component of the same size, from making
// it to that component's first paint. Each iteration opens both in turn, so a shared machine's load falls on
// both alike; the counter "ratio" is the popup's time over the baseline's (the aim: within 2). Times are
// wall-clock (manual time): the paint waits on the X server and the window manager.
// Invariant: every iteration starts with no popup and no holder left from the one before.
// Run it under a display with a window manager:  tests/with_display.sh --wm build/bench/colorpopup_bench
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "plix_startup.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/colours/colorpopup.h"
#include "ui/windows/popupholder/JPopupHolderComponent.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace gh = plix_gui_harness;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

/* The popup's owner: the colour and the messages a colour well answers. */
typedef struct _benchwell {
    object ob;
    void *obex;
    double color[4];
    char filltype;
} t_benchwell;

plixclass *s_benchwell = nullptr;

void benchwell_nothing(t_benchwell *, void *, void *) {}

void *benchwell_new(symbol *, long, atom *)
{
    auto *x = (t_benchwell *)object_alloc(s_benchwell);
    if (x) {
        x->color[0] = x->color[3] = 1;
    }
    return x;
}

void benchwell_initclass()
{
    plixclass *c = class_new("colorpopupbenchwell", PLIX_METHOD(benchwell_new), nullptr, (long)sizeof(t_benchwell),
                             nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_benchwell, obex));
    for (const char *m : {"updatecolor", "picker", "colornotify"})
        class_addmethod(c, PLIX_METHOD(benchwell_nothing), m, A_CANT, 0);
    class_addattr(c, attr_offset_array_new("color", csym_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(t_benchwell, color)));
    class_addattr(c, attr_offset_new("filltype", csym_char, 0, nullptr, nullptr, (long)offsetof(t_benchwell, filltype)));
    class_register(csym_nobox, c);
    s_benchwell = c;
}

/* Every box of the popup's canvas painted once (and at least one box there). */
bool popupPainted(t_colorpopup *p)
{
    if (!p || !p->view)
        return false;
    PatcherComponent *canvas = patcherview_getcanvas((t_patcherview *)p->view);
    if (!canvas || !canvas->isShowing())
        return false;
    long boxes = 0;
    for (PatcherCanvasBox *c : canvas->getBoxComponents()) {
        auto *box = dynamic_cast<BoxComponent *>(c);
        if (!box || !box->isVisible())
            continue;
        ++boxes;
        if (!box->hasBeenPainted())
            return false;
    }
    return boxes > 0;
}

const double k_owner[4] = {300, 80, 40, 20};

/* Opens the popup for the owner and waits for its first complete paint; false when it did not paint. */
bool openPopup(object *owner)
{
    atom a[3];
    atom_setobj(a, owner);
    atom_setlong(a + 1, 0);
    atom_setlong(a + 2, 3);
    auto *popup = (object *)object_new_typed(csym_nobox, gensym("colorpopup"), 3, a);
    if (!popup)
        return false;
    object_method(popup, gensym("show"), nullptr, nullptr, k_owner);
    return gh::waitFor([] { return popupPainted(colorpopup_current()); }, 20000);
}

void closePopup()
{
    if (t_colorpopup *p = colorpopup_current())
        object_free(p);
    gh::settle();
    sched_dequeue();
}

/* The baseline's content: one plain component that notes its first paint. */
struct Plain : juce::Component {
    bool painted = false;
    void paint(juce::Graphics &g) override
    {
        g.fillAll(juce::Colours::lightgrey);
        painted = true;
    }
};

/* Shows a popup holder with one plain component where the popup goes and waits for its first paint. */
bool openPlain(std::unique_ptr<JPopupHolderComponent> &holder, std::unique_ptr<Plain> &plain)
{
    plain = std::make_unique<Plain>();
    holder = std::make_unique<JPopupHolderComponent>(nullptr);
    holder->setBorderThickness(0);
    holder->setPatcherComponent(plain.get());
    holder->setPatcherComponentBounds({218, 100, 204, 286});
    holder->vis(false);
    return gh::waitFor([&] { return plain->painted && plain->isShowing(); }, 20000);
}

void closePlain(std::unique_ptr<JPopupHolderComponent> &holder, std::unique_ptr<Plain> &plain)
{
    holder->invis();
    holder.reset();
    plain.reset();
    gh::settle();
}

object *s_owner = nullptr;

void BM_ColourPopupOpenToFirstPaint(benchmark::State &state)
{
    std::unique_ptr<JPopupHolderComponent> holder;
    std::unique_ptr<Plain> plain;
    // Untimed: fonts, the window manager's first windows, the heap.
    const bool warm = openPopup(s_owner);
    closePopup();
    const bool warmPlain = openPlain(holder, plain);
    closePlain(holder, plain);
    if (!warm || !warmPlain) {
        state.SkipWithError("a popup did not paint");
        return;
    }
    double popupTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const bool shown = openPlain(holder, plain);
        const double plainTime = seconds(start, Clock::now());
        closePlain(holder, plain);
        start = Clock::now();
        const bool opened = openPopup(s_owner);
        const double popupTime = seconds(start, Clock::now());
        closePopup();
        if (!shown || !opened) {
            state.SkipWithError("a popup did not paint");
            return;
        }
        state.SetIterationTime(popupTime);
        popupTotal += popupTime;
        plainTotal += plainTime;
    }
    state.counters["baseline_ms"] = benchmark::Counter(plainTotal * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = plainTotal > 0 ? popupTotal / plainTotal : 0;
}

BENCHMARK(BM_ColourPopupOpenToFirstPaint)
    ->UseManualTime()
    ->MinTime(bench_once::min_time(2.0))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    if (!gh::windowManagerRunning()) {
        std::fprintf(stderr, "colorpopup_bench: needs a window manager (run it under tests/with_display.sh --wm)\n");
        return 1;
    }
    patcherview_initclass();
    colorpopup_initclass();
    benchwell_initclass();
    s_owner = (object *)object_new_typed(csym_nobox, gensym("colorpopupbenchwell"), 0, nullptr);
    if (!s_owner) {
        std::fprintf(stderr, "colorpopup_bench: the owner was not made\n");
        return 1;
    }
    const int status = bench_main::run_benchmarks(argc, argv);
    closePopup();
    object_free(s_owner);
    return status;
}
