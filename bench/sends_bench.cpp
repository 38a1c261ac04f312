// The send path's cost a message: a million ints, floats, two-number lists and "foo" messages out of one outlet,
// inside a delivery as most sends are, to nothing, to a plain C-method receiver, and to that receiver's second
// inlet (a proxy), beside calling the receiver's methods directly in the same run. Counter "ratio" on each row
// but the baseline's: its processor time over the direct calls' for the same kind of message.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <ctime>
#include <string>

namespace {

// Messages in one iteration, not in one run. With a million of them, a row's milliseconds read
// directly as nanoseconds a message: 5 ms is 5 ns each.
constexpr long k_messages = 1000000;

// The values index k_kind_names, s_direct_ns and the outlet types in BM_Sends, and serve as
// benchmark arguments, so the order must match in all of them. K_KINDS is the count and stays
// last.
enum Kind { K_INT, K_FLOAT, K_LIST, K_FOO, K_KINDS };
const char *const k_kind_names[K_KINDS] = {"int", "float", "list", "foo"};
// Nanoseconds an iteration, left by BM_DirectCalls for BM_Sends. Zero means that the baseline has
// not run, for example because a filter left it out.
double s_direct_ns[K_KINDS] = {};

// Processor time of the calling thread alone: time spent preempted is not counted, and neither is
// work done on another thread.
double cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

struct t_sink {
    // Has to stay the first member, since the struct is handed to the kernel and cast as an
    // object.
    object s_ob;
    t_atom_long s_sum;
    long s_in;
    // Set only when BM_Sends makes a proxy; the clean-up there tests it for null.
    void *s_proxy;
};

void sink_int(t_sink *x, t_atom_long n)
{
    x->s_sum += n;
}
void sink_float(t_sink *x, double f)
{
    x->s_sum += (t_atom_long)f;
}
// Serves both "list" and "foo". It reads the first atom unchecked, so each message needs at least
// one: for i = 5 the list (5, 1) adds 2 + 5 = 7, and foo 5 adds 1 + 5 = 6.
void sink_gimme(t_sink *x, symbol *, long ac, atom *av)
{
    x->s_sum += ac + atom_getlong(av);
}

plixclass *sink_class()
{
    // The class is built on the first call and shared by every later run, so its name is used for
    // just one class.
    static plixclass *c = [] {
        plixclass *k = class_new("sendsbench_sink", nullptr, nullptr, (long)sizeof(t_sink), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(sink_int), "int", A_LONG, 0);
        class_addmethod(k, PLIX_METHOD(sink_float), "float", A_FLOAT, 0);
        class_addmethod(k, PLIX_METHOD(sink_gimme), "list", A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(sink_gimme), "foo", A_GIMME, 0);
        return k;
    }();
    return c;
}

/* The sender: its "bang", through its own start outlet, sends the million messages of kind f_kind. */
struct t_sender {
    object f_ob;
    t_outlet *f_out;
    Kind f_kind;
};

// One bang covers the whole million, so the cost of delivering the bang itself all but vanishes in
// the figure for a message.
void sender_bang(t_sender *x)
{
    atom pair[2];
    // Looked up once, outside the loop, so that the symbol table's cost is not charged to each
    // message.
    symbol *foo = gensym("foo");
    for (long i = 0; i < k_messages; i++) {
        // Chosen anew for each message, as in BM_DirectCalls, so both sides of the ratio carry the
        // cost of the switch.
        switch (x->f_kind) {
        case K_INT:
            outlet_int(x->f_out, i);
            break;
        case K_FLOAT:
            outlet_float(x->f_out, (double)i);
            break;
        case K_LIST:
            atom_setlong(pair, i);
            atom_setlong(pair + 1, 1);
            outlet_list(x->f_out, csym_list, 2, pair);
            break;
        default:
            atom_setlong(pair, i);
            outlet_anything(x->f_out, foo, 1, pair);
            break;
        }
    }
}

plixclass *sender_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("sendsbench_sender", nullptr, nullptr, (long)sizeof(t_sender), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(sender_bang), "bang", 0);
        return k;
    }();
    return c;
}

