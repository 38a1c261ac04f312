/*
** The project document: the kernel class "project" ("nobox") that groups the files of one piece of work
** into six fixed categories ("patchers", "media", "code", "data", "externals", "other") with a search path
** of its own. A folder project lives in a folder whose name its name begins with (ignoring case) and keeps
** its dictionary in "<name>.plixproj" there; a device project (folder PROJECT_EMBEDDED) lives inside its
** device patcher's dictionary. Item records and the search path are kept by the items and look-up modules
** (projects/items, projects/lookup); this module makes, loads, clones and frees the document.
** Invariants: a project's name is never null nor empty and is in composed form; a project folder is never
** the home folder, the desktop folder nor "/"; every project opened by name is in the open-project list,
** published as "##currently_open_projects##" while the list is not empty. Main thread only.
*/
#ifndef PLIX_BROWSER_PROJECTS_PROJECT_H
#define PLIX_BROWSER_PROJECTS_PROJECT_H

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/system/systime.h"
#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

struct _filewatcher;

#define PROJECT_SUFFIX ".plixproj"
#define PROJECT_EMBEDDED ((short)0x7fff) /* the folder of a device project, which has none of its own */
#define PROJECT_NAME_MAX 512             /* a project or item name, terminator included; longer is refused */
#define PROJECT_CATEGORY_COUNT 6
#define PROJECT_WATCHER_COUNT 6          /* the project folder, then patchers, media, data, code, other */

/* Flags of project_new. */
enum {
    PROJECT_FLAG_NOOPENONLOAD = 1, /* loading does not open the top-level patchers */
    PROJECT_FLAG_NODATABASE = 2    /* the folders are not registered with the file database */
};

/* Device kinds of the tqxdtype field. */
#define PROJECT_TQXD_AUDIO PLIX_FOURCC('a', 'a', 'a', 'a')
#define PROJECT_TQXD_MIDI PLIX_FOURCC('m', 'm', 'm', 'm')
#define PROJECT_TQXD_INSTRUMENT PLIX_FOURCC('i', 'i', 'i', 'i')

/* One category of the shared table: which file kinds it accepts and which it refuses (kind symbols as keys;
   either table may be null). */
typedef struct _project_category {
    symbol *c_name;
    t_hashtab *c_accepted;
    t_hashtab *c_refused;
} t_project_category;

/* The file reference that the notifications "add", "delete" and "modified" carry. */
typedef struct _project_fileref {
    const char *r_name;  /* the item's file name */
    long r_reserved;     /* 0 */
    short r_folder;      /* 0 when the item was not found */
} t_project_fileref;

/* An item record (projects/items): one file of the project, fields in declared order. The project owns
   it; its category's dictionary refers to it; it is freed only by project_free_dataspec. */
typedef struct _project_dataspec {
    symbol *d_name;              /* the file name, the item's key in its category */
    symbol *d_kind;              /* file-kind name; "file" when unknown */
    long d_toplevel;             /* a patcher opened when the project loads */
    long d_explicit;             /* in the project in its own right (else a dependency of other items) */
    long d_local;                /* the project's own copy is used */
    long d_missing;              /* the file was not found when the record was made */
    long d_localchanged;
    t_hashtab *d_parents;        /* item name -> the items that depend on this one, or null */
    object *d_patcher;           /* the patcher open for this item, or null */
    long d_reopen;
    long d_marked;
    struct _filewatcher *d_watcher;
    short d_pinned;              /* the folder the item is tied to; 0 none; PROJECT_EMBEDDED the device */
    object *d_embedded;          /* the device patcher an embedded item stands for */
    char d_lowername[PROJECT_NAME_MAX];
    short d_found;               /* the folder the record's file was located in when it was made, until it is
                                    filed (its filing then need not look again); 0 none */
    char d_foundplain;           /* with d_found: the file was a plain file (no folder nor package) then */
    uint64_t d_founddate;        /* with d_foundplain: its date then (seconds since 1904) */
} t_project_dataspec;

/* A search-path entry (projects/lookup), in the project's ordered list; the first is the project's own. */
typedef struct _project_searchpath_entry {
    struct _project *e_owner;
    symbol *e_foldername;        /* full path name; "<none>" without a folder */
    short e_folder;              /* 0 while unresolved */
    char e_recursive;
    char e_enabled;
    char e_self;                 /* the project's own folder */
    char e_includeincollective;
    symbol *e_label;             /* the empty symbol by default */
    t_dictionary *e_stored;      /* the stored entry, kept while the folder is unresolved, or null */
} t_project_searchpath_entry;

