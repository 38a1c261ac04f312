/*
** The browser's searches: a text of the search language run over the file database, answered as "sqlresult"
** dictionaries (one per row, each field's text under its column name).
** Invariants: every call answers its result in the caller's dictionary and never keeps it; a failed search
** stores nothing and answers -1.
*/
#ifndef PLIX_BROWSER_SEARCH_UNIBROWSER_SEARCH_H
#define PLIX_BROWSER_SEARCH_UNIBROWSER_SEARCH_H

#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Runs a search text; the rows go under "sqlresult". 0 when rows were stored, -1 otherwise. */
long unibrowser_search_dosearch(const char *text, t_dictionary *result);

PLIX_EXTERN_C_END

#endif
