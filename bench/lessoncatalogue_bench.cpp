// The lesson catalogue: scanning a folder of 200 lesson files (each read, entered in order and in the topic
// index) beside reading the same files with the JSON reader alone, the baseline; the aim is within twice it.
// A rescan lets the previous lessons go: the resident memory after many rescans is reported beside that after
// the first (counters "rss_first_kb" and "rss_after_kb"), and the live lessons must stay at 200.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "browser/lessons/lessoncatalogue.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/text/jsonwriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kLessons = 200;
short s_folder = 0;
std::vector<std::string> s_names;

long rss_kb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ReadFilesJsonAlone(benchmark::State &state)
{
    for (auto _ : state) {
        for (const std::string &name : s_names) {
            t_dictionary *d = nullptr;
            if (dictionary_read(name.c_str(), s_folder, &d) != 0 || !d) {
                state.SkipWithError("a lesson file was not read");
                return;
            }
            object_free(d);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLessons);
}
BENCHMARK(BM_ReadFilesJsonAlone)->Unit(benchmark::kMillisecond);

void BM_ScanCatalogue(benchmark::State &state)
{
    lessoncatalogue_scanfolders({s_folder});
    const long first = rss_kb();
    for (auto _ : state)
        lessoncatalogue_scanfolders({s_folder});
    if (lessoncatalogue_lessons().size() != (size_t)kLessons)
        state.SkipWithError("the catalogue does not hold every lesson");
    state.counters["rss_first_kb"] = (double)first;
    state.counters["rss_after_kb"] = (double)rss_kb();
    state.SetItemsProcessed(state.iterations() * kLessons);
}
BENCHMARK(BM_ScanCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A preferences folder of the run's own: the user's known lessons are neither read nor written.
    const std::string root = std::filesystem::temp_directory_path() / ("lessoncatalogue_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root + "/config");
    std::filesystem::create_directories(root + "/lessons");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    static const char *const levels[] = {"intro", "intermediate", "advanced"};
    for (int i = 0; i < kLessons; i++) {
        const std::string name = "lesson" + std::to_string(i) + ".plixlesson";
        s_names.push_back(name);
        std::ofstream(root + "/lessons/" + name)
            << "{\"metadata\":{\"title\":\"Lesson " << i << "\",\"level\":\"" << levels[i % 3] << "\",\"sequence\":"
            << (i % 7 == 0 ? -1 : i) << ",\"id\":\"l" << i << "\",\"estimated_time\":10,\"description\":\"About "
            << "lesson " << i << "\",\"topics\":[\"t" << (i % 5) << "\",\"t" << (i % 11) << "\"]},\"files\":{"
            << "\"start_patcher\":\"s" << i << ".plixpat\"},\"steps\":[{\"start\":0,\"name\":\"a.html\","
            << "\"description\":\"one\"},{\"start\":\"0:10:50\",\"name\":\"b.html\",\"description\":\"two\"}]}";
    }
    plix_startup();
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname((root + "/lessons/" + s_names[0]).c_str(), &s_folder, file) != 0 || !s_folder) {
        std::fprintf(stderr, "lessoncatalogue_bench: the fixture folder has no path id\n");
        return 1;
    }
    const int rc = bench_main::run_benchmarks(argc, argv);
    lessoncatalogue_free();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
