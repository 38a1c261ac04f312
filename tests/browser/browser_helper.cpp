// Helpers of the browser tests (see browser_helper.h).
#include "browser_helper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "browser/search/search_language.h"
#include "browser/search/unibrowser_search.h"
#include "files/files.h"
#include "files/paths/seams.h"
#include "files/search/search.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// Turns searches into text that tests can compare, and provides a folder of awkwardly named files
// for the database to index. A search string can be followed through its stages: the token list by
// tokens_text, the SQL conditions by conditions_sql, and the matching names by found. render
// writes a list such as a term a followed by an excluded term b as "[a] NOT [b]", with groups in
// parentheses. The fixture folder is made at first use and registered with the path layer; the
// database works in the background, so helpers that depend on its content wait until it is idle.
void render(t_linklist *list, std::string *out)
{
    for (long i = 0; i < (long)linklist_getsize(list); i++) {
        auto *t = static_cast<t_searchterm_token *>(linklist_getindex(list, i));
        if (i)
            *out += " ";
        *out += t->flags == SEARCHTERM_NOT ? "NOT " : t->flags == SEARCHTERM_AND ? "AND " : t->flags == SEARCHTERM_OR ? "OR " : "";
        if (t->kind)
            *out += std::string(t->kind) + ":";
        if (t->type == SEARCHTERM_TERM) {
            *out += "[" + std::string(t->value) + "]";
        } else {
            *out += "(";
            render(t->members, out);
            *out += ")";
        }
    }
}

} // namespace

// A search that gives no list shows as "!", which differs from the empty text of an empty list.
// The list belongs to the caller and is freed here.
std::string tokens_text(const char *search)
{
    t_linklist *list = unibrowser_search_searchstring_to_tokenlist(search);
    if (!list)
        return "!";
    std::string out;
    render(list, &out);
    object_free(list);
    return out;
}

std::string expanded(const t_unibrowser_queryinfo &qi)
{
    t_sqlpiece q = qi.querystring();
    // The array points into the strings of q, so q must stay alive and unchanged until the
    // expansion is done.
    std::vector<const char *> v;
    for (const std::string &s : q.values)
        v.push_back(s.c_str());
    char *e = db_query_expanded(plixdb_getdb(), q.text.c_str(), (long)v.size(), v.data());
    if (!e)
        return "!";
    std::string r = e;
    sysmem_freeptr(e);
    return r;
}

// Gives the WHERE conditions of a search with their values filled in. An empty result means that
// the parse failed, "!" that there was no list or no expansion.
std::string conditions_sql(const char *search, bool optimize)
{
    t_linklist *list = unibrowser_search_searchstring_to_tokenlist(search);
    EXPECT_NE(list, nullptr) << search;
    if (!list)
        return "!";
    // The optimizer works on the list in place, so it has to run before the query is built from
    // it.
    if (optimize)
        unibrowser_search_optimize(list, nullptr, nullptr, nullptr);
    t_unibrowser_queryinfo qi(list, false);
    // The conditions alone are no statement; this head makes them one that the database can
    // expand, and it is cut off again below.
    qi.head.text = "SELECT _filename FROM _things WHERE ";
    long r = unibrowser_search_parse_do(&qi, nullptr);
    std::string out = r == 0 ? expanded(qi) : "";
    object_free(list);
    const std::string head = "SELECT _filename FROM _things WHERE ";
    // The failure texts "" and "!" do not begin with the head and pass through unchanged.
    if (out.compare(0, head.size(), head) == 0)
        out = out.substr(head.size());
    return out;
}

