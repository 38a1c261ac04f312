// The fast search-path cache beside its baselines in the same run: building the cache of a tree of 500
// folders of 40 files (with and without folder watches) against reading the same folders into an
// std::unordered_map, and exact-name look-ups that hit and miss against the same names in that map. A
// cache hit includes its one file-information call (the disk check every answer gets).
// Many folders holding one name: 1,000 and 10,000 folders each holding "f.txt" against as many folders each
// holding a name of its own, built, looked up once per folder and freed; the per-folder times of the two
// should stay close (the work per copy of a name does not grow with the number of copies).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "bench_once.h"
#include "files/files.h"
#include "files/search/pathcache_private.h"
#include "plix_startup.h"

namespace {

const int k_folders = int(bench_once::size(500, 100));
const int k_files = int(bench_once::size(40, 10));

struct Tree {
    std::string root;
    std::vector<std::string> dirs;
    std::vector<short> ids;
    std::vector<std::string> names; // every file name, lowercase already
};

const Tree &tree()
{
    static Tree t = [] {
        Tree r;
        std::string tmpl = "/tmp/plix-pathcache-bench-XXXXXX";
        char *made = mkdtemp(&tmpl[0]);
        char *real = made ? realpath(made, nullptr) : nullptr;
        std::string root = real ? real : "/tmp";
        free(real);
        r.root = root;
        for (int d = 0; d < k_folders; d++) {
            std::string dir = root + "/folder" + std::to_string(d);
            mkdir(dir.c_str(), 0700);
            for (int f = 0; f < k_files; f++) {
                std::string name = "object" + std::to_string(d) + "_" + std::to_string(f) +
                                   (f % 2 ? ".plixpat" : ".txt");
                std::ofstream(dir + "/" + name) << "x";
                r.names.push_back(name);
            }
            short id = 0;
            char file[MAX_FILENAME_CHARS];
            path_frompathname(dir.c_str(), &id, file);
            r.dirs.push_back(dir);
            r.ids.push_back(id);
        }
        return r;
    }();
    return t;
}

long no_watch(t_filewatcher *)
{
    return 1;
}

t_pathcache_fast *build(bool watches)
{
    g_pathcache_watchstart = watches ? nullptr : no_watch;
    t_pathcache_fast *c = pathcache_fast_new(997);
    for (short id : tree().ids)
        pathcache_fast_addfolder(c, id);
    g_pathcache_watchstart = nullptr;
    return c;
}

std::unordered_map<std::string, short> build_map()
{
    std::unordered_map<std::string, short> m;
    const Tree &t = tree();
    for (size_t i = 0; i < t.dirs.size(); i++) {
        DIR *d = opendir(t.dirs[i].c_str());
        while (struct dirent *e = d ? readdir(d) : nullptr) {
            if (e->d_name[0] == '.')
                continue;
            std::string key = e->d_name;
            for (char &c : key)
                c = char(tolower(static_cast<unsigned char>(c)));
            m.emplace(key, t.ids[i]);
        }
        if (d)
            closedir(d);
    }
    return m;
}

const int k_manyfolders = int(bench_once::size(10000, 2000));

// k_manyfolders folders each holding "f.txt" (same) or "f<i>.txt" (unique), made once per kind.
Tree s_many[2]; // [0] unique names, [1] the same name; empty until asked for

const Tree &many(bool same)
{
    Tree &r = s_many[same ? 1 : 0];
    if (!r.ids.empty())
        return r;
    std::string tmpl = same ? "/tmp/plix-pathcache-same-XXXXXX" : "/tmp/plix-pathcache-unique-XXXXXX";
    char *made = mkdtemp(&tmpl[0]);
    char *real = made ? realpath(made, nullptr) : nullptr;
    r.root = real ? real : "";
    free(real);
    if (r.root.empty())
        return r;
    for (int d = 0; d < k_manyfolders; d++) {
        std::string dir = r.root + "/d" + std::to_string(d);
        mkdir(dir.c_str(), 0700);
        std::string name = same ? "f.txt" : "f" + std::to_string(d) + ".txt";
        std::ofstream(dir + "/" + name) << "x";
        short id = 0;
        char file[MAX_FILENAME_CHARS];
        path_frompathname(dir.c_str(), &id, file);
        r.dirs.push_back(dir);
        r.ids.push_back(id);
        r.names.push_back(name);
    }
    return r;
}

void many_folders(benchmark::State &state, bool same)
{
    // Both trees are made before either runs, so both meet the same symbol table.
    const Tree &t = many(same);
    many(!same);
    size_t n = size_t(state.range(0));
    if (t.ids.size() < n) {
        state.SkipWithError("the folders could not be made");
        return;
    }
    // Unwatched folders: their date check runs once per cache (at its first look-up), the same for both.
    g_pathcache_watchstart = no_watch;
    long interval = g_pathcache_unwatched_interval_ms;
    g_pathcache_unwatched_interval_ms = 1000L * 3600;
    long found = 0;
    for (auto _ : state) {
        t_pathcache_fast *c = pathcache_fast_new(997);
        for (size_t i = 0; i < n; i++)
            pathcache_fast_addfolder(c, t.ids[i]);
        for (size_t i = 0; i < n; i++) {
            char name[512];
            std::snprintf(name, sizeof name, "%s", t.names[i].c_str());
            short path = 0;
            t_fourcc type = 0;
            found += pathcache_fast_locatefile(c, name, &path, &type, nullptr, 0) == 0;
        }
        pathcache_fast_free(c);
    }
    g_pathcache_watchstart = nullptr;
    g_pathcache_unwatched_interval_ms = interval;
    if (found != long(state.iterations()) * long(n))
        state.SkipWithError("a name was not found");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_ManyFolders_SameName(benchmark::State &state) { many_folders(state, true); }
BENCHMARK(BM_ManyFolders_SameName)->Arg(1000)->Arg(k_manyfolders)->Unit(benchmark::kMillisecond);

void BM_ManyFolders_UniqueNamesBaseline(benchmark::State &state) { many_folders(state, false); }
BENCHMARK(BM_ManyFolders_UniqueNamesBaseline)->Arg(1000)->Arg(k_manyfolders)->Unit(benchmark::kMillisecond);

void BM_Build_PathCache(benchmark::State &state)
{
    bool watches = state.range(0) != 0;
    tree();
    for (auto _ : state) {
        t_pathcache_fast *c = build(watches);
        benchmark::DoNotOptimize(c);
        pathcache_fast_free(c);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_folders * k_files);
}
BENCHMARK(BM_Build_PathCache)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Build_UnorderedMapBaseline(benchmark::State &state)
{
    tree();
    for (auto _ : state) {
        auto m = build_map();
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_folders * k_files);
}
BENCHMARK(BM_Build_UnorderedMapBaseline)->Unit(benchmark::kMillisecond);

void BM_Locate_PathCache(benchmark::State &state)
{
    bool hit = state.range(0) != 0;
    const Tree &t = tree();
    t_pathcache_fast *c = build(false);
    size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        char name[512];
        std::snprintf(name, sizeof name, "%s%s", t.names[i % t.names.size()].c_str(), hit ? "" : "x");
        short path = 0;
        t_fourcc type = 0;
        found += pathcache_fast_locatefile(c, name, &path, &type, nullptr, 0) == 0;
        i += 7;
    }
    if (found != (hit ? long(state.iterations()) : 0))
        state.SkipWithError("unexpected answers");
    pathcache_fast_free(c);
}
BENCHMARK(BM_Locate_PathCache)->Arg(1)->Arg(0);

void BM_Locate_UnorderedMapBaseline(benchmark::State &state)
{
    bool hit = state.range(0) != 0;
    const Tree &t = tree();
    auto m = build_map();
    size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        char name[512];
        std::snprintf(name, sizeof name, "%s%s", t.names[i % t.names.size()].c_str(), hit ? "" : "x");
        std::string key = name;
        for (char &ch : key)
            ch = char(tolower(static_cast<unsigned char>(ch)));
        found += m.find(key) != m.end();
        i += 7;
    }
    if (found != (hit ? long(state.iterations()) : 0))
        state.SkipWithError("unexpected answers");
}
BENCHMARK(BM_Locate_UnorderedMapBaseline)->Arg(1)->Arg(0);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tree().root.rfind("/tmp/plix-pathcache-bench-", 0) == 0)
        std::filesystem::remove_all(tree().root);
    for (const Tree &t : s_many)
        if (t.root.rfind("/tmp/plix-pathcache-", 0) == 0)
            std::filesystem::remove_all(t.root);
    return 0;
}
