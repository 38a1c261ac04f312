// The browser's categories, each beside its baseline in the same run:
//   - the browser model turning 10,000 rows of a category's statement into result entries (the owner's
//     query, the bound statement, "filter" and a row dictionary per row) against preparing the same
//     statement and reading the same rows with SQLite alone;
//   - a use of the image cache whose index holds 10,000 entries against one whose index holds 10.
// The database and the preferences are the benchmark's own, in a temporary XDG_DATA_HOME and XDG_CONFIG_HOME.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "browser/cache/plixcache.h"
#include "browser/categories/browsermodel.h"
#include "browser/db/plixdb.h"
#include "browser/registry/categoryowner.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/symbol.h"

namespace {

std::vector<std::string> &bc_roots()
{
    static std::vector<std::string> made;
    return made;
}

std::string bc_make_root(const char *tag)
{
    std::string tmpl = std::string("/tmp/plix-categories-bench-") + tag + "-XXXXXX";
    char *made = mkdtemp(&tmpl[0]);
    if (!made) {
        std::fprintf(stderr, "browsercategories_bench: can't make %s\n", tmpl.c_str());
        std::exit(1);
    }
    bc_roots().push_back(made);
    return made;
}

sqlite3 *bc_raw()
{
    static sqlite3 *db = [] {
        plixdb_getdb();
        sqlite3 *c = nullptr;
        sqlite3_open(plixdb_getpath()->s_name, &c);
        sqlite3_busy_timeout(c, 10000);
        return c;
    }();
    return db;
}

long bc_rows()
{
    return bench_once::size(10000, 100);
}

// The rows: code-generation files, every one listed by the category.
void bc_fill()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    plixdb_waitidle();
    sqlite3 *db = bc_raw();
    sqlite3_exec(db, "DELETE FROM _things", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO _things (_filename, _name, _kind, _path, _status) VALUES (?, ?, 'kolvodsp', "
                           "'bench:/rows', '')",
                       -1, &s, nullptr);
    for (long i = 0; i < bc_rows(); i++) {
        const std::string name = "patch " + std::to_string(i);
        const std::string filename = name + ".kolvodsp";
        sqlite3_bind_text(s, 1, filename.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Model_Rows(benchmark::State &state)
{
    bc_fill();
    browsercategories_initclass();
    t_scheduler *sched = scheduler_new(); // the model's clock: never run, the runs are made here
    scheduler_is_run_by_pluginterface(sched);
    t_browsermodel *m = browsermodel_new_onscheduler(sched);
    t_dictionary *q = dictionary_new();
    dictionary_appendsym(q, gensym("category"), gensym("browsekolvodsp"));
    dictionary_appendsym(q, gensym("text"), gensym(""));
    dictionary_appendsym(q, gensym("classnamespace"), gensym("box"));
    browsermodel_query(m, q);
    object_free(q);
    long rows = 0;
    for (auto _ : state) {
        browsermodel_run(m);
        object *a = nullptr;
        if (dictionary_getatomarray(browsermodel_results(m), gensym("results"), &a) == 0)
            rows = (long)atomarray_getsize((t_atomarray *)a);
    }
    if (rows != bc_rows())
        state.SkipWithError("the model did not list every row");
    object_free(m);
    object_free(sched);
}
BENCHMARK(BM_Model_Rows)->Unit(benchmark::kMillisecond);

// The same statement the owner answers, prepared and stepped by SQLite alone, reading every field.
void BM_Model_SqliteAlone(benchmark::State &state)
{
    bc_fill();
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(bc_raw(),
                           "SELECT _filename FROM _things WHERE _kind IS 'kolvodsp'  AND _status = '' ORDER BY _filename",
                           -1, &s, nullptr) != SQLITE_OK) {
        state.SkipWithError("can't prepare");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        while (sqlite3_step(s) == SQLITE_ROW)
            bytes += (size_t)sqlite3_column_bytes(s, 0) + (sqlite3_column_text(s, 0) ? 1 : 0);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Model_SqliteAlone)->Unit(benchmark::kMillisecond);

// A use of an item of an index of state.range(0) entries, with a source.
void BM_Cache_Use(benchmark::State &state)
{
    const long entries = state.range(0) > 10 ? bench_once::size(state.range(0), 100) : state.range(0);
    setenv("XDG_CONFIG_HOME", bc_make_root("config").c_str(), 1);
    plixcache_reset();
    const std::string sources = bc_make_root("sources");
    std::ofstream(sources + "/movie.mov") << "frames";
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    path_frompathname((sources + "/movie.mov").c_str(), &path, file);
    for (long i = 0; i < entries; i++)
        plixcache_usefile(gensym(("poster " + std::to_string(i) + ".jpg").c_str()), path, "movie.mov");
    plixcache_flush();
    symbol *item = gensym(("poster " + std::to_string(entries / 2) + ".jpg").c_str());
    for (auto _ : state)
        plixcache_usefile(item, path, "movie.mov");
    if (!plixcache_checkfile(item, path, "movie.mov"))
        state.SkipWithError("the use was not recorded");
    plixcache_reset();
}
BENCHMARK(BM_Cache_Use)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("XDG_DATA_HOME", bc_make_root("data").c_str(), 1);
    int status = bench_main::run(argc, argv);
    plixdb_shutdown();
    std::error_code ec;
    for (const std::string &r : bc_roots())
        std::filesystem::remove_all(r, ec);
    return status;
}
