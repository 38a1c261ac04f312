/*
** The file database (see plixdb.h): the reader's connection for the main thread, the writer's queue of
** jobs run one at a time off the main thread, and the indexer that turns a folder on disk into rows.
** Invariants: jobs run in the order they were queued, each in one transaction (a batch made between
** plixdb_transaction_start and _end runs as one job); only the writer's job touches the writer's
** connection; path ids are turned into names on the main thread before a job is queued, so jobs use no
** path table. The pending count is the number of queued or running jobs.
*/
#include "browser/db/plixdb.h"
#include "browser/db/db_engine.h"

#include "files/files.h"
#include "files/paths/seams.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/backgroundtask.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_files.h"

#include <sqlite3.h>

#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A write: what it does on the writer's connection; a folder walk may be dropped when quitting.
struct Job {
    std::function<void(sqlite3 *)> fn;
    bool walk;
};

struct State {
    std::mutex m;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool draining = false;
    long pending = 0;
    sqlite3 *writer = nullptr; // the drain's alone
    std::map<std::string, sqlite3_stmt *> prepared; // the writer's statements, prepared once
    // Main thread only:
    t_database *reader = nullptr;
    std::string file;
    bool opened = false;
    bool failed = false;
    bool droponquit = false;
    int txdepth = 0;
    std::vector<Job> batch;
    bool notifications = true;
    std::vector<short> held;
    std::set<short> folders;
    std::set<std::string> singletons;
};

State &st()
{
    static State *s = new State; // lives until the process ends: the workers may still finish a job
    return *s;
}

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS _things (_id INTEGER PRIMARY KEY, _filename TEXT, _name TEXT, _kind TEXT, "
    "_type TEXT, _typedesc TEXT DEFAULT '', _added TEXT, _created TEXT, _modified TEXT, _tags TEXT DEFAULT '', "
    "_desc TEXT DEFAULT '', _filtertext TEXT, _path TEXT, _status TEXT DEFAULT '', _package TEXT, "
    "_icon TEXT DEFAULT '', _meta TEXT DEFAULT '', _refs TEXT DEFAULT '', _aliasof TEXT, _text TEXT DEFAULT '');"
    "CREATE UNIQUE INDEX IF NOT EXISTS _things_place ON _things (_path, _filename, _status);"
    "CREATE INDEX IF NOT EXISTS _things_kind ON _things (_kind);"
    "CREATE TABLE IF NOT EXISTS _environment (_key TEXT PRIMARY KEY, _value TEXT);"
    "CREATE TABLE IF NOT EXISTS _singletons (_abspath TEXT PRIMARY KEY, _path TEXT, _filename TEXT);";

void exec(sqlite3 *db, const char *sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        cpost("file database: %s\n", msg ? msg : "failed");
        sqlite3_free(msg);
    }
}

// True on a thread while it runs the writer's jobs: only there are the writer's statements touched.
thread_local bool t_writing = false;

// One statement with its values bound; each step's row goes to fn when given.
// One statement with its values bound; each step's row goes to fn when given. The writer keeps its
// statements prepared: a folder walk runs the same few for every file.
bool run(sqlite3 *db, const char *sql, std::initializer_list<const char *> values,
         const std::function<void(sqlite3_stmt *)> &fn = nullptr)
{
    sqlite3_stmt *s = nullptr;
    const bool keep = t_writing && db == st().writer;
    if (keep) {
        auto it = st().prepared.find(sql);
        if (it != st().prepared.end())
            s = it->second;
    }
    if (!s) {
        if (sqlite3_prepare_v3(db, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &s, nullptr) != SQLITE_OK) {
            cpost("file database: %s\n", sqlite3_errmsg(db));
            return false;
        }
        if (keep)
            st().prepared[sql] = s;
    }
    int i = 1;
    for (const char *v : values) {
        if (v)
            sqlite3_bind_text(s, i, v, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, i);
        i++;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        if (fn)
            fn(s);
    if (keep) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    } else {
        sqlite3_finalize(s);
    }
    return rc == SQLITE_DONE;
}

