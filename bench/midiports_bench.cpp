// MIDI input from four driver threads to the input objects' outlets, against the same byte vectors pushed by
// four threads through a mutex-guarded std::deque to one reader, in the same run. Ours: each thread queues
// note packets on a port of its own (sysmidi_enqbigpacket, the drivers' call); the reader is the scheduler's
// poll, which hands each packet to a notein of that port, whose pitch outlet counts it. Counter "ratio" on our
// row: its time over the deque's (target: within 2). Counter "allocs": blocks made per thousand packets once
// warm (target: 0, packets of up to 16 bytes allocate nothing).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "devices/midi/sysmidi.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/midi/midiports.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr long kPerThread = 25000;
double s_dequeNs = 0;

double wall_ns()
{
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BM_MutexDeque(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        std::mutex lock;
        std::deque<std::vector<unsigned char>> queue;
        const double start = wall_ns();
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; t++)
            producers.emplace_back([&, t] {
                for (long i = 0; i < kPerThread; i++) {
                    std::vector<unsigned char> bytes{0x90, (unsigned char)(i & 127), (unsigned char)(t + 1)};
                    std::lock_guard<std::mutex> hold(lock);
                    queue.push_back(std::move(bytes));
                }
            });
        long taken = 0, sum = 0;
        while (taken < kThreads * kPerThread) {
            std::vector<unsigned char> bytes;
            {
                std::lock_guard<std::mutex> hold(lock);
                if (queue.empty())
                    continue;
                bytes = std::move(queue.front());
                queue.pop_front();
            }
            sum += bytes[1];
            taken++;
        }
        for (std::thread &p : producers)
            p.join();
        total += wall_ns() - start;
        benchmark::DoNotOptimize(sum);
    }
    s_dequeNs = state.iterations() ? total / (double)state.iterations() : 0;
    state.SetItemsProcessed((int64_t)state.iterations() * kThreads * kPerThread);
}
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

/* Counts what reaches it. */
struct t_counter {
    object c_ob;
    long c_count;
};
plixclass *s_counter = nullptr;

void counter_int(t_counter *x, t_atom_long)
{
    x->c_count++;
}

/* The four input ports: the loopback's two and two more pairs made on request. */
std::vector<t_midiportinfo *> ports()
{
    std::vector<t_midiportinfo *> out;
    for (int i = 1; i <= kThreads; i++) {
        const std::string name = "from loopback " + std::to_string(i);
        if (!sysmidi_nametoport(gensym(name.c_str()), 1)) {
            atom av[2];
            atom_setsym(av, gensym(name.c_str()));
            atom_setsym(av + 1, gensym("loopback"));
            typedmess(sysmidi_getinstance(), gensym("createinport"), 2, av);
        }
        out.push_back(sysmidi_nametoport(gensym(name.c_str()), 1));
    }
    return out;
}

void BM_DriverThreadsToOutlets(benchmark::State &state)
{
    if (!s_counter) {
        s_counter = class_new("midiports_bench_counter", nullptr, nullptr, (long)sizeof(t_counter), nullptr, 0);
        class_addmethod(s_counter, PLIX_METHOD(counter_int), "int", A_LONG, 0);
    }
    std::vector<t_midiportinfo *> in = ports();
    auto *count = static_cast<t_counter *>(object_alloc(s_counter));
    std::vector<object *> objects;
    for (t_midiportinfo *p : in) {
        if (!p) {
            state.SkipWithError("no input port");
            return;
        }
        atom a;
        atom_setsym(&a, p->p_name);
        auto *o = static_cast<object *>(object_new_typed(csym_box, gensym("notein"), 1, &a));
        if (!o || outlet_add(static_cast<t_outlet *>(outlet_nth(o, 0)), &count->c_ob) != 0) {
            state.SkipWithError("no notein");
            return;
        }
        objects.push_back(o);
    }
    t_critical region = scheduler_get_timer_critical(scheduler_getglobal());
    auto run = [&]() {
        count->c_count = 0;
        std::vector<std::thread> drivers;
        for (int t = 0; t < kThreads; t++)
            drivers.emplace_back([&, t] {
                for (long i = 0; i < kPerThread; i++) {
                    const unsigned char note[3] = {0x90, (unsigned char)(i & 127), (unsigned char)(t + 1)};
                    sysmidi_enqbigpacket(in[(size_t)t], note, 3, 1, 0);
                }
            });
        critical_enter(region);
        while (count->c_count < kThreads * kPerThread) {
            double now = systimer_gettime();
            sched_takepoll(1, &now);
        }
        critical_exit(region);
        for (std::thread &d : drivers)
            d.join();
    };
    run();   // warm: the ring at the size a burst needs, the copies' pool filled
    const t_atom_long blocks = sysmidi_packetblocks() + midiin_copyblocks();
    double total = 0;
    for (auto _ : state) {
        const double start = wall_ns();
        run();
        total += wall_ns() - start;
    }
    const double per = state.iterations() ? total / (double)state.iterations() : 0;
    if (s_dequeNs > 0)
        state.counters["ratio"] = per / s_dequeNs;
    const double packets = (double)state.iterations() * kThreads * kPerThread;
    state.counters["allocs"] = packets > 0 ? (double)(sysmidi_packetblocks() + midiin_copyblocks() - blocks) *
                                                 1000.0 / packets
                                           : 0;
    state.SetItemsProcessed((int64_t)packets);
    for (object *o : objects)
        object_free(o);
    object_free(count);
}
BENCHMARK(BM_DriverThreadsToOutlets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
