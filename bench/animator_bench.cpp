// The patcher animator with 1,000 tasks (and with one): one tick (every task's "animate" called with its progress) against
// the same 1,000 "animate" methods called directly in a loop, each with its own progress worked out from
// its start and duration, in the same run. The tasks are long enough never to finish while measured.
#include <benchmark/benchmark.h>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"

#include "bench_main.h"

#include <vector>

namespace {

constexpr double kDuration = 1e12;

/* The object keeps its own start and duration for the direct calls, which work out each one's progress as
   the animator does. */
struct t_animated {
    object ob;
    double sum;
    double start;
    double duration;
};

__attribute__((noinline)) void *animated_animate(t_animated *x, void *context, long done, double progress,
                                                 double duration)
{
    x->sum += progress + (double)done + (context ? 1 : 0) + duration * 0;
    benchmark::DoNotOptimize(x->sum);
    return nullptr;
}

plixclass *animated_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("animbench_animated", nullptr, nullptr, (long)sizeof(t_animated), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(animated_animate), "animate", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

struct Tasks {
    explicit Tasks(int count)
    {
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        animator = jpatcheranimator_get(patcher);
        for (int i = 0; i < count; ++i) {
            auto *o = static_cast<t_animated *>(object_alloc(animated_class()));
            o->sum = 0;
            o->start = systimer_gettime();
            o->duration = kDuration;
            objects.push_back(o);
            jpatcheranimator_addtask(animator, o, o, kDuration);
        }
        start = systimer_gettime();
    }
    ~Tasks()
    {
        object_free(patcher);
        for (t_animated *o : objects)
            object_free(o);
    }
    t_jpatcher *patcher = nullptr;
    t_jpatcheranimator *animator = nullptr;
    std::vector<t_animated *> objects;
    double start = 0;
};

void BM_AnimatorTick(benchmark::State &state)
{
    const int count = (int)state.range(0);
    Tasks t(count);
    double now = t.start;
    for (auto _ : state) {
        now += 33;
        benchmark::DoNotOptimize(jpatcheranimator_tick(t.animator, now));
    }
    if (jpatcheranimator_taskcount(t.animator) != count)
        state.SkipWithError("tasks ended while measured");
}
// 1,000 tasks, and one: what a tick costs whatever its tasks (the clock scheduled again).
BENCHMARK(BM_AnimatorTick)->Arg(1000)->Arg(1);

void BM_DirectAnimateCalls(benchmark::State &state)
{
    Tasks t((int)state.range(0));
    double now = t.start;
    for (auto _ : state) {
        now += 33;
        for (t_animated *o : t.objects)
            animated_animate(o, o, 0, (now - o->start) / o->duration, o->duration);
    }
}
BENCHMARK(BM_DirectAnimateCalls)->Arg(1000)->Arg(1);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
