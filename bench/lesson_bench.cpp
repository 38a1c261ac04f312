// Opening a lesson: BM_LessonOpen opens a lesson file whose start patcher holds 40 boxes (the file read, the
// work patcher loaded untitled and shown, the lesson window made with its web view and put in the drawer, the
// queued messages handled); the "baseline" counter is the same start patcher loaded by name and shown in a
// window of its own, the queued messages handled, in the same run; "ratio" is the one over the other (target:
// within 3). Argument 1 is a lesson of pages, 0 a movie lesson, whose window holds no web view. The web view's
// page program starts in the background and its page shows when it runs: opening does not wait for it. Each is
// closed again after its timing: closing is no part of opening.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/lessons/lesson.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/window/jwind.h"

#include "gui_bench_main.h"
#include "scratch_folder.h"

#include <chrono>
#include <fstream>
#include <string>

namespace {

void BM_LessonOpen(benchmark::State &state)
{
    patcherview_initclass();
    jwind_initclass();
    const std::string folder = bench_scratch_folder("plix-lesson-bench");
    std::string boxes;
    for (int i = 0; i < 40; i++)
        boxes += (i ? ", " : "") + std::string(R"({"box": {"id": "obj-)") + std::to_string(i + 1) +
                 R"(", "plixclass": "newobj", "text": "+ )" + std::to_string(i) + R"(", "patching_rect": [)" +
                 std::to_string(10 + (i % 4) * 70) + ", " + std::to_string(10 + (i / 4) * 30) + ", 60, 22]}}";
    std::ofstream(folder + "/benchstart.plixpat")
        << R"({"patcher": {"rect": [40, 40, 600, 400], "boxes": [)" << boxes << "]}}";
    // Argument 1: a lesson of pages (its window holds a web view); 0: a movie lesson (no web view).
    std::ofstream(folder + "/bench.plixlesson")
        << R"({"metadata": {"title": "Bench"}, "files": {"start_patcher": "benchstart.plixpat", )"
        << (state.range(0) ? R"("html": "pages"})" : R"("movie": "m.mov"})")
        << R"(, "steps": [{"name": "a.html"}, {"name": "b.html"}]})";
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname((folder + "/bench.plixlesson").c_str(), &path, name) != 0 || !path) {
        state.SkipWithError("the scratch folder has no path id");
        return;
    }
    atom args[9];
    for (int i = 0; i < 9; i++) {
        char s[3] = {'#', char('1' + i), 0};
        atom_setsym(&args[i], gensym(s));
    }
    double lessonSeconds = 0, plainSeconds = 0;
    long steps = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        t_lesson *x = lesson_open("bench.plixlesson", path, 1);
        object *work = x ? x->l_workpatcher : nullptr;
        if (!work || !x->l_lessonwindow) {
            state.SkipWithError(!x ? "the lesson file was not read" : !work ? "the start patcher did not open"
                                                                             : "the lesson window was not made");
            if (x)
                lesson_release(x);
            return;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        auto t1 = std::chrono::steady_clock::now();
        object_free(work); // closing is not opening: neither side's close is timed
        lesson_release(x);
        auto t1b = std::chrono::steady_clock::now();
        auto *p = (object *)nameload_unique_internal("benchstart.plixpat", path, PLIX_FOURCC('J', 'S', 'O', 'N'), 9,
                                                     args, 0, 0);
        if (!p) {
            state.SkipWithError("the start patcher did not load");
            return;
        }
        object_method(p, gensym("vis"));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        auto t2 = std::chrono::steady_clock::now();
        object_free(p);
        lessonSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1b).count();
        steps++;
    }
    state.counters["lesson_ms"] = steps ? lessonSeconds * 1000 / (double)steps : 0;
    state.counters["baseline_ms"] = steps ? plainSeconds * 1000 / (double)steps : 0;
    state.counters["ratio"] = plainSeconds > 0 ? lessonSeconds / plainSeconds : 0;
}
BENCHMARK(BM_LessonOpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
