// JSON reading and writing of a 20 MB patcher-like file beside RapidJSON's DOM parse and pretty writer, and
// dictionary get and set with 10,000 keys beside std::unordered_map, and 10,000 new entries of three atoms made
// and freed beside a map of vectors. The heap benchmarks report the memory a
// parsed patcher holds (live bytes as the allocator counts them, and live blocks where it can count them), and
// per_text_byte is that over the text's size; BM_ReadOverRapidJsonRatio gives the read's time over the DOM parse's.
// BM_JsonReaderHeapEveryTable is the same parse with a table made for every dictionary, as each once had: what
// the dictionaries of a few keys save by making none is its heap_MB less BM_JsonReaderHeap's.
#include <benchmark/benchmark.h>

#include "bench_once.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <malloc.h>
#if PLIX_HAVE_MIMALLOC
#include <mimalloc.h>
#endif

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/text/json_engine.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"

namespace {

// A patcher in the writer's layout: thousands of boxes and patch cords, nested subpatchers every so often.
void gen_box(std::string &s, int i, int depth);

void gen_patcher(std::string &s, int boxes, int depth)
{
    std::string t(depth, '\t');
    s += t + "{\n";
    s += t + "\t\"fileversion\" : 1,\n";
    s += t + "\t\"appversion\" : " + t + "\t{\n" + t + "\t\t\"major\" : 8,\n" + t + "\t\t\"minor\" : 5,\n" + t +
         "\t\t\"revision\" : 6,\n" + t + "\t\t\"architecture\" : \"x64\",\n" + t + "\t\t\"modernui\" : 1\n" + t +
         "\t}\n\n" + t + ",\n";
    s += t + "\t\"classnamespace\" : \"box\",\n";
    s += t + "\t\"rect\" : [ 34.0, 87.0, 1372.0, 780.0 ],\n";
    s += t + "\t\"gridsize\" : [ 15.0, 15.0 ],\n";
    s += t + "\t\"boxes\" : [ ";
    for (int i = 0; i < boxes; i++) {
        if (i)
            s += ", ";
        gen_box(s, i, depth + 2);
    }
    s += " ],\n";
    s += t + "\t\"lines\" : [ ";
    for (int i = 0; i + 1 < boxes; i++) {
        if (i)
            s += ", ";
        std::string u(depth + 2, '\t');
        s += u + "{\n" + u + "\t\"patchline\" : " + u + "\t{\n" + u + "\t\t\"destination\" : [ \"obj-" +
             std::to_string(i + 1) + "\", 0 ],\n" + u + "\t\t\"source\" : [ \"obj-" + std::to_string(i) +
             "\", 0 ]\n" + u + "\t}\n\n" + u + "}\n";
    }
    s += " ]\n";
    s += t + "}\n";
}

void gen_box(std::string &s, int i, int depth)
{
    std::string t(depth, '\t');
    s += t + "{\n" + t + "\t\"box\" : " + t + "\t{\n";
    std::string u = t + "\t\t";
    s += u + "\"id\" : \"obj-" + std::to_string(i) + "\",\n";
    s += u + "\"plixclass\" : \"newobj\",\n";
    s += u + "\"numinlets\" : 2,\n";
    s += u + "\"numoutlets\" : 1,\n";
    s += u + "\"outlettype\" : [ \"bang\" ],\n";
    s += u + "\"patching_rect\" : [ " + std::to_string(10 + i % 900) + ".0, " + std::to_string(20 + i / 3) +
         ".5, 65.0, 22.0 ],\n";
    s += u + "\"fontsize\" : 12.0,\n";
    s += u + "\"presentation_rect\" : [ 0.25, 1.125, 33.333333333333336, 22.0 ],\n";
    s += u + "\"text\" : \"metro " + std::to_string(i % 1000) + " @active 1 \\\"quoted\\\" caf\\u00e9\"";
    if (i % 500 == 499) {
        s += ",\n" + u + "\"patcher\" : ";
        gen_patcher(s, 20, depth + 2);
    } else {
        s += "\n";
    }
    s += t + "\t}\n\n" + t + "}\n";
}

const std::string &patcher_text()
{
    static std::string s;
    if (s.empty()) {
        std::string body;
        int boxes = 1000;
        for (;;) {
            body.clear();
            gen_patcher(body, boxes, 1);
            if (body.size() >= 20u << 20)
                break;
            boxes = (int)((double)boxes * (20u << 20) / (double)body.size()) + 1;
        }
        s = "{\n\t\"patcher\" : " + body.substr(1) + "\n}\n";
    }
    return s;
}

// Engine with a sink that makes nothing: the automaton's own cost.
void *n_dict(long) { static char d; return &d; }
t_plixerr n_store(void *, symbol *, atom *) { return 0; }
void *n_array(long, atom *) { static char a; return &a; }
void *n_string(const char *) { static char x; return &x; }
void n_free(void *) {}
const plix_json::Sink kNullSink = {n_dict, n_store, n_array, n_string, n_free};

void BM_JsonEngineOnly(benchmark::State &state)
{
    const std::string &s = patcher_text();
    for (auto _ : state) {
        plix_json::ParseState ps;
        atom a;
        long r = plix_json::parse(ps, kNullSink, s.data(), (long)s.size(), &a);
        if (r)
            state.SkipWithError("parse failed");
        plix_json::release(ps, kNullSink);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.size());
}
BENCHMARK(BM_JsonEngineOnly)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomParse(benchmark::State &state)
{
    const std::string &s = patcher_text();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(s.data(), s.size());
        if (d.HasParseError())
            state.SkipWithError("rapidjson parse failed");
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.size());
}
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);

