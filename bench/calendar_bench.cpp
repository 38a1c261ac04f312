// The activity calendar: recording one file worked with today into a calendar holding 10,000 events (1,000
// days of ten) beside recording it into an empty one. The same file is recorded again and again, so each
// addition replaces the day's earlier event of that file, as a user reopening a document does.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "browser/calendar/calendar.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr unsigned long long kToday = 3856521600ULL; // 2026-03-10, local seconds since 1904
std::string s_file;

unsigned long long bench_clock()
{
    return kToday + 3600;
}

// A stored calendar of days x per events, the newest day today.
void fill(long days, long per)
{
    calendar_reset();
    t_dictionary *d = dictionary_new();
    for (long i = 0; i < days; i++) {
        t_atomarray *arr = atomarray_new(0, nullptr);
        atomarray_flags(arr, 1);
        const unsigned long long t = kToday - (unsigned long long)i * 86400;
        char key[32];
        calendar_daykey(t, key, sizeof key);
        for (long j = 0; j < per; j++) {
            t_dictionary *e = dictionary_new();
            char ts[32], path[64];
            std::snprintf(ts, sizeof ts, "%llu", t + (unsigned long long)j);
            std::snprintf(path, sizeof path, "/bench/file%ld-%ld.plixpat", i, j);
            dictionary_appendstring(e, gensym("timestring"), ts);
            dictionary_appendstring(e, gensym("pathname"), path);
            dictionary_appendstring(e, gensym("name"), path + 7);
            dictionary_appendstring(e, gensym("kind"), "document");
            dictionary_appendstring(e, gensym("type"), "JSON");
            atom a;
            atom_setobj(&a, e);
            atomarray_appendatom(arr, &a);
        }
        dictionary_appendatomarray(d, gensym(key), (object *)arr);
    }
    calendar_fromdictionary(d);
    object_free(d);
}

void run_adds(benchmark::State &state)
{
    symbol *type = gensym("JSON"), *kind = gensym("document");
    for (auto _ : state)
        calendar_addevent(s_file.c_str(), "bench.plixpat", type, kind);
    state.SetItemsProcessed(state.iterations());
}

void BM_AddEvent_Empty(benchmark::State &state)
{
    fill(0, 0);
    run_adds(state);
}
BENCHMARK(BM_AddEvent_Empty);

void BM_AddEvent_TenThousand(benchmark::State &state)
{
    fill(1000, 10);
    if (calendar_eventcount() != 10000)
        state.SkipWithError("the calendar was not filled");
    run_adds(state);
}
BENCHMARK(BM_AddEvent_TenThousand);

} // namespace

int main(int argc, char **argv)
{
    // A preferences folder of the run's own: the user's calendar is neither read nor written.
    const std::string root = std::filesystem::temp_directory_path() / ("calendar_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root + "/config");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    s_file = root + "/bench.plixpat";
    std::ofstream(s_file) << "x";
    plix_startup();
    calendar_setclock(bench_clock);
    const int rc = bench_main::run_benchmarks(argc, argv);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
