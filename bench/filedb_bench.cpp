// The file database, each beside its baseline in the same run:
//   - a full search over 10,000 and 100,000 indexed rows (tokenised, parsed, run bound, rows made into
//     dictionaries) against the same statement prepared and stepped with SQLite alone, reading every field;
//   - indexing a generated folder of 10,000 files into _things against walking and stat-ing it;
//   - adding one file to a table of 100,000 rows against adding it to an empty one.
// The writes run on the database's writer thread, so their benchmarks count real time, not the main
// thread's CPU time.
// The database is the benchmark's own, in a temporary XDG_DATA_HOME.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "browser/db/plixdb.h"
#include "browser/search/search_language.h"
#include "browser/search/unibrowser_search.h"
#include "files/files.h"
#include "kernel/objects/object.h"

namespace {

const char *const k_search = "drums kind:audio";

std::vector<std::string> &roots()
{
    static std::vector<std::string> made;
    return made;
}

// A temporary folder, removed with everything in it when the benchmark ends.
std::string make_root(const char *tag)
{
    std::string tmpl = std::string("/tmp/plix-filedb-bench-") + tag + "-XXXXXX";
    char *made = mkdtemp(&tmpl[0]);
    if (!made) {
        std::fprintf(stderr, "filedb_bench: can't make %s\n", tmpl.c_str());
        std::exit(1);
    }
    roots().push_back(made);
    return made;
}

sqlite3 *raw()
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

// The generated rows of the search benchmarks: one in a hundred an audio file with "drums" in its name.
void fill_rows(long count)
{
    plixdb_waitidle();
    sqlite3 *db = raw();
    sqlite3_exec(db, "DELETE FROM _things", nullptr, nullptr, nullptr); // the table holds these rows alone
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO _things (_filename, _name, _kind, _type, _added, _created, _modified, _tags, "
                       "_desc, _filtertext, _path, _status) VALUES (?, ?, ?, 'TEXT', '2024-01-01 00:00:00', "
                       "'2024-01-01 00:00:00', '2024-01-01 00:00:00', 'one, two', 'a file', ?, 'bench:/rows', '')",
                       -1, &s, nullptr);
    for (long i = 0; i < count; i++) {
        bool hit = i % 100 == 0;
        std::string name = "file" + std::to_string(i) + (hit ? " drums" : " other");
        std::string filename = name + (hit ? ".wav" : ".txt");
        sqlite3_bind_text(s, 1, filename.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, hit ? "audiofile" : "textfile", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Search_Plix(benchmark::State &state)
{
    fill_rows(state.range(0));
    long rows = 0;
    for (auto _ : state) {
        t_dictionary *d = dictionary_new();
        if (unibrowser_search_dosearch(k_search, d) != 0)
            state.SkipWithError("the search failed");
        rows = (long)dictionary_getentrycount(d);
        object_free(d);
    }
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_Search_Plix)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same SQL text and values the search runs, prepared once and stepped by SQLite alone.
void BM_Search_SqliteAlone(benchmark::State &state)
{
    fill_rows(state.range(0));
    t_linklist *tokens = unibrowser_search_searchstring_to_tokenlist(k_search);
    unibrowser_search_optimize(tokens, nullptr, nullptr, nullptr);
    t_unibrowser_queryinfo qi(tokens, false);
    qi.head.text = "SELECT DISTINCT _filename, _kind, _type, _typedesc, _added, _created, _modified, _tags, _path, "
                   "_name, _desc, _package, _icon FROM _things WHERE (_filename IS NOT NULL AND (_status IS '') AND "
                   "_kind NOT IN ('folder', 'application')) AND ";
    unibrowser_search_parse(&qi, nullptr);
    t_sqlpiece q = qi.querystring();
    object_free(tokens);
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(raw(), q.text.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        state.SkipWithError("can't prepare");
        return;
    }
    for (size_t i = 0; i < q.values.size(); i++)
        sqlite3_bind_text(s, (int)i + 1, q.values[i].c_str(), -1, SQLITE_TRANSIENT);
    size_t bytes = 0;
    for (auto _ : state) {
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); c++)
                bytes += (size_t)sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Search_SqliteAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

const std::string &tree()
{
    static std::string root = [] {
        std::string r = make_root("tree");
        for (int i = 0; i < 10000; i++) {
            std::string n = r + "/File " + std::to_string(i) + (i % 3 ? ".txt" : ".wav");
            if (FILE *f = std::fopen(n.c_str(), "w"))
                std::fclose(f);
        }
        return r;
    }();
    return root;
}

short tree_path()
{
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    path_frompathname(tree().c_str(), &path, file);
    return path;
}

void BM_Index_Plix(benchmark::State &state)
{
    short path = tree_path();
    for (auto _ : state) {
        state.PauseTiming();
        plixdb_removefolder(path);
        plixdb_waitidle();
        state.ResumeTiming();
        plixdb_addfolder(path);
        plixdb_waitidle();
    }
}
BENCHMARK(BM_Index_Plix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_once::iterations(10));

void BM_Index_WalkAndStat(benchmark::State &state)
{
    const std::string &root = tree();
    size_t total = 0;
    for (auto _ : state) {
        DIR *d = opendir(root.c_str());
        while (dirent *e = readdir(d)) {
            struct stat sb;
            if (stat((root + "/" + e->d_name).c_str(), &sb) == 0)
                total += (size_t)sb.st_size + (size_t)sb.st_mtime;
        }
        closedir(d);
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_Index_WalkAndStat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_once::iterations(10));

// One file added alone to a table of state.range(0) rows (then removed, untimed).
void BM_AddFile(benchmark::State &state)
{
    fill_rows(state.range(0));
    static const std::string folder = make_root("add");
    const std::string file = folder + "/added one.wav";
    if (FILE *f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
    for (auto _ : state) {
        plixdb_addfile(file.c_str());
        plixdb_waitidle();
        state.PauseTiming();
        plixdb_removefile(file.c_str());
        plixdb_waitidle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddFile)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(
    bench_once::iterations(300));

} // namespace

int main(int argc, char **argv)
{
    // The benchmark's own data folder: the file database is made there, never in the user's.
    setenv("XDG_DATA_HOME", make_root("data").c_str(), 1);
    int status = bench_main::run(argc, argv);
    plixdb_shutdown();
    std::error_code ec;
    for (const std::string &r : roots())
        std::filesystem::remove_all(r, ec);
    return status;
}
