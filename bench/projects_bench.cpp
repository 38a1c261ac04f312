// Projects, beside their baseline in the same run: loading a project of 10,000 items (each a file in the
// project's "data" folder) by its file, against reading the same file's JSON into a dictionary alone. The
// load reads the file, makes and files every item and finds its file, so the ratio is what the project adds
// to the reading. Freeing a loaded project of 1,000 and of 10,000 items: the time per item should not grow
// with the number of items.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/projects/items/projectitems.h"
#include "browser/projects/project.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/text/jsonwriter.h"

namespace {

constexpr long kItems = 10000;
constexpr long kSmallItems = 1000;

// Writes the project folder "<name>" under root: its file lists `items` text files of its "data" folder.
short make_project(const std::string &root, const char *name, long items)
{
    const std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir + "/data");
    std::ofstream f(dir + "/" + name + ".plixproj");
    f << "{\n\t\"name\" : \"" << name
      << "\",\n\t\"version\" : 1,\n\t\"readonly\" : 0,\n\t\"contents\" : {\n\t\t\"data\" : {\n";
    for (long i = 0; i < items; i++) {
        const std::string item = "item" + std::to_string(i) + ".txt";
        std::ofstream(dir + "/data/" + item) << "x";
        f << "\t\t\t\"" << item << "\" : { \"kind\" : \"textfile\" }" << (i + 1 < items ? ",\n" : "\n");
    }
    f << "\t\t}\n\t},\n\t\"searchpath\" : {}\n}\n";
    f.close();
    short folder = 0;
    char file[MAX_FILENAME_CHARS];
    if (!f || path_frompathname(dir.c_str(), &folder, file) != 0 || !folder) {
        std::fprintf(stderr, "projects_bench: no folder id for %s\n", dir.c_str());
        std::exit(1);
    }
    return folder;
}

struct Fixture {
    std::string root;
    short folder = 0;      // "Bench", kItems items
    short smallfolder = 0; // "Small", kSmallItems items
    Fixture()
    {
        std::string tmpl = "/tmp/plix-projects-bench-XXXXXX";
        if (!mkdtemp(&tmpl[0])) {
            std::fprintf(stderr, "projects_bench: can't make %s\n", tmpl.c_str());
            std::exit(1);
        }
        root = tmpl;
        folder = make_project(root, "Bench", kItems);
        smallfolder = make_project(root, "Small", kSmallItems);
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ProjectLoad(benchmark::State &state)
{
    const short folder = fixture().folder;
    for (auto _ : state) {
        t_project *x = project_load("Bench.plixproj", folder);
        if (!x || !x->p_contents) {
            state.SkipWithError("the project did not load");
            break;
        }
        state.PauseTiming();
        object_free(x);
        for (int i = 0; i < 4; i++)
            sched_dequeue(); // the deferred calls of the freed project
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(20));

// Frees a loaded project of state.range(0) items; the load is not timed.
void BM_ProjectFree(benchmark::State &state)
{
    const long items = long(state.range(0));
    const short folder = items == kItems ? fixture().folder : fixture().smallfolder;
    const char *file = items == kItems ? "Bench.plixproj" : "Small.plixproj";
    for (auto _ : state) {
        state.PauseTiming();
        t_project *x = project_load(file, folder);
        if (!x || project_itemcount(x) != items) {
            state.SkipWithError("the project did not load whole");
            if (x)
                object_free(x);
            break;
        }
        state.ResumeTiming();
        object_free(x);
        for (int i = 0; i < 4; i++)
            sched_dequeue(); // the deferred calls of the freed project
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ProjectFree)
    ->Arg(kSmallItems)
    ->Arg(kItems)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_once::iterations(10));

void BM_ProjectJsonAlone(benchmark::State &state)
{
    const short folder = fixture().folder;
    for (auto _ : state) {
        t_dictionary *d = nullptr;
        if (dictionary_read("Bench.plixproj", folder, &d) != 0 || !d) {
            state.SkipWithError("the file did not read");
            break;
        }
        state.PauseTiming();
        object_free(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ProjectJsonAlone)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(20));

} // namespace

int main(int argc, char **argv)
{
    // The benchmark's own settings and data folders: the user's are never touched.
    std::string tmpl = "/tmp/plix-projects-bench-home-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        return 1;
    setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmpl + "/data").c_str(), 1);
    const int status = bench_main::run(argc, argv);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return status;
}
