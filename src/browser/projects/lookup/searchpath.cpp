/*
** The project's search-path entries, its path cache and the folders it reports for "getsearchpath"
** (see projectlookup.h). Invariants: a folder id is held by at most one entry; the self entry stands at
** index 0; every folder added to the cache is registered with the file database once (unless the project
** asked for no database) and de-registered when the cache goes; walks skip what the project folder filter
** leaves alone and never follow a folder twice.
*/
#include "browser/projects/lookup/projectlookup.h"

#include "browser/db/plixdb.h"
#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/lookup_private.h"
#include "browser/projects/project.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Slots of a project's cache tables: projects hold thousands of folders and files.
constexpr long kCacheSlots = 4099;

symbol *empty_sym()
{
    return gensym("");
}

t_linklist *entries(t_project *x)
{
    if (!x->p_searchpath)
        x->p_searchpath = linklist_new();
    // The entries are freed here (project_searchpath_clear), never by the list.
    if (x->p_searchpath)
        linklist_flags(x->p_searchpath, OBJ_FLAG_DATA);
    return x->p_searchpath;
}

void entry_free(t_project_searchpath_entry *e)
{
    if (e && e->e_stored)
        object_free(e->e_stored);
}

// Takes an entry out of the list without freeing it.
void entry_chuck(t_project *x, t_project_searchpath_entry *e)
{
    if (x->p_searchpath)
        linklist_chuckobject(x->p_searchpath, e);
}

void entry_delete(t_project *x, t_project_searchpath_entry *e)
{
    entry_chuck(x, e);
    entry_free(e);
    sysmem_freeptr(e);
}

t_project_searchpath_entry *entry_with_folder(t_project *x, short folder)
{
    if (!folder || !x->p_searchpath)
        return nullptr;
    for (long i = 0, n = long(linklist_getsize(x->p_searchpath)); i < n; i++) {
        auto *e = static_cast<t_project_searchpath_entry *>(linklist_getindex(x->p_searchpath, i));
        if (e && e->e_folder == folder)
            return e;
    }
    return nullptr;
}

bool full_name(short folder, char *out)
{
    return folder && !path_topathname(folder, "", out) && out[0];
}

// 1 when the name alone leaves an entry alone (hidden, version-control, deleted, discarded, duplicates).
bool filtered_name(const char *name)
{
    return name[0] == '.' || !std::strcmp(name, "CVS") || !std::strcmp(name, "_DeletedItems") ||
           !std::strncmp(name, "discarded", 9) || !std::strncmp(name, "duplicates", 10);
}

// The contents checks of the filter for a sub-folder whose id is known: a package folder, or a folder of a
// search-path entry other than the project's own (or one holding such a folder).
bool filtered_contents(t_project *x, short sub)
{
    if (path_exists(sub, "package.json")) {
        t_dictionary *d = nullptr;
        if (!dictionary_read("package.json", sub, &d) && d) {
            bool package = dictionary_hasentry(d, gensym("name")) && dictionary_hasentry(d, gensym("version"));
            object_free(d);
            if (package)
                return true;
        }
    }
    if (x)
        for (long i = 0, n = project_searchpath_count(x); i < n; i++) {
            t_project_searchpath_entry *e = project_searchpath_get(x, i);
            if (e && !e->e_self && e->e_folder && (e->e_folder == sub || path_inpath(e->e_folder, sub)))
                return true;
        }
    return false;
}

// Each sub-folder of folder that the filter does not leave alone, depth first, by name (the file system's
// listing order is not relied on); fn(sub) answers false to stop. Answers false when stopped. One listing
// per folder tells the filter what the folder holds, so no folder is asked about twice.
template <typename Fn> bool each_subfolder(t_project *x, short folder, Fn fn, int depth = 0)
{
    if (depth > PROJECT_WALK_MAXDEPTH)
        return true;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return true;
    std::vector<std::string> names;
    bool ignored = false;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        if (!std::strcmp(name, ".plixignore") || !std::strcmp(name, "node_modules"))
            ignored = true;
        if (type == PROJECT_FOLDER_TYPE && !filtered_name(name))
            names.push_back(name);
    }
    path_closefolder(f);
    if (ignored)
        return true;
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        short sub = 0;
        if (path_getpath(folder, n.c_str(), &sub) || !sub || filtered_contents(x, sub))
            continue;
        if (!fn(sub))
            return false;
        if (!each_subfolder(x, sub, fn, depth + 1))
            return false;
    }
    return true;
}

