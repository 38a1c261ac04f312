// The sidebar's local search server beside its baseline in the same run: a search that finds 10,000 rows,
// asked of the server over HTTP on 127.0.0.1 (the request checked, queued for the main thread, the rows
// written as JSON and read back by the client) against calling the same search function directly. The aim is
// the server within twice the direct call. The database is the benchmark's own, in a temporary XDG_DATA_HOME.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "browser/db/plixdb.h"
#include "browser/search/unibrowser_search.h"
#include "browser/server/searchhttpd.h"
#include "browser/server/sidebarsearchserver.h"
#include "browser/server/localhttp.h" // tests/browser/server
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace {

std::string s_root;

// The fill and the checks in both benchmarks take their row count from here, so the number
// inserted and the number expected stay equal whatever size is chosen.
long ss_rows()
{
    return bench_once::size(10000, 100);
}

void ss_fill()
{
    // Both benchmarks call this before their loops. The flag makes the first one to run do the
    // fill, so either can be run alone.
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    // The _things table has to exist by the time the statements below run: sqlite3_open would make
    // an empty file if there were none, and nothing here creates a table.
    plixdb_getdb();
    plixdb_waitidle();
    sqlite3 *db = nullptr;
    sqlite3_open(plixdb_getpath()->s_name, &db);
    // Wait up to ten seconds for a lock held by another connection instead of failing at once with
    // a busy error.
    sqlite3_busy_timeout(db, 10000);
    // Rows already present would upset the exact counts checked later.
    sqlite3_exec(db, "DELETE FROM _things", nullptr, nullptr, nullptr);
    // One transaction for all the inserts; otherwise each would be committed on its own, which is
    // far slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO _things (_filename, _name, _kind, _path, _desc, _status) VALUES (?, ?, "
                           "'patcher', 'bench:/rows', 'a patcher of the benchmark', '')",
                       -1, &s, nullptr);
    for (long i = 0; i < ss_rows(); i++) {
        const std::string name = "voice " + std::to_string(i);
        const std::string filename = name + ".plixpat";
        // SQLITE_TRANSIENT makes SQLite copy the text. Bindings survive sqlite3_reset, while these
        // strings die at the end of each pass.
        sqlite3_bind_text(s, 1, filename.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Answers -1 when there is no result array, which differs from an empty result (0) and can't match
// an expected count.
long rows_of(t_dictionary *d)
{
    object *rows = nullptr;
    if (dictionary_getatomarray(d, gensym("sqlresult"), &rows) != 0 || !rows)
        return -1;
    return (long)atomarray_getsize((t_atomarray *)rows);
}

void BM_Search_Direct(benchmark::State &state)
{
    ss_fill();
    long rows = 0;
    for (auto _ : state) {
        t_dictionary *d = dictionary_new();
        if (unibrowser_search_dosearch("voice", d) == 0)
            rows = rows_of(d);
        object_free(d);
    }
    if (rows != ss_rows())
        state.SkipWithError("the search did not find every row");
}
BENCHMARK(BM_Search_Direct)->Unit(benchmark::kMillisecond);

void BM_Search_LocalServer(benchmark::State &state)
{
    ss_fill();
    sidebarsearchserver_start();
    const long port = (long)object_attr_getlong(sidebarsearchserver_getinstance(), gensym("port"));
    const std::string request = http_get(std::string("/search?token=") + searchhttpd_token() + "&q=voice");
    // The closing comma keeps a longer number from matching: "count":100, is not found in
    // "count":1000, although the digits begin alike.
    const std::string count = "\"count\":" + std::to_string(ss_rows()) + ",";
    // Stays false after one bad answer, so a single failed exchange marks the whole run.
    bool whole = true;
    size_t bytes = 0;
    for (auto _ : state) {
        const HttpAnswer a = http_exchange(port, request);
        whole = whole && a.status == 200 && a.body.find(count) != std::string::npos;
        bytes += a.body.size();
    }
    benchmark::DoNotOptimize(bytes);
    if (!whole)
        state.SkipWithError("the server did not answer every row");
}
BENCHMARK(BM_Search_LocalServer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    char tmpl[] = "/tmp/plix-searchserver-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::fprintf(stderr, "searchserver_bench: can't make a data folder\n");
        return 1;
    }
    s_root = tmpl;
    // Must come before any benchmark opens the database: ss_fill deletes every row of _things, and
    // the final 1 replaces a value the user has already set.
    setenv("XDG_DATA_HOME", s_root.c_str(), 1);
    int status = bench_main::run(argc, argv);
    plixdb_shutdown();
    // With an error code, a failed removal neither throws nor changes the exit status.
    std::error_code ec;
    std::filesystem::remove_all(s_root, ec);
    return status;
}
