// The parameter hub's gathering and a value's road through it. Naming and entering 1,000 and 10,000 records
// (one in ten sharing a name; time per record should stay flat). Gather and swap of 100, 1,000 and 10,000
// records (time per record should stay flat), unchanged and with one record moved at each gather (which sorts
// again), beside std::sort of the same records by order and name (the obvious baseline of what a gather does);
// and a value set through the hub's whole road on 1,000 parameters (clip and step, ramp state, tick, the owner's
// write) beside calling the owner's setvalueof directly.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Owner {
    object ob;
    void *obex;
    double value;
};

plixclass *s_owner;

t_plixerr owner_get(Owner *x, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, x->value);
}

t_plixerr owner_set(Owner *x, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return 0;
}

t_plixerr owner_setvalueof(Owner *x, long ac, atom *av)
{
    return owner_set(x, nullptr, ac, av);
}

void owner_class()
{
    if (s_owner)
        return;
    s_owner = class_new("hubbench_owner", nullptr, nullptr, (long)sizeof(Owner), nullptr, 0);
    class_obexoffset_set(s_owner, (long)offsetof(Owner, obex));
    class_addattr(s_owner, attribute_new("valueof", gensym("float64"), 0, PLIX_METHOD(owner_get),
                                         PLIX_METHOD(owner_set)));
    class_addmethod(s_owner, PLIX_METHOD(owner_setvalueof), "setvalueof", A_CANT, 0);
    class_register(csym_nobox, s_owner);
}

/* A top-level patcher with n named records of owners that sit in it, in random orders. */
struct Records {
    object *patcher = nullptr;
    std::vector<Owner *> owners;
    std::vector<t_param_object *> records;
    t_param_hub *hub = nullptr;
    explicit Records(long n, long shared_every = 0)
    {
        owner_class();
        patcher = (object *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        std::mt19937 rng(7);
        char name[32];
        for (long i = 0; i < n; ++i) {
            auto *o = (Owner *)object_alloc(s_owner);
            object_obex_storeflags(o, gensym("#P"), patcher, 1);
            t_param_object *r = param_object_new(&o->ob);
            object_obex_storeflags(o, gensym("_parameter"), &r->ob, 1);
            object_attr_setlong(r, gensym("parameter_order"), (t_atom_long)(rng() % 16));
            if (shared_every > 0 && i % shared_every == 0)
                std::snprintf(name, sizeof name, "shared");
            else
                std::snprintf(name, sizeof name, "p%06ld", (long)(rng() % 1000000) * 100 + i % 100);
            object_attr_setsym(r, gensym("parameter_longname"), gensym(name));
            owners.push_back(o);
            records.push_back(r);
        }
        hub = (t_param_hub *)parameter_get_hub_for_patcher(patcher, 1);
        param_hub_gather(hub, 0);
        param_hub_swap_data(hub);
    }
    ~Records()
    {
        object_free(patcher);
        for (Owner *o : owners)
            object_free(o);
    }
};

/* Naming and entering n records in a new hub, one in ten under the same name (made unique one by one). */
void BM_EnterRecords(benchmark::State &state)
{
    for (auto _ : state) {
        Records *set = new Records(state.range(0), 10);
        state.PauseTiming();
        delete set;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EnterRecords)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GatherSwap(benchmark::State &state)
{
    Records set(state.range(0));
    for (auto _ : state) {
        param_hub_gather(set.hub, 0);
        param_hub_swap_data(set.hub);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GatherSwap)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

/* The same with the list's first record moved to its end and back at each gather: a list whose last order is
** sorted still is only checked, so this is the gather that sorts. The record moved is hidden (it takes no host
** index), so that the move does not renumber every other record's index as well. */
void BM_GatherSwapReordered(benchmark::State &state)
{
    Records set(state.range(0));
    t_param_object *moved = nullptr;
    for (t_param_object *r : set.records)
        if (r->list_position == 0)
            moved = r;
    if (!moved) {
        state.SkipWithError("no record heads the list");
        return;
    }
    object_attr_setlong(moved, gensym("parameter_invisible"), PARAM_VIS_HIDDEN);
    param_hub_gather(set.hub, 0);
    param_hub_swap_data(set.hub);
    const long order = moved->order;
    bool out = false;
    for (auto _ : state) {
        out = !out;
        moved->order = out ? 1000 : order;
        param_hub_gather(set.hub, 0);
        param_hub_swap_data(set.hub);
    }
    moved->order = order;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GatherSwapReordered)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SortRecordsBaseline(benchmark::State &state)
{
    Records set(state.range(0));
    std::vector<t_param_object *> copy;
    for (auto _ : state) {
        copy = set.records;
        std::sort(copy.begin(), copy.end(), [](t_param_object *a, t_param_object *b) {
            if (a->order != b->order)
                return a->order < b->order;
            return std::strcmp(a->longname->s_name, b->longname->s_name) < 0;
        });
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortRecordsBaseline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ValueThroughTheHub(benchmark::State &state)
{
    Records set(1000);
    double v = 0;
    for (auto _ : state) {
        v = v > 100 ? 0 : v + 1;
        for (t_param_object *r : set.records)
            param_object_set_automation_value(r, v);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValueThroughTheHub)->Unit(benchmark::kMicrosecond);

void BM_SetvalueofBaseline(benchmark::State &state)
{
    Records set(1000);
    double v = 0;
    atom a;
    symbol *setvalueof = gensym("setvalueof");
    for (auto _ : state) {
        v = v > 100 ? 0 : v + 1;
        atom_setfloat(&a, v);
        // The owner's own method, without the notice that sends the value down the hub's road.
        for (Owner *o : set.owners)
            object_method(o, setvalueof, 1, &a);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SetvalueofBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
