/*
** The engine's database object as the browser layer's own code sees it: the SQLite connection under a
** "sqlite" object, for the file database's writer and the benchmarks.
** Invariants: the connection belongs to the object and is closed when it is freed; null for anything that
** is not a "sqlite" object.
*/
#ifndef PLIX_BROWSER_DB_DB_ENGINE_H
#define PLIX_BROWSER_DB_DB_ENGINE_H

#include "browser/db/db.h"

struct sqlite3;

typedef struct t_sqlitedb {
    object ob;
    struct sqlite3 *db;
    t_atom_long log;      /* non-zero: failures are posted */
    t_atom_long readonly;
    t_atom_long rambased;
    symbol *name;
    void *statements;     /* the statements run lately, kept prepared (db_engine.cpp) */
} t_sqlitedb;

PLIX_EXTERN_C_BEGIN

struct sqlite3 *db_engine_connection(t_database *db);

PLIX_EXTERN_C_END

#endif