std::string datetext(time_t t)
{
    // Files of one folder mostly share their times: the last text is kept (per thread, in plain storage: the
    // workers outlive a process's exit checks, and a kept heap string read as a leak there).
    thread_local time_t last = -1;
    thread_local char lasttext[96];
    if (t == last)
        return lasttext;
    struct tm tmv = {};
    localtime_r(&t, &tmv);
    std::snprintf(lasttext, sizeof lasttext, "%04d-%02d-%02d %02d:%02d:%02d", tmv.tm_year + 1900, tmv.tm_mon + 1,
                  tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    last = t;
    return lasttext;
}

struct KindOf {
    const char *suffix, *kind, *type;
};
const KindOf kKinds[] = {
    {".plixpat", "patcher", "JSON"},   {".pat", "patcher", "plxb"},       {".qxb", "patcher", "plxb"},
    {".plixhelp", "helpfile", "JSON"}, {".help", "helpfile", "plxb"},     {".plixproj", "project", "qxpj"},
    {".plixsnip", "snippetfile", "JSON"}, {".qxf", "collective", "qx@c"}, {".tqxd", "plixfortarvix", "tqxd"},
    {".js", "javascript", "TEXT"},     {".java", "java", "TEXT"},         {".class", "java", "Jclass"},
    {".txt", "textfile", "TEXT"},      {".json", "json", "JSON"},         {".xml", "xmlfile", "TEXT"},
    {".yaml", "yaml", "TEXT"},         {".yml", "yaml", "TEXT"},          {".wav", "audiofile", "WAVE"},
    {".aif", "audiofile", "AIFF"},     {".aiff", "audiofile", "AIFF"},    {".flac", "audiofile", "FLAC"},
    {".mp3", "audiofile", "Mp3 "},     {".ogg", "audiofile", "OggS"},     {".mov", "moviefile", "MooV"},
    {".mp4", "moviefile", "mpg4"},     {".avi", "moviefile", "VfW "},     {".png", "imagefile", "PNG "},
    {".jpg", "imagefile", "JPEG"},     {".jpeg", "imagefile", "JPEG"},    {".gif", "imagefile", "GIFf"},
    {".svg", "vectorimagefile", "svg "}, {".glsl", "shader", "TEXT"},     {".qxo", "object", "iLaX"},
    {".plixsnap", "plixsnapshot", "qx@s"},
};

void kind_of(const std::string &name, std::string *kind, std::string *type)
{
    size_t dot = name.rfind('.');
    std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
    for (char &c : suffix)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const KindOf &k : kKinds)
        if (suffix == k.suffix) {
            *kind = k.kind;
            *type = k.type;
            return;
        }
    *kind = "file";
    *type = "????";
}

// Where a folder's files go: its name on disk, its name in the database's form, its package.
struct Place {
    std::string native;
    std::string dbpath;
    std::string package;
};

std::string package_of(const std::string &native)
{
    const std::string mark = "/packages/";
    size_t at = native.rfind(mark);
    if (at == std::string::npos)
        return "";
    std::string rest = native.substr(at + mark.size());
    size_t slash = rest.find('/');
    return slash == std::string::npos ? rest : rest.substr(0, slash);
}

bool place_of(short path, Place *p)
{
    char name[MAX_PATH_CHARS] = {0};
    char native[MAX_PATH_CHARS] = {0};
    char dbform[MAX_PATH_CHARS] = {0};
    if (path_topathname(path, "", name) != 0 || !*name)
        return false;
    if (path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0 || !*native)
        return false;
    plixdb_pathname_conform(name, dbform);
    p->native = native;
    while (p->native.size() > 1 && p->native.back() == '/')
        p->native.pop_back();
    p->dbpath = *dbform ? dbform : name;
    while (p->dbpath.size() > 1 && p->dbpath.back() == '/')
        p->dbpath.pop_back();
    p->package = package_of(p->native);
    return true;
}

