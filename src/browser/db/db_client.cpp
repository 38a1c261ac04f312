/*
** The database client (see db.h): the db_ calls, through a cache of the engine's operations filled once
** by db_init.
** Invariants: every slot of the cache holds the engine's function or the do-nothing function, never
** null, once db_init has run; before it, calls find the operations themselves (so a call made before the
** start-up step is never lost). A printf query longer than DB_QUERY_BUFSIZE - 1 characters runs nothing.
*/
#include "browser/db/db.h"
#include "browser/db/db_engine.h"

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/strutils.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// These signatures must match the engine's functions exactly: a cached operation is called through
// its typedef, the compiler cannot check the pair, and calling a function through a wrong type is
// undefined. A changed engine signature needs the same change here.
typedef long (*fn_execstring)(object *, const char *, t_db_result **);
typedef long (*fn_execbound)(object *, const char *, long, const char *const *, t_db_result **);
typedef long (*fn_lastid)(object *, long *);
typedef long (*fn_plain)(object *);
typedef void *(*fn_createview)(object *, symbol *);
typedef long (*fn_removeview)(object *, object *);
typedef void *(*fn_getresult)(object *, symbol *);
typedef char **(*fn_nextrecord)(object *);
typedef void (*fn_void)(object *);
typedef long (*fn_count)(object *);
typedef const char *(*fn_fieldname)(object *, long);
typedef const char *(*fn_value)(object *, long, long);

// A cached operation as the function it is (through a function type that takes nothing, which every
// function pointer converts to and back from).
template <class F> F call(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

// The engine's operations, looked up once by name. Each holds the engine's function or the do-nothing
// one; they are read without a lock once filled.
struct Cache {
    // Three kinds of object share this table: execstring to removeview are asked of a database,
    // getresult of a view, and nextrecord to valuebyindex of a result. A slot may only be called
    // with the kind of object it was looked up on.
    method execstring, execbound, getlastinsertid, starttransaction, endtransaction, flush, createview,
        removeview, getresult, nextrecord, reset, clear, numrecords, numfields, fieldnamebyindex, valuebyindex;
};
Cache g_cache;
// Becomes true only after g_cache is complete, so a reader that sees true may use the slots
// without a lock.
std::atomic<bool> g_filled{false};

// A null object gives the do-nothing function silently, because its creation has already failed; a
// live object that lacks the operation is reported by name as well.
method lookup(object *x, const char *name)
{
    method m = x ? zgetfn(x, gensym(name)) : nullptr;
    if (!m) {
        if (x)
            object_error(x, "corrupt object: no %s", name);
        return reinterpret_cast<method>(nullfn);
    }
    return m;
}

// Makes one live database, view and result just to ask each for its operations, then disposes of
// them. It runs inside db_init's call_once, so nothing here may go through cache(): that would
// enter the same call_once again on this thread and never finish. Hence the calls through the
// local c, and only db_open_ext and db_close, which do not use the cache.
void fill_cache(void)
{
    db_engine_initclass();
    t_database *db = nullptr;
    db_open_ext(gensym("template"), nullptr, &db, 0);
    Cache c = {};
    c.execstring = lookup(db, "execstring");
    c.execbound = lookup(db, "execbound");
    c.getlastinsertid = lookup(db, "getlastinsertid");
    c.starttransaction = lookup(db, "starttransaction");
    c.endtransaction = lookup(db, "endtransaction");
    c.flush = lookup(db, "flush");
    c.createview = lookup(db, "createview");
    c.removeview = lookup(db, "removeview");
    // A view can only be had from a database, so the createview slot just found is already used
    // here.
    object *view = db ? static_cast<object *>(call<fn_createview>(c.createview)(db, csym_emptyname))
                      : nullptr;
    c.getresult = lookup(view, "getresult");
    // Made directly rather than by running a query, since only its class's operations are wanted.
    object *result = static_cast<object *>(object_new_typed(csym_nobox, gensym("sqlite_result"), 0, nullptr));
    c.nextrecord = lookup(result, "nextrecord");
    c.reset = lookup(result, "reset");
    c.clear = lookup(result, "clear");
    c.numrecords = lookup(result, "numrecords");
    c.numfields = lookup(result, "numfields");
    c.fieldnamebyindex = lookup(result, "fieldnamebyindex");
    c.valuebyindex = lookup(result, "valuebyindex");
    // The view goes back through the database that made it, so this has to come before db_close.
    if (db && view)
        call<fn_removeview>(c.removeview)(db, view);
    if (result)
        object_free(result);
    db_close(&db);
    // Copied in one step after every look-up, so g_cache never holds null slots that db_init then
    // publishes.
    g_cache = c;
}

const Cache &cache(void)
{
    // The acquire load pairs with the release store in db_init: a thread that reads true also sees
    // the filled slots. One that reads false goes through db_init, which returns only when the
    // filling is done, whichever thread does it.
    if (!g_filled.load(std::memory_order_acquire))
        db_init();
    return g_cache;
}

long vquery(t_database *db, t_db_result **result, const char *fmt, va_list args)
{
    // vsnprintf returns the length the whole text needs, so 4095 characters still fit with the
    // terminator and 4096 are refused. Running the cut text instead could be harmful: a statement
    // that lost its WHERE clause may still be valid and touch every row.
    char buf[DB_QUERY_BUFSIZE];
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    if (n < 0 || n >= DB_QUERY_BUFSIZE) {
        cpost("DB: Query Overrun!\n");
        return -1;
    }
    return call<fn_execstring>(cache().execstring)(db, buf, result);
}

} // namespace

