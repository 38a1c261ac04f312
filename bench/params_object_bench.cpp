// A value set through the parameter interface's whole road (object_parameter_value_set: setting states, the
// hub's automation value, the tick, the output into the owner) on 1,000 parameter-enabled dials of one
// patcher, beside the baseline of calling each dial's own setvalueof directly. The aim: the road
// within 5x of the baseline. And the load of a saved patcher of parameter boxes at two sizes, and its free.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_once.h"
#include "data/boxtext/boxtext.h"
#include "files/load/load.h"
#include "kernel/memory/sysmem.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "params/object/object_params.h"
#include "params/plain_dial.h"
#include "patcher/patcher_services.h"

namespace {

/* A patcher of n dials in parameter mode, Float 0..1000, no speed limit (each set is output at once). */
struct Dials {
    object *patcher = nullptr;
    std::vector<object *> objs;
    explicit Dials(long n)
    {
        plain_dial::dial_class("params_benchdial");
        patcher = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
        for (long i = 0; i < n; ++i) {
            object *box = newobject_fromboxtext(patcher, "newobj @text params_benchdial");
            object *o = box ? jbox_get_object(box) : nullptr;
            if (!o)
                continue;
            object_attr_setlong(o, csym_parameter_enable, 1);
            t_param_object *p = object_parameter_getparameter(o);
            if (!p)
                continue;
            atom a[2];
            atom_setlong(a, 0);
            object_attr_setvalueof(p, gensym("parameter_type"), 1, a);
            atom_setfloat(a, 0);
            atom_setfloat(a + 1, 1000);
            object_attr_setvalueof(p, gensym("parameter_range"), 2, a);
            atom_setfloat(a, 0);
            object_attr_setvalueof(p, gensym("parameter_speedlim"), 1, a);
            objs.push_back(o);
        }
    }
    ~Dials()
    {
        if (patcher)
            object_free(patcher);
    }
};

/* One patcher of dials for every run (made once: making 1,000 boxes costs far more than what is measured). */
Dials &dials()
{
    static Dials *d = new Dials(1000);
    return *d;
}

void BM_ValueRoad(benchmark::State &st)
{
    Dials &d = dials();
    if (d.objs.size() != 1000) {
        st.SkipWithError("the dials were not made");
        return;
    }
    size_t i = 0;
    double v = 0;
    for (auto _ : st) {
        double real = v, norm = 0;
        object_parameter_value_set(d.objs[i], PARAM_VALUE_REAL, &norm, &real, 1);
        benchmark::DoNotOptimize(norm);
        i = (i + 1) % d.objs.size();
        v = v >= 999 ? 0 : v + 1;
    }
}
BENCHMARK(BM_ValueRoad);

void BM_Baseline_OwnSetvalueof(benchmark::State &st)
{
    Dials &d = dials();
    if (d.objs.size() != 1000) {
        st.SkipWithError("the dials were not made");
        return;
    }
    auto set = reinterpret_cast<t_plixerr (*)(object *, long, atom *)>(
        reinterpret_cast<void (*)(void)>(zgetfn(d.objs[0], csym_setvalueof)));
    size_t i = 0;
    double v = 0;
    for (auto _ : st) {
        atom a;
        atom_setfloat(&a, v);
        set(d.objs[i], 1, &a);
        benchmark::DoNotOptimize(((plain_dial::Dial *)d.objs[i])->value);
        i = (i + 1) % d.objs.size();
        v = v >= 999 ? 0 : v + 1;
    }
}
BENCHMARK(BM_Baseline_OwnSetvalueof);

/* The saved text of a patcher of n dials in parameter mode, a tenth of them sharing the scripting name "shared"
   (each of those is given "shared[k]" as it is named), the rest named each its own. */
std::string saved_dials(long n)
{
    plain_dial::dial_class("params_benchdial");
    object *patcher = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    if (!patcher)
        return std::string();
    for (long i = 0; i < n; ++i) {
        const std::string text = i % 10 == 0 ? std::string("newobj @text params_benchdial @varname shared")
                                             : "newobj @text params_benchdial @varname dial" + std::to_string(i);
        object *box = newobject_fromboxtext(patcher, text.c_str());
        if (object *o = box ? jbox_get_object(box) : nullptr)
            object_attr_setlong(o, csym_parameter_enable, 1);
    }
    t_handle h = nullptr;
    std::string out;
    if (jpatcher_savetohandle((t_jpatcher *)patcher, &h) == 0 && h)
        out.assign(*h, (size_t)sysmem_handlesize(h));
    if (h)
        sysmem_freehandle(h);
    object_free(patcher);
    return out;
}

/* Loading a saved patcher of 1,000 or 10,000 parameter boxes through the file loader (each box named, entered in
   the hub, its settings read back); the patcher's free is outside the timing. The aim: the time per
   box at 10,000 within 1.5x of 1,000. */
void BM_LoadParameterBoxes(benchmark::State &st)
{
    const long n = st.range(0);
    const std::string text = saved_dials(n);
    if (text.empty() || text.find("parameter_enable") == std::string::npos) {
        st.SkipWithError("the dials could not be saved in parameter mode");
        return;
    }
    for (auto _ : st) {
        auto *p = (object *)jpatcher_load_frombuffer("dials.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        if (!p) {
            st.SkipWithError("the saved dials did not load");
            return;
        }
        st.PauseTiming();
        object_free(p);
        st.ResumeTiming();
    }
    st.counters["us_per_box"] =
        benchmark::Counter((double)n * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadParameterBoxes)
    ->Arg(bench_once::size(1000, 100))
    ->Arg(bench_once::size(10000, 1000))
    ->Unit(benchmark::kMillisecond);

/* Freeing a loaded patcher of 1,000 or 10,000 parameter boxes (the load is outside the timing): each box's
   record leaves its hub and its patcher, so the time per box should not grow with the number of boxes. */
void BM_FreeParameterBoxes(benchmark::State &st)
{
    const long n = st.range(0);
    const std::string text = saved_dials(n);
    if (text.empty()) {
        st.SkipWithError("the dials could not be saved");
        return;
    }
    for (auto _ : st) {
        st.PauseTiming();
        auto *p = (object *)jpatcher_load_frombuffer("dials.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        st.ResumeTiming();
        if (!p) {
            st.SkipWithError("the saved dials did not load");
            return;
        }
        object_free(p);
    }
    st.counters["us_per_box"] =
        benchmark::Counter((double)n * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FreeParameterBoxes)
    ->Arg(bench_once::size(1000, 100))
    ->Arg(bench_once::size(10000, 1000))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
