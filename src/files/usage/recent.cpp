/*
** The legacy recent lists of patchers and projects. Their calls stay for menus and messages that still ask,
** but nothing adds to them: both lists are made empty on first use and stay empty, which the calls assert.
** A file added is handed to the activity calendar instead (a seam the browser fills).
** The old "recentitems.txt" is not read, since its lines would add nothing. recent_openfile does real work:
** it reopens a file by its type.
*/
#include "files/files.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"

#include <cassert>
#include <cstring>

namespace {

t_linklist *s_patchers = nullptr;
t_linklist *s_projects = nullptr;
bool s_made = false;

void make_lists()
{
    if (s_made)
        return;
    s_patchers = linklist_new();
    s_projects = linklist_new();
    s_made = true;
}

void enumerate(t_linklist *list, object *menu, object *item)
{
    make_lists();
    assert(!list || linklist_getsize(list) == 0);
    (void)list;
    g_files_usageseams.menu_clearenums(menu, item);
}

void getlist(t_linklist *list, long *count, atom **atoms)
{
    assert(!list || linklist_getsize(list) == 0);
    (void)list;
    if (count)
        *count = 0;
    if (atoms)
        *atoms = nullptr;
}

} // namespace

extern "C" {

long recent_add(const char *name, short path, t_fourcc type, long flags)
{
    (void)flags;
    // The lists stay empty; the activity calendar remembers the file by day.
    if (name && name[0])
        g_files_usageseams.calendar_fileopened(name, path, type);
    (void)systime_seconds();
    return 0;
}

void recent_recentfile(object *x, symbol *s, long ac, atom *av)
{
    (void)x;
    (void)s;
    if (ac < 2 || !av || av[0].a_type != A_SYM || av[1].a_type != A_SYM)
        return;
    t_fourcc type = 0;
    fileformat_symtofiletype(av[0].a_w.w_sym, &type);
    short path = 0;
    char file[MAX_PATH_CHARS];
    if (path_frompathname(av[1].a_w.w_sym->s_name, &path, file) == 0)
        (void)systime_seconds();
}

void recent_open(void)
{
}

long recent_initializing(void)
{
    return s_made ? 0 : 1;
}

void recent_enumerate(object *menu, object *item)
{
    enumerate(s_patchers, menu, item);
}

void recent_project_enumerate(object *menu, object *item)
{
    enumerate(s_projects, menu, item);
}

t_recentitem *recent_fromcmd(long itemid)
{
    (void)itemid;
    return nullptr;
}

t_recentitem *recent_project_fromcmd(long itemid)
{
    (void)itemid;
    return nullptr;
}

t_recentitem *recent_fromname(symbol *fullpath)
{
    (void)fullpath;
    return nullptr;
}

t_recentitem *recent_project_fromname(symbol *fullpath)
{
    (void)fullpath;
    return nullptr;
}

void recent_getlist(long *count, atom **atoms)
{
    getlist(s_patchers, count, atoms);
}

void recent_project_getlist(long *count, atom **atoms)
{
    getlist(s_projects, count, atoms);
}

void recent_openfile(const char *name, short path, t_fourcc type)
{
    if (!name)
        return;
    const files_usageseams &s = g_files_usageseams;
    switch (type) {
    case 0:
        break;
    case PLIX_FOURCC('m', 'L', 's', 'n'):
        s.lesson_open(name, path, 1);
        break;
    case PLIX_FOURCC('m', 'P', 'r', 'j'):
        s.project_load(name, path);
        break;
    case PLIX_FOURCC('m', 'Z', 'i', 'p'):
        s.project_unpack(name, path);
        break;
    case PLIX_FOURCC('p', 'l', 'x', 'c'):
    case PLIX_FOURCC('q', 'x', '@', 'c'):
        s.xpcoll_open(name, path, 1);
        break;
    default:
        if (std::strstr(name, ".plixlesson")) {
            s.lesson_open(name, path, 1);
        } else {
            object *loaded = s.fileload(name, path);
            if (loaded)
                object_method(loaded, csym_vis);
        }
        break;
    }
    (void)systime_seconds();
}

void recent_save(void)
{
}

} // extern "C"