// The folders each project registered with the file database, to de-register when its cache goes.
std::unordered_map<const t_project *, std::vector<short>> s_registered;

// Registers a cached folder with the file database, the project as the event's source.
void db_register(t_project *x, short folder, bool add)
{
    if (x->p_nodatabase)
        return;
    if (add)
        s_registered[x].push_back(folder);
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, reinterpret_cast<object *>(x));
    if (add)
        plixdb_addfolder(folder);
    else
        plixdb_removefolder(folder);
    eventcontext_end();
}

void cache_add(t_project *x, short folder)
{
    if (pathcache_fast_containsfolder(project_cache(x), folder))
        return;
    if (pathcache_fast_addfolder(project_cache(x), folder) == 0)
        db_register(x, folder, true);
}

// Resolves an unresolved entry again from its stored copy.
void entry_retry(t_project *x, t_project_searchpath_entry *e)
{
    if (e->e_folder || !e->e_stored)
        return;
    symbol *name = project_searchpath_resolvestored(x, e->e_stored);
    short folder = 0;
    if (name && name->s_name[0] && project_searchpath_validate(name->s_name, &folder)) {
        e->e_foldername = name;
        e->e_folder = folder;
        object_free(e->e_stored);
        e->e_stored = nullptr;
    }
}

// cache_add of the folder and, when recursive, of its sub-folders as each_subfolder walks them: one listing of
// each folder both fills the cache and names its sub-folders.
void cache_walk(t_project *x, short folder, bool recursive, int depth)
{
    uint64_t dirdate = 0;
    path_getmoddate(folder, &dirdate); // before reading, as the cache reads a folder itself
    t_pathfolder *f = path_openfolder(folder);
    if (!f) {
        cache_add(x, folder); // as before: the cache tries, and fails, on its own
        return;
    }
    if (!pathcache_fast_containsfolder(project_cache(x), folder) &&
        pathcache_fast_addfolder_listed(project_cache(x), folder, f, dirdate) == 0)
        db_register(x, folder, true);
    if (!recursive || depth > PROJECT_WALK_MAXDEPTH) {
        path_closefolder(f);
        return;
    }
    path_rewindfolder(f);
    std::vector<std::string> names;
    bool ignored = false;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        if (!std::strcmp(name, ".plixignore") || !std::strcmp(name, "node_modules"))
            ignored = true;
        if (type == PROJECT_FOLDER_TYPE && !filtered_name(name))
            names.push_back(name);
    }
    path_closefolder(f);
    if (ignored)
        return;
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        short sub = 0;
        if (path_getpath(folder, n.c_str(), &sub) || !sub || filtered_contents(x, sub))
            continue;
        cache_walk(x, sub, true, depth + 1);
    }
}

void cache_do_rebuild(t_project *x, t_project_searchpath_entry *e)
{
    entry_retry(x, e);
    if (!e->e_enabled || !e->e_folder)
        return;
    cache_walk(x, e->e_folder, e->e_recursive != 0, 0);
}

// Collects folder ids once each, in the order first given.
struct Gatherer {
    std::vector<short> ids;
    std::unordered_set<short> seen;
    void add(short id)
    {
        if (id && seen.insert(id).second)
            ids.push_back(id);
    }
};

long gather_item(t_project *x, t_project_dataspec *item, t_project_category *, void *data)
{
    auto *g = static_cast<Gatherer *>(data);
    if (item->d_missing || item->d_pinned == PROJECT_EMBEDDED)
        return PROJECT_ITER_CONTINUE;
    char name[MAX_PATH_CHARS];
    short folder = 0;
    if (!project_locate_dataspec(x, item, name, &folder, nullptr) && folder < 0)
        g->add(folder);
    return PROJECT_ITER_CONTINUE;
}

} // namespace

