// File streams and the lock-free queue, each beside its obvious baseline: reading a large text file with
// line-ending conversion against plain fread loops, and queue hand-over against a mutex-guarded deque.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "files/path.h"
#include "kernel/threads/lockfreequeue.h"
#include "plix_startup.h"
#include "kernel/system/sysfile.h"
#include "kernel/memory/sysmem.h"

namespace {

// A text with CR LF endings of the given size, written once. 8 MiB is a block the allocator takes from its
// usual segments; 24 MiB is larger than half a segment, a block the allocator maps on its own.
std::string write_text_file(size_t bytes)
{
    // A writable array, because mkstemp puts the chosen name in place of the X's.
    char tmpl[] = "/tmp/plix-streams-bench-XXXXXX";
    int fd = mkstemp(tmpl);
    std::string line = "the quick brown fox jumps over the lazy dog, again and again\r\n";
    std::string all;
    // Adds whole lines, so the text ends on CR LF and may run past the size asked for. A line is
    // 62 bytes: for 8 MiB (8388608) that makes 135301 lines, 8388662 bytes.
    while (all.size() < bytes)
        all += line;
    if (write(fd, all.data(), all.size()) != ssize_t(all.size()))
        std::abort();
    close(fd);
    return std::string(tmpl);
}

const std::string &text_file()
{
    // Written on the first call. The benchmarks ask for the name before their loops start, so the
    // writing is neither timed nor counted in their page faults.
    static std::string name = write_text_file(8u << 20);
    return name;
}

const std::string &large_text_file()
{
    static std::string name = write_text_file(24u << 20);
    return name;
}

// Page faults of this process so far: a first touch of fresh memory costs one per page.
int64_t page_faults()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return int64_t(u.ru_minflt) + int64_t(u.ru_majflt);
}

void count_faults(benchmark::State &state, int64_t first)
{
    // kAvgIterations divides by the number of iterations, so the counter shows the faults of one
    // read, not of the whole run.
    state.counters["faults"] = benchmark::Counter(double(page_faults() - first), benchmark::Counter::kAvgIterations);
}

size_t file_size(FILE *f)
{
    // Moves the file position to the end and back; without the second seek the caller's first
    // fread would find nothing.
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return n > 0 ? size_t(n) : 0;
}

