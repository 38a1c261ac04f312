/*
** A project's items (one record per file, filed under the category that accepts the file's kind), the file
** watchers of its items and of its folders, organising the project folder, and the file-usage messages
** through which a patcher reports the files it uses. Main thread; watchers report there.
** Invariants: an item name is unique in the whole project ignoring case (the lower-case index holds each
** item once under its lower-case name); a category dictionary refers to its items without owning them and
** every item is freed through project_free_dataspec, which notifies "delete" once; nothing here runs once
** the project is being freed; the project's folder watchers are stopped around its own moves.
*/
#ifndef PLIX_BROWSER_PROJECTS_ITEMS_PROJECTITEMS_H
#define PLIX_BROWSER_PROJECTS_ITEMS_PROJECTITEMS_H

#include "browser/projects/project.h"
#include "files/files.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _project;
struct _project_fileref;
struct _filewatcher;
struct _hashtab;
struct symbol;

/* The longest item name kept (the lower-case copy's room); longer names are refused. */
#define PROJECT_ITEMNAME_MAX (PROJECT_NAME_MAX - 1)

/* Iteration answers of an item function. */
enum { PROJECT_ITER_CONTINUE = 0, PROJECT_ITER_FREE = 1, PROJECT_ITER_STOP = 2 };

/* ---- Records ------------------------------------------------------------------------------------------------- */

/* A record without looking at the disk; null for a missing, empty or too long name. */
t_project_dataspec *project_init_dataspec(struct symbol *name, struct symbol *kind, long explicit_, long local,
                                     long toplevel, short pinned);
t_project_dataspec *project_create_dataspec(struct _project *x, struct symbol *name, struct symbol *kind,
                                       long explicit_, long local, long toplevel, short pinned);
t_project_dataspec *project_create_dataspec_forfile(struct _project *x, struct symbol *name, short folder,
                                               long explicit_, long local, long toplevel, short pinned);
t_project_dataspec *project_create_dataspec_forjpatcher(struct _project *x, object *patcher);
/* 0 when the item's file is found: out name (MAX_PATH_CHARS) and folder filled. */
long project_locate_dataspec(struct _project *x, t_project_dataspec *item, char *name, short *folder, long *local);
/* The located name and folder (name buffer MAX_PATH_CHARS, which the reference points at), or the item's
   name and folder 0; 0, or -1 without an item or output. */
long project_dataspec_topath(struct _project *x, t_project_dataspec *item, struct _project_fileref *out, char *name);

/* ---- The project's items ------------------------------------------------------------------------------------ */

long project_add_dataspec(struct _project *x, t_project_dataspec *item);
long project_delete_dataspec(struct _project *x, t_project_dataspec *item, long force);
void project_free_dataspec(struct _project *x, t_project_dataspec *item);
/* Answers 0, or -1 when a function stopped the walk. */
long project_iterate_specs(struct _project *x, project_itemfn fn, void *data);
t_project_dataspec *project_spec_from_cat_item_impl(struct _project *x, struct symbol *category, struct symbol *name,
                                               long ignorecase);
/* 0 and the item when a name is taken (ignoring case), else 1. */
long project_itemname_is_unique(struct _project *x, struct symbol *name, t_project_dataspec **out);
/* The item of a name in any category (exact, then ignoring case), or null. */
t_project_dataspec *project_finditem(struct _project *x, const char *name);
long project_spec_ispatcher(const t_project_dataspec *item);
long project_itemcount(struct _project *x);
/* Every item forgets a gone item as a parent; implicit items left without parents go too. */
void project_items_tellgone(struct _project *x, struct symbol *name);
/* Frees every item (the project's free). */
void project_items_freeall(struct _project *x);

/* ---- Opening --------------------------------------------------------------------------------------------------- */

long project_open_dataspec_vis(struct _project *x, t_project_dataspec *item, long show);
void project_open_dataspec(struct _project *x, t_project_dataspec *item);
object *project_open_patcher(struct _project *x, struct symbol *name, long show);
/* A patcher of an item closed: clears it and organises the folder when autoorganize is on. 1 when it
   belonged to an item. */
long project_items_patcherfreed(struct _project *x, object *patcher);

/* ---- Watchers and organising ------------------------------------------------------------------------------------ */

void project_watch_dataspec(struct _project *x, t_project_dataspec *item);
void project_watch_dataspec_forfile(struct _project *x, t_project_dataspec *item, short folder);
void project_filewatchers_start(struct _project *x);
void project_filewatchers_stop(struct _project *x);
void project_filewatchers_free(struct _project *x);
long project_organize(struct _project *x, long force);
void project_organize_setup(struct _project *x, long force);
/* The organise pass over one folder; 1 when the folder is empty afterwards. */
long project_do_organize(struct _project *x, short folder, const char *foldername, long *changed,
                         const char *duplicates, long force);
/* Every item's watcher renewed and every open patcher told "updatepathids". */
void project_items_updatepathids(struct _project *x);

/* ---- Messages ------------------------------------------------------------------------------------------------------ */

/* A watched file (its name) or one of the project's folders (empty name) changed. */
void project_filechanged(struct _project *x, const char *name, long path);
long project_addfolder(struct _project *x, short folder);
long project_setfilewantsglobal(struct _project *x, struct symbol *name, long flag);
long project_filewantsglobal(struct _project *x, struct symbol *name);
void project_fileusage_addfiletype(struct _project *x, long flags, struct symbol *name, short folder);
void project_fileusage_addfile(struct _project *x, long flags, struct symbol *name, short folder);
void project_fileusage_addfilename(struct _project *x, long flags, struct symbol *name);
void project_fileusage_ignored(struct _project *x, struct symbol *s, long ac, atom *av);
/* The sub-folder of the project folder for a category, made when missing (watchers stopped around it). */
short project_getpathforcategory(struct _project *x, struct symbol *category);
/* Adds an existing file as an explicit item; 1 when an item was added. */
long project_add_file(struct _project *x, const char *name, short folder, t_project_dataspec **out);

/* Registers the item and usage messages on the project class. */
void project_items_addmethods(void *projectclass);

PLIX_EXTERN_C_END

#endif
