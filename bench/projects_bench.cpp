// Projects, beside their baseline in the same run: loading a project of 10,000 items (each a file in the
// project's "data" folder) by its file, against reading the same file's JSON into a dictionary alone. The
// load reads the file, makes and files every item and finds its file, so the ratio is what the project adds
// to the reading.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/projects/project.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/text/jsonwriter.h"

namespace {

constexpr long kItems = 10000;

struct Fixture {
    std::string root;
    short folder = 0;
    Fixture()
    {
        std::string tmpl = "/tmp/plix-projects-bench-XXXXXX";
        if (!mkdtemp(&tmpl[0])) {
            std::fprintf(stderr, "projects_bench: can't make %s\n", tmpl.c_str());
            std::exit(1);
        }
        root = tmpl;
        const std::string dir = root + "/Bench";
        std::filesystem::create_directories(dir + "/data");
        std::ofstream f(dir + "/Bench.plixproj");
        f << "{\n\t\"name\" : \"Bench\",\n\t\"version\" : 1,\n\t\"readonly\" : 0,\n\t\"contents\" : {\n\t\t\"data\" : {\n";
        for (long i = 0; i < kItems; i++) {
            const std::string name = "item" + std::to_string(i) + ".txt";
            std::ofstream(dir + "/data/" + name) << "x";
            f << "\t\t\t\"" << name << "\" : { \"kind\" : \"textfile\" }" << (i + 1 < kItems ? ",\n" : "\n");
        }
        f << "\t\t}\n\t},\n\t\"searchpath\" : {}\n}\n";
        f.close();
        char file[MAX_FILENAME_CHARS];
        if (path_frompathname(dir.c_str(), &folder, file) != 0 || !folder) {
            std::fprintf(stderr, "projects_bench: no folder id for %s\n", dir.c_str());
            std::exit(1);
        }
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
