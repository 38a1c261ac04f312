// A controller event's road to its parameters through a mapping table, against setting the same parameters by
// name directly (the same call through the same access record). 10,000 events of one controller into tables with 1, 10 and 100 mappings on that source
// (curve and steps applied, values set by long name); the baseline sets the same parameters by name with the
// same values. The time per mapping should stay within three times the plain set. A second run delivers the
// events from a thread of their own while this thread stores and deletes other mappings of the same table all
// along: every event must reach every mapping (the "lost" counter stays 0). The "InAPass" pair delivers the same
// events from inside a scheduler pass, where MIDI input reaches the mappings in the running system.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "kernel/objects/class.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_map_table.h"

#include <atomic>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr long k_events = 10000;

/* Parameters by long name, as a hub answers them. */
struct Params {
    std::unordered_map<symbol *, double> values;
    std::atomic<long> sets{0};
    static long get(void *ctx, symbol *name, t_parameter_map_target *out)
    {
        auto *self = (Params *)ctx;
        auto it = self->values.find(name);
        if (it == self->values.end())
            return -1;
        *out = {1, 0, 0.0, 100.0, it->second, it->second / 100.0};
        return 0;
    }
    static long set(void *ctx, symbol *name, double v)
    {
        auto *self = (Params *)ctx;
        auto it = self->values.find(name);
        if (it == self->values.end())
            return -1;
        it->second = v;
        self->sets.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
};

std::vector<symbol *> names(long n)
{
    std::vector<symbol *> out;
    for (long i = 0; i < n; ++i)
        out.push_back(gensym(("param" + std::to_string(i)).c_str()));
    return out;
}

t_parameter_map_table *mapped(Params &ps, const std::vector<symbol *> &dst, symbol *src)
{
    const t_parameter_map_access acc = {Params::get, Params::set, &ps};
    t_parameter_map_table *t = parameter_map_table_new(nullptr, &acc);
    for (symbol *d : dst) {
        ps.values[d] = 0;
        t_parameter_mapinfo m;
        parameter_mapinfo_init(&m, nullptr);
        m.srctype = gensym("midi");
        m.srcname = src;
        m.dstname = d;
        m.zod = 100;
        m.steps = 128;
        m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
        parameter_map_table_store(t, &m);
    }
    return t;
}

void BM_MappedEvents(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Params ps;
    const std::vector<symbol *> dst = names(n);
    symbol *src = gensym("7.ctrl.0.chan.midi"), *midi = gensym("midi");
    t_parameter_map_table *t = mapped(ps, dst, src);
    for (auto _ : state) {
        for (long e = 0; e < k_events; ++e) {
            const long raw = e & 127;
            parameter_map_table_event(t, midi, src, raw, raw / 127.0, -1);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_events * n);
    parameter_map_table_free(t);
}
BENCHMARK(BM_MappedEvents)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SetByNameBaseline(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Params ps;
    const std::vector<symbol *> dst = names(n);
    for (symbol *d : dst)
        ps.values[d] = 0;
    // the same call the table makes, through the same access record
    t_parameter_map_access acc = {Params::get, Params::set, &ps};
    benchmark::DoNotOptimize(acc);
    for (auto _ : state) {
        for (long e = 0; e < k_events; ++e) {
            const double v = 100.0 * (double)(e & 127) / 127.0;
            for (symbol *d : dst)
                acc.set(acc.ctx, d, v);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * k_events * n);
}
BENCHMARK(BM_SetByNameBaseline)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

/* Runs fn inside one pass of the global scheduler, as the scheduler hands MIDI input on. */
struct PassRun {
    object ob;   // not an object: the clock owns nothing
    std::function<void()> fn;
    bool done = false;
};

void pass_run_tick(PassRun *r)
{
    r->fn();
    r->done = true;
}

bool in_a_pass(const std::function<void()> &fn)
{
    PassRun r{};
    r.fn = fn;
    t_clock *c = clock_new_withscheduler(&r, PLIX_METHOD(pass_run_tick), scheduler_getglobal());
    if (!c)
        return false;
    clock_fdelay(c, 0);
    t_critical region = scheduler_get_timer_critical(scheduler_getglobal());
    critical_enter(region);
    for (int tries = 0; !r.done && tries < 1000; ++tries) {
        double now = systimer_gettime() + 1;
        sched_takepoll(1, &now);
    }
    critical_exit(region);
    clock_free(c);
    return r.done;
}

void BM_MappedEventsInAPass(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Params ps;
    const std::vector<symbol *> dst = names(n);
    symbol *src = gensym("7.ctrl.0.chan.midi"), *midi = gensym("midi");
    t_parameter_map_table *t = mapped(ps, dst, src);
    for (auto _ : state) {
        const bool ran = in_a_pass([&] {
            for (long e = 0; e < k_events; ++e) {
                const long raw = e & 127;
                parameter_map_table_event(t, midi, src, raw, raw / 127.0, -1);
            }
        });
        if (!ran) {
            state.SkipWithError("the scheduler ran no pass");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * k_events * n);
    parameter_map_table_free(t);
}
BENCHMARK(BM_MappedEventsInAPass)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SetByNameBaselineInAPass(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Params ps;
    const std::vector<symbol *> dst = names(n);
    for (symbol *d : dst)
        ps.values[d] = 0;
    t_parameter_map_access acc = {Params::get, Params::set, &ps};
    benchmark::DoNotOptimize(acc);
    for (auto _ : state) {
        const bool ran = in_a_pass([&] {
            for (long e = 0; e < k_events; ++e) {
                const double v = 100.0 * (double)(e & 127) / 127.0;
                for (symbol *d : dst)
                    acc.set(acc.ctx, d, v);
            }
        });
        benchmark::ClobberMemory();
        if (!ran) {
            state.SkipWithError("the scheduler ran no pass");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * k_events * n);
}
BENCHMARK(BM_SetByNameBaselineInAPass)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_MappedEventsWhileEditing(benchmark::State &state)
{
    const long n = (long)state.range(0);
    Params ps;
    const std::vector<symbol *> dst = names(n);
    symbol *src = gensym("7.ctrl.0.chan.midi"), *midi = gensym("midi");
    t_parameter_map_table *t = mapped(ps, dst, src);
    symbol *other = gensym("9.ctrl.0.chan.midi"), *edited = gensym("edited");
    long lost = 0, edits = 0;
    for (auto _ : state) {
        ps.sets = 0;
        std::atomic<bool> done{false};
        std::thread events([&] {
            for (long e = 0; e < k_events; ++e) {
                const long raw = e & 127;
                parameter_map_table_event(t, midi, src, raw, raw / 127.0, -1);
            }
            done = true;
        });
        while (!done) {
            t_parameter_mapinfo m;
            parameter_mapinfo_init(&m, nullptr);
            m.srctype = midi;
            m.srcname = other;
            m.dstname = edited;
            parameter_map_table_store(t, &m);
            parameter_map_table_delete(t, midi, edited);
            edits += 2;
        }
        events.join();
        lost += k_events * n - ps.sets.load();
    }
    state.counters["lost"] = (double)lost;
    state.counters["edits"] = benchmark::Counter((double)edits, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * k_events * n);
    if (lost)
        state.SkipWithError("events were lost while the table was edited");
    parameter_map_table_free(t);
}
BENCHMARK(BM_MappedEventsWhileEditing)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
