/*
** The database engine behind the client: the classes "sqlite" (a database, one SQLite connection),
** "sqlite_view" (a stored query) and "sqlite_result" (the rows of one query, every field as text) in the
** "nobox" namespace.
** Invariants: a result owns its texts and answers them until it is cleared or freed (they live in its text
** blocks, the records' field pointers side by side, width fields per record); a NULL field is a
** null text; every connection runs with double-quoted literals off and, on a file, in WAL mode with a busy
** wait, so that one writer connection and the readers never block each other for long. A connection is
** used by one thread at a time: the one that opened it.
*/
#include "browser/db/db.h"
#include "browser/db/db_engine.h"

#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <sqlite3.h>

#include <cassert>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

plixclass *g_dbclass = nullptr;
plixclass *g_viewclass = nullptr;
plixclass *g_resultclass = nullptr;

// The rows of one result: the field texts of every record side by side in one array (width per record), the
// texts themselves in a few large blocks, so that reading 10,000 rows makes a handful of allocations.
struct Rows {
    std::vector<std::string> names;
    size_t width = 0;          // fields per record
    size_t count = 0;          // records
    std::vector<char *> fields; // count * width, record after record
    std::vector<char *> blocks; // the text blocks, freed with the rows
    size_t left = 0;            // bytes free at the end of the last block
    char *next = nullptr;       // where the next text goes in the last block

    enum : size_t { kBlock = 64 * 1024 };

    char *copy(const unsigned char *s, size_t n)
    {
        if (!s)
            return nullptr;
        if (n + 1 > left) {
            const size_t size = n + 1 > kBlock ? n + 1 : kBlock;
            char *b = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(size)));
            if (!b)
                return nullptr;
            blocks.push_back(b);
            if (size == kBlock) { // a text longer than a block has one of its own; the open block stays
                next = b;
                left = size;
            } else {
                std::memcpy(b, s, n);
                b[n] = 0;
                return b;
            }
        }
        char *c = next;
        std::memcpy(c, s, n);
        c[n] = 0;
        next += n + 1;
        left -= n + 1;
        return c;
    }
    char **record(size_t r) { return width && r < count ? fields.data() + r * width : nullptr; }
    void clear()
    {
        for (char *b : blocks)
            sysmem_freeptr(b);
        blocks.clear();
        fields.clear();
        names.clear();
        width = count = left = 0;
        next = nullptr;
    }
};

// The statements of single-statement texts run lately, by text: a search run again is not prepared again.
// At most kKeep are kept; then they all go.
typedef std::unordered_map<std::string, sqlite3_stmt *> Statements;
const size_t kKeep = 64;

Statements &statements(t_sqlitedb *x)
{
    if (!x->statements)
        x->statements = new Statements;
    return *static_cast<Statements *>(x->statements);
}

void forget_statements(t_sqlitedb *x)
{
    if (!x->statements)
        return;
    for (auto &kept : statements(x))
        sqlite3_finalize(kept.second);
    delete static_cast<Statements *>(x->statements);
    x->statements = nullptr;
}

struct t_sqlite_result {
    object ob;
    Rows *rows;
    long cursor;
};

struct t_sqlite_view {
    object ob;
    t_sqlitedb *db;
    symbol *query;
};

void report(t_sqlitedb *x, const char *what)
{
    if (x->log)
        error("sqlite: %s: %s", what, sqlite3_errmsg(x->db));
}

/* ---- sqlite_result ---- */

void *result_new(void)
{
    auto *x = static_cast<t_sqlite_result *>(object_alloc(g_resultclass));
    if (x)
        x->rows = new Rows;
    return x;
}

void result_free(t_sqlite_result *x)
{
    if (x->rows) {
        x->rows->clear();
        delete x->rows;
        x->rows = nullptr;
    }
}

char **result_nextrecord(t_sqlite_result *x)
{
    if (x->cursor < 0 || static_cast<size_t>(x->cursor) >= x->rows->count)
        return nullptr;
    return x->rows->record(static_cast<size_t>(x->cursor++));
}

void result_reset(t_sqlite_result *x)
{
    x->cursor = 0;
}

void result_clear(t_sqlite_result *x)
{
    x->rows->clear();
    x->cursor = 0;
}

long result_numrecords(t_sqlite_result *x)
{
    return static_cast<long>(x->rows->count);
}

long result_numfields(t_sqlite_result *x)
{
    return static_cast<long>(x->rows->names.size());
}

const char *result_fieldname(t_sqlite_result *x, long i)
{
    if (i < 0 || static_cast<size_t>(i) >= x->rows->names.size())
        return nullptr;
    return x->rows->names[static_cast<size_t>(i)].c_str();
}

const char *result_value(t_sqlite_result *x, long r, long f)
{
    if (r < 0 || static_cast<size_t>(r) >= x->rows->count || f < 0 || static_cast<size_t>(f) >= x->rows->width)
        return nullptr;
    return x->rows->record(static_cast<size_t>(r))[f];
}