extern "C" {

long project_searchpath_validate(const char *name, short *folder)
{
    if (!name || !name[0] || !std::strcmp(name, PROJECT_NOFOLDER_NAME))
        return 0;
    short id = 0;
    char file[MAX_PATH_CHARS];
    // A folder given by its full (or application-relative) name.
    if (!path_frompathname(name, &id, file)) {
        if (!file[0] && id) {
            if (folder)
                *folder = id;
            return 1;
        }
        short sub = 0;
        if (path_namesfolder(id, file, 1) && !path_getpath(id, file, &sub) && sub) {
            if (folder)
                *folder = sub;
            return 1;
        }
        return 0;
    }
    // A bare folder name found along the ordinary search order.
    char buf[MAX_PATH_CHARS];
    if (std::strlen(name) >= sizeof buf)
        return 0;
    std::strcpy(buf, name);
    t_fourcc type = 0;
    if (!locatefile_extended_flags_internal(buf, &id, &type, nullptr, 0, LOCATEFILE_NOPATCHERFOLDER) && id &&
        type == PROJECT_FOLDER_TYPE) {
        short sub = 0;
        if (buf[0] && !path_getpath(id, buf, &sub))
            id = sub;
        if (folder)
            *folder = id;
        return id != 0;
    }
    return 0;
}

long project_searchpath_doadd(t_project *x, symbol *foldername, long recursive, long index, long enabled,
                              long includeincollective, symbol *label, t_dictionary *stored)
{
    if (!x || !entries(x))
        return -1;
    const char *name = foldername ? foldername->s_name : "";
    t_project_searchpath_entry *e = nullptr;
    short folder = 0;
    if (!name[0] || !std::strcmp(name, PROJECT_NOFOLDER_NAME)) {
        foldername = gensym(PROJECT_NOFOLDER_NAME);
    } else if (project_searchpath_validate(name, &folder)) {
        // A folder keeps one entry: the one it had moves to the new place.
        if ((e = entry_with_folder(x, folder))) {
            entry_chuck(x, e);
            entry_free(e);
            std::memset(e, 0, sizeof *e);
        }
        char full[MAX_PATH_CHARS];
        if (full_name(folder, full))
            foldername = gensym(full);
    } else {
        if (!stored)
            return -1;
        folder = 0;
    }
    if (!e)
        e = reinterpret_cast<t_project_searchpath_entry *>(sysmem_newptrclear(sizeof(t_project_searchpath_entry)));
    if (!e)
        return -1;
    e->e_owner = x;
    e->e_foldername = foldername;
    e->e_folder = folder;
    e->e_recursive = recursive ? 1 : 0;
    e->e_enabled = enabled ? 1 : 0;
    e->e_includeincollective = includeincollective ? 1 : 0;
    e->e_label = label ? label : empty_sym();
    e->e_stored = nullptr;
    short own = project_getprojectfolder(x);
    if (folder && own && folder == own) {
        e->e_recursive = e->e_enabled = e->e_self = 1;
        e->e_includeincollective = 0;
        index = 0;
    } else {
        e->e_self = 0;
    }
    if (stored && !folder)
        e->e_stored = dictionary_clone(stored);
    long size = long(linklist_getsize(x->p_searchpath));
    long at = index < 0 || index >= size ? size : index;
    t_atom_long r = at == size ? linklist_append(x->p_searchpath, e) : linklist_insertindex(x->p_searchpath, e, at);
    if (r < 0) {
        entry_free(e);
        sysmem_freeptr(e);
        return -1;
    }
    assert(linklist_getindex(x->p_searchpath, at) == e);
    return at;
}

void project_searchpath_removeself(t_project *x)
{
    if (!x || !x->p_searchpath)
        return;
    for (long i = long(linklist_getsize(x->p_searchpath)) - 1; i >= 0; i--) {
        auto *e = static_cast<t_project_searchpath_entry *>(linklist_getindex(x->p_searchpath, i));
        if (e && e->e_self)
            entry_delete(x, e);
    }
}

void project_searchpath_addself(t_project *x)
{
    if (!x || !project_has_path(x))
        return;
    char full[MAX_PATH_CHARS];
    if (!full_name(x->p_folder, full))
        return;
    project_searchpath_removeself(x);
    project_searchpath_doadd(x, gensym(full), 1, 0, 1, 0, nullptr, nullptr);
}

void project_searchpath_clear(t_project *x)
{
    if (!x || !x->p_searchpath)
        return;
    while (linklist_getsize(x->p_searchpath) > 0)
        entry_delete(x, static_cast<t_project_searchpath_entry *>(linklist_getindex(x->p_searchpath, 0)));
}

long project_searchpath_count(t_project *x)
{
    return x && x->p_searchpath ? long(linklist_getsize(x->p_searchpath)) : 0;
}

t_project_searchpath_entry *project_searchpath_get(t_project *x, long index)
{
    if (!x || !x->p_searchpath || index < 0)
        return nullptr;
    return static_cast<t_project_searchpath_entry *>(linklist_getindex(x->p_searchpath, index));
}

void project_pathcache_free(t_project *x)
{
    if (!x || !project_cache(x))
        return;
    // The folders registered with the file database leave it before the cache goes.
    auto it = s_registered.find(x);
    if (it != s_registered.end()) {
        std::vector<short> folders;
        folders.swap(it->second);
        s_registered.erase(it);
        for (short folder : folders)
            db_register(x, folder, false);
    }
    pathcache_fast_free(project_cache(x));
    x->p_pathcache = nullptr;
}

void project_pathcache_rebuild(t_project *x)
{
    if (!x)
        return;
    project_pathcache_free(x);
    // Room for the files of the items a file being read lists (most are files of the project's folders),
    // and for at least as many more again, with a slot for each.
    const long expected = std::min<long>(x->p_expecteditems, 1L << 20);
    x->p_pathcache = pathcache_fast_new_sized(kCacheSlots, std::max(kCacheSlots, (2 * expected) | 1));
    if (!project_cache(x))
        return;
    // An entry inside the project folder is not walked again where the self entry reached it: every folder
    // is added once. (One the project folder filter keeps from the self walk, being an entry itself, is
    // added by its own entry, so it is searched.)
    for (long i = 0, n = project_searchpath_count(x); i < n; i++) {
        t_project_searchpath_entry *e = project_searchpath_get(x, i);
        if (!e)
            continue;
        if (e->e_folder && pathcache_fast_containsfolder(project_cache(x), e->e_folder))
            continue;
        cache_do_rebuild(x, e);
    }
}

long project_getsearchpath(t_project *x, long *count, short **paths)
{
    if (!count || !paths)
        return 0;
    *count = 0;
    *paths = nullptr;
    if (!x)
        return 0;
    Gatherer g;
    project_iterate_specs(x, gather_item, &g);
    for (long i = 0, n = project_searchpath_count(x); i < n; i++) {
        t_project_searchpath_entry *e = project_searchpath_get(x, i);
        if (!e || !e->e_enabled || !e->e_folder)
            continue;
        g.add(e->e_folder);
        if (e->e_recursive)
            each_subfolder(x, e->e_folder, [&](short sub) {
                g.add(sub);
                return true;
            });
    }
    if (g.ids.empty())
        return 0;
    auto *array = reinterpret_cast<short *>(sysmem_newptr(long(g.ids.size() * sizeof(short))));
    if (!array)
        return 0;
    std::memcpy(array, g.ids.data(), g.ids.size() * sizeof(short));
    *paths = array;
    *count = long(g.ids.size());
    return *count;
}

long project_folder_filtered_impl(t_project *x, short folder, const char *name, long checkcontents)
{
    if (!name)
        return 0;
    if (filtered_name(name))
        return 1;
    if (path_exists(folder, ".plixignore") || path_exists(folder, "node_modules"))
        return 1;
    if (!checkcontents || !name[0])
        return 0;
    short sub = 0;
    if (path_getpath(folder, name, &sub) || !sub)
        return 0;
    return filtered_contents(x, sub) ? 1 : 0;
}

} // extern "C"
