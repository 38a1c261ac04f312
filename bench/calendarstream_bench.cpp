// The calendar stream: sorting a calendar of 10,000 events, all of the last 25 days (400 a day), into its age
// groups, beside sorting 10,000 copies of such events by time with std::sort, the least a grouping by date
// could cost.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "browser/calendar/calendar.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/calendar/CalendarStreamGroups.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Both benchmarks build their events from the same formula, so their items per second can be
// compared. One loads the events into the process-wide calendar through dictionaries and rebuilds
// one groups object on each pass; the other keeps them in a plain vector and sorts a new copy on
// each pass. main must redirect the configuration folder before startup and install the fixed
// clock before the benchmarks run.
constexpr unsigned long long kToday = 3856521600ULL; // 2026-03-10, local seconds since 1904
constexpr long kDays = 25, kPerDay = 400;

// Fixed, so the events' ages do not depend on when the run happens. The newest event is at kToday
// + 399, still before this time.
unsigned long long bench_clock()
{
    return kToday + 3600;
}

std::string path_of(long day, long j)
{
    char path[64];
    std::snprintf(path, sizeof path, "/bench/file%ld-%ld.plixpat", day, j);
    return path;
}

void fill()
{
    calendar_reset();
    t_dictionary *d = dictionary_new();
    for (long i = 0; i < kDays; i++) {
        t_atomarray *arr = atomarray_new(0, nullptr);
        atomarray_flags(arr, 1);
        // Day i lies i times 86400 seconds back: i = 24 gives kToday - 2073600.
        const unsigned long long t = kToday - (unsigned long long)i * 86400;
        char key[32];
        calendar_daykey(t, key, sizeof key);
        for (long j = 0; j < kPerDay; j++) {
            t_dictionary *e = dictionary_new();
            char ts[32];
            std::snprintf(ts, sizeof ts, "%llu", t + (unsigned long long)j);
            const std::string path = path_of(i, j);
            dictionary_appendstring(e, gensym("timestring"), ts);
            dictionary_appendstring(e, gensym("pathname"), path.c_str());
            // Skips the 7 characters of "/bench/", leaving for example "file3-12.plixpat".
            dictionary_appendstring(e, gensym("name"), path.c_str() + 7);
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

void BM_StreamGroups_TenThousand(benchmark::State &state)
{
    fill();
    if (calendar_eventcount() != kDays * kPerDay)
        state.SkipWithError("the calendar was not filled");
    CalendarStreamGroups groups;
    size_t placed = 0;
    for (auto _ : state) {
        groups.rebuild();
        benchmark::DoNotOptimize(placed = groups.group(0).size());
    }
    // Summed after the timed loop. As one object is rebuilt on every pass, the total also shows
    // that a rebuild replaces the earlier contents instead of adding another 10,000.
    size_t total = 0;
    for (int i = 0; i < CalendarStreamGroups::count; i++)
        total += groups.group(i).size();
    if (total != (size_t)(kDays * kPerDay))
        state.SkipWithError("the groups did not hold every event");
    state.SetItemsProcessed(state.iterations() * (long)total);
}
BENCHMARK(BM_StreamGroups_TenThousand);

void BM_SortEvents_TenThousand_Baseline(benchmark::State &state)
{
    std::vector<CalendarStreamItem> source;
    for (long i = 0; i < kDays; i++)
        for (long j = 0; j < kPerDay; j++) {
            const std::string path = path_of(i, j);
            // Day 3, event 12 gets the time kToday - 259200 + 12.
            source.push_back({path, path.substr(7), gensym("JSON"), gensym("document"),
                              kToday - (unsigned long long)i * 86400 + (unsigned long long)j});
        }
    // Puts the oldest day first, so the input is not already in the newest-first order the sort
    // produces.
    std::reverse(source.begin(), source.end());
    for (auto _ : state) {
        // Without a new copy, later passes would sort a sorted vector.
        std::vector<CalendarStreamItem> v = source; // the copies the groups make
        std::sort(v.begin(), v.end(), [](const CalendarStreamItem &a, const CalendarStreamItem &b) {
            // The times are all distinct, so an unstable sort still gives one order.
            return a.time > b.time;
        });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * (long)source.size());
}
BENCHMARK(BM_SortEvents_TenThousand_Baseline);

} // namespace

int main(int argc, char **argv)
{
    // A preferences folder of the run's own: the user's calendar is neither read nor written.
    const std::string root =
        std::filesystem::temp_directory_path() / ("calendarstream_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root + "/config");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    plix_startup();
    calendar_setclock(bench_clock);
    const int rc = bench_main::run_benchmarks(argc, argv);
    std::error_code ec;
    // With an error code a failed removal does not throw, and the benchmarks' status is still
    // returned.
    std::filesystem::remove_all(root, ec);
    return rc;
}