struct FileRow {
    std::string filename, modified, created;
};

bool stat_file(const std::string &full, FileRow *r)
{
    struct stat sb = {};
    if (stat(full.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode))
        return false;
    r->modified = datetext(sb.st_mtime);
    r->created = datetext(sb.st_ctime);
    return true;
}

void upsert(sqlite3 *db, const Place &p, const FileRow &f, const std::string &added)
{
    std::string kind, type;
    kind_of(f.filename, &kind, &type);
    size_t dot = f.filename.rfind('.');
    std::string name = dot == std::string::npos || dot == 0 ? f.filename : f.filename.substr(0, dot);
    std::string filter = name;
    for (char &c : filter)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    run(db,
        "INSERT INTO _things (_filename, _name, _kind, _type, _added, _created, _modified, _filtertext, _path, "
        "_status, _package) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?) ON CONFLICT (_path, _filename, _status) DO "
        "UPDATE SET _modified = excluded._modified, _created = excluded._created, _kind = excluded._kind, "
        "_type = excluded._type",
        {f.filename.c_str(), name.c_str(), kind.c_str(), type.c_str(), added.c_str(), f.created.c_str(),
         f.modified.c_str(), filter.c_str(), p.dbpath.c_str(), p.package.empty() ? nullptr : p.package.c_str()});
}

// Makes a folder's rows its files on disk: new files added, changed ones updated, gone ones removed.
void walk_folder(sqlite3 *db, const Place &p)
{
    std::map<std::string, std::string> known;
    run(db, "SELECT _filename, _modified FROM _things WHERE _path = ? AND _status = ''", {p.dbpath.c_str()},
        [&](sqlite3_stmt *s) {
            const unsigned char *n = sqlite3_column_text(s, 0);
            const unsigned char *m = sqlite3_column_text(s, 1);
            known[n ? reinterpret_cast<const char *>(n) : ""] = m ? reinterpret_cast<const char *>(m) : "";
        });
    std::string added = datetext(std::time(nullptr));
    std::error_code ec;
    for (fs::directory_iterator it(p.native, ec), end; !ec && it != end; it.increment(ec)) {
        std::string filename = it->path().filename().string();
        if (filename.empty() || filename[0] == '.')
            continue;
        FileRow f;
        f.filename = filename;
        if (!stat_file(it->path().string(), &f))
            continue;
        auto k = known.find(filename);
        if (k != known.end()) {
            bool same = k->second == f.modified;
            known.erase(k);
            if (same)
                continue;
        }
        upsert(db, p, f, added);
    }
    for (const auto &gone : known)
        run(db, "DELETE FROM _things WHERE _path = ? AND _filename = ? AND _status = ''",
            {p.dbpath.c_str(), gone.first.c_str()});
}

sqlite3 *open_writer(const std::string &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        cpost("file database: can't open %s\n", file.c_str());
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, 10000);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    exec(db, "PRAGMA cache_size=-16000");
    return db;
}

void drain(void *, void *, t_backgroundtask *)
{
    State &s = st();
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(s.m);
            if (s.jobs.empty()) {
                s.draining = false;
                s.idle.notify_all();
                return;
            }
            job = std::move(s.jobs.front());
            s.jobs.pop_front();
        }
        if (!s.writer)
            s.writer = open_writer(s.file);
        if (s.writer) {
            t_writing = true;
            exec(s.writer, "BEGIN IMMEDIATE");
            job.fn(s.writer);
            exec(s.writer, "COMMIT");
            t_writing = false;
        }
        std::lock_guard<std::mutex> lock(s.m);
        s.pending--;
    }
}

