// Memory blocks against the C library heap they sit on, and handles against a plain realloc-grown buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "plix_startup.h"
#include "kernel/memory/sysmem.h"

// Times allocation and release of small blocks, then growth by repeated appending, each through
// the sysmem calls and through the C library. The paired benchmarks use the same sizes and step
// counts, so their rows compare directly. Passing the pointer to DoNotOptimize keeps the compiler
// from removing an allocation whose contents are never used.
static void BM_SysmemNewFree(benchmark::State &state)
{
    const t_ptr_size size = (t_ptr_size)state.range(0);
    for (auto _ : state) {
        t_ptr p = sysmem_newptr(size);
        benchmark::DoNotOptimize(p);
        sysmem_freeptr(p);
    }
}
BENCHMARK(BM_SysmemNewFree)->Arg(16)->Arg(32)->Arg(128);

static void BM_MallocFree(benchmark::State &state)
{
    const size_t size = (size_t)state.range(0);
    for (auto _ : state) {
        void *p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(32)->Arg(128);

// Appending 16 bytes at a time to a handle, against growing a plain block with realloc.
static void BM_HandleAppend(benchmark::State &state)
{
    char chunk[16];
    std::memset(chunk, 'x', sizeof chunk);
    for (auto _ : state) {
        // Starts empty and ends at 256 * 16 = 4096 bytes, the same as the realloc version.
        t_handle h = sysmem_newhandle(0);
        for (int i = 0; i < 256; i++)
            sysmem_ptrandhand(chunk, h, sizeof chunk);
        benchmark::DoNotOptimize(*h);
        sysmem_freehandle(h);
    }
}
BENCHMARK(BM_HandleAppend);

static void BM_ReallocAppend(benchmark::State &state)
{
    char chunk[16];
    std::memset(chunk, 'x', sizeof chunk);
    for (auto _ : state) {
        // size starts at 0 and ignores this one byte, so the first append writes at offset 0 of a
        // 16-byte block; the last grows 4080 to 4096.
        char *p = static_cast<char *>(std::malloc(1));
        size_t size = 0;
        for (int i = 0; i < 256; i++) {
            p = static_cast<char *>(std::realloc(p, size + sizeof chunk));
            std::memcpy(p + size, chunk, sizeof chunk);
            size += sizeof chunk;
        }
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_ReallocAppend);

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
