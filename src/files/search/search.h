/*
** Finding files by name: the process-wide path lists (search, default, support, start-up, help) built from
** folder walks, the user's search-path slots, the fast search-path cache, look-up of a name along the
** search order with suffix completion, loose files entered in the cache without their folder, the "obfile"
** file object and the mirror of search-path changes to a peer. The lists and the global cache are main-thread
** data: calls from other threads are refused (they answer failure and change nothing).
*/
#ifndef PLIX_FILES_SEARCH_SEARCH_H
#define PLIX_FILES_SEARCH_SEARCH_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _pathobject;
struct _linklist;
struct _atomarray;
struct _pathcache_fast;

/* ---- Path lists ------------------------------------------------------------------------------------------ */

/* One node of a path list (allocated with sysmem_newptr). A folder occurs at most once in a list; nodes keep
   their append order; a node's sub-folders follow it in depth-first order, names sorted without case. */
typedef struct _pathlink {
    short l_path;              /* the folder */
    short l_toppath;           /* the folder added by the user or system through whose walk this came */
    short l_mark;              /* temporary mark of a refresh; 0 normally */
    struct _pathlink *l_next;
    short l_parent;            /* the folder in whose walk this was found; 0 when added directly */
    short l_recursive;         /* 1 when its sub-folders belong to the list */
} t_pathlink;

/* The list heads, published in the value slot of "__pathlist_search__", "__pathlist_startup__",
   "__pathlist_help__" and "__pathlist_default__"; the support list is not published. */
t_pathlink **path_searchlist(void);
t_pathlink **path_startuplist(void);
t_pathlink **path_helplist(void);
t_pathlink **path_defaultlist(void);
t_pathlink **path_supportlist(void);

/* A walk callback: (list, sub-folder record, value, id of the folder being walked); non-zero walks into it. */
typedef long (*pathlink_eachdo_fn)(t_pathlink **list, struct _pathobject *sub, void *value, short parent);

void path_build(t_pathlink **list, short path, short recursive);
long pathlink_append(t_pathlink **list, t_pathlink *node, t_pathlink **existing);
long pathlink_add(t_pathlink **list, struct _pathobject *sub, short top, short parent);
void path_eachdo(short path, pathlink_eachdo_fn fn, t_pathlink **list, void *value);
void path_getsubdirectories(struct _pathobject *folder, pathlink_eachdo_fn fn, t_pathlink **list, void *value);
void path_addsearchpath(short path, short parent);
short path_addnamed(long index, const char *name, short recursive);
void path_addpath(short path, short recursive, long slot);
void path_makefromsymbol(long index, struct symbol *name, short recursive);
void path_removefromlist(t_pathlink **list, short toppath);
void path_removenamed(const char *name);
void path_removepath(short path);
void path_remove(t_pathlink **list, short path, short withchildren);
void path_removechildren(t_pathlink **list, short path, short recursive);
void path_settemp(t_pathlink **list, short path, short withchildren, short mark);
void path_settemp_children(t_pathlink **list, short path, short mark);
/* Puts back a default folder that path_getdefault answered, 0 (none) included. */
void path_restoredefault(short path);
/* path_setdefault and path_getdefault are declared with the path table (files.h). */

/* The skip list of folder walks (names skipped besides '.'-names and "node_modules"); on only during the
   start-up walk. */
void path_skiplist_enable(long on, const char *name);

void path_pathcache_notifyfolderchanged(void *userdata, short path);
void path_buildcache(void);
struct _pathcache_fast *path_getcache(void);
void path_dumppathcache(void);

/* Search-path slots: kind 0 start-up name, 1 a search-path slot, 3 the help folder name. */
short path_setprefstring(long kind, long slot, struct symbol *name, long flags, struct symbol *label);
long path_expandsearchnames(long slot, long unused, long flags);
short path_getprefstring(long kind, long slot, struct symbol **out);
short path_getpreflabel(long ignored, long slot, struct symbol **out);
short path_getprefflags(long ignored, long slot, long *out);
long path_getprefsize(long kind);

/* Handlers of the application object's messages. */
void path_setsearchpath(object *app, struct symbol *s, long ac, atom *av);  /* both setsearchpath forms */
void path_sethelppath(object *app, struct symbol *s, long ac, atom *av);
void path_sendapppath(object *app, object *dest);

long path_listcount(t_pathlink **list);
short path_getnext(t_pathlink **list, short *path);
void path_printlist(t_pathlink **list);
t_handle path_tobuffer(t_pathlink **list);
void path_printnamed(const char *name);

/* ---- The fast search-path cache ("pathcache_fast") -------------------------------------------------------- */

typedef struct _pathcache_fast t_pathcache_fast;
typedef void (*pathcache_folderchanged_fn)(void *userdata, short path);

t_pathcache_fast *pathcache_fast_new(long size);
/* The same with the file tables sized apart from the folder table: for a cache about to take many files
   (its tables never grow, and a look-up walks its name's whole slot). */
