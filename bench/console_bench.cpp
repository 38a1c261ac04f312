// The console against plain baselines in the same run: posting from 1, 4 and 16 threads against pushing the
// same strings into a mutex-guarded std::deque (and the longest single post while the main thread drains
// nothing); the main thread's longest drain turn of a 10,000-row burst against copying 128 strings;
// re-filtering 100,000 rows by text and by /expression/ against std::string::find and PCRE2 over the same
// texts; and the memory of 1,000,000 stored rows against a std::vector<std::string> of the same texts.
#include <benchmark/benchmark.h>

// Has to come before pcre2.h, which picks its function and type names by this width; 8 gives the
// byte-string forms that the std::string texts need.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "console/PlixWindowEventViewerModel.h"
#include "console/plixwindow.h"
#include "console/postrow.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBurst = 9000;   // posts per timed round: fits the queue (9,999) so none is lost

// The text depends on i alone, so the console and its baselines get the same strings. For i = 1000
// it is "metro: tick 1000 at 3.25 ms", since 1000 % 997 is 3.
std::string line_text(long i)
{
    return "metro: tick " + std::to_string(i) + " at " + std::to_string(i % 997) + ".25 ms";
}

// Aborts when there is no console, so callers use the pointer unchecked.
t_plixwindow *console()
{
    t_plixwindow *x = plixwindow_get();
    if (!x)
        std::abort();
    return x;
}

// Brings the console back to no rows between rounds. The clear comes last, so that rows the flush
// has just moved into the store go too.
void empty_console()
{
    t_plixwindow *x = console();
    plixwindow_flush(x);
    postrow_drain(-1, nullptr, nullptr);
    plixwindow_clear(x);
}

// Runs body(thread, count) on n threads at once, each count times; answers the seconds from start to end.
template <class F> double run_threads(int n, int each, F body)
{
    // Counts the threads that have not yet reached the gate; the clock starts only at zero, so
    // creating the threads is not part of the time.
    std::atomic<int> waiting{n};
    std::vector<std::thread> threads;
    Clock::time_point start;
    std::atomic<bool> go{false};
    for (int t = 0; t < n; t++)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (!go.load())
                std::this_thread::yield();
            body(t, each);
        });
    while (waiting.load() > 0)
        std::this_thread::yield();
    // Taken before the gate opens, so no work by the threads can fall ahead of the start. The end
    // is read after the last join, so the time is that of the slowest thread.
    start = Clock::now();
    go = true;
    for (auto &th : threads)
        th.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Built once, on the first call, and the language makes that initialisation safe across threads.
// Nothing here changes the strings afterwards, so the posting threads read them without a lock.
std::vector<std::string> &texts()
{
    static std::vector<std::string> v = [] {
        std::vector<std::string> t;
        for (long i = 0; i < kBurst; i++)
            t.push_back(line_text(i));
        return t;
    }();
    return v;
}

