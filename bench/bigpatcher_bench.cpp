// Big patchers: the chain patcher (chain_patcher.h) of 1,000, 10,000 and 50,000 adders opened as a document
// is opened (its load-bang counts up the chain and "print chain" posts the count), and saved to text. Beside
// each, in the same run, the JSON alone: the same file parsed into a dictionary, and the dictionary the save
// makes written by the JSON writer. Each benchmark reports the processor time per box ("per_box": the machine
// is shared, so the time this process ran rather than the time that passed); at the end the ratios are
// printed: the time per box of each size over that of the smallest, and each size over its JSON.
//   ./bigpatcher_bench                     all sizes (the 50,000-box runs take a while)
//   ./bigpatcher_bench --benchmark_filter=/1000$
// The first save after an open (which measures the boxes' text for their line counts) is timed apart, at 10,000.
// Also saving 10,000 boxes whose attributes have named (object) defaults against plain defaults (apart, and
// the two in turn within each iteration, which a change of the machine's load reaches alike), and opening
// 10,000 boxes whose colours come through 50 named styles of the patcher against the same open without styles.
// And two questions that must not cost the whole patcher for each box or cord, at 1,000 and 10,000 (the ratio
// of the times per box is 1 when they grow with the patcher): removing every box at once, recorded for undo,
// and finding each cord by the objects at its ends.
#include <benchmark/benchmark.h>

#include "bench_once.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "chain_patcher.h"
#include "console/postrow.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"

namespace {

const long k_sizes[] = {1000, 10000, 50000};

/* Boxes of the chain of n adders: the adders, the loadbang, the trigger and the print. */
long boxes_of(long n)
{
    return n + 3;
}

const std::string &text(long n)
{
    static std::map<long, std::string> texts;
    auto it = texts.find(n);
    if (it == texts.end())
        it = texts.emplace(n, chain_patcher::text(n)).first;
    return it->second;
}

/* The last row that "print chain" posted since the last call ("" for none); every row is drained. */
std::string chain_output()
{
    std::string last;
    postrow_drain(-1, [](void *ctx, const postrow *r) {
        if (r->pr_name && std::string(r->pr_name->s_name) == "chain")
            *static_cast<std::string *>(ctx) = r->pr_text;
    }, &last);
    return last;
}

t_jpatcher *open_chain(long n)
{
    const std::string &t = text(n);
    return static_cast<t_jpatcher *>(lowload_jpatcher_frombuffer(t.c_str(), static_cast<long>(t.size())));
}

/* The chain with 50 named styles in the patcher, each box taking one of them in turn (the styles give the
   boxes' background, text and border colours), so that every box's colours come through its named style. */
const std::string &styled_text(long n)
{
    static std::map<long, std::string> texts;
    auto it = texts.find(n);
    if (it != texts.end())
        return it->second;
    std::string t = text(n);
    const std::string cls = "\"plixclass\": \"newobj\",";
    std::string out;
    out.reserve(t.size() + static_cast<size_t>(boxes_of(n)) * 24 + 50 * 160);
    size_t at = 0, box = 0;
    for (size_t f; (f = t.find(cls, at)) != std::string::npos; at = f + cls.size(), box++) {
        out.append(t, at, f + cls.size() - at);
        out += "\n\t\t\t\t\t\"style\": \"bench" + std::to_string(box % 50) + "\",";
    }
    out.append(t, at, std::string::npos);
    std::string styles = "\t\t\"styles\": [";
    for (int i = 0; i < 50; i++) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "%s\n\t\t\t{ \"name\": \"bench%d\", \"default\": { \"bgcolor\": [ %.2f, 0.2, 0.3, 1.0 ], "
                      "\"textcolor\": [ 0.9, 0.9, %.2f, 1.0 ], \"color\": [ 0.1, %.2f, 0.1, 1.0 ] } }",
                      i ? "," : "", i, i / 50.0, i / 50.0, i / 50.0);
        styles += buf;
    }
    styles += "\n\t\t],\n";
    const size_t boxes = out.find("\t\t\"boxes\": [");
    out.insert(boxes, styles);
    return texts.emplace(n, std::move(out)).first->second;
}

