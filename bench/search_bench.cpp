// Look-up by name along the search path, each beside its baseline in the same run: 500 folders holding
// 20,000 files on the search path with the fast cache, looked up by exact name (hit), by a name that is
// nowhere (miss) and by a name without suffix that completes to a patcher; against a plain hash map of the
// same names. Also the time to build the cache for the whole tree. The tree is made once in /tmp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "files/files.h"
#include "scratch_folder.h"
#include "files/search/search_private.h"
#include "plix_startup.h"

namespace {

const int k_folders = 500;   // the root and 499 sub-folders
const int k_perfolder = 40;  // 20,000 files
const t_fourcc k_types[] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('T', 'E', 'X', 'T')};

struct Tree {
    std::string root;
    std::vector<std::string> names;     // every file name, with suffix
    std::vector<std::string> bases;     // the patcher files' names without suffix
    std::unordered_map<std::string, short> map; // the baseline: name -> folder
    short empty = 0;                    // the default folder: holds nothing
};

short folder(const std::string &native)
{
    short id = 0;
    char file[MAX_PATH_CHARS];
    return path_frompathname(native.c_str(), &id, file) || file[0] ? 0 : id;
}

std::string file_name(int f, int i)
{
    return "obj" + std::to_string(f) + "_" + std::to_string(i) + (i % 2 ? ".txt" : ".plixpat");
}

const Tree &tree()
{
    static Tree *t = [] {
        Tree *r = new Tree;
        r->root = bench_scratch_folder("plix-search-bench");
        ::mkdir((r->root + "/tree").c_str(), 0755);
        ::mkdir((r->root + "/empty").c_str(), 0755);
        std::vector<std::string> dirs{r->root + "/tree"};
        for (int f = 1; f < k_folders; f++) {
            dirs.push_back(r->root + "/tree/dir" + std::to_string(f));
            ::mkdir(dirs.back().c_str(), 0755);
        }
        for (int f = 0; f < k_folders; f++) {
            short id = folder(dirs[size_t(f)]);
            for (int i = 0; i < k_perfolder; i++) {
                std::string n = file_name(f, i);
                if (FILE *fp = std::fopen((dirs[size_t(f)] + "/" + n).c_str(), "w")) {
                    std::fputs("{}\n", fp);
                    std::fclose(fp);
                }
                r->names.push_back(n);
                r->map.emplace(n, id);
                if (i % 2 == 0)
                    r->bases.push_back(n.substr(0, n.size() - 8));
            }
        }
        r->empty = folder(r->root + "/empty");
        path_setdefault(r->empty, 0);
        path_build(path_searchlist(), folder(r->root + "/tree"), 1);
        path_buildcache();
        return r;
    }();
    return *t;
}

// Spreads the probes over the whole tree.
size_t pick(size_t i, size_t n)
{
    return (i * 7919) % n;
}

void BM_Locate_Hit(benchmark::State &state)
{
    const Tree &t = tree();
    size_t i = 0;
    char name[MAX_PATH_CHARS];
    for (auto _ : state) {
        const std::string &n = t.names[pick(i++, t.names.size())];
        std::memcpy(name, n.c_str(), n.size() + 1);
        short path = 0;
        t_fourcc type = 0;
        if (locatefile_extended(name, &path, &type, nullptr, 0))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_Locate_Hit);

void BM_Locate_Miss(benchmark::State &state)
{
    tree();
    size_t i = 0;
    char name[MAX_PATH_CHARS];
    for (auto _ : state) {
        std::snprintf(name, sizeof name, "missing%zu.txt", i++ % 20000);
        short path = 0;
        t_fourcc type = 0;
        if (!locatefile_extended(name, &path, &type, nullptr, 0))
            state.SkipWithError("found");
    }
}
BENCHMARK(BM_Locate_Miss);

void BM_Locate_SuffixCompletion(benchmark::State &state)
{
    const Tree &t = tree();
    size_t i = 0;
    char name[MAX_PATH_CHARS];
    for (auto _ : state) {
        const std::string &n = t.bases[pick(i++, t.bases.size())];
        std::memcpy(name, n.c_str(), n.size() + 1);
        short path = 0;
        t_fourcc type = 0;
        if (locatefile_extended(name, &path, &type, k_types, 2))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_Locate_SuffixCompletion);

void BM_Baseline_MapHit(benchmark::State &state)
{
    const Tree &t = tree();
    size_t i = 0;
    for (auto _ : state) {
        std::string n = t.names[pick(i++, t.names.size())];
        auto it = t.map.find(n);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_Baseline_MapHit);

void BM_Baseline_MapMiss(benchmark::State &state)
{
    const Tree &t = tree();
    size_t i = 0;
    char name[64];
    for (auto _ : state) {
        std::snprintf(name, sizeof name, "missing%zu.txt", i++ % 20000);
        auto it = t.map.find(name);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_Baseline_MapMiss);

void BM_BuildCache(benchmark::State &state)
{
    tree();
    for (auto _ : state) {
        search_cache_free();
        path_buildcache();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_folders * k_perfolder);
}
BENCHMARK(BM_BuildCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