void read_with_sysfile(benchmark::State &state, long flags, const std::string &name)
{
    // Taken after the file has been written, as the name comes in as an argument; the faults of
    // building the text stay out of the count.
    int64_t faults = page_faults();
    for (auto _ : state) {
        t_filehandle fh = nullptr;
        if (path_opensysfile(name.c_str(), 0, &fh, PATH_READ_PERM) != 0)
            state.SkipWithError("open failed");
        // A new empty handle for each pass, freed below, so that every iteration pays for growing
        // the block.
        t_handle h = sysmem_newhandle(0);
        if (sysfile_readtextfile(fh, h, 0, flags) != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(*h);
        // Counts the bytes after conversion. Dropping one byte of each CR LF turns the 8388662
        // bytes of the smaller file into 8253361, so bytes per second here and in
        // BM_ReadTextFile_FreadPlain, which counts the raw size, differ slightly for equal times.
        state.SetBytesProcessed(state.bytes_processed() + int64_t(sysmem_handlesize(h)));
        sysmem_freehandle(h);
        sysfile_close(fh);
    }
    count_faults(state, faults);
}

void BM_ReadTextFile_Sysfile_LF(benchmark::State &state)
{
    read_with_sysfile(state, TEXT_LB_NATIVE | TEXT_ENCODING_USE_FILE, text_file());
}
BENCHMARK(BM_ReadTextFile_Sysfile_LF)->Unit(benchmark::kMillisecond);

void BM_ReadTextFile_Sysfile_LF_Large(benchmark::State &state)
{
    read_with_sysfile(state, TEXT_LB_NATIVE | TEXT_ENCODING_USE_FILE, large_text_file());
}
BENCHMARK(BM_ReadTextFile_Sysfile_LF_Large)->Unit(benchmark::kMillisecond);

// The same file and line-ending flag as BM_ReadTextFile_Sysfile_LF, but without
// TEXT_ENCODING_USE_FILE; the gap between the two rows is what leaving that flag out costs.
void BM_ReadTextFile_Sysfile_LF_UTF8Check(benchmark::State &state)
{
    read_with_sysfile(state, TEXT_LB_NATIVE, text_file());
}
BENCHMARK(BM_ReadTextFile_Sysfile_LF_UTF8Check)->Unit(benchmark::kMillisecond);

// The floor for the stream reader: the bytes are copied unchanged, with no look at line endings.
void fread_plain(benchmark::State &state, const std::string &name)
{
    int64_t faults = page_faults();
    for (auto _ : state) {
        FILE *f = std::fopen(name.c_str(), "rb");
        std::string out;
        out.reserve(file_size(f)); // sized up front, as the stream reader sizes its handle
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
        state.SetBytesProcessed(state.bytes_processed() + int64_t(out.size()));
    }
    count_faults(state, faults);
}

void BM_ReadTextFile_FreadPlain(benchmark::State &state) { fread_plain(state, text_file()); }
BENCHMARK(BM_ReadTextFile_FreadPlain)->Unit(benchmark::kMillisecond);

void BM_ReadTextFile_FreadPlain_Large(benchmark::State &state) { fread_plain(state, large_text_file()); }
BENCHMARK(BM_ReadTextFile_FreadPlain_Large)->Unit(benchmark::kMillisecond);

void BM_ReadTextFile_FreadConvertLF(benchmark::State &state)
{
    const std::string &name = text_file();
    for (auto _ : state) {
        FILE *f = std::fopen(name.c_str(), "rb");
        std::string out;
        out.reserve(file_size(f)); // sized up front, as the stream reader sizes its handle
        char buf[4096];
        size_t n;
        // Set while the last byte seen was a CR. It lives outside the read loop, so a CR at the
        // end of one buffer still pairs with an LF at the start of the next.
        bool cr = false;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            for (size_t i = 0; i < n; i++) {
                char c = buf[i];
                // A CR gives the newline at once and an LF straight after it is dropped: "a\r\nb"
                // becomes "a\nb". A lone CR also becomes a newline, a lone LF is kept, and
                // "\r\r\n" gives two newlines.
                if (c == '\r') {
                    out += '\n';
                    cr = true;
                } else {
                    if (c != '\n' || !cr)
                        out += c;
                    cr = false;
                }
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
        state.SetBytesProcessed(state.bytes_processed() + int64_t(out.size()));
    }
}
BENCHMARK(BM_ReadTextFile_FreadConvertLF)->Unit(benchmark::kMillisecond);

void BM_LockFreeQueue_PushPop(benchmark::State &state)
{
    t_lockfreequeue *q = lockfreequeue_new(1024, 8);
    int64_t v = 0, out = 0;
    for (auto _ : state) {
        // One push and one pop in turn on one thread: the queue holds at most one value, so this
        // is the cost without contention or waiting.
        lockfreequeue_push(q, &v);
        lockfreequeue_pop(q, &out);
        benchmark::DoNotOptimize(out);
        v++;
    }
    lockfreequeue_free(q);
}
BENCHMARK(BM_LockFreeQueue_PushPop);

void BM_MutexDeque_PushPop(benchmark::State &state)
{
    std::mutex m;
    std::deque<int64_t> d;
    int64_t v = 0, out = 0;
    for (auto _ : state) {
        {
            // Locked and released separately for the push and the pop, to match the two separate
            // calls on the lock-free queue.
            std::lock_guard<std::mutex> hold(m);
            d.push_back(v);
        }
        {
            std::lock_guard<std::mutex> hold(m);
            out = d.front();
            d.pop_front();
        }
        benchmark::DoNotOptimize(out);
        v++;
    }
}
BENCHMARK(BM_MutexDeque_PushPop);

// Values handed over in one iteration. Starting and joining the producer fall inside the timed
// loop, and this many values spread that cost thin.
constexpr int64_t kHandOver = 100000;

// One producer thread, the benchmark thread consuming: the queue's real use.
void BM_LockFreeQueue_TwoThreads(benchmark::State &state)
{
    t_lockfreequeue *q = lockfreequeue_new(1024, 8);
    for (auto _ : state) {
        std::thread producer([q] {
            // The index moves on only when the push returns 0; otherwise the same value is tried
            // again, so none is skipped.
            for (int64_t i = 0; i < kHandOver;)
                if (lockfreequeue_push(q, &i) == 0)
                    i++;
        });
        int64_t got = 0, v = 0;
        // Spins until every value has been taken, which leaves the queue empty for the next
        // iteration.
        while (got < kHandOver)
            if (lockfreequeue_pop(q, &v) == 0)
                got++;
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kHandOver);
    lockfreequeue_free(q);
}
// Wall-clock time, since the work is shared with a producer thread whose processor time the
// benchmark thread's own clock would miss.
BENCHMARK(BM_LockFreeQueue_TwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutexDeque_TwoThreads(benchmark::State &state)
{
    std::mutex m;
    std::deque<int64_t> d;
    for (auto _ : state) {
        std::thread producer([&] {
            for (int64_t i = 0; i < kHandOver; i++) {
                std::lock_guard<std::mutex> hold(m);
                // The deque has no upper bound, so this producer never has to retry, unlike the
                // one above.
                d.push_back(i);
            }
        });
        int64_t got = 0;
        while (got < kHandOver) {
            // The lock is taken even when the deque turns out empty, so a waiting consumer
            // contends with the producer.
            std::lock_guard<std::mutex> hold(m);
            if (!d.empty()) {
                d.pop_front();
                got++;
            }
        }
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kHandOver);
}
BENCHMARK(BM_MutexDeque_TwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Removed after the last benchmark, since the files are shared between several of them.
    std::remove(text_file().c_str());
    std::remove(large_text_file().c_str());
    return 0;
}
