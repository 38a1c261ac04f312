// The attribute inspector's rebuild for a selection of 1, 10 and 100 boxes (making the inspector over them,
// gathering and marking its rows, showing the "All" view, freeing it), and the inspector controller's whole
// rebuild for a changed selection of as many boxes, beside the baseline in the same run:
// listing the same boxes' common inspectable attributes with the kernel's attribute calls alone (each box's
// names, then each name's record, inspectability and label on every box). The ratio should stay within 5x
// at 100 boxes and grow no faster than boxes times attributes.
#include <benchmark/benchmark.h>

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/inspector/inspectorcontroller.h"
#include "objects/inspector/jinspector.h"
#include "patcher/dataview/jdataview.h"
#include "plix_startup.h"

#include <map>
#include <set>
#include <vector>

namespace {

object *new_box(t_jpatcher *p, double y)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *box = dictionary_new();
    atom r[4];
    atom_setfloat(r, 10);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 100);
    atom_setfloat(r + 3, 22);
    dictionary_appendsym(box, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(box, gensym("text"), "pack 1 2");
    dictionary_appendatoms(box, gensym("patching_rect"), 4, r);
    dictionary_appenddictionary(d, gensym("box"), (object *)box);
    atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    object_method_typed(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return (object *)atom_getobj(&rv);
}

struct Selection {
    t_jpatcher *p = nullptr;
    t_jpatcher *host = nullptr;
    std::vector<object *> boxes;
    explicit Selection(long n)
    {
        p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        host = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        for (long i = 0; i < n; i++)
            boxes.push_back(new_box(p, 10 + 30 * (double)i));
    }
    ~Selection()
    {
        object_free(host);
        object_free(p);
    }
};

void BM_InspectorRebuild(benchmark::State &state)
{
    Selection s(state.range(0));
    long rows = 0;
    for (auto _ : state) {
        t_jinspector *x = jinspector_make(s.host, (long)s.boxes.size(), s.boxes.data(), 1);
        jinspector_selectview(x, 3);
        rows = (long)jdataview_getnumrows(x->dv);
        object_free(x);
    }
    state.counters["rows"] = (double)rows;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InspectorRebuild)->Arg(1)->Arg(10)->Arg(100);

/* The whole rebuild a selection change costs the inspector controller: the old inspector and its view selector
** go, the new ones are made in the window patcher over the selection and its first view shown. Two selections of
** the same size (the boxes, then the same boxes but the first) alternate, so that every step rebuilds. */
void BM_ControllerRebuild(benchmark::State &state)
{
    Selection s(state.range(0) + 1);
    std::vector<object *> one(s.boxes.begin(), s.boxes.end() - 1), two(s.boxes.begin() + 1, s.boxes.end());
    t_inspectorcontroller *x = inspectorcontroller_setup(nullptr, 0, nullptr, 0);
    long rows = 0;
    bool flip = false;
    for (auto _ : state) {
        std::vector<object *> &sel = flip ? two : one;
        flip = !flip;
        inspectorcontroller_setup(nullptr, (long)sel.size(), sel.data(), 0);
        rows = x && x->inspector ? (long)jdataview_getnumrows(x->inspector->dv) : 0;
    }
    inspectorcontroller_setup(nullptr, 0, nullptr, 0);
    state.counters["rows"] = (double)rows;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ControllerRebuild)->Arg(1)->Arg(10)->Arg(100);

void BM_KernelAttributeListing(benchmark::State &state)
{
    Selection s(state.range(0));
    long rows = 0;
    for (auto _ : state) {
        std::map<symbol *, long> seen;
        for (object *b : s.boxes) {
            long n = 0;
            symbol **names = nullptr;
            object_attr_getnames(b, &n, &names);
            for (long i = 0; i < n; i++)
                if (object_attr_get(b, names[i]) && object_attr_inspectable(b, names[i]) &&
                    object_attr_getlabel(b, names[i]))
                    seen[names[i]]++;
            sysmem_freeptr(names);
        }
        rows = 0;
        for (auto &kv : seen)
            rows += kv.second == (long)s.boxes.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = (double)rows;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KernelAttributeListing)->Arg(1)->Arg(10)->Arg(100);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