void BM_ConsolePost(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    // Rounds down: 16 threads post 562 each, 8,992 in all, which still fits the queue. The counter
    // below divides by n * each and not by kBurst for that reason.
    const int each = kBurst / n;
    double total = 0;
    for (auto _ : state) {
        const double s = run_threads(n, each, [](int t, int count) {
            // Each thread posts its own slice of the texts: with 4 threads count is 2,250, and
            // thread 1 takes 2,250 to 4,499.
            for (int i = 0; i < count; i++)
                object_poststring(nullptr, 0, 7, texts()[static_cast<size_t>(t * count + i)].c_str());
        });
        // Only the posting is reported as time; emptying the console comes after it and is left
        // out.
        state.SetIterationTime(s);
        total += s;
        empty_console();
    }
    // Wall time over the posts of all threads together, not the time one call takes: a 16-thread
    // round of 1 ms counts as about 111 ns per post, though each thread made only 562 of them.
    state.counters["ns_per_post"] = total * 1e9 / (static_cast<double>(state.iterations()) * n * each);
}
BENCHMARK(BM_ConsolePost)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MutexDequePost(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int each = kBurst / n;
    std::mutex m;
    std::deque<std::string> q;
    double total = 0;
    for (auto _ : state) {
        const double s = run_threads(n, each, [&](int t, int count) {
            for (int i = 0; i < count; i++) {
                // The copy is made before the lock is taken, so threads hold the mutex only for
                // the move into the deque.
                std::string copy = texts()[static_cast<size_t>(t * count + i)];
                std::lock_guard<std::mutex> lock(m);
                q.push_back(std::move(copy));
            }
        });
        state.SetIterationTime(s);
        total += s;
        q.clear();
    }
    state.counters["ns_per_post"] = total * 1e9 / (static_cast<double>(state.iterations()) * n * each);
}
BENCHMARK(BM_MutexDequePost)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The longest single post of 4 threads while the main thread drains nothing (it sleeps through the burst).
void BM_ConsoleLongestPostMainStalled(benchmark::State &state)
{
    double longest = 0;
    for (auto _ : state) {
        std::atomic<long long> worst{0};
        const double s = run_threads(4, kBurst / 4, [&](int t, int count) {
            // Each thread keeps its own maximum and touches the shared one once, after its last
            // post, so the threads do not disturb each other's timings through it.
            long long mine = 0;
            for (int i = 0; i < count; i++) {
                const auto a = Clock::now();
                object_poststring(nullptr, 0, 7, texts()[static_cast<size_t>(t * count + i)].c_str());
                mine = std::max<long long>(mine, std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - a).count());
            }
            long long w = worst.load();
            // Raises worst to mine unless it is already as high. A failed exchange reloads w: with
            // mine at 800 and worst at 500, another thread storing 900 first ends the loop, while
            // a lower value or a spurious failure makes it try again.
            while (mine > w && !worst.compare_exchange_weak(w, mine)) {
            }
        });
        state.SetIterationTime(s);
        longest = std::max(longest, static_cast<double>(worst.load()));
        empty_console();
    }
    state.counters["longest_post_ns"] = longest;
}
BENCHMARK(BM_ConsoleLongestPostMainStalled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same for the baseline: the longest single push into the mutex-guarded deque.
void BM_MutexDequeLongestPush(benchmark::State &state)
{
    double longest = 0;
    std::mutex m;
    std::deque<std::string> q;
    for (auto _ : state) {
        std::atomic<long long> worst{0};
        const double s = run_threads(4, kBurst / 4, [&](int t, int count) {
            long long mine = 0;
            for (int i = 0; i < count; i++) {
                const auto a = Clock::now();
                // Here the copy is inside the timed span, as is the wait for the lock, so the
                // figure covers all that one post costs the caller.
                std::string copy = texts()[static_cast<size_t>(t * count + i)];
                {
                    // The inner scope releases the mutex before the clock is read, so other
                    // threads do not wait on the timing code.
                    std::lock_guard<std::mutex> lock(m);
                    q.push_back(std::move(copy));
                }
                mine = std::max<long long>(mine, std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - a).count());
            }
            long long w = worst.load();
            while (mine > w && !worst.compare_exchange_weak(w, mine)) {
            }
        });
        state.SetIterationTime(s);
        longest = std::max(longest, static_cast<double>(worst.load()));
        q.clear();
    }
    state.counters["longest_post_ns"] = longest;
}
BENCHMARK(BM_MutexDequeLongestPush)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One burst of 9,999 rows (the queue's room) drained a chunk a turn: the time is the longest turn.
void BM_ConsoleDrainLongestTurn(benchmark::State &state)
{
    t_plixwindow *x = console();
    for (auto _ : state) {
        empty_console();
        // One row more would not fit the queue. There are only kBurst texts, so the index wraps:
        // row 9,000 uses text 0 again.
        for (int i = 0; i < POSTROW_QUEUESIZE - 1; i++)
            object_poststring(nullptr, 0, 7, texts()[static_cast<size_t>(i % kBurst)].c_str());
        double longest = 0;
        // Ends when the store holds every row posted, which relies on empty_console having left it
        // at zero. The limit of 200 turns keeps a lost row from making the loop endless.
        for (int turns = 0; plixwindow_getcount(x) < POSTROW_QUEUESIZE - 1 && turns < 200; turns++) {
            const auto a = Clock::now();
            plixwindow_qfn(x);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - a).count());
        }
        state.SetIterationTime(longest);
    }
    empty_console();
}
BENCHMARK(BM_ConsoleDrainLongestTurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Copy128Strings(benchmark::State &state)
{
    std::vector<std::string> to;
    // Room is reserved once and clear keeps it, so the loop times the string copies and not the
    // growth of the vector.
    to.reserve(128);
    for (auto _ : state) {
        to.clear();
        for (int i = 0; i < 128; i++)
            to.push_back(texts()[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_Copy128Strings)->Unit(benchmark::kMicrosecond);

// 100,000 rows, 1 in 100 holding "needle".
constexpr long kFilterRows = 100000;

// Rows 0, 100, 200 and so on get the needle, which makes 1,000 hits in 100,000 rows; the refilter
// benchmarks check for that count.
std::string filter_text(long i)
{
    return i % 100 == 0 ? line_text(i) + " needle here" : line_text(i);
}

// Holds the filled console and a model over it for one benchmark. gui is declared first so that it
// is set up before the model and torn down after it.
struct FilterFixture {
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<PlixWindowEventViewerModel> model;
    FilterFixture()
    {
        empty_console();
        t_plixwindow *x = console();
        for (long i = 0; i < kFilterRows; i++) {
            object_poststring(nullptr, 0, 7, filter_text(i).c_str());
            // Flushes after every 5,000 posts because the queue takes only 9,999 rows; posting all
            // 100,000 in one go would lose some.
            if (i % 5000 == 4999)
                plixwindow_flush(x);
        }
        plixwindow_flush(x);
        model = std::make_unique<PlixWindowEventViewerModel>(x, nullptr);
        model->setDestinationWidth(4000);
        model->filterChanged(); // every row measured once
    }
    ~FilterFixture()
    {
        // The model goes before the console is emptied, so the rows are not cleared from under a
        // live model.
        model.reset();
        empty_console();
    }
};

void BM_ConsoleRefilterText(benchmark::State &state)
{
    FilterFixture f;
    bool upper = false;
    for (auto _ : state) {
        // The case alternates so that no iteration sets the filter it already has. Both spellings
        // are expected to find the same 1,000 rows, so the match has to ignore case.
        f.model->setTextFilter(upper ? "NEEDLE" : "needle");
        upper = !upper;
        int n = 0;
        f.model->getNumRows(n);
        if (n != kFilterRows / 100)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kFilterRows);
}
BENCHMARK(BM_ConsoleRefilterText)->Unit(benchmark::kMillisecond);

void BM_ConsoleRefilterExpression(benchmark::State &state)
{
    FilterFixture f;
    bool other = false;
    for (auto _ : state) {
        // Two different expressions that match the same rows, alternated so that the filter text
        // changes on every iteration.
        f.model->setTextFilter(other ? "/ne+dle/" : "/n[e]+dle/");
        other = !other;
        int n = 0;
        f.model->getNumRows(n);
        if (n != kFilterRows / 100)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kFilterRows);
}
BENCHMARK(BM_ConsoleRefilterExpression)->Unit(benchmark::kMillisecond);

std::vector<std::string> &filter_texts()
{
    static std::vector<std::string> v = [] {
        std::vector<std::string> t;
        for (long i = 0; i < kFilterRows; i++)
            t.push_back(filter_text(i));
        return t;
    }();
    return v;
}

void BM_StringFind(benchmark::State &state)
{
    // Fetched before the loop, so building the 100,000 strings is not timed.
    const auto &v = filter_texts();
    std::vector<const std::string *> hits;
    for (auto _ : state) {
        hits.clear();
        for (const std::string &s : v)
            if (s.find("needle") != std::string::npos)
                hits.push_back(&s);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * kFilterRows);
}
BENCHMARK(BM_StringFind)->Unit(benchmark::kMillisecond);

void BM_Pcre2Match(benchmark::State &state)
{
    const auto &v = filter_texts();
    std::vector<const std::string *> hits;
    int err = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("ne+dle"), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &err,
                                     &offset, nullptr);
    // Once this succeeds, pcre2_match runs the compiled machine code by itself, so the loop below
    // needs no other call.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    for (auto _ : state) {
        hits.clear();
        // The match data is reused for every row. A negative result means no match or an error,
        // and either way the row is left out.
        for (const std::string &s : v)
            if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(s.c_str()), s.size(), 0, 0, md, nullptr) >= 0)
                hits.push_back(&s);
        benchmark::DoNotOptimize(hits.data());
    }
    pcre2_match_data_free(md);
    pcre2_code_free(code);
    state.SetItemsProcessed(state.iterations() * kFilterRows);
}
BENCHMARK(BM_Pcre2Match)->Unit(benchmark::kMillisecond);

