/*
** The database client: the db_ calls over the database engine, the "sqlite" and "sqlite_result" classes of
** the "nobox" namespace (db_engine.cpp, over the system's SQLite library). The client looks the engine's
** operations up by name once (db_init) and then calls them directly; every db_ call is exported for
** plug-ins.
** Invariants: the method cache is written once by db_init before any other call and only read after; a
** missing operation is the do-nothing function, so every call through the cache is safe. Our own SQL
** never formats a value into its text: db_query_bound binds every value; the printf db_query stays for
** plug-ins only. Every connection has double-quoted string literals switched off, so a double-quoted
** text always names a column, never a value.
*/
#ifndef PLIX_BROWSER_DB_DB_H
#define PLIX_BROWSER_DB_DB_H

#include "kernel/types.h"

#include <stdarg.h>

PLIX_EXTERN_C_BEGIN

/* The longest SQL text the printf queries format (terminator included). */
enum { DB_QUERY_BUFSIZE = 4096 };
/* db_open_ext flags. */
enum { DB_OPEN_FLAGS_READONLY = 1 };

typedef object t_database;
typedef object t_db_result;
typedef object t_db_view;

/* Registers the engine's classes; once (db_init calls it). */
void db_engine_initclass(void);
/* Once per process: opens a scratch database and fills the method cache. */
void db_init(void);

long db_open(symbol *dbname, const char *filename, t_database **db);
long db_open_ext(symbol *dbname, const char *filename, t_database **db, long flags);
long db_close(t_database **db);
long db_query(t_database *db, t_db_result **result, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
long db_query_direct(t_database *db, t_db_result **result, const char *sql);
long db_query_silent(t_database *db, t_db_result **result, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
/* Runs one SQL text with "?" placeholders, binding values[i] (null: SQL NULL) to the i-th one. 0, or the
   engine's error (-1 for a null database, a count that disagrees with the text, or a failed statement). */
long db_query_bound(t_database *db, t_db_result **result, const char *sql, long count, const char *const *values);
/* The text SQLite would run for that statement with its values put in (a new string the caller frees with
   sysmem_freeptr), or null when it cannot be prepared. */
char *db_query_expanded(t_database *db, const char *sql, long count, const char *const *values);
long db_query_getlastinsertid(t_database *db, long *id);
long db_query_table_new(t_database *db, const char *tablename);
long db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname, const char *columntype,
                              const char *flags);
long db_transaction_start(t_database *db);
long db_transaction_end(t_database *db);
long db_transaction_flush(t_database *db);
long db_view_create(t_database *db, const char *sql, t_db_view **view);
long db_view_remove(t_database *db, t_db_view **view);
long db_view_getresult(t_db_view *view, t_db_result **result);
long db_view_setquery(t_db_view *view, const char *sql);
char **db_result_nextrecord(t_db_result *result);
void db_result_reset(t_db_result *result);
void db_result_clear(t_db_result *result);
long db_result_numrecords(t_db_result *result);
long db_result_numfields(t_db_result *result);
char *db_result_fieldname(t_db_result *result, long fieldindex);
char *db_result_string(t_db_result *result, long recordindex, long fieldindex);
long db_result_long(t_db_result *result, long recordindex, long fieldindex);
float db_result_float(t_db_result *result, long recordindex, long fieldindex);
unsigned long db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex);
void db_util_stringtodate(const char *string, unsigned long *date);
/* buf holds at least 20 bytes. */
void db_util_datetostring(const unsigned long date, char *string);

PLIX_EXTERN_C_END

#endif
