// A project's file look-up and its path cache, each beside its baseline in the same run: looking names up
// from a project patcher (the project holding 1,000 items and 1,000 search-path folders) against the same
// look-ups without a project (the 1,000 folders on the ordinary search path), within 2x; and the project's
// path cache rebuilt over 10,000 folders against walking those folders, within 3x.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "scratch_folder.h"
#include "bench_once.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "files/files.h"
#include "files/search/search.h"
#include "files/search/search_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"

namespace {

const int k_folders = 1000;
const int k_items = 1000;
// With 100 the tree has 100 + 100 * 100 = 10,100 folders below the project folder; with 20 it has
// 20 + 20 * 20 = 420. The expected count in the walk is derived from this, so it holds for either
// size.
const int k_deep = int(bench_once::size(100, 20)); // 100 folders of 100 folders: 10,000 below the root

std::string make_root(const char *tag)
{
    return bench_scratch_folder(std::string("plix-project-bench-") + tag);
}

void touch(const std::string &name, const char *text = "")
{
    // A file that cannot be created is passed over here; it shows up later, when the look-ups find
    // fewer names than expected.
    if (FILE *f = std::fopen(name.c_str(), "w")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

short folder_id(const std::string &name)
{
    short id = 0;
    char file[MAX_PATH_CHARS];
    // A non-empty rest means the last part of the path was not taken as a folder. That counts as
    // failure too, and 0 stands for no id.
    if (path_frompathname(name.c_str(), &id, file) || file[0])
        return 0;
    return id;
}

// 1,000 folders of one file each ("lib<i>/file<i>.txt") and a project folder with 1,000 item files.
struct LookupTree {
    std::string root;
    std::vector<short> folders;
    short project = 0;
    LookupTree()
    {
        root = make_root("lookup");
        for (int i = 0; i < k_folders; i++) {
            std::string f = root + "/lib" + std::to_string(i);
            ::mkdir(f.c_str(), 0755);
            touch(f + "/file" + std::to_string(i) + ".txt");
        }
        ::mkdir((root + "/proj").c_str(), 0755);
        ::mkdir((root + "/proj/data").c_str(), 0755);
        touch(root + "/proj/proj.plixproj", "{}");
        for (int i = 0; i < k_items; i++)
            touch(root + "/proj/data/item" + std::to_string(i) + ".txt");
        // Ids are asked for only once the folders exist, since folder_id answers 0 for a path that
        // does not resolve.
        for (int i = 0; i < k_folders; i++)
            folders.push_back(folder_id(root + "/lib" + std::to_string(i)));
        project = folder_id(root + "/proj");
    }
};

LookupTree &lookup_tree()
{
    // The tree is made on first use and shared by both look-up benchmarks, so they search the same
    // files.
    static LookupTree t;
    return t;
}

// The names looked up: every folder's file, then every item, in a fixed interleaving.
std::vector<std::string> lookup_names()
{
    std::vector<std::string> v;
    for (int i = 0; i < k_folders; i++) {
        // 7919 has no factor in common with 1,000, so the steps visit every index once in a
        // scattered order: 0, 919, 838 and so on. The same holds for 104729 below. The result is
        // 2,000 different names, alternating between files and items.
        v.push_back("file" + std::to_string((i * 7919) % k_folders) + ".txt");
        v.push_back("item" + std::to_string((i * 104729) % k_items) + ".txt");
    }
    return v;
}

long look_all(const std::vector<std::string> &names)
{
    long found = 0;
    for (const std::string &n : names) {
        // The look-up takes a writable buffer, so each name is copied afresh and the shared list
        // stays unchanged from pass to pass.
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", n.c_str());
        short path = 0;
        t_fourcc type = 0;
        // A result of 0 means found, so the comparison adds 1 for each hit.
        found += locatefile_extended(name, &path, &type, nullptr, 0) == 0;
    }
    return found;
}

void BM_LookupWithoutProject(benchmark::State &state)
{
    LookupTree &t = lookup_tree();
    // Starts from a reset search path, so folders added by an earlier benchmark do not take part.
    search_pathlist_reset();
    for (short f : t.folders)
        path_build(path_searchlist(), f, 0);
    // The items' folder is added as well, because look_all asks for the items too; without it half
    // of the names would be missing.
    path_build(path_searchlist(), folder_id(t.root + "/proj/data"), 0);
    // Built after the last folder is added and before the loop, so the timing covers look-ups
    // only.
    path_buildcache();
    const std::vector<std::string> names = lookup_names();
    for (auto _ : state) {
        long found = look_all(names);
        if (found != long(names.size()))
            state.SkipWithError("not every name was found");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    search_pathlist_reset();
}
BENCHMARK(BM_LookupWithoutProject)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(1.0));

void BM_LookupFromProjectPatcher(benchmark::State &state)
{
    LookupTree &t = lookup_tree();
    // The 1,000 folders must not be on the ordinary search path here, or names could be found
    // without the project.
    search_pathlist_reset();
    project_init();
    t_project *x = project_new(gensym("proj"), t.project, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
    if (!x) {
        state.SkipWithError("no project");
        return;
    }
    x->p_autoorganize = 0;
    for (int i = 0; i < k_folders; i++)
        project_searchpath_doadd(x, gensym((t.root + "/lib" + std::to_string(i)).c_str()), 0, -1, 1, 0, nullptr,
                                 nullptr);
    for (int i = 0; i < k_items; i++)
        project_add_file(x, ("item" + std::to_string(i) + ".txt").c_str(), folder_id(t.root + "/proj/data"),
                         nullptr);
    // The cache is rebuilt once the search folders and items are in place, so that it covers them,
    // and outside the timed loop.
    project_pathcache_rebuild(x);
    if (project_itemcount(x) != k_items)
        state.SkipWithError("the items were not all added");
    const std::vector<std::string> names = lookup_names();
    // look_all takes no project argument; the event context names the project on whose behalf the
    // look-ups run. This lets both benchmarks call the same function.
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, reinterpret_cast<object *>(x));
    for (auto _ : state) {
        long found = look_all(names);
        if (found != long(names.size()))
            state.SkipWithError("not every name was found");
        benchmark::DoNotOptimize(found);
    }
    // The context refers to the project, so it is ended before the project is freed.
    eventcontext_end();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    object_free(x);
}
BENCHMARK(BM_LookupFromProjectPatcher)->Unit(benchmark::kMillisecond)->MinTime(bench_once::min_time(1.0));

// 100 folders of 100 folders, one file each, inside a project folder.
const std::string &deep_tree()
{
    // The initialiser runs once, on the first call, so the walk and the cache rebuild work on the
    // same tree.
    static std::string root = [] {
        std::string r = make_root("deep");
        ::mkdir((r + "/proj").c_str(), 0755);
        touch(r + "/proj/proj.plixproj", "{}");
        for (int i = 0; i < k_deep; i++) {
            std::string a = r + "/proj/a" + std::to_string(i);
            ::mkdir(a.c_str(), 0755);
            for (int k = 0; k < k_deep; k++) {
                std::string b = a + "/b" + std::to_string(k);
                ::mkdir(b.c_str(), 0755);
                // Names of their own: the fast cache lists same-named files of all folders under one key.
                touch(b + "/f" + std::to_string(i) + "_" + std::to_string(k) + ".txt");
            }
        }
        return r;
    }();
    return root;
}

// The baseline: every folder of the tree opened, listed and its sub-folders' ids taken, depth first.
long walk(short folder)
{
    // The folder counts itself, so even one that cannot be opened adds 1.
    long n = 1;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return n;
    // Sub-folders are noted first and walked after the folder is closed, so the recursion holds
    // only one folder open at a time, however deep the tree.
    std::vector<short> subs;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        short sub = 0;
        // Plain files are skipped, and so is a sub-folder whose id cannot be had or is 0.
        if (type == PLIX_FOURCC('f', 'o', 'l', 'd') && !path_getpath(folder, name, &sub) && sub)
            subs.push_back(sub);
    }
    path_closefolder(f);
    for (short s : subs)
        n += walk(s);
    return n;
}

void BM_WalkTenThousandFolders(benchmark::State &state)
{
    short top = folder_id(deep_tree() + "/proj");
    for (auto _ : state) {
        long n = walk(top);
        // The project folder, its direct sub-folders and theirs: 1 + 100 + 10,000 = 10,101 for the
        // full size, 421 for the small one.
        if (n != 1 + k_deep + k_deep * k_deep)
            state.SkipWithError("wrong number of folders");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_WalkTenThousandFolders)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(5));

void BM_PathCacheRebuildTenThousandFolders(benchmark::State &state)
{
    short top = folder_id(deep_tree() + "/proj");
    project_init();
    t_project *x = project_new(gensym("proj"), top, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
    if (!x) {
        state.SkipWithError("no project");
        return;
    }
    x->p_autoorganize = 0;
    for (auto _ : state)
        project_pathcache_rebuild(x);
    char name[MAX_PATH_CHARS];
    // For the full size this is f99_99.txt, in the folder made last, so finding it suggests the
    // rebuild got through the whole tree. The check comes after the loop and is not timed.
    std::snprintf(name, sizeof name, "f%d_%d.txt", k_deep - 1, k_deep - 1); // the last folder's file
    short folder = 0;
    t_fourcc type = 0;
    if (project_doresolvefile(x, name, &folder, &type, nullptr, 0, 1))
        state.SkipWithError("the cache holds nothing");
    object_free(x);
}
BENCHMARK(BM_PathCacheRebuildTenThousandFolders)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(5));

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
