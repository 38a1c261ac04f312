// Preference changes and the preferences file: ten thousand changes of a saved preference followed by one
// main-queue run (which must write the file exactly once), beside one direct write of the same file. The
// application object stands in as a class with the built-in preferences; files go to a temporary
// configuration folder set before the system starts.
#include <benchmark/benchmark.h>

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

struct t_standin {
    object ob;
    void *obex;
};

void *standin_new(void)
{
    return nullptr;
}

object *g_obj = nullptr;
short g_path = 0;

void setup()
{
    if (g_obj)
        return;
    plixclass *c = class_new("prefs_bench_standin", PLIX_METHOD(standin_new), nullptr, sizeof(t_standin), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_standin, obex));
    preferences_plixclass(c);
    g_obj = static_cast<object *>(object_alloc(c));
    gensym("plix")->s_thing = g_obj;
    preferences_define("bench_value", "long", "Bench Value", nullptr, "Bench", 0, nullptr, nullptr, 0);
    preferences_startup();
    preferences_path(nullptr, 1, &g_path);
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
