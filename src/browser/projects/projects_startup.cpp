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
#include "patcher/document/seams.h"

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
        g_xpcoll_mergeseams.filewantsglobal = merge_filewantsglobal;
        g_xpcoll_mergeseams.setfilewantsglobal = merge_setfilewantsglobal;
        g_xpcoll_mergeseams.getprojectpath = merge_getprojectpath;
    });
}

void projects_startup(void)
{
    project_init();
}
