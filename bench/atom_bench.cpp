// Atoms: setting, reading and writing as text 1,000 mixed atoms, each beside a plain std::variant
// array with snprintf doing the same work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "kernel/symbols/atom.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"

namespace {

// Passed to atoms_totext as a short, so it must stay at or below 32,767. The text buffers are
// sized from it too.
const int N = 1000;

std::vector<symbol *> &names()
{
    // The lambda runs on the first call only; later fills reuse the stored symbol pointers and do
    // not intern the names again.
    static std::vector<symbol *> v = [] {
        std::vector<symbol *> s;
        for (int i = 0; i < 16; i++)
            s.push_back(gensym(("name" + std::to_string(i)).c_str()));
        return s;
    }();
    return v;
}

void fill_atoms(atom *av)
{
    auto &syms = names();
    for (int i = 0; i < N; i++) {
        // The remainder picks the kind, so the kinds alternate: 4 gives the float 1.0, 5 the
        // symbol name5 and 6 the long 42. Of 1,000 atoms 334 are longs, 333 floats and 333
        // symbols.
        switch (i % 3) {
        case 0: atom_setlong(&av[i], i * 7); break;
        case 1: atom_setfloat(&av[i], i * 0.25); break;
        // The mask wraps the index to the 16 names and works because 16 is a power of two: 17
        // picks name1. Changing the number of names means changing the mask.
        default: atom_setsym(&av[i], syms[i & 15]); break;
        }
    }
}

using Plain = std::variant<long long, double, const char *>;

// Follows the same pattern as fill_atoms, value for value, so that the two sides of each
// comparison do the same work. Keep both switches in step.
void fill_plain(Plain *pv)
{
    auto &syms = names();
    for (int i = 0; i < N; i++) {
        switch (i % 3) {
        // The cast gives the product exactly the type of the integer alternative, so the
        // assignment selects that one and not the double.
        case 0: pv[i] = (long long)i * 7; break;
        case 1: pv[i] = i * 0.25; break;
        // Stores only the pointer; the characters still belong to the symbol.
        default: pv[i] = syms[i & 15]->s_name; break;
        }
    }
}

} // namespace

static void BM_AtomSet(benchmark::State &state)
{
    std::vector<atom> av(N);
    for (auto _ : state) {
        fill_atoms(av.data());
        // Nothing reads the array back, so without this the compiler could drop the stores being
        // timed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_AtomSet);

static void BM_VariantSet(benchmark::State &state)
{
    std::vector<Plain> pv(N);
    for (auto _ : state) {
        fill_plain(pv.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_VariantSet);

static void BM_AtomGetFloat(benchmark::State &state)
{
    std::vector<atom> av(N);
    fill_atoms(av.data());
    for (auto _ : state) {
        // Only longs and floats are added, 667 of the 1,000 atoms, but the rate still counts all
        // N, since the type of every atom is tested.
        double sum = 0;
        for (int i = 0; i < N; i++)
            if (av[i].a_type != A_SYM)
                sum += atom_getfloat(&av[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_AtomGetFloat);

static void BM_VariantGetFloat(benchmark::State &state)
{
    std::vector<Plain> pv(N);
    fill_plain(pv.data());
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < N; i++) {
            // get_if gives null for any other alternative, so a string fails both tests and is
            // skipped, as symbols are in the atom loop.
            if (auto *l = std::get_if<long long>(&pv[i]))
                sum += (double)*l;
            else if (auto *d = std::get_if<double>(&pv[i]))
                sum += *d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_VariantGetFloat);

static void BM_AtomsToText(benchmark::State &state)
{
    std::vector<atom> av(N);
    fill_atoms(av.data());
    // atoms_totext is not told the buffer's size, so the room must be ample beforehand: 64 bytes
    // an atom, where the values are no longer than the likes of 6993, 249.25 or name15.
    std::vector<char> buf(64 * N);
    for (auto _ : state) {
        long n = atoms_totext(buf.data(), (short)N, av.data());
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_AtomsToText);

static void BM_VariantSnprintf(benchmark::State &state)
{
    std::vector<Plain> pv(N);
    fill_plain(pv.data());
    std::vector<char> buf(64 * N);
    for (auto _ : state) {
        char *p = buf.data();
        char *end = buf.data() + buf.size();
        for (int i = 0; i < N; i++) {
            int k;
            if (auto *l = std::get_if<long long>(&pv[i]))
                k = std::snprintf(p, (size_t)(end - p), "%lld ", *l);
            else if (auto *d = std::get_if<double>(&pv[i]))
                k = std::snprintf(p, (size_t)(end - p), "%f ", *d);
            else
                k = std::snprintf(p, (size_t)(end - p), "%s ", std::get<const char *>(pv[i]));
            // The count leaves out the terminating null, so the next piece overwrites it. The
            // first value writes "0 " and moves p by 2, the second "0.250000 " and moves it by 9.
            // This relies on every piece fitting, which 64 bytes a value ensures.
            p += k;
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_VariantSnprintf);

static void BM_TextToAtoms(benchmark::State &state)
{
    std::vector<atom> av(N);
    fill_atoms(av.data());
    std::vector<char> text(64 * N);
    // The text is made once, before the loop, so only reading it is timed.
    atoms_totext(text.data(), (short)N, av.data());
    std::vector<atom> out(N);
    for (auto _ : state) {
        short ac = 0;
        text_toatoms(text.data(), &ac, out.data());
        benchmark::DoNotOptimize(ac);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_TextToAtoms);

static void BM_StrtodBaseline(benchmark::State &state)
{
    std::vector<atom> av(N);
    fill_atoms(av.data());
    std::vector<char> text(64 * N);
    atoms_totext(text.data(), (short)N, av.data());
    std::vector<Plain> out(N);
    for (auto _ : state) {
        // Plain whitespace split with strtod: the floor for reading the same text.
        char *p = text.data();
        int n = 0;
        // The second test keeps the writes within out, which has N places.
        while (*p && n < N) {
            while (*p == ' ')
                p++;
            char *end;
            double d = std::strtod(p, &end);
            // strtod leaves end at p when it finds no number. The word is then skipped by hand up
            // to the next space; otherwise p would stay on the same word.
            if (end == p) {
                while (*end && *end != ' ')
                    end++;
                // Every word becomes the same literal, so the baseline pays for scanning a word
                // but not for looking up a symbol.
                out[n++] = "sym";
            } else {
                // Whole numbers are stored as doubles too: "42" becomes 42.0.
                out[n++] = d;
            }
            p = end;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_StrtodBaseline);

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