// The second number in statm is the resident page count, and a page is taken as 4,096 bytes. If
// the file cannot be opened or read the answer is 0, not an error.
long resident_bytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

constexpr long kMemoryRows = 1000000;

// Memory is the resident growth while the rows are held; the time is incidental.
void BM_ConsoleStoreMemory(benchmark::State &state)
{
    for (auto _ : state) {
        empty_console();
        t_plixwindow *x = console();
        // Read after the console is emptied; the second reading comes after the last flush and
        // before the rows are dropped, so the difference is taken while all of them are held.
        const long before = resident_bytes();
        for (long i = 0; i < kMemoryRows; i++) {
            object_poststring(nullptr, 0, 7, line_text(i).c_str());
            if (i % 5000 == 4999)
                plixwindow_flush(x);
        }
        plixwindow_flush(x);
        state.counters["bytes_per_row"] = static_cast<double>(resident_bytes() - before) / kMemoryRows;
        empty_console();
    }
}
// One iteration only: memory freed by an earlier one could stay resident and be reused, and the
// growth would come out too small.
BENCHMARK(BM_ConsoleStoreMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VectorOfStringsMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const long before = resident_bytes();
        // Allocated after the first reading and deleted after the second, so the vector's own
        // buffer and every string's storage count towards the growth.
        auto *v = new std::vector<std::string>();
        for (long i = 0; i < kMemoryRows; i++)
            v->push_back(line_text(i));
        state.counters["bytes_per_row"] = static_cast<double>(resident_bytes() - before) / kMemoryRows;
        delete v;
    }
}
BENCHMARK(BM_VectorOfStringsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