void BM_RapidJsonPrettyWrite(benchmark::State &state)
{
    const std::string &s = patcher_text();
    rapidjson::Document d;
    d.Parse(s.data(), s.size());
    for (auto _ : state) {
        rapidjson::StringBuffer sb;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
        w.SetIndent('\t', 1);
        d.Accept(w);
        benchmark::DoNotOptimize(sb.GetString());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.size());
}
BENCHMARK(BM_RapidJsonPrettyWrite)->Unit(benchmark::kMillisecond);

// Live heap of this thread: bytes (blocks rounded to the allocator's size classes) and, with mimalloc, blocks.
struct HeapUse {
    double bytes = 0;
    double blocks = 0;
};

#if PLIX_HAVE_MIMALLOC
bool heap_area(const mi_heap_t *, const mi_heap_area_t *area, void *, size_t, void *arg)
{
    auto *u = static_cast<HeapUse *>(arg);
    u->bytes += (double)area->used * (double)area->block_size;
    u->blocks += (double)area->used;
    return true;
}
#endif

HeapUse heap_use()
{
    HeapUse u;
#if PLIX_HAVE_MIMALLOC
    mi_collect(false);
    mi_heap_visit_blocks(mi_heap_get_default(), false, heap_area, &u);
#else
    u.bytes = (double)mallinfo2().uordblks;
#endif
    return u;
}

// What a parse result holds: dictionaries and their entries, atom arrays and string objects.
struct Shape {
    double dicts = 0, entries = 0, arrays = 0, strings = 0;
};

void count_value(const atom &a, Shape &n);

void count_dictionary(t_dictionary *d, Shape &n)
{
    n.dicts++;
    for (t_llelem *e = d->d_linklist->l_head; e; e = e->next) {
        n.entries++;
        count_value(static_cast<t_dictionary_entry *>(e->thing)->value, n);
    }
}

void count_value(const atom &a, Shape &n)
{
    if (a.a_type != A_OBJ || !a.a_w.w_obj)
        return;
    symbol *c = object_classname(a.a_w.w_obj);
    if (c == gensym("dictionary")) {
        count_dictionary(reinterpret_cast<t_dictionary *>(a.a_w.w_obj), n);
    } else if (c == gensym("atomarray")) {
        n.arrays++;
        auto *x = reinterpret_cast<t_atomarray *>(a.a_w.w_obj);
        for (t_atom_long i = 0; i < x->ac; i++)
            count_value(x->av[i], n);
    } else if (c == gensym("string")) {
        n.strings++;
    }
}

// What one parse leaves allocated until its result is freed, in MB (and million blocks where counted).
template <class Parse, class Free, class Count>
void measure_heap(benchmark::State &state, Parse parse, Free release, Count count)
{
    HeapUse held;
    Shape shape;
    for (auto _ : state) {
        HeapUse before = heap_use();
        auto result = parse();
        HeapUse after = heap_use();
        held.bytes = after.bytes - before.bytes;
        held.blocks = after.blocks - before.blocks;
        shape = Shape();
        count(result, shape);
        release(result);
    }
    state.counters["heap_MB"] = held.bytes / (1 << 20);
    state.counters["per_text_byte"] = held.bytes / (double)patcher_text().size();
#if PLIX_HAVE_MIMALLOC
    state.counters["Mblocks"] = held.blocks / 1e6;
    if (shape.entries > 0) { /* the parse result's own records, as the kernel classes lay them out */
        state.counters["Kentries"] = shape.entries / 1e3;
        state.counters["blocks_per_entry"] = held.blocks / shape.entries;
        state.counters["bytes_per_entry"] = held.bytes / shape.entries;
        state.counters["Kdicts"] = shape.dicts / 1e3;
        state.counters["Karrays"] = shape.arrays / 1e3;
        state.counters["Kstrings"] = shape.strings / 1e3;
    }
#endif
}

