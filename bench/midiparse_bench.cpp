// midiparse over 10 MB of mixed MIDI (notes, poly pressure, controllers, programs, aftertouch, pitch bend, with
// and without running status, a few system bytes) against a plain switch that decodes the same bytes into the
// same values, in the same run. Each byte reaches midiparse through a cord from an "int" outlet, inside a
// delivery as midiin's bytes are; midiparse's own outlets are unconnected. Counter "ratio" on the midiparse
// row: its processor time over the switch's (target: within 3). Most of midiparse's time is the kernel's
// outlet calls (about four per message), which the switch does not make.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <ctime>
#include <cstdint>
#include <random>
#include <vector>

namespace {

const std::vector<uint8_t> &stream()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        const size_t size = 10u * 1024 * 1024;
        b.reserve(size + 4);
        std::mt19937 rng(7);
        while (b.size() < size) {
            const unsigned r = rng();
            const unsigned kind = (r >> 4) % 8;
            if (kind == 7) {   // a system byte now and then
                b.push_back((uint8_t)(0xF8 + (r & 7)));
                continue;
            }
            if ((r >> 8) % 4 != 0)   // a new status three times in four, else running status
                b.push_back((uint8_t)(0x80 + kind * 16 + (r & 15)));
            b.push_back((uint8_t)((r >> 12) & 127));
            if (kind != 4 && kind != 5)
                b.push_back((uint8_t)((r >> 20) & 127));
        }
        return b;
    }();
    return bytes;
}

double s_switchNs = 0;   // the baseline's time per pass

/* The thread's own processor time: the machine's other work does not count. */
double cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

/* The same decoding as midiparse, with its values summed instead of sent. */
int64_t plain_switch(const std::vector<uint8_t> &bytes)
{
    int64_t sum = 0, status = -1, pending = -1;
    for (uint8_t n : bytes) {
        if (n >= 128) {
            status = n;
            pending = -1;
            continue;
        }
        if (status < 0 || status >= 240)
            continue;
        const int64_t ch = (status & 15) + 1;
        switch (status & 240) {
        case 128:
        case 144:
        case 160:
        case 176:
        case 224:
            if (pending < 0) {
                pending = n;
                break;
            }
            sum += ch + pending + n + status;
            pending = -1;
            break;
        default:
            sum += ch + n + status;
            break;
        }
    }
    return sum;
}

void BM_PlainSwitch(benchmark::State &state)
{
    const auto &bytes = stream();
    double total = 0;
    for (auto _ : state) {
        const double start = cpu_ns();
        benchmark::DoNotOptimize(plain_switch(bytes));
        total += cpu_ns() - start;
    }
    s_switchNs = state.iterations() ? total / (double)state.iterations() : 0;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_PlainSwitch)->Unit(benchmark::kMillisecond);

/* The bytes' source: on "bang" it sends every byte of the stream through its byte outlet, as one message
   handled by the scheduler sends on; the bang comes through its own second outlet, so that the bytes go out
   inside a delivery, as midiin's do when the scheduler's MIDI dispatch calls it. */
struct t_feeder {
    object f_ob;
    t_outlet *f_bytes;
    t_outlet *f_start;
};
plixclass *s_feeder_class = nullptr;

void feeder_bang(t_feeder *x)
{
    for (uint8_t n : stream())
        outlet_int(x->f_bytes, n);
}

void *feeder_new(symbol *, long, atom *)
{
    auto *x = (t_feeder *)object_alloc(s_feeder_class);
    if (x) {
        x->f_start = outlet_new(x, nullptr);
        x->f_bytes = outlet_new(x, "int");
    }
    return x;
}

void BM_MidiParse(benchmark::State &state)
{
    if (!s_feeder_class) {
        s_feeder_class = class_new("midiparse_bench_feeder", PLIX_METHOD(feeder_new), nullptr,
                                   (long)sizeof(t_feeder), nullptr, A_GIMME, 0);
        class_addmethod(s_feeder_class, PLIX_METHOD(feeder_bang), "bang", 0);
        class_register(csym_nobox, s_feeder_class);
    }
    atom args[2];
    atom_setsym(args, gensym("@hires"));
    atom_setlong(args + 1, 2);
    auto *x = (object *)object_new_typed(csym_box, gensym("midiparse"), 2, args);
    auto *feeder = (t_feeder *)object_new_typed(csym_nobox, gensym("midiparse_bench_feeder"), 0, nullptr);
    if (!x || !feeder || outlet_add(feeder->f_bytes, x) != 0 || outlet_add(feeder->f_start, (object *)feeder) != 0) {
        state.SkipWithError("no midiparse object or feeder");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double start = cpu_ns();
        outlet_bang(feeder->f_start);
        total += cpu_ns() - start;
    }
    const double per = state.iterations() ? total / (double)state.iterations() : 0;
    if (s_switchNs > 0)
        state.counters["ratio"] = per / s_switchNs;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)stream().size());
    object_free(feeder);
    object_free(x);
}
BENCHMARK(BM_MidiParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
