// Patcher file benchmarks: a generated patcher text of 10,000 object boxes typed "+ 1" joined in a ring by
// 10,000 patch cords is loaded into a patcher by the loader (the JSON parse, then the patcher made from the
// parsed patcher dictionary) and saved back to text (the patcher dictionary, then the JSON writer).
// Beside each, the same JSON alone: parsed into a dictionary, and that dictionary written to text. The ratios
// are what making boxes and cords from the file, and asking them for their saved form, cost over the JSON.
// The save (written while the patcher is walked) is also set beside the JSON writer on the very dictionary
// the patcher saves, and beside the save through that whole dictionary.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"

namespace {

constexpr long kBoxes = 10000;

/* The patcher file text: n object boxes "+ 1" in rows, each outlet joined to the next box's left inlet. */
std::string patcher_text(long n)
{
    std::string s = "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 0.0, 0.0, 1200.0, 800.0 ],\n"
                    "\t\t\"boxes\" : [ ";
    char buf[512];
    for (long i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf,
                      "%s{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"obj-%ld\",\n\t\t\t\t\"plixclass\" : \"newobj\",\n"
                      "\t\t\t\t\"numinlets\" : 2,\n\t\t\t\t\"numoutlets\" : 1,\n"
                      "\t\t\t\t\"patching_rect\" : [ %ld.0, %ld.0, 40.0, 22.0 ],\n"
                      "\t\t\t\t\"text\" : \"+ 1\"\n\t\t\t}\n\t\t}",
                      i ? ", " : "", i + 1, (i % 100) * 60, (i / 100) * 40);
        s += buf;
    }
    s += " ],\n\t\t\"lines\" : [ ";
    for (long i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf,
                      "%s{\n\t\t\t\"patchline\" : {\n\t\t\t\t\"destination\" : [ \"obj-%ld\", 0 ],\n"
                      "\t\t\t\t\"source\" : [ \"obj-%ld\", 0 ]\n\t\t\t}\n\t\t}",
                      i ? ", " : "", (i + 1) % n + 1, i + 1);
        s += buf;
    }
    s += " ]\n\t}\n}\n";
    return s;
}

const std::string &text()
{
    static const std::string t = patcher_text(kBoxes);
    return t;
}

/* The patcher the loader makes from the text; null when the text holds none. */
t_jpatcher *load(const std::string &t)
{
    return static_cast<t_jpatcher *>(jpatcher_load_frombuffer("bench.plixpat", 0, t.c_str(),
                                                              static_cast<long>(t.size()), 0, nullptr));
}

long count(struct _linklist *list)
{
    return list ? static_cast<long>(linklist_getsize(list)) : 0;
}