std::vector<std::string> found(const char *search, bool all)
{
    // Asking for the path first also creates and indexes the fixture folder, so its files are
    // there when the search runs.
    const std::string where = fixture_dbpath();
    t_dictionary *d = dictionary_new();
    std::vector<std::string> names;
    if (unibrowser_search_dosearch(search, d) != 0) {
        object_free(d);
        return {"!"};
    }
    object *rows = nullptr;
    EXPECT_EQ(dictionary_getatomarray(d, gensym("sqlresult"), &rows), 0);
    long ac = 0;
    atom *av = nullptr;
    if (rows)
        atomarray_getatoms((t_atomarray *)rows, &ac, &av);
    for (long i = 0; i < ac; i++) {
        const char *name = nullptr, *folder = nullptr;
        auto *row = (t_dictionary *)atom_getobj(av + i);
        EXPECT_EQ(dictionary_getstring(row, gensym("_filename"), &name), 0);
        EXPECT_EQ(dictionary_getstring(row, gensym("_path"), &folder), 0);
        // Unless all is set, rows from other folders are dropped, so files the database knows from
        // elsewhere do not disturb the comparison.
        if (all || (folder && where == folder))
            names.push_back(name ? name : "?");
    }
    object_free(d);
    // Sorting by bytes makes the result independent of the order the query gives.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// A connection of the test's own, opened afresh for each call: the database file may have been made anew.
struct Own {
    sqlite3 *db = nullptr;
    Own()
    {
        // The application's own connection is asked for first, so the database file exists before
        // it is opened by path.
        EXPECT_NE(plixdb_getdb(), nullptr);
        EXPECT_EQ(sqlite3_open(plixdb_getpath()->s_name, &db), SQLITE_OK);
        // A lock held by another connection is waited for up to ten seconds instead of failing the
        // call at once.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Own() { sqlite3_close(db); }
};

} // namespace

long db_write(const std::string &sql)
{
    plixdb_waitidle();
    char *msg = nullptr;
    Own own;
    int rc = sqlite3_exec(own.db, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
    // msg stays null when the statement succeeds, and sqlite3_free accepts null.
    sqlite3_free(msg);
    return rc == SQLITE_OK ? 0 : -1;
}

// Returns the first column of the first row, or -1 if there is no row or the statement does not
// compile, so a real count of 0 stays distinct.
long db_count(const std::string &sql)
{
    plixdb_waitidle();
    sqlite3_stmt *s = nullptr;
    Own own;
    EXPECT_EQ(sqlite3_prepare_v2(own.db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    long n = -1;
    if (s && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    // The statement is finalized before own goes out of scope, because sqlite3_close refuses a
    // connection with open statements.
    sqlite3_finalize(s);
    return n;
}

const std::vector<std::string> &fixture_names()
{
    // Several names hold characters with a meaning in SQL: quotes, a semicolon, a double dash, and
    // the LIKE wildcards % and _. Since _ matches any one character, an unescaped search for
    // "my_file" would also find "myXfile".
    static const std::vector<std::string> names = {
        "drums loop.wav", "loops.aif",        "dark drums.wav",     "it's here.wav",      "100%.txt",
        "my_file.plixpat", "myXfile.plixpat", "back\\slash.json",   "semi;colon.txt",     "dash--dash.txt",
        "naïve ünïcode.png", "\"dq\".txt",    "x') OR ('1'='1.txt", "video clip.mov",     "readme.md",
        "drums notes.txt",
    };
    return names;
}

const std::string &fixture_folder()
{
    // The initializer of a static runs once, so the folder is made, filled and registered at the
    // first call and shared after that.
    static const std::string folder = [] {
        // Inside the test process's own data folder, which goes when the process ends (tests/test_main.cpp).
        const char *data = std::getenv("XDG_DATA_HOME");
        EXPECT_TRUE(data && *data);
        std::string pattern = std::string(data && *data ? data : "/tmp") + "/browser-fixture-XXXXXX";
        char *made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        std::string f = made ? made : "/nonexistent";
        // The files exist before the folder is registered, so the first indexing can already see
        // them.
        for (const std::string &n : fixture_names())
            std::ofstream(f + "/" + n) << "";
        EXPECT_EQ(path_addnamed(1, f.c_str(), 0), 0) << f;
        plixdb_waitidle();
        return f;
    }();
    return folder;
}

short fixture_path()
{
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    EXPECT_EQ(path_frompathname(fixture_folder().c_str(), &path, file), 0);
    EXPECT_NE(path, 0);
    return path;
}

// The fixture folder in the form the database stores, without a trailing slash, so found can
// compare it directly with a row's _path.
std::string fixture_dbpath()
{
    char name[MAX_PATH_CHARS] = {0}, form[MAX_PATH_CHARS] = {0};
    EXPECT_EQ(path_topathname(fixture_path(), "", name), 0);
    plixdb_pathname_conform(name, form);
    std::string f = form;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return f;
}

void fixture_write(const std::string &name, const std::string &text)
{
    // The temporary stream closes at the end of the statement, so the text is written by the time
    // the call returns. An existing file is replaced; the database learns of it through
    // fixture_changed.
    std::ofstream(fixture_folder() + "/" + name) << text;
}

void fixture_changed()
{
    // The notice comes before the wait; the other way round, the wait could end before the update
    // had been asked for.
    path_pathcache_notifyfolderchanged(nullptr, fixture_path());
    plixdb_waitidle();
}
