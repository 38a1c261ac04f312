/*
** The browser's searches: a text of the search language run over the file database, answered as "sqlresult"
** dictionaries (one per row, each field's text under its column name); completion of file names, tags and
** collection names; the snippet search and a snippet's information; the list of collections; the object of
** the day.
** Invariants: every call answers its result in the caller's dictionary and never keeps it; a failed search
** stores nothing and answers -1. Every value typed by the user reaches the database bound. All run on the
** main thread.
*/
#ifndef PLIX_BROWSER_SEARCH_UNIBROWSER_SEARCH_H
#define PLIX_BROWSER_SEARCH_UNIBROWSER_SEARCH_H

#include "browser/db/db.h"
#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Runs a search text; the rows go under "sqlresult", with "optimized" (the normalised text) and "elements"
   (the searched values by keyword). 0 when rows were stored, -1 otherwise. */
long unibrowser_search_dosearch(const char *text, t_dictionary *result);
/* Completion (mode 0 file names, 1 tags, 2 collection names) of the last comma-separated item of text,
   the items before it being the search's context. 0 stored, -1 failed or nothing to search; 1 after a
   collection-name completion. */
long unibrowser_search_autocomplete_dosearch(long mode, const char *text, t_dictionary *result);
/* The snippets with that id (non-zero), else those matching text (exactly with exact non-zero): one entry
   per snippet file name. 0 when one was stored, else -1. */
long unibrowser_search_snippets_dosearch(long id, const char *text, t_dictionary *result, long exact);
/* A snippet file's "snippetinfo" with its database id: a new dictionary the caller frees, or null. */
t_dictionary *unibrowser_search_getsnippetdictionary(const char *name);
/* "factory", "collections" and "packages" collection lists; answers -1 (the result is in the dictionary). */
long unibrowser_search_collection_getall(t_dictionary *result);
/* Today's object ("name", "description"): the same all day. 0 when the database was reachable, else -1. */
long unibrowser_search_ootd(t_dictionary *result);
/* The rows of a result as an array of row dictionaries under "sqlresult". */
void db_result_to_dictionary(t_db_result *result, t_dictionary *d);

PLIX_EXTERN_C_END

#endif
