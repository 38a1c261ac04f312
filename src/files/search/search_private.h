/*
** Shared inside the file layer: the search module's start-up seam, the default folder's copy kept in the
** path table, and resets for tests. Not for other modules. The default list is the truth; the table's copy
** is written only by the search module, right after the list changes, on the main thread.
*/
#ifndef PLIX_FILES_SEARCH_PRIVATE_H
#define PLIX_FILES_SEARCH_PRIVATE_H

#include "files/files.h"

/* Adds a folder to a list (FILES_LIST_SEARCH or FILES_LIST_SUPPORT) with its top and parent ids, recursive
   or not, walked now or not; main thread (elsewhere it does nothing). The path layer's standard folders
   call it through their hook (files_searchseams). */
void search_addfolder(long list, short path, short top, short parent, long recursive, long walk);

/* The temporary default folder of a look-up: when path_setdefault would accept the folder now, the default
   list is set aside in *saved and replaced by the folder alone (true); search_default_pop frees that list and
   puts the saved one back exactly as it was. Main thread only. */
bool search_default_push(short path, t_pathlink **saved);
void search_default_pop(t_pathlink *saved);
/* Look-ups read the lists between these two on threads other than the main one (a shared lock that the main
   thread's changes of links take exclusively); on the main thread both do nothing. */
void search_lists_readlock(void);
void search_lists_readunlock(void);
class search_listread {
public:
    search_listread() { search_lists_readlock(); }
    ~search_listread() { search_lists_readunlock(); }
    search_listread(const search_listread &) = delete;
    search_listread &operator=(const search_listread &) = delete;
};
/* Empties the default list (id 0 then names no folder). */
void search_defaultlist_clear(void);
/* Frees the fast cache of the search list, if any (measurements). */
void search_cache_free(void);
/* Frees the search, start-up, help and support lists, the slots, the help name and the fast cache (tests). */
void search_pathlist_reset(void);

#endif
