// The object catalogue: loading a look-up file of 5,000 objects (reading its JSON, filing every object under
// its one to three of 40 categories, sorting each category) beside reading the same JSON alone, the
// baseline. The objects come in reverse order of name, the worst order for filing by sorted insertion.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "browser/catalogue/objdata.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/jsonreader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string &lookup_text()
{
    static const std::string text = [] {
        std::string t = "{";
        char buf[256];
        for (int i = 4999; i >= 0; i--) {
            std::snprintf(buf, sizeof buf,
                          "%s\"object%04d\": {\"category\": [\"Category %02d\", \"Category %02d\"%s], "
                          "\"digest\": \"Does thing number %d\"}",
                          i == 4999 ? "" : ",", i, i % 40, (i * 7) % 40, i % 3 ? "" : ", \"Extra\"", i);
            t += buf;
        }
        return t + "}";
    }();
    return text;
}

t_dictionary *read_lookup(t_jsonreader *reader)
{
    const std::string &text = lookup_text();
    atom a;
    atom_setlong(&a, 0);
    if (jsonreader_parse_len(reader, text.data(), (long)text.size(), &a) != 0 || atom_gettype(&a) != A_OBJ)
        std::abort();
    return reinterpret_cast<t_dictionary *>(atom_getobj(&a));
}

void BM_ReadLookupJsonAlone(benchmark::State &state)
{
    t_jsonreader *reader = jsonreader_new();
    for (auto _ : state) {
        t_dictionary *d = read_lookup(reader);
        benchmark::DoNotOptimize(d);
        object_free(d);
    }
    object_free(reader);
}
BENCHMARK(BM_ReadLookupJsonAlone)->Unit(benchmark::kMillisecond);

void BM_LoadCatalogue(benchmark::State &state)
{
    t_jsonreader *reader = jsonreader_new();
    for (auto _ : state) {
        if (objdata_load(read_lookup(reader), 0, nullptr) != 0)
            std::abort();
        objdata_unload();
    }
    object_free(reader);
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