/* ---- sqlite ---- */

// Runs one prepared statement to its end, its rows into rows when given. SQLITE_OK or the error.
int step_all(sqlite3_stmt *st, Rows *rows)
{
    int n = sqlite3_column_count(st);
    if (rows && rows->names.empty() && n > 0) {
        for (int i = 0; i < n; i++) {
            const char *name = sqlite3_column_name(st, i);
            rows->names.push_back(name ? name : "");
        }
        rows->width = static_cast<size_t>(n);
    }
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            return SQLITE_OK;
        if (rc != SQLITE_ROW)
            return rc;
        if (!rows)
            continue;
        assert(rows->width == static_cast<size_t>(n)); // one statement's rows: one width
        for (int i = 0; i < n; i++) {
            const unsigned char *text = sqlite3_column_text(st, i); // before the byte count, as SQLite asks
            rows->fields.push_back(rows->copy(text, static_cast<size_t>(sqlite3_column_bytes(st, i))));
        }
        rows->count++;
    }
}

long run(t_sqlitedb *x, const char *sql, long count, const char *const *values, t_sqlite_result **out)
{
    if (!x->db || !sql)
        return -1;
    t_sqlite_result *res = out ? static_cast<t_sqlite_result *>(result_new()) : nullptr;
    if (res && !res->rows) {
        object_free(res);
        return -1;
    }
    Statements &kept = statements(x);
    auto hit = kept.find(sql);
    if (hit != kept.end()) {
        sqlite3_stmt *st = hit->second;
        long err = sqlite3_bind_parameter_count(st) == count ? 0 : -1;
        for (int i = 0; err == 0 && i < count; i++) {
            if (values[i])
                sqlite3_bind_text(st, i + 1, values[i], -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, i + 1);
        }
        if (err == 0 && step_all(st, res ? res->rows : nullptr) != SQLITE_OK) {
            report(x, "can't run");
            err = -1;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (err != 0) {
            if (err == -1 && x->log && sqlite3_bind_parameter_count(st) != count)
                error("sqlite: the query's placeholders and values differ in count");
            if (res)
                object_free(res);
            return err;
        }
        if (out)
            *out = res;
        return 0;
    }
    const char *tail = sql;
    long err = 0;
    long bound = 0;
    long statements_run = 0;
    while (tail && *tail) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(x->db, tail, -1, &st, &tail) != SQLITE_OK) {
            report(x, "can't prepare");
            err = -1;
            break;
        }
        if (!st)
            continue; // white space or a comment
        int params = sqlite3_bind_parameter_count(st);
        if (bound + params > count) {
            sqlite3_finalize(st);
            if (x->log)
                error("sqlite: the query has more placeholders than values");
            err = -1;
            break;
        }
        for (int i = 0; i < params; i++) {
            const char *v = values[bound + i];
            if (v)
                sqlite3_bind_text(st, i + 1, v, -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, i + 1);
        }
        bound += params;
        if (res)
            res->rows->clear(); // the rows of the last statement that has any
        int rc = step_all(st, res ? res->rows : nullptr);
        // A text of this one statement is kept prepared for the next time it runs.
        const bool alone = ++statements_run == 1 && !*tail && bound == count && rc == SQLITE_OK;
        if (alone) {
            if (kept.size() >= kKeep)
                forget_statements(x);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            statements(x)[sql] = st;
        } else {
            sqlite3_finalize(st);
        }
        if (rc != SQLITE_OK) {
            report(x, "can't run");
            err = -1;
            break;
        }
    }
    if (err == 0 && bound != count) {
        if (x->log)
            error("sqlite: the query has fewer placeholders than values");
        err = -1;
    }
    if (err != 0) {
        if (res)
            object_free(res);
        return err;
    }
    if (out)
        *out = res;
    return 0;
}

long db_execstring(t_sqlitedb *x, const char *sql, t_sqlite_result **out)
{
    return run(x, sql, 0, nullptr, out);
}

long db_execbound(t_sqlitedb *x, const char *sql, long count, const char *const *values, t_sqlite_result **out)
{
    return run(x, sql, count, values, out);
}

long db_getlastinsertid(t_sqlitedb *x, long *id)
{
    long v = x->db ? static_cast<long>(sqlite3_last_insert_rowid(x->db)) : 0;
    if (id)
        *id = v;
    return v;
}

long db_starttransaction(t_sqlitedb *x)
{
    return run(x, "BEGIN", 0, nullptr, nullptr);
}

long db_endtransaction(t_sqlitedb *x)
{
    return run(x, "COMMIT", 0, nullptr, nullptr);
}