void BM_DirectCalls(benchmark::State &state)
{
    const Kind kind = (Kind)state.range(0);
    auto *x = (t_sink *)object_alloc(sink_class());
    double total = 0;
    for (auto _ : state) {
        const double t0 = cpu_ns();
        atom pair[2];
        symbol *foo = gensym("foo");
        for (long i = 0; i < k_messages; i++) {
            switch (kind) {
            case K_INT:
                sink_int(x, i);
                break;
            case K_FLOAT:
                sink_float(x, (double)i);
                break;
            default:
                atom_setlong(pair, i);
                atom_setlong(pair + 1, 1);
                sink_gimme(x, kind == K_LIST ? csym_list : foo, kind == K_LIST ? 2 : 1, pair);
                break;
            }
            // Makes the compiler treat memory as read and changed after each call. Without it the
            // inlined additions could be merged into a single sum and the baseline would shrink to
            // nothing.
            benchmark::ClobberMemory();
        }
        total += cpu_ns() - t0;
    }
    // The library may call this function several times while it settles the iteration count; the
    // last call's average is the one kept.
    s_direct_ns[kind] = state.iterations() ? total / (double)state.iterations() : 0;
    state.SetLabel(k_kind_names[kind]);
    benchmark::DoNotOptimize(x->s_sum);
    object_free(x);
}
// DenseRange includes its upper end, hence K_KINDS - 1. Registered ahead of BM_Sends so that the
// baselines are there when the ratios are worked out.
BENCHMARK(BM_DirectCalls)->DenseRange(0, K_KINDS - 1)->Unit(benchmark::kMillisecond);

/* to: 0 nothing, 1 the receiver, 2 its proxy inlet. */
void BM_Sends(benchmark::State &state)
{
    const Kind kind = (Kind)state.range(0);
    const long to = state.range(1);
    // "foo" goes out through outlet_anything, so its outlet is given no message type.
    static const char *const types[K_KINDS] = {"int", "float", "list", nullptr};
    auto *sender = (t_sender *)object_alloc(sender_class());
    auto *x = (t_sink *)object_alloc(sink_class());
    // An outlet with no owner. Its bang reaches sender_bang as an ordinary message, which puts the
    // million sends inside a delivery; it is freed by hand below.
    t_outlet *start = bangout(nullptr);
    if (!sender || !x || !start) {
        state.SkipWithError("no sender or receiver");
        return;
    }
    sender->f_out = outlet_new(sender, types[kind]);
    sender->f_kind = kind;
    if (to == 2)
        x->s_proxy = proxy_new(x, 1, &x->s_in);
    object *dest = to == 2 ? (object *)x->s_proxy : &x->s_ob;
    // outlet_add answers nonzero on failure. When to is 0 the last part is skipped and the
    // sender's outlet is left unconnected, which is the "to nothing" case.
    if (!sender->f_out || outlet_add(start, &sender->f_ob) != 0 || (to && (!dest || outlet_add(sender->f_out, dest)))) {
        state.SkipWithError("not connected");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double t0 = cpu_ns();
        outlet_bang(start);
        total += cpu_ns() - t0;
    }
    const double per = state.iterations() ? total / (double)state.iterations() : 0;
    // If the direct calls took 4 ms and the sends 12 ms, the ratio is 3. Without a baseline the
    // counter is left out rather than dividing by zero.
    if (s_direct_ns[kind] > 0)
        state.counters["ratio"] = per / s_direct_ns[kind];
    state.SetLabel(std::string(k_kind_names[kind]) + (to == 0   ? " to nothing"
                                                      : to == 1 ? " to the receiver"
                                                                : " to its proxy"));
    benchmark::DoNotOptimize(x->s_sum);
    // Freed from the sending end: the start outlet, the sender, the proxy and last the receiver,
    // because the proxy was given the receiver and the address of its s_in.
    freeobject((object *)start);
    object_free(sender);
    if (x->s_proxy)
        proxy_delete(x->s_proxy);
    object_free(x);
}
BENCHMARK(BM_Sends)->ArgsProduct({{K_INT, K_FLOAT, K_LIST, K_FOO}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
