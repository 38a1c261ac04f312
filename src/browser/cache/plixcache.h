/*
** The image cache: the folder "Cache" in the preferences folder, where interface code keeps images it
** derived from other files (poster frames, cover images, icons), and its index "cacheinfo.json": for each
** cached item (a file name in the cache folder) when it was last used and which source file, of which
** modification date, it came from. Callers write and read the cached files themselves.
** Invariants: the index holds at most PLIXCACHE_MAXENTRIES entries (the least recently used one goes, with
** its file, when a new item would pass that); item names are plain file names (no "/", not "." or "..",
** no leading ".", never the index's own name), others are refused; at set-up entries whose source is gone
** or that were unused for PLIXCACHE_MAXAGE_DAYS go, with their files. The index on disk is rewritten once
** per burst of uses, on the main thread, through a temporary file renamed over it. Main thread.
*/
#ifndef PLIX_BROWSER_CACHE_PLIXCACHE_H
#define PLIX_BROWSER_CACHE_PLIXCACHE_H

#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { PLIXCACHE_MAXENTRIES = 20000, PLIXCACHE_MAXAGE_DAYS = 90 };
#define PLIXCACHE_INDEXNAME "cacheinfo.json"

/* Sets the cache up when needed; the cache folder's path id, or 0 without a preferences folder. */
short plixcache_getpath(void);
/* Records a use of the item: its time and, with a source (path id non-zero and a name), the source's full
   name and modification date. A refused item name is said and not recorded. */
void plixcache_usefile(symbol *item, short path, const char *filename);
/* 1 when the index has the item and, for a source (path id non-zero), its recorded "path" and "modified"
   equal the source's current full name and modification date; else 0. */
long plixcache_checkfile(symbol *item, short path, const char *filename);

/* Writes the index now when uses are waiting to be written (the queued write does the same). */
void plixcache_flush(void);
/* Forgets the set-up (folder, index) so that the next call sets the cache up again; the cache object
   stays. For tests that change the preferences folder. */
void plixcache_reset(void);
/* The index (the cache's), or null before a set-up that found the folder. */
t_dictionary *plixcache_index(void);
/* Checks an index read from a file: entries that are no dictionaries or whose "last_accessed" is no number
   go, and the named item names refused. The count of entries removed. */
long plixcache_sanitizeindex(t_dictionary *index);
/* 1 when the item name is a plain file name the cache accepts, else 0. */
long plixcache_isitemname(const char *name);

PLIX_EXTERN_C_END

#endif