/* The project object, fields in the document's declared order. */
typedef struct _project {
    object p_ob;
    symbol *p_name;                 /* never null nor empty once made */
    short p_folder;                 /* 0 not yet known, PROJECT_EMBEDDED for a device project */
    t_datetime p_creationdate;
    t_datetime p_modificationdate;
    t_linklist *p_searchpath;       /* search-path entries (projects/lookup) */
    void *p_pathcache;              /* the fast path cache (projects/lookup), or null */
    long p_expecteditems;           /* items the file being read lists (0 otherwise): the cache's room */
    char p_searchpathchanged;
    object *p_viewbox;
    t_dictionary *p_contents;       /* category name -> (item name -> item record, by reference) */
    object *p_window;
    char p_autoorganize;
    char p_savedautoorganize;
    char p_hideprojectwindow;
    char p_showdependencies;
    char p_autolocalize;
    long p_openpatchers;
    struct _filewatcher *p_watchers[PROJECT_WATCHER_COUNT];
    char p_noopenonload;
    object *p_searchpathwindow;
    double p_viewrect[4];           /* x, y, width, height */
    object *p_detailspanel;
    object *p_detailsline;
    char p_detailsvisible;
    void *p_cachedselection;
    t_qelem *p_refresh;             /* sends "refresh" to the view box; coalesces */
    object *p_owner;                /* the device patcher that embeds the project, or null */
    short p_ownerfolder;
    t_fourcc p_tqxdtype;
    symbol *p_browsertext;          /* never null; the empty symbol by default */
    char p_nodatabase;
    short p_pluginvol;
    char p_readonly;
    char p_freeing;                 /* set when freeing begins: watchers and file changes do nothing */
    long p_devpathtype;             /* 0 disabled, 1 relative to device, 2 absolute */
    symbol *p_devpath;              /* "." by default */
    short p_devfolder;              /* the cached development folder, 0 when not resolved */
    long p_sortmode;                /* 0 manual, 1 ascending, 2 descending */
    object *p_searchbox;
    char p_viewmode;
    /* Ours: the extra table, and the project file written at the next turn after changes that "serialize"
       would show (changes in one turn coalesce). */
    void *p_obex;
    t_qelem *p_savetask;
    uint32_t p_dirtystamp;          /* changes since the file was last written; 0 clean */
    long p_dirtyheld;               /* > 0 while a reading of many items holds their changes back */
    char p_dirtypending;            /* a change was held back: marked once when the last hold ends */
} t_project;

/* ---- The class and its category table --------------------------------------------------------------- */

/* Registers "project" in "nobox" and builds the category table. Once; later calls do nothing. */
void project_init(void);
/* Frees the category table and removes the default project folders when they are empty. */
void project_shutdown(void);
/* Files a kind under a category (also refusing it in "other"). 0, or -1 for an unknown category. */
long project_registertypeinclusion(symbol *category, symbol *kind);
/* The category of that name (lower-cased first), or null. */
t_project_category *project_resolve_catname(symbol *name);
/* The category at an index of the table's order, or null past the end. */
t_project_category *project_category_getindex(long index);
/* 1 when the category accepts the kind, else 0. */
long project_category_accepts(t_project_category *c, symbol *kind);
/* The first category in table order that accepts the kind ("other" for anything no other one takes). */
t_project_category *project_category_forkind(symbol *kind);

/* ---- Making, loading and freeing ---------------------------------------------------------------------- */

/* A new project of the name in the folder (PROJECT_EMBEDDED for a device project), flags PROJECT_FLAG_...;
   null when refused (said: a folder that is home, the desktop or "/", a missing or over-long name). A
   folder project reads its file. */
t_project *project_new(symbol *name, short folder, long flags);
void project_free(t_project *x);
/* Opens the project file of that name in the folder: the open project of the same file, or a new one kept
   in the open-project list; null when refused (said): a folder whose name the file's does not begin with,
   or a "<name>.plixproj" that is missing, a folder, or does not read as a dictionary (then no project is
   made and the file is left as it is). */