void queue(std::function<void(sqlite3 *)> fn, bool walk = false)
{
    Job job{std::move(fn), walk};
    State &s = st();
    if (s.txdepth > 0) {
        s.batch.push_back(std::move(job));
        return;
    }
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.jobs.push_back(std::move(job));
        s.pending++;
        if (!s.draining) {
            s.draining = true;
            start = true;
        }
    }
    if (start && backgroundtask_execute(&s, nullptr, drain, nullptr, nullptr, 0) != 0)
        drain(&s, nullptr, nullptr); // the workers are gone (quitting): the write runs here
}

// Opens the database once: the writer makes the tables, then the reader's connection opens.
bool ensure_open(void)
{
    State &s = st();
    if (s.opened)
        return true;
    if (s.failed)
        return false;
    std::string folder = platform_files_datahome() + "/Norvane/Plix";
    std::error_code ec;
    fs::create_directories(folder, ec);
    s.file = folder + "/filedatabase.sqlite";
    s.opened = true; // before queueing: queue() reaches here no more
    queue([](sqlite3 *db) {
        exec(db, kSchema);
        // A database made before _things had _text (the stored text the categories read descriptions from)
        // gets the column; its rows read as empty text.
        bool hastext = false;
        run(db, "SELECT name FROM pragma_table_info('_things') WHERE name = '_text'", {},
            [&](sqlite3_stmt *) { hastext = true; });
        if (!hastext)
            exec(db, "ALTER TABLE _things ADD COLUMN _text TEXT DEFAULT ''");
        std::string now = datetext(std::time(nullptr));
        run(db, "INSERT OR IGNORE INTO _environment (_key, _value) VALUES ('builddate', ?)", {now.c_str()});
    });
    plixdb_waitidle();
    if (db_open_ext(gensym("plixdb"), s.file.c_str(), &s.reader, 0) != 0 || !s.reader) {
        error("file database: can't open %s", s.file.c_str());
        s.failed = true;
        s.opened = false;
        return false;
    }
    if (sqlite3 *c = db_engine_connection(s.reader))
        run(c, "SELECT _abspath FROM _singletons", {}, [&](sqlite3_stmt *q) {
            if (const unsigned char *t = sqlite3_column_text(q, 0))
                s.singletons.insert(reinterpret_cast<const char *>(t));
        });
    return true;
}

bool resolve_file(const char *absname, Place *p, std::string *filename)
{
    if (!absname || !*absname)
        return false;
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    if (path_frompathname(absname, &path, file) != 0 || !*file || !path)
        return false;
    if (!place_of(path, p))
        return false;
    *filename = file;
    return true;
}

// The one form a file added alone is kept under, whatever form its name came in.
std::string key_of(const char *absname)
{
    char out[MAX_PATH_CHARS] = {0};
    if (path_nameconform(absname, out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE) == 0 && *out)
        return out;
    return absname;
}

void walk(short path)
{
    Place p;
    if (!place_of(path, &p))
        return;
    queue([p](sqlite3 *db) { walk_folder(db, p); }, true);
}

} // namespace

t_database *plixdb_getdb(void)
{
    assert(systhread_ismainthread());
    return ensure_open() ? st().reader : nullptr;
}

object *plixdb_getlistener(void)
{
    return nullptr;
}

symbol *plixdb_getpath(void)
{
    return st().file.empty() ? csym_emptyname : gensym(st().file.c_str());
}

const char *plixdb_nrvrepos(void)
{
    return nullptr;
}

int32_t plixdb_getstate(void)
{
    return st().opened ? 1 : -1;
}

long plixdb_getprogress(void)
{
    std::lock_guard<std::mutex> lock(st().m);
    return st().pending > 0 ? st().pending : -1;
}

long plixdb_reset(void)
{
    if (!ensure_open())
        return 0;
    queue([](sqlite3 *db) { exec(db, "DELETE FROM _things"); });
    std::set<short> folders = st().folders;
    for (short f : folders)
        walk(f);
    std::set<std::string> singles = st().singletons;
    for (const std::string &a : singles)
        plixdb_addfile(a.c_str());
    return 0;
}

void plixdb_addfolder(short path)
{
    if (!path || !ensure_open())
        return;
    State &s = st();
    s.folders.insert(path);
    if (!s.notifications) {
        s.held.push_back(path);
        return;
    }
    walk(path);
}

