/*
** Loose files: single files entered in the global fast cache and the file database without their folder
** joining the search path, and whole folders added from lists of names. Loose files never go into folders
** the cache already holds, the product folders or project folders. Main thread only, like the cache.
*/
#include "files/files.h"
#include "files/paths/seams.h"
#include "files/search/pathcache_private.h"
#include "files/search/search.h"
#include "kernel/containers/atomarray.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const t_fourcc kProjectType = PLIX_FOURCC('m', 'P', 'r', 'j');
const int kMaxDepth = 64; // parents followed, or folders descended, before giving up

// The file database's absolute form (style 0, kind 1); false when the name cannot be made absolute.
bool absolute_name(const char *name, char *out)
{
    return path_nameconform(name, out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE) == 0 && out[0];
}

void lower_ascii(char *s)
{
    for (; *s; s++)
        if (*s >= 'A' && *s <= 'Z')
            *s = char(*s - 'A' + 'a');
}

// The parent of a folder, or 0 when its name cannot be read, is empty or it has no parent.
short loosefiles_parent_of(short path)
{
    char name[MAX_PATH_CHARS];
    short parent = 0;
    if (path_getname(path, name, &parent) != 0 || !name[0])
        return 0;
    return parent;
}

short default_project_folder(long which)
{
    char name[MAX_PATH_CHARS] = "";
    if (g_files_projectseams.getdefaultpotentialvol(which, name) != 0 || !name[0])
        return 0;
    short id = 0;
    char file[MAX_PATH_CHARS];
    if (path_frompathname(name, &id, file) != 0 || file[0])
        return 0;
    return id;
}

long essentially_empty(short path, int depth)
{
    if (depth > kMaxDepth)
        return 0; // deeper than any real tree (a loop of links): not judged empty
    t_pathfolder *f = path_openfolder_flags(path, PATH_REPORTPACKAGEASFOLDER);
    if (!f)
        return 1;
    long empty = 1;
    t_fileref ref;
    while (empty && path_foldernextfileref(f, &ref)) {
        const char *name = ref.f_name ? ref.f_name->s_name : "";
        if (name[0] == '.')
            continue;
        short sub = 0;
        if (!(ref.f_flags & FILEREF_FOLDER) || path_getpath_pack(path, name, &sub) != 0 || !sub)
            empty = 0;
        else
            empty = essentially_empty(sub, depth + 1);
    }
    path_closefolder(f);
    return empty;
}

} // namespace