void db_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        fill_cache();
        g_filled.store(true, std::memory_order_release);
    });
}

long db_open(symbol *dbname, const char *filename, t_database **db)
{
    return db_open_ext(dbname, filename, db, 0);
}

// *db must be null or a live database on entry, never uninitialised, because an old one is freed
// first. It is already gone when the new open fails, and *db is then null.
long db_open_ext(symbol *dbname, const char *filename, t_database **db, long flags)
{
    if (!db)
        return -1;
    db_engine_initclass();
    if (*db) {
        object_free(*db);
        *db = nullptr;
    }
    // Eight atoms are exactly enough for the fullest case: the pairs @rambased, @readonly,
    // @filename and @db. Another attribute needs a larger array.
    atom av[8];
    long ac = 0;
    char conformed[MAX_PATH_CHARS];
    // Without a file name only @db is passed, so DB_OPEN_FLAGS_READONLY has no effect then.
    if (filename) {
        if (path_nameconform(filename, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
            return -1;
        atom_setsym(av + ac++, gensym("@rambased"));
        atom_setlong(av + ac++, 0);
        if (flags & DB_OPEN_FLAGS_READONLY) {
            atom_setsym(av + ac++, gensym("@readonly"));
            atom_setlong(av + ac++, 1);
        }
        atom_setsym(av + ac++, gensym("@filename"));
        atom_setsym(av + ac++, gensym(conformed));
    }
    atom_setsym(av + ac++, gensym("@db"));
    atom_setsym(av + ac++, dbname ? dbname : csym_emptyname);
    *db = static_cast<t_database *>(object_new_typed(csym_nobox, gensym("sqlite"), ac, av));
    return *db ? 0 : -1;
}

// Clearing the caller's pointer makes a second close do nothing.
long db_close(t_database **db)
{
    if (db && *db) {
        object_free(*db);
        *db = nullptr;
    }
    return 0;
}

// The text is a printf format, so a literal percent sign has to be doubled, as in LIKE 'a%%';
// db_query_direct takes its text as it stands. A null database answers 0 here but -1 there, so 0
// alone does not prove that a statement ran.
long db_query(t_database *db, t_db_result **result, const char *fmt, ...)
{
    if (!db)
        return 0;
    va_list args;
    va_start(args, fmt);
    long r = vquery(db, result, fmt, args);
    va_end(args);
    return r;
}

long db_query_direct(t_database *db, t_db_result **result, const char *sql)
{
    if (!db)
        return -1;
    return call<fn_execstring>(cache().execstring)(db, sql, result);
}

long db_query_silent(t_database *db, t_db_result **result, const char *fmt, ...)
{
    if (!db)
        return 0;
    symbol *log = gensym("log");
    // The earlier value is kept and put back, rather than 1 being set, so a database whose log was
    // already off stays that way. vquery returns normally on an overrun too, so the restore is
    // always reached.
    t_atom_long was = object_attr_getlong(db, log);
    object_attr_setlong(db, log, 0);
    va_list args;
    va_start(args, fmt);
    long r = vquery(db, result, fmt, args);
    va_end(args);
    object_attr_setlong(db, log, was);
    return r;
}

long db_query_bound(t_database *db, t_db_result **result, const char *sql, long count, const char *const *values)
{
    if (!db || !sql || count < 0 || (count > 0 && !values))
        return -1;
    return call<fn_execbound>(cache().execbound)(db, sql, count, values, result);
}

long db_query_getlastinsertid(t_database *db, long *id)
{
    // Stays 0 when there is no database; the function's own result is 0 either way, so callers
    // must look at *id.
    long v = 0;
    if (db)
        call<fn_lastid>(cache().getlastinsertid)(db, &v);
    if (id)
        *id = v;
    return 0;
}

namespace {

// Table and column names are the caller's fixed texts: a name that is not a plain identifier is refused,
// so nothing but a name can reach the statement.
bool plain_identifier(const char *s)
{
    // The limit of 255 matches the 256-byte buffer in db_query_table_new, terminator included;
    // raise both together.
    if (!s || !*s || std::strlen(s) > 255)
        return false;
    // Letters are compared by range, so the locale plays no part. A digit is accepted anywhere but
    // first: "a1" passes, "1a" does not. A dot, space, quote or bracket refuses the name, so
    // "main.files" fails too.
    for (const char *c = s; *c; c++)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '_' || (c != s && *c >= '0' && *c <= '9')))
            return false;
    return true;
}

} // namespace

