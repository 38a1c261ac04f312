// The object palette with 1,000 icons in one category, from the double-click that opens it to its first
// complete paint (every icon box of its canvas painted once), against the baseline in the same run: a window of
// the same size whose one component lays out the same icons (the same drawings, read once) in a plain grid of
// 32-pixel cells and draws them, from making the window to that first paint. Each iteration opens both in turn,
// so a shared machine's load falls on both alike; the counter "ratio" is the palette's time over the
// baseline's (the aim: within 2). Times are wall-clock (manual time): the paint waits on the X server and the
// window manager. Invariant: every iteration starts with no palette window and no baseline window left.
// Run it under a display with a window manager:  tests/with_display.sh --wm build/bench/palette_bench
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"
#include "gui_harness/GuiHarness.h"
#include "files/files.h"
#include "graphics/svg/jsvg.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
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
#include "ui/windows/palette/PaletteLayout.h"
#include "ui/windows/palette/palettepopup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKinds = 10;   // the icons' distinct drawings, one class each

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

std::string class_name(int k)
{
    return "palettebenchclass" + std::to_string(k % kKinds);
}

std::string drawing(int k)
{
    // A frame and a bar whose place tells the drawings apart.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
           "<rect x=\"1\" y=\"1\" width=\"22\" height=\"22\" rx=\"3\" fill=\"#ffffff\" stroke=\"#000000\"/>"
           "<rect x=\"" + std::to_string(3 + 2 * k) + "\" y=\"5\" width=\"3\" height=\"14\" fill=\"#000000\"/></svg>";
}

t_dictionary *description_of(long icons)
{
    std::vector<atom> names((size_t)icons);
    for (long i = 0; i < icons; i++)
        atom_setsym(&names[(size_t)i], gensym(class_name((int)i).c_str()));
    t_dictionary *category = dictionary_new();
    dictionary_appendsym(category, gensym("name"), gensym("All"));
    dictionary_appendatomarray(category, gensym("primary_classes"), (object *)atomarray_new(icons, names.data()));
    dictionary_appendatomarray(category, gensym("secondary_classes"), (object *)atomarray_new(0, nullptr));
    atom a;
    atom_setobj(&a, category);
    t_dictionary *d = dictionary_new();
    t_atomarray *all = atomarray_new(1, &a);
    atomarray_flags(all, ATOMARRAY_FLAG_FREECHILDREN);   // the array frees its category
    dictionary_appendatomarray(d, gensym("categories"), (object *)all);
    return d;
}

/* Every icon box of the palette's canvas painted once (and at least one there). */
bool palettePainted(t_palettepopup *p)
{
    if (!p || !p->view)
        return false;
    PatcherComponent *canvas = patcherview_getcanvas((t_patcherview *)p->view);
    if (!canvas || !canvas->isShowing())
        return false;
    // What can show: the canvas's part of the display (a window taller than the display is cut to it).
    const juce::Rectangle<int> display = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    const juce::Rectangle<int> shown = canvas->getScreenBounds().getIntersection(display);
    long boxes = 0;
    for (PatcherCanvasBox *c : canvas->getBoxComponents()) {
        auto *box = dynamic_cast<BoxComponent *>(c);
        if (!box || !box->isVisible() || !box->getScreenBounds().intersects(shown))
            continue;
        ++boxes;
        if (!box->hasBeenPainted())
            return false;
    }
    return boxes > 0;
}

t_dictionary *s_description = nullptr;
long s_icons = 0;

/* Opens a palette of the description by a double-click and waits for its first complete paint. */
bool openPalette(t_palettepopup *&palette)
{
    palette = (t_palettepopup *)object_new_typed(csym_box, gensym("palettepopup"), 0, nullptr);
    if (!palette)
        return false;
    palettepopup_setsource(palette, nullptr, s_description, nullptr);
    object_method(palette, gensym("dblclick"));
    return gh::waitFor([&] { return palettePainted(palette); }, 60000);
}

void closePalette(t_palettepopup *&palette)
{
    if (palette)
        object_free(palette);
    palette = nullptr;
    gh::settle();
    sched_dequeue();
}