extern "C" {

long path_inpath(short path, short outer)
{
    if (path == 0 || outer == 0)
        return 0;
    for (int i = 0; i <= kMaxDepth; i++) {
        if (path == outer)
            return 1;
        short parent = loosefiles_parent_of(path);
        if (!parent || parent == path)
            return 0;
        path = parent;
    }
    return 0;
}

long path_insearchpath(short path)
{
    return pathcache_fast_containsfolder(pathcache_fast_global(), path);
}

long path_inprojectfolder_test(short path)
{
    if (path == 0 || path_isknownlocation(path))
        return 0;
    t_pathfolder *f = path_openfolder(path);
    if (!f)
        return 0;
    long found = 0;
    t_fileref ref;
    while (!found && path_foldernextfileref(f, &ref)) {
        t_fourcc type = 0;
        if (ref.f_flags & FILEREF_TYPEKNOWN)
            type = ref.f_type;
        if (!type && ref.f_name)
            fileformat_type(ref.f_name->s_name, &type);
        found = type == kProjectType;
    }
    path_closefolder(f);
    return found;
}

long path_inprojectfolder(short path)
{
    if (path_isknownlocation(path))
        return 0;
    for (long which = 0; which < 2; which++) {
        short projects = default_project_folder(which);
        if (projects && path_inpath(path, projects))
            return 1;
    }
    if (path_inprojectfolder_test(path))
        return 1;
    short parent = loosefiles_parent_of(path);
    return parent && parent != path && path_inprojectfolder_test(parent);
}

long path_canaddpath(short path)
{
    if (path_insearchpath(path))
        return 0;
    short user = path_userplixfolder();
    if (user && path_inpath(path, user))
        return 0;
    short shared = path_systemplixfolder();
    if (shared && path_inpath(path, shared))
        return 0;
    return path_inprojectfolder(path) ? 0 : 1;
}

long path_folder_is_essentially_empty(short path)
{
    return essentially_empty(path, 0);
}

short path_doaddfile(const char *name, long usermark)
{
    if (!name || !*name || !systhread_ismainthread())
        return -1;
    short path = 0;
    char file[MAX_PATH_CHARS];
    short err = path_frompathname(name, &path, file);
    if (err) {
        path_doremovefile(name, usermark); // the file is gone: so goes its earlier loose entry
        return err;
    }
    if (!file[0] || !path_canaddpath(path))
        return -1;
    long added = pathcache_fast_addfile(pathcache_fast_global(), file, path, 0);
    if (added)
        return short(added);
    char abs[MAX_PATH_CHARS];
    if (absolute_name(name, abs)) {
        g_files_dbseams.addfile(abs);
        if (usermark)
            g_files_dbseams.user_singleton_add(abs);
    }
    return 0;
}

short path_addfile(const char *name)
{
    return path_doaddfile(name, 1);
}

short path_doremovefile(const char *name, long usermark)
{
    if (!name || !*name || !systhread_ismainthread())
        return -1;
    char abs[MAX_PATH_CHARS];
    if (!absolute_name(name, abs))
        std::snprintf(abs, sizeof abs, "%s", name);
    long usersingle = g_files_dbseams.user_singleton_exists(abs);
    // The folder keeps its case (folders are found by their real names); only the file name is lowered,
    // as the cache keys it. The file itself may be gone.
    short path = 0;
    char file[MAX_PATH_CHARS];
    short err = path_frompotentialpathname(abs, &path, file);
    if (err)
        return err;
    if (!file[0])
        return -1;
    lower_ascii(file);
    if (!usersingle) {
        long indexed = path_insearchpath(path);
        if (indexed)
            return short(indexed); // files of search-path folders are not removed one by one
    }
    long fromcache = pathcache_fast_removefileinfolder(pathcache_fast_global(), file, path);
    long fromdb = g_files_dbseams.removefile(abs);
    if (usermark)
        g_files_dbseams.user_singleton_remove(abs);
    return (fromcache != 0 && fromdb != 0) ? -1 : 0;
}

short path_removefile(const char *name)
{
    return path_doremovefile(name, 1);
}

long path_doaddfiles(t_atomarray *names, long usermark)
{
    long ac = 0;
    atom *av = nullptr;
    if (!names || atomarray_getatoms(names, &ac, &av) != 0 || ac <= 0 || !av)
        return 0;
    g_files_dbseams.transaction_start();
    long added = 0;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_SYM && path_doaddfile(atom_getsym(av + i)->s_name, usermark) == 0)
            added++;
    g_files_dbseams.transaction_end();
    return added;
}

long path_doremovefiles(t_atomarray *names, long usermark)
{
    long ac = 0;
    atom *av = nullptr;
    if (!names || atomarray_getatoms(names, &ac, &av) != 0 || ac <= 0 || !av)
        return 0;
    g_files_dbseams.transaction_start();
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_SYM)
            path_doremovefile(atom_getsym(av + i)->s_name, usermark);
    g_files_dbseams.transaction_end();
    return 0;
}

long path_addfiles(t_atomarray *names)
{
    return path_doaddfiles(names, 1);
}

long path_removefiles(t_atomarray *names)
{
    return path_doremovefiles(names, 1);
}

long path_addfolders(t_atomarray *names)
{
    long ac = 0;
    atom *av = nullptr;
    if (!systhread_ismainthread() || !pathcache_fast_global() || !names || atomarray_getatoms(names, &ac, &av) != 0 || !av)
        return 0;
    long added = 0;
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) != A_SYM)
            continue;
        const char *name = atom_getsym(av + i)->s_name;
        short path = 0;
        char file[MAX_PATH_CHARS];
        if (path_frompathname(name, &path, file) != 0 || file[0] || !path_canaddpath(path))
            continue;
        atom args[2];
        long nargs = 1;
        atom_setsym(args, gensym(name));
        const char *slash = std::strrchr(name, '/');
        if (slash && slash[1]) {
            atom_setsym(args + 1, gensym(slash + 1));
            nargs = 2;
        }
        path_setsearchpath(csym_plix->s_thing, psym_setsearchpath, nargs, args);
        added++;
    }
    return added;
}

} // extern "C"