t_project *project_load(const char *filename, short folder);
/* Takes a project out of the open-project list; the list goes when it empties. */
void project_unload(t_project *x);
/* The open projects, or null when none is open (the list is the document's own). */
t_linklist *project_openprojects(void);
/* Reads "<name>.plixproj" of the project folder and applies it: 0 read, -1 nothing read. */
long project_initload(t_project *x);
/* Empties the contents and makes one empty dictionary per category. */
void project_setup_itemdict(t_project *x);
/* A copy of the project under a new name in the destination (0: the default projects folder): the folder
   copied, its file renamed and rewritten; the new project (not opening its patchers), or null (said). */
t_project *project_clone(t_project *x, symbol *newname, short destfolder);

/* ---- Questions --------------------------------------------------------------------------------------- */

long project_is_device(t_project *x);
/* 1 when the device project's patcher has a collective (then stored in *collective when given), else 0. */
long project_is_frozendevice(t_project *x, object **collective);
/* The full name of "<name>.plixproj" in the project folder, or the empty symbol. */
symbol *project_getfilepath(t_project *x);
/* 1 when the name may name a project (not empty, within PROJECT_NAME_MAX, no "/"), else 0 and why. */
long project_checkname(const char *name, const char **why);
/* 0 when the folder may hold a project; -1 for home, the desktop, "/" or a folder without a name. */
long project_checkfolder(short folder, char *fullname);

/* ---- Changes ------------------------------------------------------------------------------------------ */

/* Sets the refresh element (the view box shows the change at its next turn). */
void project_update(t_project *x);
/* Marks a change that "serialize" would show: a folder project writes its file a little later. While a
   hold is on, the marks wait and become one mark (with one modification date) when the last hold ends. */
void project_setdirty(t_project *x);
/* Holds the marks of a reading of many items. Holds nest; the last release makes the one mark of what was
   held back, unless keep is 0 (what was read is what the file holds). */
void project_dirty_hold(t_project *x);
void project_dirty_release(t_project *x, long keep);
/* Writes a folder project's file now when it has changes: 0 written or nothing to write, else the error. */
long project_writefile(t_project *x);

/* Device kind codes as the "tqxdtype" attribute shows them: 1 audio, 2 MIDI, 3 instrument, else 0. */
long project_tqxdtype_toindex(t_fourcc code);
t_fourcc project_tqxdtype_fromindex(long index);

/* ---- Made by the look-up and item modules (projects/lookup, projects/items); the document calls them ---- */

/* The search path and the project folder. */
long project_searchpath_doadd(t_project *x, symbol *foldername, long recursive, long index, long enabled,
                              long includeincollective, symbol *label, t_dictionary *stored);
void project_searchpath_addself(t_project *x);
void project_searchpath_clear(t_project *x); /* frees every entry */
void project_pathcache_rebuild(t_project *x);
void project_pathcache_free(t_project *x);
long project_has_path(t_project *x);
short project_getprojectfolder(t_project *x);
short project_get_defaultpath(t_project *x);
void project_set_devpathtype(t_project *x, long type);
void project_set_devpath(t_project *x, symbol *path, long rebuild);

/* Items and the folder watchers. */
t_project_dataspec *project_create_dataspec(t_project *x, symbol *name, symbol *kind, long explicit_, long local,
                                            long toplevel, short pinned);
long project_add_dataspec(t_project *x, t_project_dataspec *d); /* 0, or -1 (no category takes its kind) */
long project_delete_dataspec(t_project *x, t_project_dataspec *d, long force);
void project_free_dataspec(t_project *x, t_project_dataspec *d);
/* 0 and the item (in any category, ignoring case) when one has the name, else 1. */
long project_itemname_is_unique(t_project *x, symbol *name, t_project_dataspec **out);
/* fn answers 0 to go on, 1 to have the item taken out and freed, 2 to stop (the walk then answers -1). */
typedef long (*project_itemfn)(t_project *x, t_project_dataspec *d, t_project_category *c, void *data);
long project_iterate_specs(t_project *x, project_itemfn fn, void *data);
void project_open_dataspec(t_project *x, t_project_dataspec *d);
void project_organize_setup(t_project *x, long force);
void project_filewatchers_free(t_project *x);

PLIX_EXTERN_C_END

#endif