bool whole(t_jpatcher *p, long n)
{
    return p && p->p_boxes && p->p_lines && linklist_getsize(p->p_boxes) == boxes_of(n) &&
           linklist_getsize(p->p_lines) == boxes_of(n) - 1;
}

/* Whether the last adder's background comes from its named style (the style's red is its number / 50). */
bool styled(t_jpatcher *p)
{
    auto *b = static_cast<object *>(linklist_getindex(p->p_boxes, linklist_getsize(p->p_boxes) - 2));
    atom buf[4];
    long ac = 4;
    atom *av = buf;
    const long box = linklist_getsize(p->p_boxes) - 2;
    return b && object_attr_getvalueof(b, gensym("bgcolor"), &ac, &av) == 0 && ac == 4 &&
           std::fabs(atom_getfloat(buf) - static_cast<double>(box % 50) / 50.0) < 0.006;
}

/* The timed loop of the save benchmarks: p saved to a handle each iteration, the size of the text counted. */
void save_timed(benchmark::State &state, t_jpatcher *p)
{
    size_t bytes = 0;
    for (auto _ : state) {
        t_handle h = nullptr;
        if (jpatcher_savetohandle(p, &h) != 0 || !h) {
            state.SkipWithError("the patcher could not be saved");
            break;
        }
        bytes = sysmem_handlesize(h);
        sysmem_freehandle(h);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void per_box(benchmark::State &state, long n)
{
    state.counters["per_box"] = benchmark::Counter(static_cast<double>(boxes_of(n)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

/* The process keeps the memory it frees (sysmem.cpp), and a first touch of a page costs far more on a virtual
   machine than anything measured here: untimed rounds at each size before timing make every size reuse its
   memory, as the smallest does from its third iteration on (the second still finds the heap short). */
void warm(long n)
{
    for (int round = 0; round < 2; round++) {
        if (t_jpatcher *p = open_chain(n))
            object_free(p);
        chain_output();
    }
}

void BM_OpenAndRunChain(benchmark::State &state)
{
    const long n = state.range(0);
    warm(n);
    for (auto _ : state) {
        t_jpatcher *p = open_chain(n);
        state.PauseTiming();
        const std::string out = chain_output();
        const bool ok = whole(p, n);
        if (p)
            object_free(p);
        state.ResumeTiming();
        if (!ok || out != std::to_string(n)) {
            state.SkipWithError(("the chain did not open and count to the end: \"" + out + "\"").c_str());
            return;
        }
    }
    per_box(state, n);
}

/* The same open with every box's colours through one of 50 named styles of the patcher. */
void BM_OpenAndRunStyledChain(benchmark::State &state)
{
    const long n = state.range(0);
    const std::string &t = styled_text(n);
    warm(n);
    for (auto _ : state) {
        auto *p = static_cast<t_jpatcher *>(lowload_jpatcher_frombuffer(t.c_str(), static_cast<long>(t.size())));
        state.PauseTiming();
        const std::string out = chain_output();
        const bool ok = whole(p, n) && styled(p);
        if (p)
            object_free(p);
        state.ResumeTiming();
        if (!ok || out != std::to_string(n)) {
            state.SkipWithError(("the styled chain did not open, take its styles and count to the end: \"" + out +
                                 "\"").c_str());
            return;
        }
    }
    per_box(state, n);
}

void BM_ParseChainJSONAlone(benchmark::State &state)
{
    const long n = state.range(0);
    const std::string &t = text(n);
    if (t_dictionary *d = dictionary_fromjson(t.c_str()))
        object_free(d);
    for (auto _ : state) {
        t_dictionary *d = dictionary_fromjson(t.c_str());
        state.PauseTiming();
        if (d)
            object_free(d);
        state.ResumeTiming();
        if (!d) {
            state.SkipWithError("the text did not parse");
            return;
        }
    }
    per_box(state, n);
}

void BM_FreeChain(benchmark::State &state)
{
    const long n = state.range(0);
    warm(n);
    for (auto _ : state) {
        state.PauseTiming();
        t_jpatcher *p = open_chain(n);
        chain_output();
        state.ResumeTiming();
        if (!whole(p, n)) {
            state.SkipWithError("the chain did not open");
            return;
        }
        object_free(p);
    }
    per_box(state, n);
}

void BM_SaveChain(benchmark::State &state)
{
    const long n = state.range(0);
    t_jpatcher *p = open_chain(n);
    chain_output();
    if (!whole(p, n)) {
        state.SkipWithError("the chain did not open");
        return;
    }
    // The first save after the open measures the boxes' text (BM_FirstSaveChain times that): one untimed
    // save first, so that every size times the later saves, even where a single timed save is enough.
    t_handle first = nullptr;
    if (jpatcher_savetohandle(p, &first) == 0 && first)
        sysmem_freehandle(first);
    save_timed(state, p);
    per_box(state, n);
    object_free(p);
}

/* The first save after an open: the open leaves the boxes' text layout unmeasured, so this save measures it
   (the line counts it writes need it). Each iteration opens the chain untimed and times its one save. */
void BM_FirstSaveChain(benchmark::State &state)
{
    const long n = state.range(0);
    warm(n);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t_jpatcher *p = open_chain(n);
        chain_output();
        state.ResumeTiming();
        if (!whole(p, n)) {
            state.SkipWithError("the chain did not open");
            return;
        }
        t_handle h = nullptr;
        const bool saved = jpatcher_savetohandle(p, &h) == 0 && h;
        state.PauseTiming();
        bytes = saved ? sysmem_handlesize(h) : 0;
        if (h)
            sysmem_freehandle(h);
        object_free(p);
        state.ResumeTiming();
        if (!saved) {
            state.SkipWithError("the patcher could not be saved");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    per_box(state, n);
}

/* The dictionary the save writes: the patcher's own entry in a top-level dictionary. */
void BM_WriteSavedDictionaryAlone(benchmark::State &state)
{
    const long n = state.range(0);
    t_jpatcher *p = open_chain(n);
    chain_output();
    t_dictionary *top = dictionary_new();
    if (!whole(p, n) || !top || jpatcher_appendtodictionary(p, top) != 0) {
        state.SkipWithError("the chain's dictionary could not be made");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        t_handle h = nullptr;
        if (dictionary_serializeblob(top, &h) != 0 || !h) {
            state.SkipWithError("the dictionary could not be written");
            break;
        }
        bytes = sysmem_handlesize(h);
        sysmem_freehandle(h);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    per_box(state, n);
    object_free(top);
    object_free(p);
}

/* Saving with object defaults compared: 10,000 boxes whose two attributes have named defaults (every box at
   its default colour, every other one with a thickness of its own), against the same boxes whose attributes
   have plain defaults, which the save compares with the class's values without asking the object defaults. */
struct defbench_box {
    t_jbox b;
    double fill[4];
    t_atom_long thickness;
};

plixclass *defbench_class(bool named);

void *defbench_new(plixclass *c, long argc, atom *argv)
{
    auto *x = static_cast<defbench_box *>(object_alloc(c));
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = reinterpret_cast<object *>(x);
    t_dictionary *d = argc >= 2 ? static_cast<t_dictionary *>(object_dictionaryarg(argc - 1, argv + 1)) : nullptr;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

plixclass *defbench_class(bool named)
{
    static plixclass *classes[2] = {nullptr, nullptr};
    plixclass *&c = classes[named ? 1 : 0];
    if (c)
        return c;
    const char *name = named ? "defsbench" : "plaindefbench";
    method mnew =
        named ? PLIX_METHOD(+[](symbol *, long ac, atom *av) { return defbench_new(defbench_class(true), ac, av); })
              : PLIX_METHOD(+[](symbol *, long ac, atom *av) { return defbench_new(defbench_class(false), ac, av); });
    c = class_new(name, mnew, PLIX_METHOD(+[](defbench_box *x) { jbox_free(&x->b); }), (long)sizeof(defbench_box),
                  nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    const char *which = named ? "defaultname" : "default";
    class_addattr(c, attr_offset_array_new("fillcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(defbench_box, fill)));
    class_attr_addattr_parse(c, "fillcolor", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "fillcolor", which, gensym("float64"), 0, "1. 0. 0. 1.");
    class_addattr(
        c, attr_offset_new("thickness", gensym("long"), 0, nullptr, nullptr, (long)offsetof(defbench_box, thickness)));
    class_attr_addattr_parse(c, "thickness", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "thickness", which, gensym("long"), 0, "2");
    class_register(gensym("box"), c);
    return c;
}

t_jpatcher *defbench_patcher(bool named, long n)
{
    plixclass *c = defbench_class(named);
    auto *p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    for (long i = 0; p && i < n; i++) {
        t_dictionary *d = dictionary_new();
        atom r[4];
        atom_setfloat(r, (double)(i % 100) * 50);
        atom_setfloat(r + 1, (double)(i / 100) * 30);
        atom_setfloat(r + 2, 40);
        atom_setfloat(r + 3, 20);
        dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
        if (i % 2)
            dictionary_appendlong(d, gensym("thickness"), 5);
        atom av[2];
        atom_setobj(av, (object *)p);
        atom_setobj(av + 1, (object *)d);
        object_new_typed(gensym("box"), c->c_sym, 2, av);
        object_free(d);
    }
    return p;
}

void save_defaults(benchmark::State &state, bool named)
{
    const long n = state.range(0);
    t_jpatcher *p = defbench_patcher(named, n);
    if (!p || !p->p_boxes || linklist_getsize(p->p_boxes) != n) {
        state.SkipWithError("the patcher could not be made");
        return;
    }
    save_timed(state, p);
    state.counters["per_box"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    object_free(p);
}

void BM_SaveDefaultsCompared(benchmark::State &state)
{
    save_defaults(state, true);
}
void BM_SaveDefaultsPlain(benchmark::State &state)
{
    save_defaults(state, false);
}

/* The processor time of this thread, in seconds. */
double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The two saves above in turn within each iteration, each timed on this thread's processor clock: a change
   of the machine's load between two benchmarks run one after the other moves their ratio, while here it
   reaches both sides alike. Reports each side's time per box and their ratio ("ratio", the aim's figure). */
void BM_SaveDefaultsComparedInTurn(benchmark::State &state)
{
    const long n = state.range(0);
    t_jpatcher *named = defbench_patcher(true, n), *plain = defbench_patcher(false, n);
    for (t_jpatcher *p : {named, plain})
        if (!p || !p->p_boxes || linklist_getsize(p->p_boxes) != n) {
            state.SkipWithError("the patcher could not be made");
            object_free(named);
            object_free(plain);
            return;
        }
    double spent[2] = {0, 0};
    for (auto _ : state) {
        for (int side = 0; side < 2; side++) {
            t_handle h = nullptr;
            const double t0 = thread_seconds();
            const bool saved = jpatcher_savetohandle(side == 0 ? named : plain, &h) == 0 && h;
            spent[side] += thread_seconds() - t0;
            if (!saved) {
                state.SkipWithError("the patcher could not be saved");
                break;
            }
            sysmem_freehandle(h);
        }
    }
    const double runs = (double)state.iterations() * (double)n;
    state.counters["named_us"] = runs > 0 ? spent[0] / runs * 1e6 : 0;
    state.counters["plain_us"] = runs > 0 ? spent[1] / runs * 1e6 : 0;
    state.counters["ratio"] = spent[1] > 0 ? spent[0] / spent[1] : 0;
    object_free(named);
    object_free(plain);
}

/* Removing every box of the chain at once through the editing controller, which records the removal for undo
   (each box's dictionary, the cords touching them and their places): the time per box. Each iteration opens
   the chain untimed. */
void BM_RemoveAllRecorded(benchmark::State &state)
{
    const long n = state.range(0);
    warm(n);
    for (auto _ : state) {
        state.PauseTiming();
        t_jpatcher *p = open_chain(n);
        chain_output();
        std::vector<atom> all;
        for (t_llelem *e = p && p->p_boxes ? p->p_boxes->l_head : nullptr; e; e = e->next) {
            atom a;
            atom_setobj(&a, e->thing);
            all.push_back(a);
        }
        auto *c = p ? reinterpret_cast<t_jpatchercontroller *>(p->p_controller) : nullptr;
        state.ResumeTiming();
        const bool removed =
            whole(p, n) && c && jpatchercontroller_removeobjects(c, static_cast<long>(all.size()), all.data()) == 0;
        state.PauseTiming();
        const bool empty = removed && linklist_getsize(p->p_boxes) == 0 && linklist_getsize(p->p_lines) == 0;
        if (p)
            object_free(p);
        state.ResumeTiming();
        if (!empty) {
            state.SkipWithError("the chain's boxes were not all removed");
            return;
        }
    }
    per_box(state, n);
}

/* Asking the patcher for each of the chain's cords by the objects at its ends, as an object asks about its own
   connections: the time per cord. */
void BM_CordByItsObjects(benchmark::State &state)
{
    const long n = state.range(0);
    t_jpatcher *p = open_chain(n);
    chain_output();
    if (!whole(p, n)) {
        state.SkipWithError("the chain did not open");
        return;
    }
    std::vector<t_jpatchline *> cords;
    for (t_llelem *e = p->p_lines->l_head; e; e = e->next)
        cords.push_back(static_cast<t_jpatchline *>(e->thing));
    for (auto _ : state) {
        long found = 0;
        for (t_jpatchline *l : cords)
            found += jpatcher_linefromobjects(p, jbox_getobject(l->l_box1), jbox_getobject(l->l_box2), l->l_outletnum,
                                              l->l_inletnum) == l;
        if (found != static_cast<long>(cords.size())) {
            state.SkipWithError("a cord was not found by its objects");
            break;
        }
    }
    per_box(state, n);
    object_free(p);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (long n : k_sizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
}

BENCHMARK(BM_OpenAndRunChain)->Apply(sizes);
BENCHMARK(BM_OpenAndRunStyledChain)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
BENCHMARK(BM_ParseChainJSONAlone)->Apply(sizes);
BENCHMARK(BM_FreeChain)->Apply(sizes);
BENCHMARK(BM_SaveChain)->Apply(sizes);
BENCHMARK(BM_FirstSaveChain)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
BENCHMARK(BM_WriteSavedDictionaryAlone)->Apply(sizes);
BENCHMARK(BM_RemoveAllRecorded)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
BENCHMARK(BM_CordByItsObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
BENCHMARK(BM_SaveDefaultsCompared)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
BENCHMARK(BM_SaveDefaultsPlain)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(0.5));
BENCHMARK(BM_SaveDefaultsComparedInTurn)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(2.0));

/* The console report, then the ratios of the times per box of this run. */
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                auto c = r.counters.find("per_box");
                if (c != r.counters.end())
                    per_box_[r.benchmark_name()] = c->second.value;
                auto t = r.counters.find("ratio");
                if (t != r.counters.end())
                    in_turn_[r.benchmark_name()] = t->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratios of the time per box:\n");
        for (const char *name : {"BM_OpenAndRunChain", "BM_FreeChain", "BM_SaveChain"})
            for (long n : k_sizes)
                ratio(name, n, name, k_sizes[0], "over its smallest");
        for (const char *name : {"BM_RemoveAllRecorded", "BM_CordByItsObjects"})
            ratio(name, 10000, name, 1000, "over its smallest");
        for (long n : k_sizes) {
            ratio("BM_OpenAndRunChain", n, "BM_ParseChainJSONAlone", n, "over the JSON parse");
            ratio("BM_SaveChain", n, "BM_WriteSavedDictionaryAlone", n, "over the JSON writer");
        }
        ratio("BM_FirstSaveChain", 10000, "BM_WriteSavedDictionaryAlone", 10000, "over the JSON writer");
        ratio("BM_OpenAndRunStyledChain", 10000, "BM_OpenAndRunChain", 10000, "over the unstyled open");
        ratio("BM_SaveDefaultsCompared", 10000, "BM_SaveDefaultsPlain", 10000, "over plain defaults");
        for (const auto &t : in_turn_)
            std::printf("  %-28s %-24s %6.2fx\n", t.first.c_str(), "over plain, in turn", t.second);
    }

private:
    void ratio(const char *a, long na, const char *b, long nb, const char *what)
    {
        auto x = per_box_.find(key(a, na)), y = per_box_.find(key(b, nb));
        if (x != per_box_.end() && y != per_box_.end() && y->second > 0 && (a != b || na != nb))
            std::printf("  %-28s %-24s %6.2fx\n", key(a, na).c_str(), what, x->second / y->second);
    }

    static std::string key(const char *name, long n)
    {
        return std::string(name) + "/" + std::to_string(n) + "/min_time:0.500";
    }

    std::map<std::string, double> per_box_;
    std::map<std::string, double> in_turn_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    plix_startup();
    // The first patcher made loads the classes of its boxes; none of the timed runs pays for that.
    warm(10);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
