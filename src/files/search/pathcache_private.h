/*
** The fast search-path cache's records and its test hooks, shared by the cache and its tests only.
** Invariants: every file entry of a folder is in that folder's list and in its base name's list; a full key
** in the names table names a live entry of that key; a base-name entry's list is never empty; every entry of
** a cache is in the copies list of its full key (entries whose base key differs from the full key first, each
** group in the order added), whose count is its length.
*/
#ifndef PLIX_FILES_SEARCH_PATHCACHE_PRIVATE_H
#define PLIX_FILES_SEARCH_PATHCACHE_PRIVATE_H

#include "files/files.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"

PLIX_EXTERN_C_BEGIN

struct _pathcache_folder_entry;
struct _pathcache_file_entry;
struct _pathcache_copies; /* full key -> its entries in order, kept beside the base-name lists */

/* file_entry flags */
enum {
    PATHCACHE_FILE_DUPLICATE = 1,  /* another file of this full name exists */
    PATHCACHE_FILE_REPORTED = 2,   /* the duplicate was reported */
    PATHCACHE_FILE_ALONE = 4       /* added alone, without a folder entry */
};

struct _pathcache_fast {
    object ob;
    t_hashtab *folders;    /* path id (widened) -> folder entry; owns them */
    t_hashtab *basenames;  /* base key -> basename entry; owns them */
    t_hashtab *names;      /* full key -> file entry; references only */
    struct _pathcache_copies *copies; /* owned; every entry by its full key */
    pathcache_folderchanged_fn changed;
    void *changed_data;
    long nowatch;          /* 1 once a folder watch failed here: later folders are not watched */
    long unwatched;        /* folder entries without a working watch */
    uint32_t lastcheck;    /* systime_ms of the last date check of the unwatched folders */
    long checked;          /* 1 once a date check ran */
};

typedef struct _pathcache_folder_entry {
    object ob;
    t_linklist *files;       /* its file entries, owned */
    uint64_t latest;         /* latest modification date among its files */
    short path;
    t_filewatcher *watcher;  /* owned; null when the folder could not be watched */
    struct _pathcache_fast *cache;
    long watched;            /* 1 while the watcher reports changes */
    uint64_t dirdate;        /* the folder's own date when read: checked at look-up when unwatched */
} t_pathcache_folder_entry;

typedef struct _pathcache_basename_entry {
    object ob;
    struct symbol *name;
    struct _pathcache_file_entry *first; /* file entries in the order added, linked by bprev/bnext */
    struct _pathcache_file_entry *last;
    long count;
} t_pathcache_basename_entry;

typedef struct _pathcache_file_entry {
    object ob;
    t_fourcc type;
    struct symbol *name;     /* as on disk */
    struct symbol *fullkey;  /* lowercased */
    struct symbol *basekey;  /* lowercased, suffix removed when the type is known */
    short path;
    short stale;
    long flags;
    uint64_t moddate;
    uint64_t size;
    t_pathcache_folder_entry *folder;  /* null for a file added alone */
    struct _pathcache_fast *cache;     /* set once the entry is in its lists */
    struct _pathcache_file_entry *bprev, *bnext; /* its base name's list */
    struct _pathcache_file_entry *kprev, *knext; /* the copies of its full key */
} t_pathcache_file_entry;

/* The folder's signature (lowercase hexadecimal MD5 of its files' names, dates and sizes), a new block to
   free with sysmem_freeptr, or null for a folder without files. */
char *pathcache_folder_getsignature(t_pathcache_folder_entry *f);

/* Test hooks. pathcache_watchstart starts a folder's watcher: 0 watched, above 0 the system refused the
   watch (its watch table is full), below 0 this folder cannot be watched. The default asks the file
   watcher; a test can refuse as a full watch table would. */
typedef long (*pathcache_watchstart_fn)(t_filewatcher *w);
extern pathcache_watchstart_fn g_pathcache_watchstart;
/* Milliseconds between two date checks of unwatched folders at look-up (1000 by default). */
extern long g_pathcache_unwatched_interval_ms;
/* A cache that counts as the global one besides path_getcache() (tests); null normally. */
extern struct _pathcache_fast *g_pathcache_global_override;
/* The global cache: the override when set, else path_getcache(). */
struct _pathcache_fast *pathcache_fast_global(void);
/* Forgets that the unwatched-folder notice was posted (tests). */
void pathcache_fast_resetwatchnotice(void);

PLIX_EXTERN_C_END

#endif
