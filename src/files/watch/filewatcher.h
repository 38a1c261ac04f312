/*
** File watchers (class "filewatcher", nobox): tell their owner "filechanged" (owner, file name, path id)
** one second after the last of a burst of change notices, on the main thread. A file watcher reports only
** when the file's modification date really changed; a folder watcher (empty name) reports every burst.
** Notices may come from any thread and only re-arm the delay clock; every other call is the main thread's.
*/
#ifndef PLIX_FILES_FILEWATCHER_H
#define PLIX_FILES_FILEWATCHER_H

#include "files/files.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define FILEWATCHER_DELAY_MS 1000

struct platform_filewatch;

/* The delay clock: makes a clock that calls fn(watcher) on the main thread, sets it ms from now (moving
   a set one), unsets it, frees it. All four or none: none is the kernel's main-thread clock. */
typedef struct filewatcher_clockops {
    void *(*clock_new)(void *watcher, method fn);
    void (*clock_delay)(void *clock, long ms);
    void (*clock_unset)(void *clock);
    void (*clock_free)(void *clock);
} filewatcher_clockops;

/* What the watcher needs of later layers. bundle_getfunction loads the plug-in bundle at a full native
   name and answers the named function of its executable, or null (empty: no bundle ever loads, so the
   platform's folder notices are used). clock: see above; taken by each watcher when it is made. */
typedef struct filewatcher_seams {
    method (*bundle_getfunction)(const char *bundlepath, const char *name);
    filewatcher_clockops clock;
} filewatcher_seams;
extern filewatcher_seams g_filewatcher_seams;

typedef struct _filewatcher {
    object ob;
    object *owner;                      /* hears "filechanged" */
    short path;                         /* attribute "path": the folder watched, or the file's folder */
    char filename[MAX_PATH_CHARS];      /* the watched file; empty for a folder */
    t_atom_long moddate;                /* attribute "moddate": the file's date when last read; 0 for a folder */
    void *clock;                        /* the delay clock */
    filewatcher_clockops clockops;      /* the clock's calls, fixed when the watcher is made */
    struct platform_filewatch *subscription; /* the folder-notice subscription, or null */
    object *eventwatcher;               /* the "fseventwatcher" instance, or null */
    char started;                       /* attribute "started": 1 while watching */
} t_filewatcher;

/* Loads the "fseventwatcher" class from its bundle in the support folder, once; the first watcher made
   calls it. */
void filewatcher_init(void);
/* A watcher (not started) for the file name in the folder path; an empty or null name, or one naming a
   sub-folder, watches that folder. Null when the sub-folder has no id or the name is too long. */
t_filewatcher *filewatcher_new(object *owner, short path, const char *name);
/* Starts (a started watcher is restarted): 0, or -1 for a collective volume, a file whose date cannot be
   read or a folder that cannot be referenced. A failed subscription is posted and still counts as started. */
long filewatcher_start(t_filewatcher *x);
/* Stops watching and drops a pending report. */
void filewatcher_stop(t_filewatcher *x);
/* The class free function: stops, frees the event watcher and the clock. Use object_free. */
void filewatcher_free(t_filewatcher *x);
/* A change notice (any thread): the report moves to FILEWATCHER_DELAY_MS from now. */
void filewatcher_notice(t_filewatcher *x);
/* The report, when the delay clock fires (main thread). */
void filewatcher_update(t_filewatcher *x);

PLIX_EXTERN_C_END

#endif
