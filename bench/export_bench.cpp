// Exporting a 1,000-box patcher (a 40 x 25 grid of painted boxes) as a PNG image at 288 dpi (zoom 4) through
// the view, as "exportimage" does: the zoom set and put back, the snapshot, the PNG writer with the
// resolution chunk and its temporary file. The baseline of the same run is the canvas snapshot of the same
// area at zoom 4 plus the PNG writer alone (the canvas left at that zoom between iterations). Counters: the
// image's bytes (4 per pixel) and, for one export each, the peak resident memory the export added over what
// the process held before it ("peak_over_image": that peak in images of the export's size).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/files.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_image.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "bench_once.h"
#include "gui_bench_main.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kColumns = 40, kBoxes = 1000;
constexpr long kDpi = 288;

juce::Rectangle<double> exportBoxRect(int i)
{
    return {8.0 + (i % kColumns) * 48.0, 8.0 + (i / kColumns) * 40.0, 40.0, 20.0};
}

// The process's resident kilobytes now ("VmRSS") or at their peak ("VmHWM"); -1 when unreadable.
long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return -1;
}

// Starts a new peak at the present resident size; false where the system cannot.
bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return (bool)out;
}

struct ExportScene {
    ExportScene()
    {
        patcherview_initclass();
        p = uitest_patcher_new();
        for (int i = 0; i < kBoxes; ++i) {
            const auto r = exportBoxRect(i);
            t_uitestbox *b = uitestbox_new(p, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 1, 1);
            if (b)
                b->paintcolour = t_jrgba{(i % 7) / 7.0, 0.4, 1.0 - (i % 5) / 5.0, 1};
        }
        atom av[2];
        atom_setobj(av, p);
        atom_setsym(av + 1, gensym(""));   // no window: the view and its canvas alone
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
        canvas = patcherview_getcanvas(view);
        if (canvas) {
            canvas->getViewport()->setScrollBarsShown(false, false);
            canvas->setSize(1920, 1080);
            canvas->initBoundsAndVisibility();
        }
        area = {0, 0, 8.0 + kColumns * 48.0, 8.0 + (kBoxes / kColumns) * 40.0};
        folder = std::filesystem::temp_directory_path() / ("plix-export-bench-" + std::to_string((long)getpid()));
        std::filesystem::create_directories(folder);
        char name[MAX_FILENAME_CHARS];
        if (path_frompathname(folder.string().c_str(), &path, name) != 0)
            path = 0;
    }
    ~ExportScene()
    {
        object_free(p);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool ok() const { return view && canvas && path != 0; }
    long imageBytes() const { return (long)(area.width * 4) * (long)(area.height * 4) * 4; }

    t_jpatcher *p = nullptr;
    t_patcherview *view = nullptr;
    PatcherComponent *canvas = nullptr;
    t_rect area{};
    std::filesystem::path folder;
    short path = 0;
};

void BM_ExportImage_288Dpi(benchmark::State &state)
{
    ExportScene scene;
    if (!scene.ok()) {
        state.SkipWithError("no view could be made");
        return;
    }
    symbol *file = gensym((scene.folder / "export.png").string().c_str());
    for (auto _ : state)
        if (patcherview_doexportimage(scene.view, file, kDpi, 0, &scene.area) != 0)
            state.SkipWithError("the export failed");
    state.counters["image_bytes"] = (double)scene.imageBytes();
}
BENCHMARK(BM_ExportImage_288Dpi)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(5));

void BM_Baseline_SnapshotAndPngWriter(benchmark::State &state)
{
    ExportScene scene;
    if (!scene.ok() || !scene.canvas->ZoomTo(kDpi / 72.0, false, {})) {
        state.SkipWithError("no view could be made");
        return;
    }
    const juce::Rectangle<double> area(scene.area.x, scene.area.y, scene.area.width, scene.area.height);
    for (auto _ : state) {
        juce::Image image = scene.canvas->createPatcherSnapshot(&area, false, false);
        t_jsurface *s = jgraphics_image_surface_create_from_juce_image(image);
        if (jgraphics_image_surface_writepng(s, "baseline.png", scene.path, kDpi) != 0)
            state.SkipWithError("the writer failed");
        jgraphics_surface_destroy(s);
    }
    state.counters["image_bytes"] = (double)scene.imageBytes();
}
BENCHMARK(BM_Baseline_SnapshotAndPngWriter)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(5));

// The peak resident memory one run of step adds over what the process held before it, in bytes and in images
// of the export's size. Run it in a process of its own (--benchmark_filter=PeakMemory/Snapshot and so on):
// memory an earlier benchmark freed may still be held by the allocator and would hide the peak.
template <typename Step>
void measurePeak(benchmark::State &state, ExportScene &scene, Step step)
{
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool reset = resetPeak();
        const long before = statusKb("VmRSS");
        state.ResumeTiming();
        step();
        const long high = statusKb("VmHWM");
        if (!reset || before < 0 || high < 0) {
            state.SkipWithError("the resident size cannot be read here");
            return;
        }
        peak = std::max(peak, (double)(high - before) * 1024.0);
    }
    state.counters["peak_bytes"] = peak;
    state.counters["peak_over_image"] = peak / (double)scene.imageBytes();
}

void BM_PeakMemory_Export(benchmark::State &state)
{
    ExportScene scene;
    if (!scene.ok()) {
        state.SkipWithError("no view could be made");
        return;
    }
    symbol *file = gensym((scene.folder / "peak.png").string().c_str());
    measurePeak(state, scene, [&] { patcherview_doexportimage(scene.view, file, kDpi, 0, &scene.area); });
}
BENCHMARK(BM_PeakMemory_Export)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakMemory_SnapshotAndPngWriter(benchmark::State &state)
{
    ExportScene scene;
    if (!scene.ok() || !scene.canvas->ZoomTo(kDpi / 72.0, false, {})) {
        state.SkipWithError("no view could be made");
        return;
    }
    const juce::Rectangle<double> area(scene.area.x, scene.area.y, scene.area.width, scene.area.height);
    measurePeak(state, scene, [&] {
        juce::Image image = scene.canvas->createPatcherSnapshot(&area, false, false);
        t_jsurface *s = jgraphics_image_surface_create_from_juce_image(image);
        jgraphics_image_surface_writepng(s, "peak-baseline.png", scene.path, kDpi);
        jgraphics_surface_destroy(s);
    });
}
BENCHMARK(BM_PeakMemory_SnapshotAndPngWriter)->Unit(benchmark::kMillisecond)->Iterations(1);

// The image alone: what one image of the export's size costs.
void BM_PeakMemory_OneImage(benchmark::State &state)
{
    ExportScene scene;
    measurePeak(state, scene, [&] {
        juce::Image image(juce::Image::ARGB, (int)(scene.area.width * 4), (int)(scene.area.height * 4), true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    });
}
BENCHMARK(BM_PeakMemory_OneImage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
