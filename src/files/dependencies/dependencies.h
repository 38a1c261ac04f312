/*
** Dependency lists: every file a top-level patcher needs (abstractions, plug-in object files, files objects
** report through "fileusage", folders and packages), each once, with where it was found, its date and size,
** the names that mention it, and flags. The list is a kernel object of the "nobox" class "dependencylist",
** so file-usage text ("#CX" lines) is evaluated with "#CX" bound to it. Main thread only.
*/
#ifndef PLIX_FILES_DEPENDENCIES_H
#define PLIX_FILES_DEPENDENCIES_H

#include <stdint.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _atomarray;
struct _binbuf;
struct _xpcoll;

enum {
    DEPENDENCY_FLAG_EXPLICIT = 0x0001,       /* in the top patcher's own dependency list */
    DEPENDENCY_FLAG_FROMONLYFOLDER = 0x0002, /* known only as the content of a folder dependency */
    DEPENDENCY_FLAG_USAGEBIT0 = 0x0004,      /* reported with file-usage flag bit 0 */
    DEPENDENCY_FLAG_PACKAGE = 0x0010,
    DEPENDENCY_FLAG_ADDFOLDER = 0x0020,      /* a folder reported with "addfolder" */
    DEPENDENCY_FLAG_USAGEBIT2 = 0x0040,      /* reported with file-usage flag bit 2 */
    DEPENDENCY_FLAG_ADDFOLDERARG = 0x1000,   /* "addfolder" with a non-zero second argument */
    DEPENDENCY_FLAG_INFOLDER = 0x8000        /* lies inside a folder dependency; consolidation removes it */
};

/* One dependency: an object of the "nobox" class "dependency" with the attributes "name", "type",
   "sources" (read-only), "flags" and "path". */
typedef struct _dependency {
    object d_ob;
    symbol *d_name;                /* the suffixed name when the file was found by adding a suffix */
    t_fourcc d_type;               /* 'fold' folders, 'pkg@' packages, 0 not found */
    struct _atomarray *d_sources;  /* distinct symbols, in first-mention order */
    long d_flags;
    short d_path;                  /* where found (a folder: the folder holding it); 0 not found */
    uint64_t d_diskdate;           /* seconds since 1904; 0 for folders and files not found */
    uint64_t d_disksize;
} t_dependency;

typedef struct _dependencylist {
    object l_ob;
    object *l_patcher;             /* the top-level patcher */
    struct _linklist *l_list;      /* t_dependency, in the order found; owned */
    symbol *l_source;              /* recorded as the source of what is added now; may be null */
    long l_folderwalk;             /* 1 while a folder dependency's contents are added */
    struct _linklist *l_previous;  /* the last refresh's list while a refresh runs, else null */
} t_dependencylist;

/* The patcher document and its boxes as the list reads them. Empty members answer "nothing": no
   namespace (so no patcher contributes), no file, no entries, no boxes, no subpatchers, no text. */
typedef struct dependencylist_patcherseams {
    symbol *(*classnamespace)(object *patcher);
    short (*path)(object *patcher);                        /* the folder of its file, 0 without one */
    symbol *(*getattr)(object *o, symbol *attr);          /* "filename", "name", "title", "pathname" */
    long (*numdependencies)(object *patcher);             /* jpatcher_getnumdependencies */
    long (*getdependencyat)(object *patcher, long i, symbol **name, t_fourcc *type); /* 0 done */
    /* appends the snapshot list's file-usage text; 0 when the patcher has a snapshot list */
    long (*snapshotusage)(object *patcher, struct _binbuf *w);
    /* calls fn with the object of each box, no descent */
    void (*iterateboxes)(object *patcher, void (*fn)(void *arg, object *boxobject), void *arg);
    long (*isexternal)(symbol *classname);                 /* classname_isexternal */
    long (*fileusage)(object *o, struct _binbuf *w);       /* 1 when the object has a "fileusage" method */
    object *(*subpatcher)(object *o, long index);          /* object_subpatcher; null past the last */
    symbol *(*loadedname)(object *subpatcher);             /* the file name it was loaded from */
    object *(*load)(const char *name, short path);        /* primload: made without showing it */
    void (*release)(object *patcher);                     /* frees what load made */
    t_handle (*savetohandle)(object *patcher);            /* jpatcher_savetohandle; caller frees */
    /* a bundle property of a plug-in object file ("nrvfactoryexternal" ...), or null */
    symbol *(*bundleproperty)(const char *name, short path, const char *key);
} dependencylist_patcherseams;

extern dependencylist_patcherseams g_dependencylist_patcherseams;

void dependencylist_initclass(void);
void dependency_initclass(void);

t_dependency *dependency_new(symbol *name, t_fourcc type);  /* empty sources, flags 0 */
void dependency_free(t_dependency *x);

/* Makes the list for the top-level patcher and refreshes it at once. */
t_dependencylist *dependencylist_new(object *patcher);
void dependencylist_free(t_dependencylist *x);           /* with its dependencies */

void dependencylist_refresh(t_dependencylist *x);
long dependencylist_getsize(t_dependencylist *x);         /* 0 for null */
long dependencylist_getfilteredsize(t_dependencylist *x, long filter);
t_dependency *dependencylist_getindex(t_dependencylist *x, long index);
t_dependency *dependencylist_getnamed(t_dependencylist *x, symbol *name, const t_fourcc *types, long count);
void dependencylist_funall(t_dependencylist *x, void (*fn)(t_dependency *d, void *arg), void *arg);
/* Adds the top patcher's text as the main patcher entry, consolidates, adds each dependency that is a single
   file found on disk (not folders, packages or plug-in bundles, nor what dependencylist_isexcludedfromcollective
   with flags bit 0 keeps out) under its name and type, and with flags bit 1 adds the low-priority marker once.
   0. */
long dependencylist_buildcollective(t_dependencylist *x, struct _xpcoll *coll, long flags);
long dependencylist_buildtofile(t_dependencylist *x);    /* not supported: -1 */

/* The adding step every source goes through; the dependency (found or new), or null for an empty name. */
t_dependency *dependencylist_adddependency(t_dependencylist *x, symbol *name, short path, const t_fourcc *types,
                                           long count, long flags, symbol *source, long noinvestigate);
void dependencylist_appendpatcher(t_dependencylist *x, object *patcher, symbol *source, long flags);
void dependencylist_consolidate(t_dependencylist *x);
long dependencylist_isexcludedfromcollective(t_dependency *d, long filter);

/* The typed messages of file-usage text. */
void dependencylist_addfile(t_dependencylist *x, long flags, symbol *name, long path);
void dependencylist_addfilename(t_dependencylist *x, long flags, symbol *name);
void dependencylist_addfolder(t_dependencylist *x, long path, long flag);
void dependencylist_addpackage(t_dependencylist *x, symbol *name, symbol *subfolders);

PLIX_EXTERN_C_END

#endif