void BM_RapidJsonDomHeap(benchmark::State &state)
{
    const std::string &s = patcher_text();
    measure_heap(
        state,
        [&] {
            auto *d = new rapidjson::Document;
            d->Parse(s.data(), s.size());
            return d;
        },
        [](rapidjson::Document *d) { delete d; }, [](rapidjson::Document *, Shape &) {});
}
BENCHMARK(BM_RapidJsonDomHeap)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(2));

// Every dictionary of the value gets its table (empty, without slots, as a dictionary of a few keys had it).
void json_bench_make_tables(const atom &a)
{
    if (a.a_type != A_OBJ || !a.a_w.w_obj)
        return;
    symbol *c = object_classname(a.a_w.w_obj);
    if (c == gensym("dictionary")) {
        auto *d = reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
        dictionary_table(d);
        for (t_llelem *e = d->d_linklist->l_head; e; e = e->next)
            json_bench_make_tables(static_cast<t_dictionary_entry *>(e->thing)->value);
    } else if (c == gensym("atomarray")) {
        auto *x = reinterpret_cast<t_atomarray *>(a.a_w.w_obj);
        for (t_atom_long i = 0; i < x->ac; i++)
            json_bench_make_tables(x->av[i]);
    }
}

// The kernel reader's heap; with every_table, each dictionary of the result also made its table.
void json_reader_heap(benchmark::State &state, bool every_table)
{
    const std::string &s = patcher_text();
    t_jsonreader *r = jsonreader_new();
    measure_heap(
        state,
        [&] {
            atom a;
            atom_setlong(&a, 0);
            if (jsonreader_parse_len(r, s.data(), (long)s.size(), &a) != 0 || a.a_type != A_OBJ)
                state.SkipWithError("parse failed");
            if (every_table)
                json_bench_make_tables(a);
            return a;
        },
        [](atom a) {
            if (a.a_type == A_OBJ)
                object_free(a.a_w.w_obj);
        },
        [](atom a, Shape &n) { count_value(a, n); });
    object_free(r);
}

void BM_JsonReaderHeap(benchmark::State &state) { json_reader_heap(state, false); }
BENCHMARK(BM_JsonReaderHeap)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(2));

void BM_JsonReaderHeapEveryTable(benchmark::State &state) { json_reader_heap(state, true); }
BENCHMARK(BM_JsonReaderHeapEveryTable)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(2));

// Reading and writing through the kernel classes.
void BM_JsonReaderParse(benchmark::State &state)
{
    const std::string &s = patcher_text();
    t_jsonreader *r = jsonreader_new();
    { /* one untimed parse first, so the timed ones reuse memory the process already has */
        atom w;
        if (jsonreader_parse_len(r, s.data(), (long)s.size(), &w) == 0 && w.a_type == A_OBJ)
            object_free(w.a_w.w_obj);
    }
    for (auto _ : state) {
        atom a;
        if (jsonreader_parse_len(r, s.data(), (long)s.size(), &a) != 0 || a.a_type != A_OBJ) {
            state.SkipWithError("parse failed");
            break;
        }
        state.PauseTiming();
        object_free(a.a_w.w_obj);
        state.ResumeTiming();
    }
    object_free(r);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.size());
}
BENCHMARK(BM_JsonReaderParse)->Unit(benchmark::kMillisecond);

/* The reader and the DOM parse in turn in each iteration, so that both meet the same load on the machine:
** the ratio is the reader's time over the DOM parse's, each timed from the text to its tree (neither free). */
void BM_ReadOverRapidJsonRatio(benchmark::State &state)
{
    const std::string &s = patcher_text();
    t_jsonreader *r = jsonreader_new();
    using clock = std::chrono::steady_clock;
    clock::duration ours{}, theirs{};
    for (auto _ : state) {
        atom a;
        auto t0 = clock::now();
        t_plixerr err = jsonreader_parse_len(r, s.data(), (long)s.size(), &a);
        auto t1 = clock::now();
        state.PauseTiming();
        if (err == 0 && a.a_type == A_OBJ)
            object_free(a.a_w.w_obj);
        state.ResumeTiming();
        // The document is made and freed outside the timed span, as the reader's result is freed outside it.
        auto *d = new rapidjson::Document;
        auto t2 = clock::now();
        d->Parse(s.data(), s.size());
        auto t3 = clock::now();
        const bool failed = d->HasParseError();
        benchmark::DoNotOptimize(d);
        state.PauseTiming();
        delete d;
        state.ResumeTiming();
        ours += t1 - t0;
        theirs += t3 - t2;
        if (err != 0 || a.a_type != A_OBJ || failed) {
            state.SkipWithError("parse failed");
            break;
        }
    }
    object_free(r);
    const double n = (double)state.iterations();
    state.counters["reader_ms"] = std::chrono::duration<double, std::milli>(ours).count() / n;
    state.counters["rapidjson_ms"] = std::chrono::duration<double, std::milli>(theirs).count() / n;
    state.counters["reader_over_rapidjson"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}
BENCHMARK(BM_ReadOverRapidJsonRatio)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(3.0));

