/*
** TEMPORARY: a minimal search list for the search-path mirror until the real path lists land: folders are
** appended by full name (no walk into sub-folders), removed by name, and the active mirror is told of
** each change to a directly added folder. Delete this file when the path lists arrive.
*/
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"

namespace {
t_pathlink *s_search = nullptr;
}

extern "C" {

t_pathlink **path_searchlist(void)
{
    return &s_search;
}

short path_addnamed(long index, const char *name, short recursive)
{
    short path = 0;
    char file[MAX_PATH_CHARS];
    short err = path_frompathname(name, &path, file);
    if (err || file[0])
        return err ? err : -1;
    if (index != 1)
        return 0;
    t_pathlink **tail = &s_search;
    for (; *tail; tail = &(*tail)->l_next)
        if ((*tail)->l_path == path)
            return 0;
    t_pathlink *n = reinterpret_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)));
    n->l_path = n->l_toppath = path;
    n->l_recursive = recursive;
    *tail = n;
    if (object *m = remoteplixpathsync_active())
        remoteplixpathsync_handlenotify(m, path, gensym("addpath"), recursive);
    return 0;
}

void path_removenamed(const char *name)
{
    short path = 0;
    char file[MAX_PATH_CHARS];
    if (path_frompathname(name, &path, file) || file[0])
        return;
    for (t_pathlink **p = &s_search; *p; p = &(*p)->l_next) {
        if ((*p)->l_path == path) {
            if (object *m = remoteplixpathsync_active())
                remoteplixpathsync_handlenotify(m, path, gensym("removepath"), 0);
            t_pathlink *dead = *p;
            *p = dead->l_next;
            sysmem_freeptr(dead);
            return;
        }
    }
}

} // extern "C"
