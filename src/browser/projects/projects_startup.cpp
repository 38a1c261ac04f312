/*
** The projects' start (see projects_startup.h).
** Invariants: every call given an object checks that it is a project before reading it as one.
*/
#include "browser/projects/projects_startup.h"

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "browser/projects/project_file.h"
#include "files/files.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/document/seams.h"

#include <cstring>
#include <mutex>

namespace {

t_project *as_project(object *o)
{
    return (o && object_classname(o) == gensym("project")) ? (t_project *)o : nullptr;
}

/* The collective merge's questions, asked of any object: only a project answers them. */
long merge_filewantsglobal(object *project, symbol *name)
{
    t_project *x = as_project(project);
    return x ? project_filewantsglobal(x, name) : 0;
}

void merge_setfilewantsglobal(object *project, symbol *name)
{
    if (t_project *x = as_project(project))
        project_setfilewantsglobal(x, name, 1);
}

short merge_getprojectpath(object *project)
{
    t_project *x = as_project(project);
    return x ? project_getprojectfolder(x) : 0;
}

void *document_load(const char *name, short path)
{
    return project_load(name, path);
}

void usage_load(const char *name, short path)
{
    project_load(name, path);
}

/* A device patcher's project: made embedded, owned by the patcher, and given the patcher's stored dictionary. */
object *device_project_new(t_jpatcher *p, t_dictionary *dict)
{
    object *devname = nullptr;
    symbol *name = (object_obex_lookup(p, gensym("##devicename##"), &devname) == 0 && devname)
                       ? (symbol *)devname
                       : nullptr;
    t_project *x = project_new(name, PROJECT_EMBEDDED, PROJECT_FLAG_NODATABASE);
    if (!x)
        return nullptr;
    x->p_owner = (object *)p;
    if (dict)
        project_deserialize(x, dict);
    return (object *)x;
}

void device_project_detach(t_jpatcher *p, object *project)
{
    t_project *x = as_project(project);
    if (x && x->p_owner == (object *)p)
        x->p_owner = nullptr;
}

/* A patcher's project as its workspace entry names it: the project file's full path. */
symbol *workspace_project_filepath(object *project)
{
    t_project *x = as_project(project);
    return x ? project_getfilepath(x) : nullptr;
}

/* The project of a workspace entry, loaded again from its file: only an existing file with the project
   suffix that reads as a dictionary is loaded (a project made from nothing would stand in for the lost one,
   and write an empty file over a damaged one when it changes). */
object *workspace_project_load(const char *path)
{
    if (!path || !*path)
        return nullptr;
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(path, &folder, name) != 0 || !name[0] || !path_exists(folder, name))
        return nullptr;
    const size_t length = std::strlen(name), suffix = std::strlen(PROJECT_SUFFIX);
    if (length <= suffix || std::strcmp(name + length - suffix, PROJECT_SUFFIX) != 0)
        return nullptr;
    t_dictionary *d = nullptr;
    const t_plixerr err = dictionary_read(name, folder, &d);
    if (d)
        object_free(d);
    if (err != 0 || !d)
        return nullptr;
    return (object *)project_load(name, folder);
}

object *workspace_project_openpatcher(object *project, const char *filename)
{
    t_project *x = as_project(project);
    return (x && filename && *filename) ? project_open_patcher(x, gensym(filename), 0) : nullptr;
}

} // namespace

void projects_fill_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_files_documentseams.project_load = document_load;
        g_files_usageseams.project_load = usage_load;
        g_obex_seams.project_shutdown = project_shutdown;
        g_jpatcher_seams.project_new = device_project_new;
        g_jpatcher_seams.project_detach = device_project_detach;
        g_jpatcher_seams.project_filepath = workspace_project_filepath;
        g_jpatcher_seams.project_loadfrompath = workspace_project_load;
        g_jpatcher_seams.project_openpatcher = workspace_project_openpatcher;
        g_xpcoll_mergeseams.filewantsglobal = merge_filewantsglobal;
        g_xpcoll_mergeseams.setfilewantsglobal = merge_setfilewantsglobal;
        g_xpcoll_mergeseams.getprojectpath = merge_getprojectpath;
    });
}

void projects_startup(void)
{
    project_init();
}
