// Recording 100,000 edits of one value through a patcher's editing controller (moves of one box have this
// shape: one undo and one do invocation of one number per edit), coalesced in runs of ten into 10,000 steps,
// then undoing all of them; against the same records kept in a plain std::vector and replayed backwards by
// the same message call, in the same run. Each run also counts the bytes and blocks allocated while recording
// (the allocator and operator new are wrapped at link time): "bytes_per_edit" and "allocs_per_edit".
#include <benchmark/benchmark.h>

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"
#include "plix_startup.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace {
std::atomic<long> s_allocs{0};
std::atomic<long> s_bytes{0};

void counted(size_t n)
{
    s_allocs++;
    s_bytes += (long)n;
}
} // namespace

extern "C" {
#ifdef UNDO_BENCH_WRAP_MI
void *__real_mi_malloc(size_t n);
void *__real_mi_zalloc(size_t n);
void *__real_mi_realloc(void *p, size_t n);
void *__wrap_mi_malloc(size_t n) { counted(n); return __real_mi_malloc(n); }
void *__wrap_mi_zalloc(size_t n) { counted(n); return __real_mi_zalloc(n); }
void *__wrap_mi_realloc(void *p, size_t n) { counted(n); return __real_mi_realloc(p, n); }
#else
void *__real_malloc(size_t n);
void *__real_calloc(size_t n, size_t m);
void *__real_realloc(void *p, size_t n);
void *__wrap_malloc(size_t n) { counted(n); return __real_malloc(n); }
void *__wrap_calloc(size_t n, size_t m) { counted(n * m); return __real_calloc(n, m); }
void *__wrap_realloc(void *p, size_t n) { counted(n); return __real_realloc(p, n); }
#endif
void *__real__Znwm(size_t n);
void *__wrap__Znwm(size_t n) { counted(n); return __real__Znwm(n); }
}

namespace {

const long kEdits = 100000;
const long kRun = 10;   // edits per coalesced step

/* The edited thing: one number, set by the message "set". */
struct target {
    object ob;
    t_atom_long value;
};

plixclass *s_target = nullptr;

void target_set(target *t, symbol *, long argc, atom *argv)
{
    t->value = argc > 0 ? atom_getlong(argv) : 0;
}

target *target_new()
{
    if (!s_target) {
        s_target = class_new("undobench_target", nullptr, nullptr, (long)sizeof(target), nullptr, 0);
        class_addmethod(s_target, PLIX_METHOD(target_set), "set", A_GIMME, 0);
    }
    auto *t = static_cast<target *>(object_alloc(s_target));
    t->value = 0;
    return t;
}

long same_target(t_invocation *a, t_invocation *b)
{
    return a->i_target == b->i_target && a->i_selector == b->i_selector;
}

void *target_key(t_invocation *inv)
{
    return inv->i_target;
}

double s_now = 0;

t_invocation *set_inv(target *t, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    return invocation_new(&t->ob, gensym("set"), 1, &a);
}

void BM_UndoController(benchmark::State &state)
{
    g_jpatchercontroller_seams.now = [] { return s_now; };
    auto *p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    target *t = target_new();
    double bytes = 0, allocs = 0;
    for (auto _ : state) {
        t_jpatchercontroller *c = jpatchercontroller_new(p);
        t->value = 0;
        const long a0 = s_allocs.load(), b0 = s_bytes.load();
        for (long i = 1; i <= kEdits; i++) {
            s_now += (i % kRun == 1) ? 1000.0 : 20.0;   // a new step every kRun edits
            jpatchercontroller_begintransaction(c, "Move");
            undoable_command_add_undo_invocation(c->c_opencommand, set_inv(t, t->value), same_target, target_key);
            undoable_command_add_do_invocation(c->c_opencommand, set_inv(t, i), same_target, target_key);
            t->value = i;
            jpatchercontroller_endtransaction(c);
        }
        allocs = (double)(s_allocs.load() - a0);
        bytes = (double)(s_bytes.load() - b0);
        while (jpatchercontroller_undo(c) == 0) {
        }
        if (t->value != 0)
            state.SkipWithError("undo did not restore the first state");
        object_free(c);
    }
    state.counters["bytes_per_edit"] = bytes / kEdits;
    state.counters["allocs_per_edit"] = allocs / kEdits;
    object_free(t);
    object_free(p);
    g_jpatchercontroller_seams.now = nullptr;
}
BENCHMARK(BM_UndoController)->Unit(benchmark::kMillisecond);

/* The baseline: the same two records per edit in a vector, replayed backwards by the same message call. */
struct record {
    object *target;
    symbol *selector;
    long argc;
    atom argv[1];
};

void BM_UndoVectorBaseline(benchmark::State &state)
{
    target *t = target_new();
    symbol *set = gensym("set");
    double bytes = 0, allocs = 0;
    for (auto _ : state) {
        std::vector<record> undo;
        std::vector<record> redo;
        t->value = 0;
        const long a0 = s_allocs.load(), b0 = s_bytes.load();
        for (long i = 1; i <= kEdits; i++) {
            record u{&t->ob, set, 1, {}};
            atom_setlong(u.argv, t->value);
            undo.push_back(u);
            record d{&t->ob, set, 1, {}};
            atom_setlong(d.argv, i);
            redo.push_back(d);
            t->value = i;
        }
        allocs = (double)(s_allocs.load() - a0);
        bytes = (double)(s_bytes.load() - b0);
        atom rv;
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            object_method_typed(it->target, it->selector, it->argc, it->argv, &rv);
        if (t->value != 0)
            state.SkipWithError("the replay did not restore the first state");
        benchmark::DoNotOptimize(redo.data());
    }
    state.counters["bytes_per_edit"] = bytes / kEdits;
    state.counters["allocs_per_edit"] = allocs / kEdits;
    object_free(t);
}
BENCHMARK(BM_UndoVectorBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    plix_startup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