long db_query_table_new(t_database *db, const char *tablename)
{
    if (!plain_identifier(tablename)) {
        error("db: table name refused: %s", tablename ? tablename : "(none)");
        return -1;
    }
    char single[256];
    strncpy_zero(single, tablename, sizeof single);
    size_t n = std::strlen(single);
    // Drops one trailing "s" to name the key column: table "files" gets "file_id", while "media"
    // gets "media_id". Only that letter is looked at, so "entries" gives "entrie_id".
    if (n > 0 && single[n - 1] == 's')
        single[n - 1] = 0;
    return db_query(db, nullptr, "CREATE TABLE IF NOT EXISTS %s ( %s_id INTEGER PRIMARY KEY NOT NULL )", tablename,
                    single);
}

long db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname, const char *columntype,
                              const char *flags)
{
    // The type has to be a single plain word as well: INTEGER passes, VARCHAR(20) is refused for
    // its brackets.
    if (!plain_identifier(tablename) || !plain_identifier(columnname) || !plain_identifier(columntype)) {
        error("db: column refused: %s.%s", tablename ? tablename : "(none)", columnname ? columnname : "(none)");
        return -1;
    }
    if (flags)
        return db_query_silent(db, nullptr, "ALTER TABLE %s ADD COLUMN %s %s %s", tablename, columnname, columntype,
                               flags);
    // SQLite has no IF NOT EXISTS for ADD COLUMN, so unlike the table creation above this
    // statement fails when the column is already there.
    return db_query_silent(db, nullptr, "ALTER TABLE %s ADD COLUMN %s %s", tablename, columnname, columntype);
}

long db_transaction_start(t_database *db)
{
    return db ? call<fn_plain>(cache().starttransaction)(db) : -1;
}

long db_transaction_end(t_database *db)
{
    return db ? call<fn_plain>(cache().endtransaction)(db) : -1;
}

long db_transaction_flush(t_database *db)
{
    return db ? call<fn_plain>(cache().flush)(db) : -1;
}

long db_view_create(t_database *db, const char *sql, t_db_view **view)
{
    if (!view)
        return -1;
    *view = nullptr;
    if (!db)
        return -1;
    // Null and empty text both become a null symbol, so a view made without a query is not given
    // an empty one. db_view_setquery differs: it turns null into the empty symbol.
    symbol *q = sql && *sql ? gensym(sql) : nullptr;
    *view = static_cast<t_db_view *>(call<fn_createview>(cache().createview)(db, q));
    return *view ? 0 : -1;
}

