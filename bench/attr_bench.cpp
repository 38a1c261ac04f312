// Attribute benchmarks, each beside a plain field write: setting and getting a long, a float and a four-float
// colour attribute by call and by typed message, and atom_gettext of 100 mixed atoms beside snprintf.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

namespace {

// The object header comes first, so a pointer to the struct is also a pointer to its object. The
// class finds the other fields by the offsets given in make, so a field's type must agree with the
// attribute type named there.
struct bob {
    object ob;
    void *extra;
    t_atom_long l;
    double f;
    float color[4];
    t_atom_long ncolor;
};

// Allocates a new object of a class that is built and registered on the first call and shared
// after that. The caller owns the object and releases it with object_free.
bob *make()
{
    static plixclass *c = [] {
        // No constructor or destructor is given, since the objects come straight from object_alloc
        // and own nothing that needs releasing here.
        plixclass *k = class_new("attr_bench_bob", nullptr, nullptr, sizeof(bob), nullptr, 0);
        class_obexoffset_set(k, offsetof(bob, extra));
        class_addattr(k, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(bob, l)));
        class_addattr(k, attr_offset_new("f", gensym("float64"), 0, nullptr, nullptr, offsetof(bob, f)));
        // Takes two offsets, that of the element count (ncolor) and then that of the values
        // (color). The 4 is the capacity and must match the array's length in the struct.
        class_addattr(k, attr_offset_array_new("color", gensym("float32"), 4, 0, nullptr, nullptr,
                                               offsetof(bob, ncolor), offsetof(bob, color)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<bob *>(object_alloc(c));
}

void BM_Baseline_FieldWrite(benchmark::State &st)
{
    bob *x = make();
    t_atom_long i = 0;
    for (auto _ : st) {
        // Taking the assigned value and clobbering memory makes the store happen on every pass
        // instead of only once after the loop.
        benchmark::DoNotOptimize(x->l = i++);
        benchmark::ClobberMemory();
    }
    object_free(x);
}
BENCHMARK(BM_Baseline_FieldWrite);

void BM_SetGetLong_Call(benchmark::State &st)
{
    bob *x = make();
    symbol *s = gensym("l");
    t_atom_long i = 0;
    for (auto _ : st) {
        // The symbol was looked up before the loop, so the time is that of one set and one get,
        // including finding the attribute by its symbol. The value changes on each pass.
        object_attr_setlong(x, s, i++);
        benchmark::DoNotOptimize(object_attr_getlong(x, s));
    }
    object_free(x);
}
BENCHMARK(BM_SetGetLong_Call);

void BM_SetGetFloat_Call(benchmark::State &st)
{
    bob *x = make();
    symbol *s = gensym("f");
    double v = 0;
    for (auto _ : st) {
        object_attr_setfloat(x, s, v += 0.5);
        benchmark::DoNotOptimize(object_attr_getfloat(x, s));
    }
    object_free(x);
}
BENCHMARK(BM_SetGetFloat_Call);

void BM_SetGetColor_Call(benchmark::State &st)
{
    bob *x = make();
    symbol *s = gensym("color");
    // These components are exact in binary, so a float holds them without rounding. The getter
    // writes into back, a separate array, and leaves rgba as it was.
    float rgba[4] = {1, 0.5f, 0.25f, 1}, back[4];
    for (auto _ : st) {
        object_attr_setfloat_array(x, s, 4, rgba);
        benchmark::DoNotOptimize(object_attr_getfloat_array(x, s, 4, back));
    }
    object_free(x);
}
BENCHMARK(BM_SetGetColor_Call);

void BM_SetGetLong_Message(benchmark::State &st)
{
    bob *x = make();
    // The attribute's own name is the message that sets it, and the name with "get" in front is
    // the message that reads it.
    symbol *s = gensym("l"), *g = gensym("getl");
    atom a;
    atom_setlong(&a, 1);
    for (auto _ : st) {
        typedmess(&x->ob, s, 1, &a);
        // The getter receives the addresses of both the count and the pointer, so they are set
        // afresh on each pass: room for one atom, in a local.
        long ac = 1;
        atom out, *av = &out;
        object_method(x, g, &ac, &av);
        benchmark::DoNotOptimize(out);
    }
    object_free(x);
}
BENCHMARK(BM_SetGetLong_Message);

void BM_SetGetFloat_Message(benchmark::State &st)
{
    bob *x = make();
    symbol *s = gensym("f"), *g = gensym("getf");
    atom a;
    atom_setfloat(&a, 0.5);
    for (auto _ : st) {
        typedmess(&x->ob, s, 1, &a);
        long ac = 1;
        atom out, *av = &out;
        object_method(x, g, &ac, &av);
        benchmark::DoNotOptimize(out);
    }
    object_free(x);
}
BENCHMARK(BM_SetGetFloat_Message);

void BM_SetGetColor_Message(benchmark::State &st)
{
    bob *x = make();
    symbol *s = gensym("color"), *g = gensym("getcolor");
    atom rgba[4];
    // Gives 0, 0.25, 0.5 and 0.75, a different value for each component.
    for (int i = 0; i < 4; i++)
        atom_setfloat(rgba + i, 0.25 * i);
    for (auto _ : st) {
        // One message carries all four components, so the dispatch is paid for once per colour.
        typedmess(&x->ob, s, 4, rgba);
        long ac = 4;
        atom out[4], *av = out;
        object_method(x, g, &ac, &av);
        benchmark::DoNotOptimize(out[3]);
    }
    object_free(x);
}
BENCHMARK(BM_SetGetColor_Message);

// Gives 34 longs, 33 floats and 33 symbols: 3 makes the long 111, 4 the float 0.5 and 5 the symbol
// "with space". Both text benchmarks read this same mix.
std::vector<atom> mixed()
{
    std::vector<atom> v(100);
    for (int i = 0; i < 100; i++) {
        if (i % 3 == 0)
            atom_setlong(&v[i], i * 37);
        else if (i % 3 == 1)
            atom_setfloat(&v[i], i * 0.125);
        else
            atom_setsym(&v[i], gensym(i % 2 ? "with space" : "word"));
    }
    return v;
}

void BM_AtomGettext100(benchmark::State &st)
{
    std::vector<atom> v = mixed();
    for (auto _ : st) {
        // The size and pointer start empty so that atom_gettext provides the memory, which is
        // freed below. Both must be reset on each pass, or the next call would be handed a freed
        // pointer.
        long size = 0;
        char *t = nullptr;
        atom_gettext(100, v.data(), &size, &t, 0);
        benchmark::DoNotOptimize(t);
        sysmem_freeptr(t);
    }
}
BENCHMARK(BM_AtomGettext100);

void BM_Baseline_Snprintf100(benchmark::State &st)
{
    std::vector<atom> v = mixed();
    for (auto _ : st) {
        // Built anew on each pass, so the baseline also pays for growing and releasing its text.
        std::string out;
        char buf[64];
        for (const atom &a : v) {
            // The type tag says which member of the union may be read. The last branch takes
            // whatever remains to be a symbol, which holds because mixed makes only these three
            // kinds.
            if (a.a_type == A_LONG)
                std::snprintf(buf, sizeof buf, "%lld ", a.a_w.w_long);
            else if (a.a_type == A_FLOAT)
                std::snprintf(buf, sizeof buf, "%f ", a.a_w.w_float);
            else
                std::snprintf(buf, sizeof buf, "%s ", a.a_w.w_sym->s_name);
            out += buf;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Baseline_Snprintf100);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the benchmarks run, since they intern symbols and register a class.
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