t_pathcache_fast *pathcache_fast_new_sized(long folderslots, long fileslots);
void pathcache_fast_free(t_pathcache_fast *x);
void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *x, pathcache_folderchanged_fn fn, void *userdata);
long pathcache_fast_addfolder(t_pathcache_fast *x, short path);
/* pathcache_fast_addfolder from a listing of the folder the caller opened, dirdate being the folder's date
   read before it was opened: the listing is read from its first entry and left at its end. */
long pathcache_fast_addfolder_listed(t_pathcache_fast *x, short path, struct _pathfolder *listing,
                                     uint64_t dirdate);
long pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, t_fourcc type);
long pathcache_fast_removefolder(t_pathcache_fast *x, short path);
long pathcache_fast_removefileinfolder(t_pathcache_fast *x, const char *name, short path);
long pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path, t_fourcc *type,
                               const t_fourcc *typelist, short count);
long pathcache_fast_containsfolder(t_pathcache_fast *x, short path);
void pathcache_fast_dump(t_pathcache_fast *x);
void pathcache_fast_post_duplicates(t_pathcache_fast *x, struct symbol *name);
void pathcache_fast_init(void);
/* Folders read from now on are watched, and the global cache's folders read before are watched now; called
   once the message loop that serves the watchers' notices runs (until then folders are checked by date). */
void pathcache_fast_startwatching(void);
long pathcache_fast_watching(void);   /* 1 once watching started */

/* ---- Look-up along the search order ------------------------------------------------------------------------ */

enum {
    LOCATEFILE_NOCOLLECTIVES = 1,   /* do not look in collectives */
    LOCATEFILE_SUPPORTONLY = 2,     /* only the support list */
    LOCATEFILE_NOPATCHERFOLDER = 8  /* not the folder of the patcher behind the current event */
};

short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short count);
short locatefile_extended_flags(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short count, long flags);
short locatefile_extended_flags_internal(char *name, short *outpath, t_fourcc *outtype,
                                         const t_fourcc *typelist, short count, long flags);
short locatefile(const char *name, short *outpath, short *binary);
short locatefiletype(const char *name, short *outpath, t_fourcc type, t_fourcc creator);
short locateanyfile(const char *name, char *foundname, short *outpath);
short locatefilelist(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short count);
short locatefile_pathlist(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, short count);
short path_locatefile_defaultsearchpath(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                        short count);
short path_resolvefile(char *name, short path, short *outpath);
short path_resolvefile_pack(char *name, short path, short *outpath, short packagesasfiles);
short path_absolutepath(struct symbol **out, const char *name, const t_fourcc *typelist, short count);
short nameinpath(const char *name, short *outpath);
short path_nameinpath(const char *name, short folder, short *outpath);
short path_sysnameinpath(const char *name, short *outpath);
short updatepath_pathhaschanged(const char *name, short path);
long path_getsearchpath_forcontext(long *count, short **paths);
void locatefile_conformname(char *name);

short path_searchpathname(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                          t_fourcc creator, short count);
short path_findfile(const char *name, short folder, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                    t_fourcc creator, short count, short followaliases);
short path_searchfilelist(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, t_fourcc creator, short count, short followaliases);
short path_pathlistextendedsearch(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                                  const t_fourcc *typelist, short count);
short path_xpcollextendedsearch(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short count);

/* The switches the application object sets: collective-exclusive and complete search (both off). */
void locatefile_setcollectiveexclusive(long on);
long locatefile_getcollectiveexclusive(void);
void locatefile_setcompletesearch(long on);
long locatefile_getcompletesearch(void);

/* Publishes the hooks "__locatefile_extended_flags__", "__path_getsearchpath_forcontext__" and the list heads;
   called by path_init. */
void search_publishhooks(void);

/* ---- Loose files and folders ------------------------------------------------------------------------------- */

short path_addfile(const char *name);
short path_doaddfile(const char *name, long usermark);
short path_removefile(const char *name);
short path_doremovefile(const char *name, long usermark);
long path_addfiles(struct _atomarray *names);
long path_removefiles(struct _atomarray *names);
long path_doaddfiles(struct _atomarray *names, long usermark);
long path_doremovefiles(struct _atomarray *names, long usermark);
long path_addfolders(struct _atomarray *names);
long path_canaddpath(short path);
long path_insearchpath(short path);
long path_inpath(short path, short outer);
long path_inprojectfolder(short path);
long path_inprojectfolder_test(short path);
long path_folder_is_essentially_empty(short path);

/* ---- Remote path synchronisation ----------------------------------------------------------------------------- */

void remoteplixpathsync_initclass(void);
/* The active mirror (the newest instance), or null. */
object *remoteplixpathsync_active(void);
void remoteplixpathsync_handlenotify(object *x, short path, struct symbol *selector, long value);

/* ---- The file object ------------------------------------------------------------------------------------------- */

void obfile_init(void);
void byteorder_swap_pointer_32(void *p);
void byteorder_swap_pointer_64(void *p);

PLIX_EXTERN_C_END

#endif
