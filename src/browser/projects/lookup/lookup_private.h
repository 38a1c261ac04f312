/*
** What the look-up module's sources share: the project's cache under its own type, and a stored
** search-path entry's folder resolved again. Invariants: as projectlookup.h.
*/
#ifndef PLIX_BROWSER_PROJECTS_LOOKUP_LOOKUP_PRIVATE_H
#define PLIX_BROWSER_PROJECTS_LOOKUP_LOOKUP_PRIVATE_H

#include "browser/projects/project.h"
#include "files/search/search.h"

/* A folder's type, and the depth below which folder walks stop (a loop of links ends there). */
constexpr t_fourcc PROJECT_FOLDER_TYPE = PLIX_FOURCC('f', 'o', 'l', 'd');
constexpr int PROJECT_WALK_MAXDEPTH = 64;

inline t_pathcache_fast *project_cache(t_project *x)
{
    return static_cast<t_pathcache_fast *>(x->p_pathcache);
}

/* The folder a stored entry names: "projectrelativepath" against the project folder first, else "path" (or
   "bootpath"); the full path name, or null when neither resolves to an existing folder. */
symbol *project_searchpath_resolvestored(t_project *x, t_dictionary *stored);

#endif