/* The baseline: the same drawings laid out in a plain grid and drawn, noting the first paint. */
struct Grid : juce::Component {
    std::vector<const juce::Drawable *> drawings;
    long icons = 0;
    bool painted = false;
    void paint(juce::Graphics &g) override
    {
        g.fillAll(juce::Colours::lightgrey);
        const PaletteLayout l = PaletteLayout::forIcons((int)icons, 1, (int)icons);
        for (long k = 0; k < icons; k++)
            if (const juce::Drawable *d = drawings[(size_t)(k % kKinds)])
                d->drawWithin(g, l.iconRect((int)k).toFloat(), juce::RectanglePlacement::centred, 1.0f);
        painted = true;
    }
};

std::vector<const juce::Drawable *> s_drawings;

bool openGrid(std::unique_ptr<Grid> &grid)
{
    grid = std::make_unique<Grid>();
    grid->drawings = s_drawings;
    grid->icons = s_icons;
    const PaletteLayout l = PaletteLayout::forIcons((int)s_icons, 1, (int)s_icons);
    grid->setBounds(200, 200, l.width, l.height);
    grid->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    grid->setVisible(true);
    return gh::waitFor([&] { return grid->painted && grid->isShowing(); }, 60000);
}

void closeGrid(std::unique_ptr<Grid> &grid)
{
    grid.reset();
    gh::settle();
}

void BM_PaletteOpenToFirstPaint(benchmark::State &state)
{
    std::unique_ptr<Grid> grid;
    t_palettepopup *palette = nullptr;
    // Untimed: fonts, the drawings' cache, the window manager's first windows, the heap.
    const bool warm = openPalette(palette);
    closePalette(palette);
    const bool warmGrid = openGrid(grid);
    closeGrid(grid);
    if (!warm || !warmGrid) {
        state.SkipWithError("a palette did not paint");
        return;
    }
    double paletteTotal = 0, gridTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const bool shown = openGrid(grid);
        const double gridTime = seconds(start, Clock::now());
        closeGrid(grid);
        start = Clock::now();
        const bool opened = openPalette(palette);
        const double paletteTime = seconds(start, Clock::now());
        closePalette(palette);
        if (!shown || !opened) {
            state.SkipWithError("a palette did not paint");
            return;
        }
        state.SetIterationTime(paletteTime);
        paletteTotal += paletteTime;
        gridTotal += gridTime;
    }
    state.counters["baseline_ms"] = benchmark::Counter(gridTotal * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = gridTotal > 0 ? paletteTotal / gridTotal : 0;
}

BENCHMARK(BM_PaletteOpenToFirstPaint)
    ->UseManualTime()
    ->MinTime(bench_once::min_time(3.0))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    if (!gh::windowManagerRunning()) {
        std::fprintf(stderr, "palette_bench: needs a window manager (run it under tests/with_display.sh --wm)\n");
        return 1;
    }
    // The drawings, one file per class, in a folder of their own on the search path.
    const fs::path folder = fs::temp_directory_path() / ("palette_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int k = 0; k < kKinds; k++)
        std::ofstream(folder / (class_name(k) + ".svg")) << drawing(k);
    char file[MAX_FILENAME_CHARS] = "";
    short path = 0;
    if (path_frompathname(folder.string().c_str(), &path, file) != 0 || path == 0) {
        std::fprintf(stderr, "palette_bench: the drawings' folder is not on the search path\n");
        return 1;
    }
    path_addsearchpath(path, 0);
    patcherview_initclass();
    palettepopup_initclass();
    for (int k = 0; k < kKinds; k++) {
        void *d = nullptr;
        jsvg_load_drawable(gensym((class_name(k) + ".svg").c_str()), &d);
        if (!d) {
            std::fprintf(stderr, "palette_bench: drawing %d was not read\n", k);
            return 1;
        }
        s_drawings.push_back(static_cast<const juce::Drawable *>(d));
    }
    s_icons = bench_once::size(1000, 40);
    s_description = description_of(s_icons);
    const int status = bench_main::run_benchmarks(argc, argv);
    object_free(s_description);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
