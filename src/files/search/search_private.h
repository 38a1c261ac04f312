/*
** Shared inside the file layer: the search module's start-up seam, the default folder's copy kept in the
** path table, and resets for tests. Not for other modules. The default list is the truth; the table's copy
** is written only by the search module, right after the list changes, on the main thread.
*/
#ifndef PLIX_FILES_SEARCH_PRIVATE_H
#define PLIX_FILES_SEARCH_PRIVATE_H

#include "files/files.h"

/* The search seam's addfolder (files_searchseams): list FILES_LIST_SEARCH or FILES_LIST_SUPPORT. */
void search_addfolder_seam(long list, short path, short top, short parent, long recursive, long walk);
/* Fills g_files_searchseams with the calls of this module (addfolder, skiplist, locatefile_extended). */
void search_fill_pathseams(void);

/* The temporary default folder of a look-up: when path_setdefault would accept the folder now, the default
   list is set aside in *saved and replaced by the folder alone (true); search_default_pop frees that list and
   puts the saved one back exactly as it was. Main thread only. */
bool search_default_push(short path, t_pathlink **saved);
void search_default_pop(t_pathlink *saved);
/* Empties the default list (id 0 then names no folder). */
void search_defaultlist_clear(void);
/* Frees the fast cache of the search list, if any (measurements). */
void search_cache_free(void);
/* Frees the search, start-up, help and support lists, the slots, the help name and the fast cache (tests). */
void search_pathlist_reset(void);

#endif
