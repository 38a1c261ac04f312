/*
** The start-up folder loader: the "init" and "extensions" folders of the application (depth first, a folder
** named "disabled" skipped with everything below it) and of every enabled package (one level: a sub-folder
** of a package's folder is reported as an unknown start-up file). Patcher and script files go to the
** start-up file loader, plug-in bundles to the plug-in loader; every file's outcome goes to the start-up
** progress report. Packages are skipped in safe mode.
*/
#include "shell/startup/startup.h"

#include "app/appobject/appsettings.h"
#include "files/files.h"
#include "files/kinds/kinds.h"
#include "files/load/load.h"
#include "files/plugins/plugins.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr t_fourcc kFold = PLIX_FOURCC('f', 'o', 'l', 'd');

// Folders are told apart by device and inode: a link back up the tree leads to one already walked.
typedef std::set<std::pair<dev_t, ino_t>> t_walked;

void doload_walk(short path, startup_loadfn fn, t_walked &walked)
{
    char native[MAX_PATH_CHARS];
    struct stat st;
    if (path_toabsolutesystempath(path, "", native) != 0 || ::stat(native, &st) != 0 ||
        !walked.insert({st.st_dev, st.st_ino}).second)
        return;
    t_pathfolder *f = path_openfolder(path);
    if (!f)
        return;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        if (type == kFold) {
            if (std::strcmp(name, "disabled") == 0)
                continue;
            short sub = 0;
            if (path_getpath(path, name, &sub) == 0)
                doload_walk(sub, fn, walked);
            continue;
        }
        fn(type, name, path);
    }
    path_closefolder(f);
}

} // namespace

extern "C" {

void startup_load(const char *foldername)
{
    short path = 0;
    if (path_sysnameinpath(foldername, &path) == 0)
        startup_doload(path);
}

void startup_doload(short path)
{
    startup_doload_with(path, startup_load_one);
}

void startup_doload_with(short path, startup_loadfn fn)
{
    t_walked walked;
    doload_walk(path, fn, walked);
}

void startup_load_from_packages(const char *foldername)
{
    startup_load_from_packages_with(foldername, startup_load_one);
}

void startup_load_from_packages_with(const char *foldername, startup_loadfn fn)
{
    if (g_plix_safemode)
        return;
    short *paths = nullptr;
    const long n = g_startup_seams.packages_subfolders(foldername, &paths);
    for (long i = 0; i < n && paths; i++) {
        t_pathfolder *f = path_openfolder(paths[i]);
        if (!f)
            continue;
        t_fourcc type = 0;
        char name[MAX_PATH_CHARS];
        while (path_foldernextfile(f, &type, name, 0))
            fn(type, name, paths[i]);
        path_closefolder(f);
    }
    std::free(paths);
}

long startup_packagesubfolders(const char *name, short **paths)
{
    t_linklist *l = packages_createsubpathlist(name, 0);
    long n = l ? (long)linklist_getsize(l) : 0;
    *paths = n ? static_cast<short *>(std::malloc(sizeof(short) * (size_t)n)) : nullptr;
    if (!*paths)
        n = 0;
    for (long i = 0; i < n; i++)
        (*paths)[i] = static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(l, i)));
    if (l)
        object_free(l);
    return n;
}

long startup_load_one(t_fourcc type, const char *name, short path)
{
    if (type == PLIX_FOURCC('J', 'S', 'O', 'N') || type == PLIX_FOURCC('T', 'E', 'X', 'T') ||
        type == PLIX_FOURCC('p', 'l', 'x', 'b')) {
        startupfile(name, path, type);
        sysabout_post("Patcher: %s", name);
    } else if (type == PLIX_FOURCC('i', 'L', 'a', 'X')) {
        symbol *objectname = nullptr;
        nametab_objectname(name, &objectname);
        if (external_load(name, path, objectname) == 0)
            sysabout_post("External: %s", name);
        else
            sysabout_post("Error loading external %s", name);
    } else {
        sysabout_post("Unknown startup file: %s", name);
    }
    return 0;
}

} // extern "C"
