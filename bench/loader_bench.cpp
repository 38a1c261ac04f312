// The loaders' parse cache beside its baseline in the same run: one load of a patcher that uses one
// abstraction 500 times (the abstraction's file is read and parsed once, then its dictionary is edited for
// each instance) against 500 loads of that abstraction file, each reading and parsing it. Both make the
// same 500 abstraction patchers with a small stand-in patcher class registered as "jpatcher".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/containers/dictionary.h"
#include "scratch_folder.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "plix_startup.h"

namespace {

constexpr int k_instances = 500;
constexpr int k_abstraction_boxes = 200;

plixclass *s_class = nullptr;
short s_path = 0;
long s_made = 0;

// Makes an abstraction for each box whose text is "abs ..."; every other box is left alone.
void *bench_patcher_new(symbol *, long ac, atom *av)
{
    object *x = static_cast<object *>(object_alloc(s_class));
    s_made++;
    t_dictionary *pd = ac == 1 ? static_cast<t_dictionary *>(atom_getobj(av)) : nullptr;
    object *arr = nullptr;
    if (!pd || dictionary_getatomarray(pd, gensym("boxes"), &arr) || !arr)
        return x;
    long n = 0;
    atom *v = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &n, &v);
    for (long i = 0; i < n; i++) {
        object *box = nullptr;
        const char *text = nullptr;
        if (dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(&v[i])), gensym("box"), &box) ||
            dictionary_getstring(reinterpret_cast<t_dictionary *>(box), gensym("text"), &text) ||
            std::string(text).rfind("abs ", 0) != 0)
            continue;
        atom arg;
        atom_setlong(&arg, i);
        object *child = static_cast<object *>(
            intload_type("abs.plixpat", s_path, PLIX_FOURCC('J', 'S', 'O', 'N'), 0, 1, &arg, 0));
        if (child)
            object_free(child);
    }
    return x;
}

std::string boxes(int count, const char *text)
{
    std::string s;
    for (int i = 0; i < count; i++)
        s += (i ? "," : "") + std::string("{\"box\":{\"id\":\"obj-") + std::to_string(i) +
             "\",\"plixclass\":\"newobj\",\"numinlets\":2,\"numoutlets\":1,\"patching_rect\":[10.0,20.0,50.0,22.0],"
             "\"text\":\"" + text + "\"}}";
    return s;
}

void write(const std::string &dir, const char *name, const std::string &text)
{
    FILE *f = std::fopen((dir + "/" + name).c_str(), "w");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void setup()
{
    plix_startup();
    s_class = class_new("jpatcher", PLIX_METHOD(bench_patcher_new), nullptr, sizeof(object), nullptr, A_GIMME, 0);
    // The loaders make patchers from "jpatcher" of the namespace the patcher seam names; the system's own
    // patcher class holds that name in "nobox", so the stand-in gets a namespace of its own.
    g_files_loadpatcherseams.patcher_namespace = [] { return gensym("loaderbench"); };
    if (class_register(gensym("loaderbench"), s_class) != PLIX_ERR_NONE) {
        std::fprintf(stderr, "loader_bench: the stand-in patcher class was refused\n");
        std::exit(1);
    }
    std::string dir = bench_scratch_folder("plix-loader-bench");
    char file[MAX_FILENAME_CHARS];
    path_frompathname(dir.c_str(), &s_path, file);
    write(dir, "abs.plixpat", "{\"patcher\":{\"boxes\":[" + boxes(k_abstraction_boxes, "+ 1") + "]}}");
    write(dir, "top.plixpat", "{\"patcher\":{\"boxes\":[" + boxes(k_instances, "abs $1") + "]}}");
}

void BM_Load_OnePatcherUsingTheAbstraction500Times(benchmark::State &state)
{
    for (auto _ : state) {
        s_made = 0;
        void *p = fileload("top.plixpat", s_path);
        benchmark::DoNotOptimize(p);
        if (p)
            object_free(p);
        if (s_made != k_instances + 1)
            state.SkipWithError("the abstractions were not all made");
    }
}
BENCHMARK(BM_Load_OnePatcherUsingTheAbstraction500Times)->Unit(benchmark::kMillisecond);

void BM_Load_TheAbstractionFile500Times(benchmark::State &state)
{
    for (auto _ : state) {
        s_made = 0;
        for (int i = 0; i < k_instances; i++) {
            void *p = fileload("abs.plixpat", s_path);
            if (p)
                object_free(p);
        }
        if (s_made != k_instances)
            state.SkipWithError("the abstractions were not all made");
    }
}
BENCHMARK(BM_Load_TheAbstractionFile500Times)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