long db_flush(t_sqlitedb *x)
{
    if (!x->db)
        return -1;
    return sqlite3_wal_checkpoint_v2(x->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK ? 0
                                                                                                                : -1;
}

void *view_make(t_sqlitedb *db, symbol *query)
{
    auto *v = static_cast<t_sqlite_view *>(object_alloc(g_viewclass));
    if (v) {
        v->db = db;
        v->query = query;
    }
    return v;
}

void *view_classnew(void)
{
    return nullptr; // views are made by their database's "createview"
}

void *db_createview(t_sqlitedb *x, symbol *query)
{
    return view_make(x, query);
}

long db_removeview(t_sqlitedb *, t_sqlite_view *v)
{
    if (v)
        object_free(v);
    return 0;
}

void *view_getresult(t_sqlite_view *v, symbol *)
{
    t_sqlite_result *out = nullptr;
    if (!v->db || !v->query || !*v->query->s_name)
        return result_new();
    if (run(v->db, v->query->s_name, 0, nullptr, &out) != 0)
        return nullptr;
    return out;
}

void *db_new(symbol *, long ac, atom *av)
{
    auto *x = static_cast<t_sqlitedb *>(object_alloc(g_dbclass));
    if (!x)
        return nullptr;
    x->log = 1;
    symbol *filename = nullptr;
    for (long i = 0; i + 1 < ac; i += 2) {
        symbol *key = atom_getsym(av + i);
        if (key == gensym("@filename"))
            filename = atom_getsym(av + i + 1);
        else if (key == gensym("@readonly"))
            x->readonly = atom_getlong(av + i + 1);
        else if (key == gensym("@rambased"))
            x->rambased = atom_getlong(av + i + 1);
        else if (key == gensym("@db"))
            x->name = atom_getsym(av + i + 1);
    }
    const char *file = filename && *filename->s_name && !x->rambased ? filename->s_name : ":memory:";
    int flags = x->readonly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    flags |= SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file, &x->db, flags, nullptr) != SQLITE_OK) {
        error("sqlite: can't open %s: %s", file, x->db ? sqlite3_errmsg(x->db) : "out of memory");
        object_free(x);
        return nullptr;
    }
    sqlite3_db_config(x->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(x->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(x->db, 10000);
    // DISTINCT and ORDER BY sort in memory; a search reads its pages from a cache of 16 MB.
    run(x, "PRAGMA temp_store=MEMORY", 0, nullptr, nullptr);
    run(x, "PRAGMA cache_size=-16000", 0, nullptr, nullptr);
    if (std::strcmp(file, ":memory:") != 0 && !x->readonly)
        run(x, "PRAGMA journal_mode=WAL", 0, nullptr, nullptr);
    return x;
}

void db_free(t_sqlitedb *x)
{
    forget_statements(x);
    if (x->db)
        sqlite3_close_v2(x->db);
    x->db = nullptr;
}

} // namespace

sqlite3 *db_engine_connection(t_database *db)
{
    if (!db || object_classname(db) != gensym("sqlite"))
        return nullptr;
    return reinterpret_cast<t_sqlitedb *>(db)->db;
}

char *db_query_expanded(t_database *db, const char *sql, long count, const char *const *values)
{
    sqlite3 *c = db_engine_connection(db);
    if (!c || !sql)
        return nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) != SQLITE_OK || !st)
        return nullptr;
    int params = sqlite3_bind_parameter_count(st);
    char *out = nullptr;
    if (params == count) {
        for (int i = 0; i < params; i++) {
            if (values[i])
                sqlite3_bind_text(st, i + 1, values[i], -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, i + 1);
        }
        if (char *e = sqlite3_expanded_sql(st)) {
            size_t n = std::strlen(e);
            out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
            if (out)
                std::memcpy(out, e, n + 1);
            sqlite3_free(e);
        }
    }
    sqlite3_finalize(st);
    return out;
}

void db_engine_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("sqlite", PLIX_METHOD(db_new), PLIX_METHOD(db_free),
                                 static_cast<long>(sizeof(t_sqlitedb)), nullptr, A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(db_execstring), "execstring", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_execbound), "execbound", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_getlastinsertid), "getlastinsertid", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_starttransaction), "starttransaction", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_endtransaction), "endtransaction", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_flush), "flush", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_createview), "createview", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(db_removeview), "removeview", A_CANT, 0);
        class_addattr(c, attr_offset_new("log", csym_long, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(t_sqlitedb, log))));
        class_register(csym_nobox, c);
        g_dbclass = c;

        c = class_new("sqlite_view", PLIX_METHOD(view_classnew), nullptr, static_cast<long>(sizeof(t_sqlite_view)), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(view_getresult), "getresult", A_CANT, 0);
        class_addattr(c, attr_offset_new("query", csym_symbol, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(t_sqlite_view, query))));
        class_register(csym_nobox, c);
        g_viewclass = c;

        c = class_new("sqlite_result", PLIX_METHOD(result_new), PLIX_METHOD(result_free),
                      static_cast<long>(sizeof(t_sqlite_result)), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(result_nextrecord), "nextrecord", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(result_reset), "reset", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(result_clear), "clear", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(result_numrecords), "numrecords", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(result_numfields), "numfields", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(result_fieldname), "fieldnamebyindex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(result_value), "valuebyindex", A_CANT, 0);
        class_register(csym_nobox, c);
        g_resultclass = c;
    });
}