void plixdb_removefolder(short path)
{
    if (!path || !ensure_open())
        return;
    st().folders.erase(path);
    Place p;
    if (!place_of(path, &p))
        return;
    queue([p](sqlite3 *db) {
        run(db,
            "DELETE FROM _things WHERE _path = ? AND _status = '' AND NOT EXISTS (SELECT 1 FROM _singletons "
            "WHERE _singletons._path = _things._path AND _singletons._filename = _things._filename)",
            {p.dbpath.c_str()});
    });
}

long plixdb_addfile(const char *absname)
{
    Place p;
    std::string filename;
    if (!ensure_open() || !resolve_file(absname, &p, &filename))
        return -1;
    queue([p, filename](sqlite3 *db) {
        FileRow f;
        f.filename = filename;
        if (stat_file(p.native + "/" + filename, &f))
            upsert(db, p, f, datetext(std::time(nullptr)));
    });
    return 0;
}

long plixdb_removefile(const char *absname)
{
    if (!ensure_open() || !absname || !*absname)
        return -1;
    // The file may be gone: its folder is resolved, the name is the last part.
    std::string full = absname;
    size_t slash = full.find_last_of('/');
    if (slash == std::string::npos || slash + 1 >= full.size())
        return -1;
    std::string filename = full.substr(slash + 1);
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    std::string folder = full.substr(0, slash + 1);
    Place p;
    if (path_frompathname(folder.c_str(), &path, file) != 0 || !path || !place_of(path, &p))
        return -1;
    queue([p, filename](sqlite3 *db) {
        run(db, "DELETE FROM _things WHERE _path = ? AND _filename = ? AND _status = ''",
            {p.dbpath.c_str(), filename.c_str()});
    });
    return 0;
}

long plixdb_user_singleton_add(const char *absname)
{
    Place p;
    std::string filename;
    if (!ensure_open() || !resolve_file(absname, &p, &filename))
        return -1;
    std::string a = key_of(absname);
    st().singletons.insert(a);
    queue([a, p, filename](sqlite3 *db) {
        run(db, "INSERT OR REPLACE INTO _singletons (_abspath, _path, _filename) VALUES (?, ?, ?)",
            {a.c_str(), p.dbpath.c_str(), filename.c_str()});
    });
    return 0;
}

long plixdb_user_singleton_remove(const char *absname)
{
    if (!absname || !ensure_open())
        return -1;
    std::string a = key_of(absname);
    st().singletons.erase(a);
    queue([a](sqlite3 *db) { run(db, "DELETE FROM _singletons WHERE _abspath = ?", {a.c_str()}); });
    return 0;
}

long plixdb_user_singleton_exists(const char *absname)
{
    if (!absname || !ensure_open())
        return 0;
    return st().singletons.count(key_of(absname)) ? 1 : 0;
}

void plixdb_user_singleton_drop(void)
{
    if (!ensure_open())
        return;
    std::set<std::string> all = st().singletons;
    for (const std::string &a : all) {
        plixdb_removefile(a.c_str());
        plixdb_user_singleton_remove(a.c_str());
    }
}

void plixdb_user_singleton_purge(void)
{
    if (!ensure_open())
        return;
    std::set<std::string> all = st().singletons;
    for (const std::string &a : all) {
        char native[MAX_PATH_CHARS] = {0};
        struct stat sb = {};
        bool there = path_nameconform(a.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) == 0 && *native &&
                     stat(native, &sb) == 0;
        if (!there) {
            plixdb_removefile(a.c_str());
            plixdb_user_singleton_remove(a.c_str());
        }
    }
}

void plixdb_config(void)
{
}

void plixdb_setdroponquit(long drop)
{
    st().droponquit = drop != 0;
}

void plixdb_update_setready(long)
{
}

void plixdb_transaction_start(void)
{
    st().txdepth++;
}

