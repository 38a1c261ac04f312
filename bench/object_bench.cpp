// Object-model dispatch benchmarks, each beside a direct C function-pointer call: the central method call
// on classes of 5 and of 40 methods (the hash lookup starts at 21 entries) and typed calls.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"

namespace {

// ob sits at offset 0, so the block from object_alloc, a target pointer and &x->ob all share one
// address. sum gives the methods a visible effect.
struct target {
    object ob;
    void *extra;
    t_atom_long sum;
};

void *m_int(target *x, t_atom_long v)
{
    x->sum += v;
    return nullptr;
}
void *m_list(target *x, symbol *, long ac, atom *av)
{
    // The atoms' types aren't checked, so callers must pass A_LONG atoms; ac of 0 leaves sum as it
    // was.
    for (long i = 0; i < ac; i++)
        x->sum += av[i].a_w.w_long;
    return nullptr;
}
void *m_any(target *x, symbol *, long ac, atom *)
{
    x->sum += ac;
    return nullptr;
}
void *m_bang(target *x)
{
    x->sum++;
    return nullptr;
}

target *make(const char *name, int methods)
{
    plixclass *c = class_new(name, nullptr, nullptr, sizeof(target), nullptr, 0);
    class_obexoffset_set(c, offsetof(target, extra));
    // The fillers go in ahead of the four named methods: methods of 5 adds none, 40 adds filler0
    // to filler34.
    for (int i = 0; i + 5 < methods; i++)
        class_addmethod(c, PLIX_METHOD(m_bang), ("filler" + std::to_string(i)).c_str(), A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(m_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(m_any), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(m_bang), "bang", A_CANT, 0);
    class_register(gensym("nobox"), c);
    return static_cast<target *>(object_alloc(c));
}

target *small()
{
    // The library may run a benchmark function several times, so the static keeps the class from
    // being made and registered again. The object is never freed and keeps its sum between runs.
    static target *x = make("bench_small", 5);
    return x;
}
target *large()
{
    static target *x = make("bench_large", 40);
    return x;
}

// volatile makes each call reload the pointer, so the compiler can't inline m_bang and remove the
// call being measured.
void *(*volatile g_direct)(target *) = m_bang;

void BM_DirectCall(benchmark::State &state)
{
    target *x = small();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_direct(x));
}
BENCHMARK(BM_DirectCall);

void BM_ObjectMethod5(benchmark::State &state)
{
    target *x = small();
    // Looked up before the loop, so the timing covers dispatch and not the symbol table.
    symbol *s = gensym("bang");
    for (auto _ : state)
        benchmark::DoNotOptimize(object_method(x, s));
}
BENCHMARK(BM_ObjectMethod5);

void BM_ObjectMethod40(benchmark::State &state)
{
    target *x = large();
    symbol *s = gensym("bang");
    for (auto _ : state)
        benchmark::DoNotOptimize(object_method(x, s));
}
BENCHMARK(BM_ObjectMethod40);

void BM_TypedmessInt(benchmark::State &state)
{
    target *x = small();
    symbol *s = gensym("int");
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(typedmess(&x->ob, s, 1, &a));
}
BENCHMARK(BM_TypedmessInt);

void BM_TypedmessList(benchmark::State &state)
{
    target *x = small();
    symbol *s = gensym("list");
    atom av[3];
    // The atoms hold 1, 2 and 3, so each call of m_list adds 6 to sum.
    for (int i = 0; i < 3; i++) {
        av[i].a_type = A_LONG;
        av[i].a_w.w_long = i + 1;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(typedmess(&x->ob, s, 3, av));
}
BENCHMARK(BM_TypedmessList);

void BM_TypedmessAnything(benchmark::State &state)
{
    target *x = small();
    // make registers no method of this name, so the message falls to "anything", where m_any adds
    // the atom count, 1.
    symbol *s = gensym("bench_unknown_selector");
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(typedmess(&x->ob, s, 1, &a));
}
BENCHMARK(BM_TypedmessAnything);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the benchmarks run: the classes are made on the first call of small or
    // large, inside a benchmark body.
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
