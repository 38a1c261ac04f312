/*
** A project's search path and its file look-up: the ordered search-path entries (the project's own folder
** always first), the fast path cache built from them, the project-aware look-up that every file look-up of
** a project patcher goes through (its items, then the project's folders through the cache, then the
** ordinary search order, then the default path), the project folder and the default folders that hold
** projects and device projects, and the development folder of a device project. Main thread.
** Invariants: a folder is held by at most one entry; the self entry, when there is one, is entry 0 and is
** recursive and enabled; the path cache holds each folder at most once; a look-up that finds nothing leaves
** the caller's name as it was given and answers -1; the look-up never touches the disk for a name the cache
** or an item answers.
*/
#ifndef PLIX_BROWSER_PROJECTS_LOOKUP_PROJECTLOOKUP_H
#define PLIX_BROWSER_PROJECTS_LOOKUP_PROJECTLOOKUP_H

#include "browser/projects/project.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _project;
struct _dictionary;
struct _pathcache_fast;
struct symbol;
struct _project_dataspec;

/* The name of an entry without a folder. */
#define PROJECT_NOFOLDER_NAME "<none>"

/* Options of the project-aware look-up (the ordinary look-up's). */
enum { PROJECT_LOCATE_NOCOLLECTIVES = 1, PROJECT_LOCATE_NOPATCHERFOLDER = 8 };

/* ---- Search-path entries ------------------------------------------------------------------------------- */

/* 1 when the name is an existing folder found by the ordinary look-up (patcher folder and default path
   skipped); *folder (may be null) takes its id. */
long project_searchpath_validate(const char *name, short *folder);
/* Adds an entry (see the algorithm in the .cpp); answers the list index it took, or -1 when nothing was
   added. A negative index appends. stored (may be null) is copied, never taken. */
long project_searchpath_doadd(struct _project *x, struct symbol *foldername, long recursive, long index,
                              long enabled, long includeincollective, struct symbol *label,
                              struct _dictionary *stored);
void project_searchpath_addself(struct _project *x);
void project_searchpath_removeself(struct _project *x);
/* Frees every entry and empties the list. */
void project_searchpath_clear(struct _project *x);
/* The entries in order (the list's own count and the entry at an index, or null). */
long project_searchpath_count(struct _project *x);
t_project_searchpath_entry *project_searchpath_get(struct _project *x, long index);

/* ---- The path cache -------------------------------------------------------------------------------------- */

void project_pathcache_rebuild(struct _project *x);
void project_pathcache_free(struct _project *x);
/* The "getsearchpath" message: a new array of folder ids (sysmem_freeptr) and its count; 0 and null for
   none. Answers the count. */
long project_getsearchpath(struct _project *x, long *count, short **paths);

/* ---- The look-up --------------------------------------------------------------------------------------- */

/* The project-aware look-up: 0 found (name, folder and type filled), else -1 with the name put back. local,
   when given, says on entry which version is wanted (1 the project's, 0 the global one) and on return where
   the file was found. */
long project_locatefile_flags(struct _project *x, char *name, short *path, t_fourcc *type,
                              const t_fourcc *typelist, short count, long *local, long options);
/* The file layer's entry (files_projectseams.locatefile): the look-up without a local flag. */
long project_object_locatefile(object *x, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                               short count, long options);
long project_locatefile_flags_nocollectives(struct _project *x, char *name, short *path, t_fourcc *type,
                                            const t_fourcc *typelist, short count, long *local);
/* Inside the project: the frozen device's collective (with allowcollective), the path cache, a device's
   folder. 0 found. */
long project_doresolvefile(struct _project *x, char *name, short *path, t_fourcc *type,
                           const t_fourcc *typelist, short count, long allowcollective);
/* The item of a name (exact, then ignoring case, then with the types' suffixes added): the item or null;
   *path takes the folder where it is (0 when not known), name takes the item's name. mode 1 from the main
   look-up, 0 from the one without collectives. */
struct _project_dataspec *project_docontainsfile(struct _project *x, char *name, short *path, t_fourcc *type,
                                            const t_fourcc *typelist, short count, long mode);
long project_resolvefile_extended(struct _project *x, char *name, short *path, t_fourcc *type,
                                  const t_fourcc *typelist, short count);
long project_locatefile_defaultsearchpath(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                          short count);
/* The folder tree below folder, depth first, skipping what the project folder filter leaves alone. 0 found. */
long project_path_resolvefile_recursive(struct _project *x, char *name, short folder, short *path,
                                        t_fourcc *type);
/* 1 when the folder holds a project file (a ".plixproj"). */
long project_path_contains_project(short folder);

/* The project folder filter: 1 when the entry name inside folder is left alone by walks and organising. x
   may be null; checkcontents looks into the named sub-folder. */
long project_folder_filtered_impl(struct _project *x, short folder, const char *name, long checkcontents);

/* ---- The project folder and the default folders ---------------------------------------------------------- */

/* 1 when the project has a valid name and a folder other than 0 and the embedded mark. */
long project_has_path(struct _project *x);
/* The project folder ("getprojectpath"), or 0. */
short project_getprojectfolder(struct _project *x);
/* The project folder's name into out (MAX_PATH_CHARS): empty for a device project whose development folder
   resolves. */
void project_getprojectfoldername(struct _project *x, char *out);
/* The "getfoldername" message: the project folder's own name into the caller's buffer. */
void project_getfoldername(struct _project *x, char *out);

/* The default folder of a project of that kind (device 1: device projects), made when missing; 0 none. */
short project_get_defaultpath(struct _project *x);
short project_get_defaultpath_kind(long device);
short project_setdefaultpath(short folder, long device);
void project_getdefaultpotentialpath(char *buf, long device);
void project_setdefaultpotentialpath(char *buf, long device);
short project_getdefaultpotentialvol(long device);
/* The files_projectseams form: the cached id's full name (or the potential one) into out; 0 done. */
short project_defaultpotentialvol_name(long device, char *out);
void project_clean_defaultpath(short folder);
/* Forgets the cached default folders (tests; the shutdown). */
void project_defaultpaths_reset(void);

/* ---- The development folder of a device project ------------------------------------------------------------ */

short project_get_devpath(struct _project *x);
void project_set_devpath(struct _project *x, struct symbol *s, long rebuild);
void project_set_devpathtype(struct _project *x, long type);

/* ---- The project of the current event ---------------------------------------------------------------------- */

/* The project of the current event's top patcher, or null (files_projectseams.event_getproject). */
object *project_event_getproject(void);
/* files_projectseams.getsearchpath. */
long project_event_getsearchpath(object *x, long *count, short **paths);
/* Fills the file layer's project seams. */
void project_lookup_fillseams(void);

PLIX_EXTERN_C_END

#endif
