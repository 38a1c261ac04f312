// Reference lists and class information: filtering a "refbar" list of 5,000 entries by a contains pattern,
// against std::string::find over the same names and digests (aim: within 2x); and a cached class-information
// look-up, against a hashtab look-up of a symbol (aim: within 3x).
#include <benchmark/benchmark.h>

#include "files/refpages/classinfo.h"
#include "gui_bench_main.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "files/load/load.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/windows/refbar/refbar.h"

#include <string>
#include <vector>

namespace {

// The refbar filter and the plain string search work on the same text, since both take it from
// entry_name and entry_digest, and both alternate between the patterns "meta" and "entry49". The
// list is built once in a loaded patcher and then filtered by messages to its box. The other pair
// looks up one symbol again and again, in the class-information cache and in a hashtab.
constexpr int k_entries = 5000;

std::string entry_name(int i) { return "entry" + std::to_string(i); }
// One entry in ten holds "meta", so that pattern matches 500 digests and no name. "entry49"
// matches names alone: entry49, entry490 to entry499 and entry4900 to entry4999, 111 in all.
std::string entry_digest(int i) { return (i % 10 == 3 ? "the metadata of " : "a description of ") + std::to_string(i); }

/* A patcher holding one reference list with 5,000 entries in 10 categories. */
object *make_list(object **patcher)
{
    refbar_initclass();
    const std::string text = R"({"patcher": {"rect": [0, 0, 300, 300], "boxes": [)"
                             R"({"box": {"id": "obj-1", "plixclass": "refbar", "patching_rect": [0, 0, 300, 300]}}]}})";
    *patcher = (object *)jpatcher_load_frombuffer("refbench.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    // The id must be the one in the text above. The box belongs to the patcher, so the caller
    // frees the patcher and not the box.
    object *box = &jpatcher_getboxfromid((t_jpatcher *)*patcher, gensym("obj-1"))->b_ob;
    t_dictionary *d = dictionary_new();
    for (int c = 0; c < 10; c++) {
        t_dictionary *cat = dictionary_new();
        // Category c takes entries c, c + 10, c + 20 and so on, 500 in each. All the "metadata"
        // digests therefore land in category3, with entries 3, 13, up to 4993.
        for (int i = c; i < k_entries; i += 10) {
            t_dictionary *doc = dictionary_new();
            dictionary_appendsym(doc, gensym("digest"), gensym(entry_digest(i).c_str()));
            dictionary_appenddictionary(cat, gensym(entry_name(i).c_str()), (object *)doc);
        }
        dictionary_appenddictionary(d, gensym(("category" + std::to_string(c)).c_str()), (object *)cat);
    }
    object_method(box, gensym("dictionary_categories"), d);
    object_free(d);
    return box;
}

void BM_RefbarFilterContains(benchmark::State &state)
{
    object *patcher = nullptr;
    object *box = make_list(&patcher);
    atom pattern[2];
    atom_setsym(&pattern[0], gensym("meta"));
    atom_setsym(&pattern[1], gensym("entry49"));
    int n = 0;
    for (auto _ : state) {
        // The low bit of n switches the pattern at each step, so no iteration repeats the filter
        // just applied, and the reported time is an average over both patterns.
        object_method_typed(box, gensym("perform_filter_contains"), 1, &pattern[n++ & 1], nullptr);
        benchmark::ClobberMemory();
    }
    object_free(patcher);
}
BENCHMARK(BM_RefbarFilterContains)->Unit(benchmark::kMicrosecond);

void BM_StdStringFindOverNamesAndDigests(benchmark::State &state)
{
    std::vector<std::string> names, digests;
    for (int i = 0; i < k_entries; i++) {
        names.push_back(entry_name(i));
        digests.push_back(entry_digest(i));
    }
    std::vector<char> marked((size_t)k_entries);
    const std::string patterns[2] = {"meta", "entry49"};
    int n = 0;
    for (auto _ : state) {
        const std::string &p = patterns[n++ & 1];
        long count = 0;
        for (size_t i = 0; i < names.size(); i++) {
            // The digest is searched only if the name does not match: all 5,000 digests for
            // "meta", 4,889 for "entry49".
            marked[i] = names[i].find(p) != std::string::npos || digests[i].find(p) != std::string::npos;
            count += marked[i];
        }
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdStringFindOverNamesAndDigests)->Unit(benchmark::kMicrosecond);

void BM_ClassinfoCachedLookup(benchmark::State &state)
{
    // Emptying the cache first gives each run the same start; the first look-up, which fills it,
    // stays outside the timed loop.
    refpage_classinfo_invalidate();
    symbol *box = gensym("box"), *name = gensym("refbenchnopage");
    refpage_classinfo_get(box, name);   // cached from here on
    for (auto _ : state)
        benchmark::DoNotOptimize(refpage_classinfo_get(box, name));
    refpage_classinfo_invalidate();
}
BENCHMARK(BM_ClassinfoCachedLookup);

void BM_HashtabLookup(benchmark::State &state)
{
    t_hashtab *h = hashtab_new(0);
    symbol *name = gensym("refbenchnopage");
    hashtab_storelong(h, name, 1);
    for (auto _ : state) {
        t_atom_long v = 0;
        hashtab_lookuplong(h, name, &v);
        benchmark::DoNotOptimize(v);
    }
    object_free(h);
}
BENCHMARK(BM_HashtabLookup);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