long db_view_remove(t_database *db, t_db_view **view)
{
    if (db && view && *view)
        call<fn_removeview>(cache().removeview)(db, *view);
    // Cleared even when nothing was removed, so the caller's pointer cannot be used again by
    // mistake.
    if (view)
        *view = nullptr;
    return 0;
}

long db_view_getresult(t_db_view *view, t_db_result **result)
{
    if (!result)
        return -1;
    *result = view ? static_cast<t_db_result *>(call<fn_getresult>(cache().getresult)(view, gensym("getresult")))
                   : nullptr;
    return 0;
}

long db_view_setquery(t_db_view *view, const char *sql)
{
    if (!view)
        return -1;
    return object_attr_setsym(view, gensym("query"), gensym(sql ? sql : ""));
}

char **db_result_nextrecord(t_db_result *result)
{
    return result ? call<fn_nextrecord>(cache().nextrecord)(result) : nullptr;
}

void db_result_reset(t_db_result *result)
{
    if (result)
        call<fn_void>(cache().reset)(result);
}

void db_result_clear(t_db_result *result)
{
    if (result)
        call<fn_void>(cache().clear)(result);
}

long db_result_numrecords(t_db_result *result)
{
    return result ? call<fn_count>(cache().numrecords)(result) : 0;
}

long db_result_numfields(t_db_result *result)
{
    return result ? call<fn_count>(cache().numfields)(result) : 0;
}

char *db_result_fieldname(t_db_result *result, long fieldindex)
{
    // The cast only drops const to fit the exported signature; the engine hands the text out as
    // const, so callers must not write to it. The same holds for db_result_string.
    return result ? const_cast<char *>(call<fn_fieldname>(cache().fieldnamebyindex)(result, fieldindex))
                  : nullptr;
}

char *db_result_string(t_db_result *result, long recordindex, long fieldindex)
{
    return result ? const_cast<char *>(
                        call<fn_value>(cache().valuebyindex)(result, recordindex, fieldindex))
                  : nullptr;
}

long db_result_long(t_db_result *result, long recordindex, long fieldindex)
{
    const char *s = db_result_string(result, recordindex, fieldindex);
    long v = 0;
    // Reads a leading number and ignores the rest: "12abc" gives 12 and "3.9" gives 3. Missing or
    // non-numeric text gives 0, which cannot be told from a stored 0; use db_result_string where
    // that matters.
    if (!s || std::sscanf(s, "%ld", &v) != 1)
        return 0;
    return v;
}

float db_result_float(t_db_result *result, long recordindex, long fieldindex)
{
    const char *s = db_result_string(result, recordindex, fieldindex);
    float v = 0;
    if (!s || std::sscanf(s, "%f", &v) != 1)
        return 0;
    return v;
}

unsigned long db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex)
{
    const char *s = db_result_string(result, recordindex, fieldindex);
    unsigned long secs = 0;
    // Null or empty fields skip the parsing and give 0, the same answer as text that is no date.
    if (s && *s)
        db_util_stringtodate(s, &secs);
    return secs;
}

void db_util_stringtodate(const char *string, unsigned long *date)
{
    if (!date)
        return;
    t_datetime d = {};
    // All six numbers must be read: "2024-03-05 07:08:09" is accepted, but "2024-03-05" alone
    // matches three and gives 0.
    if (!string || std::sscanf(string, "%4u-%2u-%2u %2u:%2u:%2u", &d.datetime_year, &d.datetime_month,
                               &d.datetime_day, &d.datetime_hour, &d.datetime_minute, &d.datetime_second) != 6) {
        *date = 0;
        return;
    }
    *date = systime_datetoseconds(&d);
}

void db_util_datetostring(const unsigned long date, char *string)
{
    if (!string)
        return;
    t_datetime d = {};
    systime_secondstodate(date, &d);
    // The remainders keep each field within its width, so the text is always 4+2+2+2+2+2 digits or
    // padding and five separators: 19 characters, 20 with the terminator. Ordinary dates are not
    // changed by them.
    std::snprintf(string, 20, "%4u-%02u-%02u %02u:%02u:%02u", d.datetime_year % 10000u, d.datetime_month % 100u,
                  d.datetime_day % 100u, d.datetime_hour % 100u, d.datetime_minute % 100u, d.datetime_second % 100u);
}
