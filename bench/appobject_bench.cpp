// Application-object dispatch: 100,000 messages to "plix" through the typed dispatch (typedmess and
// object_method_typed, as patchers and kernel code send them) beside 100,000 direct calls of the same
// handler. Two handlers: "jargon" (a free list: a dictionary look-up) and "setactionpath" (one optional
// typed symbol, which the dispatch converts and pads).
#include <benchmark/benchmark.h>

#include "app/appobject/appobject.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "plix_startup.h"

namespace {

// The loops below each send this many messages per iteration, and SetItemsProcessed multiplies by
// the same constant, so the reported rate is per message: 3 iterations count as 300,000 items.
constexpr int kMessages = 100000;

// Reads the object bound to the symbol at the time of the call, so it has a use only after
// plix_startup. The benchmarks call it before their timed loops, which keeps the symbol look-up
// out of the figures.
object *app()
{
    return gensym("plix")->s_thing;
}

struct jargon_setup {
    atom word;
    // Sends the word and its definition as one two-atom message, then keeps the word alone as the
    // argument the look-ups pass.
    jargon_setup()
    {
        atom def[2];
        atom_setsym(def, gensym("benchword"));
        atom_setsym(def + 1, gensym("a word the benchmark looks up"));
        typedmess(app(), gensym("definejargon"), 2, def);
        atom_setsym(&word, gensym("benchword"));
    }
};

atom *jargon_word()
{
    // Built on the first call, not at program load, because the constructor sends a message to the
    // application object and main must have started the system by then. Being static, it defines
    // the word once and the returned pointer stays valid for every benchmark.
    static jargon_setup s;
    return &s.word;
}

void BM_Jargon_Direct(benchmark::State &state)
{
    t_plix *x = plix_get();
    symbol *s = gensym("jargon");
    atom *word = jargon_word();
    for (auto _ : state)
        for (int i = 0; i < kMessages; i++) {
            plix_jargon(x, s, 1, word);
            // The loop keeps no result, so this makes the compiler assume memory is read and
            // changed after each call.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_Jargon_Direct);

void BM_Jargon_Typedmess(benchmark::State &state)
{
    object *x = app();
    symbol *s = gensym("jargon");
    atom *word = jargon_word();
    for (auto _ : state)
        for (int i = 0; i < kMessages; i++)
            benchmark::DoNotOptimize(typedmess(x, s, 1, word));
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_Jargon_Typedmess);

void BM_Jargon_ObjectMethodTyped(benchmark::State &state)
{
    object *x = app();
    symbol *s = gensym("jargon");
    atom *word = jargon_word();
    for (auto _ : state)
        for (int i = 0; i < kMessages; i++)
            benchmark::DoNotOptimize(object_method_typed(x, s, 1, word, nullptr));
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_Jargon_ObjectMethodTyped);

void BM_TypedSymbol_Direct(benchmark::State &state)
{
    t_plix *x = plix_get();
    symbol *folder = gensym("benchfolder");
    for (auto _ : state)
        for (int i = 0; i < kMessages; i++) {
            plix_setactionpath(x, folder);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TypedSymbol_Direct);

void BM_TypedSymbol_Typedmess(benchmark::State &state)
{
    object *x = app();
    symbol *s = gensym("setactionpath");
    // Holds the same symbol the direct benchmark passes bare; the atom is filled once, outside the
    // timing.
    atom folder;
    atom_setsym(&folder, gensym("benchfolder"));
    for (auto _ : state)
        for (int i = 0; i < kMessages; i++)
            benchmark::DoNotOptimize(typedmess(x, s, 1, &folder));
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TypedSymbol_Typedmess);

} // namespace

int main(int argc, char **argv)
{
    // The BENCHMARK lines only register functions during static initialization; their bodies,
    // which need symbols and the application object, run from RunSpecifiedBenchmarks, after this
    // call.
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
