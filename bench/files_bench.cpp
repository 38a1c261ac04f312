// The path table and folder iteration, each beside its baseline in the same run: registering 10,000
// folders and looking each up by id and by name with the table's plain slot scan against the key index
// kept beside it (same ids either way), and iterating a folder of 10,000 files against readdir and sort.
#include <benchmark/benchmark.h>

#include "bench_once.h"
#include "scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "files/files.h"
#include "files/paths/paths_private.h"
#include "kernel/startup.h"
#include "platform/platform_files.h"

namespace {

// Sizes both generated folders and the entry checks of the two iteration benchmarks. Path ids are
// held in a short, which has 65,536 values, so a count above that could not give every folder its
// own id.
const int k_count = 10000;

std::string make_root(const char *tag)
{
    return bench_scratch_folder(std::string("plix-files-bench-") + tag);
}

// 10,000 folders, made once; their full names.
const std::vector<std::string> &folders()
{
    // Built on the first call and kept for the whole run, so the second path table benchmark
    // reuses the same folders.
    static std::vector<std::string> names = [] {
        std::string root = make_root("folders");
        std::vector<std::string> v;
        for (int i = 0; i < k_count; i++) {
            v.push_back(root + "/folder" + std::to_string(i));
            ::mkdir(v.back().c_str(), 0755);
        }
        return v;
    }();
    return names;
}

// A folder of 10,000 files, made once.
const std::string &file_folder()
{
    static std::string root = [] {
        std::string r = make_root("files");
        for (int i = 0; i < k_count; i++) {
            // 7919 shares no factor with 10,000, so every number from 0 to 9,999 comes up exactly
            // once, but out of order: i = 1 gives File7919, i = 2 gives 15838 % 10000 = File5838.
            // The largest product, 9999 * 7919 = 79,182,081, still fits in an int.
            std::string n = r + "/File" + std::to_string((i * 7919) % k_count) + ".txt";
            if (FILE *f = std::fopen(n.c_str(), "w"))
                std::fclose(f);
        }
        return r;
    }();
    return root;
}

// Registers every folder into an empty table, then looks each up by id and by its full name.
void register_and_lookup(benchmark::State &state, bool index)
{
    // Fetched before the timed loop, so making the folders on disk is not measured.
    const std::vector<std::string> &names = folders();
    std::vector<short> ids(names.size());
    for (auto _ : state) {
        // The reset is inside the timed loop, so its cost counts in both variants. Without it,
        // later iterations would register names the table already holds.
        pathtable_reset();
        pathtable_useindex(index);
        for (size_t i = 0; i < names.size(); i++) {
            t_pathobject p;
            pathobject_fromstring(&p, names[i].c_str());
            ids[i] = pathobject_genpath_dir(&p);
        }
        for (size_t i = 0; i < names.size(); i++) {
            t_pathobject rec;
            benchmark::DoNotOptimize(path_getrecord(ids[i], &rec));
        }
        for (size_t i = 0; i < names.size(); i++) {
            short id = 0;
            char file[MAX_FILENAME_CHARS];
            path_frompathname(names[i].c_str(), &id, file);
            // Checks the by-name pass against the ids that registration gave, so a faster look-up
            // can't pass with wrong answers.
            if (id != ids[i])
                state.SkipWithError("a look-up by name gave another id");
        }
    }
    // The switch outlives this function, so the scan variant would otherwise leave the index off
    // for the benchmarks that run after it.
    pathtable_useindex(true);
    // One item is one folder taken through all three passes, not one look-up.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}

void BM_PathTable_Scan(benchmark::State &state)
{
    register_and_lookup(state, false);
}
BENCHMARK(BM_PathTable_Scan)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(3));

void BM_PathTable_Index(benchmark::State &state)
{
    register_and_lookup(state, true);
}
BENCHMARK(BM_PathTable_Index)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(3));

void BM_FolderIteration_PathFolder(benchmark::State &state)
{
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    // Resolved anew on each run of the benchmark, since register_and_lookup resets the table that
    // ids belong to. It also makes the files, if need be, before timing starts.
    path_frompathname(file_folder().c_str(), &id, file);
    for (auto _ : state) {
        t_pathfolder *pf = path_openfolder(id);
        t_fourcc type = 0;
        char name[MAX_FILENAME_CHARS];
        long n = 0;
        while (path_foldernextfile(pf, &type, name, 0))
            n++;
        path_closefolder(pf);
        if (n != k_count)
            state.SkipWithError("wrong number of entries");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_count);
}
BENCHMARK(BM_FolderIteration_PathFolder)->Unit(benchmark::kMillisecond);

void BM_FolderIteration_ReaddirSort(benchmark::State &state)
{
    const std::string &folder = file_folder();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR *d = ::opendir(folder.c_str());
        while (struct dirent *e = ::readdir(d)) {
            // Skips exactly "." and "..", while a name such as ".a" is kept. Counting the two
            // would give 10,002 names and fail the check below.
            if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2])))
                continue;
            struct stat st;
            ::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW); // the type and dates come with it
            names.push_back(e->d_name);
        }
        ::closedir(d);
        // Ignores case and compares digits as characters, so File10.txt sorts before File2.txt.
        std::sort(names.begin(), names.end(),
                  [](const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        if (names.size() != size_t(k_count))
            state.SkipWithError("wrong number of entries");
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_count);
}
BENCHMARK(BM_FolderIteration_ReaddirSort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    kernel_early_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
