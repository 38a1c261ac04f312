// Evaluating "$f1 * 2 + sin($f2) / 3" a million times through the expression C interface, against the same
// expression compiled by the C++ compiler in the same run. Each run also counts the allocations made while
// evaluating (the allocator and operator new are wrapped at link time): the counter
// "allocs_per_eval" must stay 0.
#include <benchmark/benchmark.h>

#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "plix_startup.h"

#include <atomic>
#include <cmath>
#include <cstddef>

namespace {
std::atomic<long> s_allocs{0};
}

#ifdef EXPR_BENCH_WRAP_MI
extern "C" {
void *__real_mi_malloc(size_t n);
void *__real_mi_zalloc(size_t n);
void *__real_mi_realloc(void *p, size_t n);
void *__wrap_mi_malloc(size_t n) { s_allocs++; return __real_mi_malloc(n); }
void *__wrap_mi_zalloc(size_t n) { s_allocs++; return __real_mi_zalloc(n); }
void *__wrap_mi_realloc(void *p, size_t n) { s_allocs++; return __real_mi_realloc(p, n); }
}
#else
extern "C" {
void *__real_malloc(size_t n);
void *__real_calloc(size_t n, size_t m);
void *__real_realloc(void *p, size_t n);
void *__wrap_malloc(size_t n) { s_allocs++; return __real_malloc(n); }
void *__wrap_calloc(size_t n, size_t m) { s_allocs++; return __real_calloc(n, m); }
void *__wrap_realloc(void *p, size_t n) { s_allocs++; return __real_realloc(p, n); }
}
#endif

// operator new (its mangled name), also wrapped at link time.
extern "C" {
void *__real__Znwm(size_t n);
void *__wrap__Znwm(size_t n) { s_allocs++; return __real__Znwm(n); }
}

namespace {

const long kEvals = 1000000;

void BM_ExprEval(benchmark::State &state)
{
    atom text;
    atom_setsym(&text, gensym("$f1 * 2 + sin($f2) / 3"));
    const long compiling = s_allocs.load();
    struct _expr *x = expr_new(1, &text, nullptr);
    if (!x) {
        state.SkipWithError("the expression did not compile");
        return;
    }
    atom args[2], r;
    double sum = 0;
    long allocs = 0;
    for (auto _ : state) {
        const long before = s_allocs.load();
        for (long i = 0; i < kEvals; i++) {
            atom_setfloat(args, (double)i * 0.001);
            atom_setfloat(args + 1, 0.5);
            expr_eval(x, 2, args, &r);
            sum += r.a_w.w_float;
        }
        allocs += s_allocs.load() - before;
    }
    benchmark::DoNotOptimize(sum);
    // Compiling does allocate: a non-zero count here shows the counter sees the kernel's allocations.
    state.counters["allocs_to_compile"] = (double)(s_allocs.load() - compiling);
    state.counters["allocs_per_eval"] = (double)allocs / ((double)kEvals * (double)state.iterations());
    object_free(x);
}
BENCHMARK(BM_ExprEval)->Unit(benchmark::kMillisecond);

// The baseline: the same expression compiled by the C++ compiler, its inputs opaque so nothing folds.
void BM_CppBaseline(benchmark::State &state)
{
    double sum = 0;
    for (auto _ : state) {
        for (long i = 0; i < kEvals; i++) {
            double f1 = (double)i * 0.001, f2 = 0.5;
            benchmark::DoNotOptimize(f1);
            benchmark::DoNotOptimize(f2);
            sum += f1 * 2 + std::sin(f2) / 3;
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CppBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