void plixdb_transaction_end(void)
{
    State &s = st();
    if (s.txdepth == 0 || --s.txdepth > 0)
        return;
    if (s.batch.empty())
        return;
    std::vector<Job> batch;
    batch.swap(s.batch);
    queue([batch](sqlite3 *db) {
        for (const Job &j : batch)
            j.fn(db);
    });
}

void plixdb_enablenotifications(long on)
{
    State &s = st();
    s.notifications = on != 0;
    if (!s.notifications)
        return;
    std::vector<short> held;
    held.swap(s.held);
    for (short f : held)
        walk(f);
}

long plixdb_enumerate_path(short path, const t_fourcc *types, short count,
                           void (*fn)(void *arg, const char *filename, t_fourcc type), void *arg)
{
    Place p;
    t_database *db = plixdb_getdb();
    if (!db || !place_of(path, &p))
        return -1;
    std::string sql = "SELECT DISTINCT _filename, _type FROM _things WHERE _status = '' AND _path = ?";
    std::vector<std::string> values = {p.dbpath};
    if (types && count > 0) {
        sql += " AND _type IN (";
        for (short i = 0; i < count; i++) {
            char code[5] = {char(types[i] >> 24), char(types[i] >> 16), char(types[i] >> 8), char(types[i]), 0};
            sql += i ? ", ?" : "?";
            values.push_back(code);
        }
        sql += ")";
    }
    sql += " ORDER BY _filename";
    std::vector<const char *> v;
    for (const std::string &x : values)
        v.push_back(x.c_str());
    t_db_result *rows = nullptr;
    if (db_query_bound(db, &rows, sql.c_str(), static_cast<long>(v.size()), v.data()) != 0 || !rows)
        return -1;
    long n = db_result_numrecords(rows);
    for (long i = 0; i < n && fn; i++) {
        const char *name = db_result_string(rows, i, 0);
        const char *type = db_result_string(rows, i, 1);
        t_fourcc t = 0;
        for (int k = 0; k < 4 && type && type[k]; k++)
            t |= static_cast<t_fourcc>(static_cast<unsigned char>(type[k])) << (24 - 8 * k);
        if (name)
            fn(arg, name, t);
    }
    object_free(rows);
    return n;
}

short plixdb_db_pathname_conform(const char *src, char *dst)
{
    return plixdb_pathname_conform_builtin(src, dst);
}

void plixdb_waitidle(void)
{
    State &s = st();
    std::unique_lock<std::mutex> lock(s.m);
    s.idle.wait(lock, [&] { return !s.draining && s.jobs.empty(); });
}

void plixdb_shutdown(void)
{
    State &s = st();
    if (!s.opened)
        return;
    // Quitting does not wait for walks not begun (the next start walks the folders again); the writes
    // of files added or removed, and a batch still open, are kept.
    if (s.txdepth > 0) {
        s.txdepth = 1;
        plixdb_transaction_end();
    }
    {
        std::lock_guard<std::mutex> lock(s.m);
        for (auto it = s.jobs.begin(); it != s.jobs.end();) {
            if (it->walk) {
                it = s.jobs.erase(it);
                s.pending--;
            } else {
                ++it;
            }
        }
    }
    // The writes left are written here. At quit the background workers stop before the browser does, and a
    // drain queued but not begun then never runs: waiting for it waited for ever. A queued drain is taken
    // back (a running one is waited for), and this thread drains what is left.
    backgroundtask_purge_object(&s);
    drain(&s, nullptr, nullptr);
    assert(s.jobs.empty() && !s.draining && "nothing is left to write at quit");
    db_close(&s.reader);
    for (auto &kept : s.prepared)
        sqlite3_finalize(kept.second);
    s.prepared.clear();
    if (s.writer)
        sqlite3_close_v2(s.writer);
    s.writer = nullptr;
    s.opened = false;
    if (s.droponquit) {
        std::error_code ec;
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove(s.file + suffix, ec);
    }
}