void BM_LoadPatcherFromText(benchmark::State &state)
{
    for (auto _ : state) {
        t_jpatcher *p = load(text());
        state.PauseTiming();
        const bool whole = p && count(p->p_boxes) == kBoxes && count(p->p_lines) == kBoxes;
        if (p)
            object_free(p);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the patcher was not made with every box and cord");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_LoadPatcherFromText)->Unit(benchmark::kMillisecond);

void BM_ParseTheSameJSONAlone(benchmark::State &state)
{
    for (auto _ : state) {
        t_dictionary *file = dictionary_fromjson(text().c_str());
        if (!file) {
            state.SkipWithError("the text did not parse");
            return;
        }
        state.PauseTiming();
        object_free(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_ParseTheSameJSONAlone)->Unit(benchmark::kMillisecond);

void BM_SavePatcherToText(benchmark::State &state)
{
    t_jpatcher *p = load(text());
    if (!p || count(p->p_boxes) != kBoxes || count(p->p_lines) != kBoxes) {
        state.SkipWithError("the patcher was not made with every box and cord");
        return;
    }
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
    state.SetItemsProcessed(state.iterations() * kBoxes);
    object_free(p);
}
BENCHMARK(BM_SavePatcherToText)->Unit(benchmark::kMillisecond);

/* The JSON writer on d once per iteration. */
void write_repeatedly(benchmark::State &state, t_dictionary *d)
{
    size_t bytes = 0;
    for (auto _ : state) {
        t_handle h = nullptr;
        if (dictionary_serializeblob(d, &h) != 0 || !h) {
            state.SkipWithError("the dictionary could not be written");
            break;
        }
        bytes = sysmem_handlesize(h);
        sysmem_freehandle(h);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_WriteTheSameJSONAlone(benchmark::State &state)
{
    t_dictionary *file = dictionary_fromjson(text().c_str());
    if (!file) {
        state.SkipWithError("the text did not parse");
        return;
    }
    write_repeatedly(state, file);
    object_free(file);
}
BENCHMARK(BM_WriteTheSameJSONAlone)->Unit(benchmark::kMillisecond);

/* The patcher's whole saved dictionary, {"patcher": ...}, for the caller to free. */
t_dictionary *saved_dictionary(t_jpatcher *p)
{
    t_dictionary *top = dictionary_new();
    if (top && jpatcher_appendtodictionary(p, top) != 0) {
        object_free(top);
        top = nullptr;
    }
    return top;
}

/* The loaded patcher and the dictionary it saves; false (the benchmark failed, nothing left) when either fails. */
bool load_and_save(benchmark::State &state, t_jpatcher **p, t_dictionary **top)
{
    *p = load(text());
    *top = *p ? saved_dictionary(*p) : nullptr;
    if (*top)
        return true;
    state.SkipWithError("the patcher was not made or not saved");
    if (*p)
        object_free(*p);
    *p = nullptr;
    return false;
}

void BM_WriteTheSavedDictionaryAlone(benchmark::State &state)
{
    t_jpatcher *p = nullptr;
    t_dictionary *top = nullptr;
    if (!load_and_save(state, &p, &top))
        return;
    write_repeatedly(state, top);
    object_free(top);
    object_free(p);
}
BENCHMARK(BM_WriteTheSavedDictionaryAlone)->Unit(benchmark::kMillisecond);

void BM_SaveThroughTheWholeDictionary(benchmark::State &state)
{
    t_jpatcher *p = load(text());
    if (!p) {
        state.SkipWithError("the patcher was not made");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        t_dictionary *top = saved_dictionary(p);
        t_handle h = nullptr;
        if (!top || dictionary_serializeblob(top, &h) != 0 || !h) {
            state.SkipWithError("the patcher could not be saved");
            if (top)
                object_free(top);
            break;
        }
        object_free(top);
        bytes = sysmem_handlesize(h);
        sysmem_freehandle(h);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kBoxes);
    object_free(p);
}
BENCHMARK(BM_SaveThroughTheWholeDictionary)->Unit(benchmark::kMillisecond);

/* The save and the JSON writer on the dictionary the patcher saves, taken in turn in each iteration so that
** both meet the same load on the machine: the ratio is what the save costs over the writer alone. */
void BM_SaveOverWriterRatio(benchmark::State &state)
{
    t_jpatcher *p = nullptr;
    t_dictionary *top = nullptr;
    if (!load_and_save(state, &p, &top))
        return;
    using clock = std::chrono::steady_clock;
    clock::duration save{}, write{};
    for (auto _ : state) {
        t_handle h = nullptr, w = nullptr;
        auto t0 = clock::now();
        t_plixerr saved = jpatcher_savetohandle(p, &h);
        auto t1 = clock::now();
        t_plixerr written = dictionary_serializeblob(top, &w);
        auto t2 = clock::now();
        save += t1 - t0;
        write += t2 - t1;
        const bool same = saved == 0 && written == 0 && h && w && sysmem_handlesize(h) == sysmem_handlesize(w);
        sysmem_freehandle(h);
        sysmem_freehandle(w);
        if (!same) {
            state.SkipWithError("the save and the writer did not both give the same length of text");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = std::chrono::duration<double, std::milli>(save).count() / n;
    state.counters["writer_ms"] = std::chrono::duration<double, std::milli>(write).count() / n;
    state.counters["save_over_writer"] =
        std::chrono::duration<double>(save).count() / std::chrono::duration<double>(write).count();
    object_free(top);
    object_free(p);
}
BENCHMARK(BM_SaveOverWriterRatio)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
