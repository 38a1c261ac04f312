// Filling a chooser: n "append" messages, then the main queue's run that brings the rows to its data view
// model, for 1,000 and for 10,000 items in the same run. Each iteration starts from an empty list; the time per
// item (items_per_second inverted) at 10,000 should stay within 1.5 times the time per item at 1,000, which
// holds only while a queue run rebuilds the rows once rather than once per appended item.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "files/load/load.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/windows/results/chooser.h"

#include <string>
#include <vector>

namespace {

t_jpatcher *s_patcher;
object *s_chooser;

object *chooser_box()
{
    if (s_chooser)
        return s_chooser;
    chooser_initclass();
    const std::string text = R"({"patcher": {"rect": [0, 0, 300, 300], "boxes": [)"
                             R"({"box": {"id": "obj-1", "plixclass": "chooser",)"
                             R"( "patching_rect": [10.0, 10.0, 120.0, 200.0]}}]}})";
    s_patcher =
        (t_jpatcher *)jpatcher_load_frombuffer("chooserbench.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    t_jbox *b = s_patcher ? jpatcher_getboxfromid(s_patcher, gensym("obj-1")) : nullptr;
    s_chooser = b ? jbox_get_object(&b->b_ob) : nullptr;
    return s_chooser;
}

void BM_ChooserFill(benchmark::State &state)
{
    object *x = chooser_box();
    if (!x) {
        state.SkipWithError("no chooser");
        return;
    }
    const long n = (long)state.range(0);
    std::vector<atom> items((size_t)n);
    for (long i = 0; i < n; i++)
        atom_setsym(&items[(size_t)i], gensym(("item " + std::to_string(i)).c_str()));
    for (auto _ : state) {
        object_method_typed(x, gensym("clear"), 0, nullptr, nullptr);
        for (long i = 0; i < n; i++)
            object_method_typed(x, gensym("append"), 1, &items[(size_t)i], nullptr);
        chooser_flush(x);
        benchmark::DoNotOptimize(jdataview_getnumrows(chooser_getdataview(x)));
    }
    if (jdataview_getnumrows(chooser_getdataview(x)) != n)
        state.SkipWithError("the rows do not match the items");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChooserFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
