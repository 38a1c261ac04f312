/*
** Snippets (".plixsnip" files carrying "snippetinfo"): describing boxes, whether a dragged snippet fits a
** patcher, dropping one, saving boxes as one in the user's snippets folder and the file database's look-ups
** (which find nothing without a database). Main thread only.
*/
#ifndef PLIX_PATCHER_EDITING_EDITS_SNIPPETS_H
#define PLIX_PATCHER_EDITING_EDITS_SNIPPETS_H

#include "patcher/patcher_records.h"

#ifdef __cplusplus
#include <string>
#endif

PLIX_EXTERN_C_BEGIN

struct _dictionary;
typedef struct _jdrag t_jdrag;

/* Fills info with the snippet information of the boxes (object atoms; none: every box), keeping a "name",
   "tags" and "description" it has; the picture comes from the view (null: the built-in picture). 0. */
t_plixerr jpatcher_getsnippetinfo(t_jpatcher *x, object *view, struct _dictionary *info, long count, atom *boxes);
/* 1 when a snippet of that type (null: none) fits the patcher's class namespace. */
long jpatcher_snippet_fits(t_jpatcher *x, const char *type);
/* 1 when the drag's first item names a snippet file that fits; cached per patcher and item. */
long jpatcher_wantsdrag_snippet(t_jpatcher *x, t_jdrag *drag);
/* 1 when the drag's "url" is "snippet:<file name>" of a snippet the database knows to fit; the URL is copied
   into out (512 bytes) when out is given. */
long jpatcher_wantsdrag_url(t_jpatcher *x, t_jdrag *drag, char *out);
/* Pastes the snippet (a path, or a file name the database finds) 10 left of and above the drag's point. */
t_plixerr jpatcher_snippet_drop(t_jpatcher *x, t_jdrag *drag, long item, object *view, const char *name);
void jpatcher_drag_url(t_jpatcher *x, t_jdrag *d, t_ptr_int i, object *v, symbol *arg);
long snippet_file_to_dbid(const char *filename, short path); /* 0: none */
/* By "id" (nonzero) or else "name": the file name (512 bytes) and folder; 0, the database's answer, or -1. */
t_plixerr snippet_locate(struct _dictionary *d, char *filename, short *path);
long snippet_exists_forobjectname(symbol *classname);
void snippet_showbrowserforid(long id);
void snippet_showbrowserforname(const char *filename);
short snippet_getuserfolder(void);       /* 0 while the folder does not exist */
long snippet_pathisreadonly(short path); /* 1 unless the folder is inside the user's snippets folder */

PLIX_EXTERN_C_END

#ifdef __cplusplus
/* Saves the boxes (object atoms of x) as "<name>.plixsnip" in the user's snippets folder, with their snippet
   information under that name; *record gets the file's database record (-1 when none). 0, or -1 with *reason
   saying what was refused or failed; nothing is written then. */
t_plixerr snippet_save(t_jpatcher *x, object *view, const char *name, long count, atom *boxes, long *record,
                       std::string *reason);
#endif

#endif
