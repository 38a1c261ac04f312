// Preference changes and the preferences file: ten thousand changes of a saved preference followed by one
// main-queue run (which must write the file exactly once), beside one direct write of the same file. The
// application object stands in as a class with the built-in preferences; files go to a temporary
// configuration folder set before the system starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "plix_startup.h"

namespace {

object *g_obj = nullptr;
short g_path = 0;

// The system's start-up made the application object that holds the preferences, restored them and put the
// watcher that schedules a save on it: the benchmark's value is defined on that object, so its changes reach
// the watcher as the application's do.
void setup()
{
    if (g_obj)
        return;
    g_obj = prefs_object();
    if (!g_obj) {
        std::fprintf(stderr, "prefs_bench: start-up made no object holding the preferences\n");
        std::exit(1);
    }
    preferences_define("bench_value", "long", "Bench Value", nullptr, "Bench", 0, nullptr, nullptr, 0);
    preferences_path(nullptr, 1, &g_path);
    // What the start-up left in the main-thread queue is served first: one service runs at most the queue's
    // throttle of elements, and the start-up queues more than that, so the run measured below would otherwise
    // reach the preferences' write only a few services later.
    for (int i = 0; i < 1000 && !sched_idledequeue(); i++)
        sched_dequeue();
    sched_dequeue();
}

void BM_Prefs_TenThousandChangesThenOneQueueRun(benchmark::State &state)
{
    setup();
    long writes = 0;
    for (auto _ : state) {
        long before = preferences_savecount();
        for (int i = 0; i < 10000; i++)
            preferences_setlong("bench_value", i);
        sched_dequeue();
        long made = preferences_savecount() - before;
        if (made != 1) {
            state.SkipWithError("the queue run did not write the file exactly once");
            break;
        }
        writes += made;
    }
    state.counters["writes_per_run"] = benchmark::Counter(static_cast<double>(writes),
                                                          benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Prefs_TenThousandChangesThenOneQueueRun)->Unit(benchmark::kMillisecond);

void BM_Baseline_OneDirectWrite(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        if (preferences_savefile(g_obj, csym_preferences, PREFERENCES_FILENAME, g_path, 0) != 0) {
            state.SkipWithError("the file could not be written");
            break;
        }
    }
}
BENCHMARK(BM_Baseline_OneDirectWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string templ = (std::filesystem::temp_directory_path() / "plix-prefsbench-XXXXXX").string();
    char *root = mkdtemp(templ.data());
    if (!root)
        return 1;
    setenv("XDG_CONFIG_HOME", root, 1);
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