void BM_JsonWriterWrite(benchmark::State &state)
{
    const std::string &s = patcher_text();
    t_dictionary *d = dictionary_fromjson(s.c_str());
    if (!d) {
        state.SkipWithError("parse failed");
        return;
    }
    size_t bytes = 0;
    { /* one untimed write first, so the timed ones reuse memory the process already has */
        t_handle h = nullptr;
        dictionary_serializeblob(d, &h);
        sysmem_freehandle(h);
    }
    for (auto _ : state) {
        t_handle h = nullptr;
        dictionary_serializeblob(d, &h);
        bytes = sysmem_handlesize(h);
        sysmem_freehandle(h);
    }
    object_free(d);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_JsonWriterWrite)->Unit(benchmark::kMillisecond);

std::vector<symbol *> &bench_keys()
{
    static std::vector<symbol *> keys;
    if (keys.empty())
        for (int i = 0; i < 10000; i++)
            keys.push_back(gensym(("key" + std::to_string(i)).c_str()));
    return keys;
}

void BM_DictionarySetGet10k(benchmark::State &state)
{
    auto &keys = bench_keys();
    t_dictionary *d = dictionary_new_hashsize(1997);
    for (auto _ : state) {
        for (size_t i = 0; i < keys.size(); i++)
            dictionary_appendlong(d, keys[i], (t_atom_long)i);
        t_atom_long sum = 0, v = 0;
        for (symbol *k : keys) {
            dictionary_getlong(d, k, &v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    object_free(d);
    state.SetItemsProcessed((int64_t)state.iterations() * 20000);
}
BENCHMARK(BM_DictionarySetGet10k)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapSetGet10k(benchmark::State &state)
{
    auto &keys = bench_keys();
    std::unordered_map<symbol *, atom> m;
    for (auto _ : state) {
        for (size_t i = 0; i < keys.size(); i++) {
            atom a;
            a.a_type = A_LONG;
            a.a_w.w_long = (t_atom_long)i;
            m[keys[i]] = a;
        }
        t_atom_long sum = 0;
        for (symbol *k : keys)
            sum += m.find(k)->second.a_w.w_long;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 20000);
}
BENCHMARK(BM_UnorderedMapSetGet10k)->Unit(benchmark::kMicrosecond);

/* A fresh dictionary filled with 10,000 new entries, each a list of three atoms (a name, a name and a number, as
** a saved parameter is), then freed: what making and freeing an entry costs, beside the same in a map of vectors. */
void BM_DictionaryFillFree10k(benchmark::State &state)
{
    auto &keys = bench_keys();
    for (auto _ : state) {
        t_dictionary *d = dictionary_new_hashsize(2 * (long)keys.size() + 1);
        for (size_t i = 0; i < keys.size(); i++) {
            atom v[3];
            atom_setsym(v, keys[i]);
            atom_setsym(v + 1, keys[i]);
            atom_setlong(v + 2, (t_atom_long)i);
            dictionary_appendatoms(d, keys[i], 3, v);
        }
        benchmark::DoNotOptimize(d);
        object_free(d);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)keys.size());
}
BENCHMARK(BM_DictionaryFillFree10k)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapFillFree10k(benchmark::State &state)
{
    auto &keys = bench_keys();
    for (auto _ : state) {
        std::unordered_map<symbol *, std::vector<atom>> m;
        m.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); i++) {
            atom v[3];
            atom_setsym(v, keys[i]);
            atom_setsym(v + 1, keys[i]);
            atom_setlong(v + 2, (t_atom_long)i);
            m.emplace(keys[i], std::vector<atom>(v, v + 3));
        }
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)keys.size());
}
BENCHMARK(BM_UnorderedMapFillFree10k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    /* Memory freed between iterations stays with the process: on this virtual machine a first touch of a
    ** page costs tens of microseconds, which would otherwise dominate every run of both sides. */
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    /* mimalloc keeps them too: the kernel reserves its address space committed at load (sysmem.cpp). */
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
