// The data view model beside its standard-library baselines, in the same run:
//  - the index map's append, look-up and delete at 1,000, 10,000 and 100,000 rows against a std::vector of
//    row ids with a std::unordered_map from row id to position doing the same work (a delete moves the later
//    rows down and rewrites their positions in both);
//  - sorting 10,000 text rows through the client (two "getcelltext" queries per comparison) against
//    std::stable_sort of the same texts;
//  - 100,000 redraw requests from a worker thread against as many pushes onto a mutex-guarded std::vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <strings.h>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/indexmap.h"
#include "patcher/dataview/jdataview.h"
#include "plix_startup.h"

namespace {

// Makes a distinct, non-null row id from an index: row(0) is 16, row(1) is 32. bc_getcelltext
// reverses this sum, so the two must change together.
void *row(long i)
{
    return reinterpret_cast<void *>((i + 1) * 16); // aligned like pointers
}

/* ---- Index map ---- */

void BM_IndexMapAppend(benchmark::State &state)
{
    const long n = (long)state.range(0);
    for (auto _ : state) {
        t_indexmap *m = indexmap_new();
        for (long i = 0; i < n; i++)
            indexmap_append(m, row(i));
        benchmark::DoNotOptimize(m);
        state.PauseTiming();
        object_free(m);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IndexMapAppend)->Arg(1000)->Arg(10000)->Arg(100000);

// Keeps one rule between calls: positions[order[p]] == p for each p. Rows must be distinct, since
// emplace leaves an existing entry alone while push_back would still add a second one.
struct Baseline {
    std::vector<void *> order;
    std::unordered_map<void *, long> positions;
    void append(void *r)
    {
        positions.emplace(r, (long)order.size());
        order.push_back(r);
    }
    // Erasing B from A B C D finds p = 1, closes the gap to A C D, then rewrites C to 1 and D to
    // 2. The cost grows with the number of rows behind p. An unknown row changes nothing.
    void erase(void *r)
    {
        auto it = positions.find(r);
        if (it == positions.end())
            return;
        // Copied out first, because erasing the map entry invalidates the iterator.
        const long p = it->second;
        positions.erase(it);
        order.erase(order.begin() + p);
        for (long q = p; q < (long)order.size(); q++)
            positions[order[(size_t)q]] = q;
    }
};

void BM_VectorMapAppend(benchmark::State &state)
{
    const long n = (long)state.range(0);
    for (auto _ : state) {
        // On the heap so that its destruction can be kept off the clock, as with the index map
        // above.
        auto *b = new Baseline;
        for (long i = 0; i < n; i++)
            b->append(row(i));
        benchmark::DoNotOptimize(b);
        state.PauseTiming();
        delete b;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VectorMapAppend)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_IndexMapLookup(benchmark::State &state)
{
    const long n = (long)state.range(0);
    t_indexmap *m = indexmap_new();
    for (long i = 0; i < n; i++)
        indexmap_append(m, row(i));
    long i = 0;
    for (auto _ : state) {
        t_atom_long p = 0;
        indexmap_indexfromdata(m, row(i), &p);
        benchmark::DoNotOptimize(p);
        // 7919 shares no factor with 1,000, 10,000 or 100,000, so the walk reaches every row
        // before it repeats, in scattered order. With n = 1000 it goes 0, 919, 838, 757.
        i = (i + 7919) % n;
    }
    state.SetItemsProcessed(state.iterations());
    object_free(m);
}
BENCHMARK(BM_IndexMapLookup)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_VectorMapLookup(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Baseline b;
    for (long i = 0; i < n; i++)
        b.append(row(i));
    long i = 0;
    for (auto _ : state) {
        auto it = b.positions.find(row(i));
        benchmark::DoNotOptimize(it);
        i = (i + 7919) % n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorMapLookup)->Arg(1000)->Arg(10000)->Arg(100000);

// 100 rows deleted from the middle of n (the row standing at n / 2 each time), one call each; put back at the
// end (untimed) before the next round.
void BM_IndexMapDelete(benchmark::State &state)
{
    const long n = (long)state.range(0);
    t_indexmap *m = indexmap_new();
    for (long i = 0; i < n; i++)
        indexmap_append(m, row(i));
    std::vector<void *> gone(100);
    for (auto _ : state) {
        for (long k = 0; k < 100; k++) {
            // With n = 1000 the first round takes row(500) to row(599), each standing at position
            // 500 when its turn comes. At least 900 rows remain, so the index stays in range.
            gone[(size_t)k] = indexmap_datafromindex(m, n / 2);
            indexmap_delete(m, gone[(size_t)k]);
        }
        state.PauseTiming();
        // Restores the count to n, though not the order: the removed rows now stand last, and the
        // next round starts with row(600) when n is 1000.
        for (void *g : gone)
            indexmap_append(m, g);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    object_free(m);
}
BENCHMARK(BM_IndexMapDelete)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_VectorMapDelete(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Baseline b;
    for (long i = 0; i < n; i++)
        b.append(row(i));
    std::vector<void *> gone(100);
    for (auto _ : state) {
        for (long k = 0; k < 100; k++) {
            // Read before the erase, which moves the next row into this position.
            gone[(size_t)k] = b.order[(size_t)(n / 2)];
            b.erase(gone[(size_t)k]);
        }
        state.PauseTiming();
        for (void *g : gone)
            b.append(g);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_VectorMapDelete)->Arg(1000)->Arg(10000)->Arg(100000);

/* ---- Sorting through the client ---- */

constexpr long kSortRows = 10000;

// The fixed seed gives the same 10,000 texts in every run, and both sort benchmarks draw on this
// one list. Each text has 12 letters of mixed case, so ignoring case affects the order.
const std::vector<std::string> &texts()
{
    static std::vector<std::string> t = [] {
        std::vector<std::string> v;
        std::mt19937 rng(42);
        const char *letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (long i = 0; i < kSortRows; i++) {
            std::string s;
            for (int k = 0; k < 12; k++)
                s += letters[rng() % 52];
            v.push_back(s);
        }
        return v;
    }();
    return t;
}

// Carries only the object header; the texts live in texts(), so instances need no setup of their
// own.
typedef struct _benchclient {
    object ob;
} t_benchclient;

// Turns the row id back into an index: 16 gives 0, 32 gives 1. The column name is ignored because
// the model has a single column. maxlen must be at least 1.
void bc_getcelltext(t_benchclient *, symbol *, void *r, char *text, long maxlen)
{
    const std::string &s = texts()[(size_t)(reinterpret_cast<long>(r) / 16 - 1)];
    std::strncpy(text, s.c_str(), (size_t)maxlen - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    text[maxlen - 1] = 0;
}

// Only fills the constructor slot of class_new; benchclient() makes its instances with
// object_alloc.
void *bc_new()
{
    return nullptr;
}

// The class is made once, on the first call, while each call allocates a new instance that the
// caller must free.
object *benchclient()
{
    static plixclass *c = [] {
        plixclass *k = class_new("dvbench.client", PLIX_METHOD(bc_new), nullptr, (long)sizeof(t_benchclient), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(bc_getcelltext), "getcelltext", A_CANT, 0);
        return k;
    }();
    return static_cast<object *>(object_alloc(c));
}

void BM_DataViewSortTexts(benchmark::State &state)
{
    t_jdataview *m = jdataview_new();
    object *client = benchclient();
    jdataview_setclient(m, client);
    jdataview_addcolumn(m, gensym("name"), nullptr);
    std::vector<void *> rows;
    for (long i = 0; i < kSortRows; i++)
        rows.push_back(row(i));
    for (auto _ : state) {
        state.PauseTiming();
        // Refilling puts the rows back in their unsorted order. Without it, each round after the
        // first would sort rows that are already sorted.
        jdataview_clear(m);
        jdataview_addrows(m, kSortRows, rows.data());
        state.ResumeTiming();
        jdataview_sort(m, gensym("name"), 1);
    }
    state.SetItemsProcessed(state.iterations() * kSortRows);
    object_free(m);
    object_free(client);
}
BENCHMARK(BM_DataViewSortTexts)->Unit(benchmark::kMillisecond);

void BM_StdStableSortTexts(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy each round, made off the clock, so that the sort starts from the unsorted
        // texts and leaves the shared list untouched.
        std::vector<std::string> v = texts();
        state.ResumeTiming();
        std::stable_sort(v.begin(), v.end(),
                         [](const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortRows);
}
BENCHMARK(BM_StdStableSortTexts)->Unit(benchmark::kMillisecond);

/* ---- Redraw requests from a worker ---- */

constexpr long kRedraws = 100000;

// Thread start and join are inside the measured time, as they are in the mutex baseline. The
// requests cycle through 100 rows, so each row is asked for 1,000 times a round.
void BM_WorkerRedrawRequests(benchmark::State &state)
{
    t_jdataview *m = jdataview_new();
    symbol *col = gensym("a");
    jdataview_addcolumn(m, col, nullptr);
    for (long i = 0; i < 100; i++)
        jdataview_addrow(m, row(i));
    for (auto _ : state) {
        std::thread([m, col] {
            for (long i = 0; i < kRedraws; i++)
                jdataview_redrawcell(m, col, row(i % 100));
        }).join();
        state.PauseTiming();
        // Runs what the requests left on the main queue, off the clock, so that it doesn't pile up
        // from round to round.
        sched_dequeue();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRedraws);
    object_free(m);
}
// Real time is needed because the work happens on the worker; the default measure is the main
// thread's CPU time, which hardly advances while it waits in join.
BENCHMARK(BM_WorkerRedrawRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same requests while the main thread drains the queue all along (the record never grows past what one
// queue run resolves).
void BM_WorkerRedrawRequestsDrained(benchmark::State &state)
{
    t_jdataview *m = jdataview_new();
    symbol *col = gensym("a");
    jdataview_addcolumn(m, col, nullptr);
    for (long i = 0; i < 100; i++)
        jdataview_addrow(m, row(i));
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([m, col, &done] {
            for (long i = 0; i < kRedraws; i++)
                jdataview_redrawrow(m, row(i % 100));
            // Set after the last request, so once the main loop sees it, no further requests will
            // come.
            done.store(true);
        });
        while (!done.load())
            sched_dequeue();
        worker.join();
        // Requests may have arrived between the loop's last queue run and the flag, so one more
        // run picks them up. This drain is part of the measured time.
        sched_dequeue();
    }
    state.SetItemsProcessed(state.iterations() * kRedraws);
    object_free(m);
}
BENCHMARK(BM_WorkerRedrawRequestsDrained)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkerMutexPushes(benchmark::State &state)
{
    struct Req {
        void *r;
        symbol *c;
    };
    // The lock is taken anew for each push, though nobody contends for it: the main thread is
    // waiting in join.
    std::mutex lock;
    std::vector<Req> pending;
    symbol *col = gensym("a");
    for (auto _ : state) {
        std::thread([&] {
            for (long i = 0; i < kRedraws; i++) {
                std::lock_guard<std::mutex> g(lock);
                pending.push_back({row(i % 100), col});
            }
        }).join();
        state.PauseTiming();
        // clear() keeps the vector's capacity, so later rounds push without growing it again.
        pending.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRedraws);
}
BENCHMARK(BM_WorkerMutexPushes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must come before the benchmarks run, since they create symbols, classes and objects.
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
