/*
** The file database: one SQLite file in the user's support folder ($XDG_DATA_HOME/Norvane/Plix) holding
** the table _things (one row per indexed file: the search-path folders the file layer walks and the files
** added alone) and _environment (key/value; 'builddate' is when the database was made).
** Invariants: the main thread only reads, through plixdb_getdb's connection; every write (indexing,
** files added and removed) is a job queued in call order and run off the main thread on the writer's own
** connection, one job at a time. Every value reaches SQL bound. A folder's rows are its files on disk as
** of its last walk: a walk removes the rows of files that are gone.
*/
#ifndef PLIX_BROWSER_DB_PLIXDB_H
#define PLIX_BROWSER_DB_PLIXDB_H

#include "browser/db/db.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The database for reading on the main thread (opened on first use, its tables made), or null when it
   cannot be opened. */
t_database *plixdb_getdb(void);
/* No object takes the database's notifications: null. */
object *plixdb_getlistener(void);
/* The database file's full name (the empty symbol before the first open). */
symbol *plixdb_getpath(void);
/* The maker's repository folder: none here (null). */
const char *plixdb_nrvrepos(void);
/* 1 when the database is open, -1 when it is not. */
int32_t plixdb_getstate(void);
/* The writes still queued, or -1 when none (callers paint no progress for negative values). */
long plixdb_getprogress(void);
/* Empties _things and walks every search-path folder again; 0. */
long plixdb_reset(void);
/* Walks a search-path folder into _things (its rows follow the files on disk). */
void plixdb_addfolder(short path);
/* Removes a folder's rows. */
void plixdb_removefolder(short path);
/* A file added alone (a full name); 0 when queued, -1 when it cannot be resolved. */
long plixdb_addfile(const char *absname);
/* Removes a file's row; 0 when queued, -1 when the name cannot be resolved. */
long plixdb_removefile(const char *absname);
/* Files the user added alone: a list kept in the database, so that they are kept across runs. */
long plixdb_user_singleton_add(const char *absname);
long plixdb_user_singleton_remove(const char *absname);
long plixdb_user_singleton_exists(const char *absname);
/* Forgets every file added alone, and its row ("userdb.reset"). */
void plixdb_user_singleton_drop(void);
/* Forgets the files added alone that are no longer on disk ("userdb.purge"). */
void plixdb_user_singleton_purge(void);
/* A new package registry: nothing to do (its folders reach the search path, which walks them). */
void plixdb_config(void);
/* With drop 1 the database file is removed when the application quits, so it is built anew. */
void plixdb_setdroponquit(long drop);
void plixdb_update_setready(long ready);
/* The writes between start and end run as one transaction (nesting counts). */
void plixdb_transaction_start(void);
void plixdb_transaction_end(void);
/* While off, folder walks are held back; on again, the held ones run. */
void plixdb_enablenotifications(long on);
/* What a folder menu built from the database lists: the files the database holds for the folder (a path id),
   of the types given (count 0: any), in name order, each handed to fn with its type; the count, or -1
   without a database or when the folder has no name. */
long plixdb_enumerate_path(short path, const t_fourcc *types, short count,
                           void (*fn)(void *arg, const char *filename, t_fourcc type), void *arg);
/* The file database's form of a path (2,048 bytes): the file layer's conversion. */
short plixdb_db_pathname_conform(const char *src, char *dst);
/* Waits until every queued write has run. */
void plixdb_waitidle(void);
/* Stops the writer, closes the connections, removes the file when asked to at quit. */
void plixdb_shutdown(void);

PLIX_EXTERN_C_END

#endif
