/*
** The project-aware file look-up (see projectlookup.h): the project's items, then its folders through the
** path cache, then the ordinary search order, then the default path; and the project of the current event.
** Invariants: every step that fails leaves the caller's buffers as they were on entry to it (the given name
** is put back when nothing finds the file); no step but the ordinary search order, the default path and the
** folder walks touches the disk; names longer than a buffer are refused, never cut.
*/
#include "browser/projects/lookup/projectlookup.h"

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/lookup_private.h"
#include "browser/projects/project.h"
#include "files/collectives/collectives.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/paths/seams.h"
#include "files/search/search.h"
#include "files/watch/filewatcher.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/stackguard.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {


bool fits(const std::string &s)
{
    return s.size() < MAX_PATH_CHARS;
}

void set_name(char *dst, const char *src)
{
    size_t n = strnlen(src, MAX_PATH_CHARS - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

t_fourcc type_of(const char *name, short path)
{
    t_fourcc type = 0;
    if (!fileformat_filetype(name, path, &type, nullptr, 0, 0))
        type = 0;
    return type;
}

// The removable suffixes of the types, in type order, each once.
std::vector<std::string> removable_suffixes(const t_fourcc *typelist, short count)
{
    std::vector<std::string> out;
    for (short i = 0; typelist && i < count; i++) {
        symbol *suffixes[64];
        long n = 64;
        fileformat_typetosuffix(typelist[i], suffixes, &n);
        for (long k = 0; k < n && k < 64; k++) {
            if (!suffixes[k] || !suffixes[k]->s_name[0] || !fileformat_subok(suffixes[k]))
                continue;
            std::string s = suffixes[k]->s_name;
            bool seen = false;
            for (const auto &o : out)
                seen = seen || o == s;
            if (!seen)
                out.push_back(s);
        }
    }
    return out;
}

// The suffix of the name that belongs to one of the types, or "".
std::string type_suffix(const char *name, const t_fourcc *typelist, short count)
{
    if (!typelist || count <= 0)
        return "";
    char suffix[MAX_PATH_CHARS] = "";
    fileformat_typesuffix(name, suffix, typelist, count);
    return suffix;
}

bool ends_with(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The ordinary search order with the patcher's folder and the default path skipped.
long ordinary(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count, long options)
{
    return locatefile_extended_flags_internal(name, path, type, typelist, count,
                                              options | LOCATEFILE_NOPATCHERFOLDER)
               ? -1
               : 0;
}

long find_recursive(t_project *x, char *name, short folder, short *path, t_fourcc *type, int depth)
{
    // The starting folder has depth 0, so up to PROJECT_WALK_MAXDEPTH levels of subfolders are
    // searched below it. The limit also ends a walk caught in a loop of linked folders.
    if (depth > PROJECT_WALK_MAXDEPTH)
        return -1;
    short where = 0;
    t_fourcc found = 0;
    // A folder is searched before its subfolders, but each branch is followed to its end before
    // the next one: with "a/deep/x" and "b/x" the file under "a" is found.
    if (!path_findfile(name, folder, &where, &found, nullptr, 0, 0, 1)) {
        *path = where;
        *type = found;
        return 0;
    }
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return -1;
    std::map<std::string, short> subs; // by name: the listing order is not relied on
    t_fourcc t = 0;
    char entry[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &t, entry, 0)) {
        if (t != PROJECT_FOLDER_TYPE || project_folder_filtered_impl(x, folder, entry, 1))
            continue;
        short sub = 0;
        if (!path_getpath(folder, entry, &sub) && sub)
            subs[entry] = sub;
    }
    // The subfolders are gathered and the listing closed before going down, so this walk holds
    // only one folder open at a time, however deep it gets.
    path_closefolder(f);
    for (const auto &s : subs)
        if (!find_recursive(x, name, s.second, path, type, depth + 1))
            return 0;
    return -1;
}

// The project of an object of the event chain: a project itself, or its top patcher's (null for a patcher
// of no project). *decided is set when the object settles the question.
t_project *project_of(object *o, bool *decided)
{
    *decided = false;
    // The mark is tested before the object is used any further. An object that fails the test, or
    // has no top patcher, leaves *decided false, and the search goes on with the outer event.
    if (!o || o->o_magic != OB_MAGIC)
        return nullptr;
    if (object_classname_compare(o, gensym("project"))) {
        *decided = true;
        return reinterpret_cast<t_project *>(o);
    }
    object *top = object_top_patcher(o);
    if (!top)
        return nullptr;
    *decided = true;
    object *p = jpatcher_getproject(reinterpret_cast<t_jpatcher *>(top));
    return p && p->o_magic == OB_MAGIC && object_classname_compare(p, gensym("project"))
               ? reinterpret_cast<t_project *>(p)
               : nullptr;
}

} // namespace

extern "C" {

long project_doresolvefile(t_project *x, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                           short count, long allowcollective)
{
    // Returns 0 when the file is found and -1 otherwise. After this check *path is set to 0 even
    // if nothing is found, so callers that must keep their own value pass a separate variable.
    if (!x || !name || !name[0] || !path || !type)
        return -1;
    *path = 0;
    object *collective = nullptr;
    // The collective of a frozen device goes before the cache, but only when the caller allows it.
    // Each step searches into variables of its own, so a failed one cannot leave a half-written
    // answer behind.
    if (allowcollective && project_is_frozendevice(x, &collective) && collective) {
        short vol = xpcoll_getvol(reinterpret_cast<t_xpcoll *>(collective));
        short where = 0;
        t_fourcc found = 0;
        if (vol && !path_findfile(name, vol, &where, &found, typelist, 0, count, 1)) {
            *path = where;
            *type = found;
            return 0;
        }
    }
    if (t_pathcache_fast *cache = project_cache(x)) {
        short where = 0;
        t_fourcc found = 0;
        if (!pathcache_fast_locatefile(cache, name, &where, &found, typelist, count)) {
            *path = where;
            *type = found;
            return 0;
        }
    }
    if (project_is_device(x) && x->p_owner) {
        // Last comes the folder given by the "vol" attribute of the device's owner; 0 means there
        // is nothing to search.
        short vol = short(object_attr_getlong(x->p_owner, gensym("vol")));
        short where = 0;
        t_fourcc found = 0;
        if (vol && !path_findfile(name, vol, &where, &found, typelist, 0, count, 1)) {
            *path = where;
            *type = found;
            return 0;
        }
    }
    return -1;
}

t_project_dataspec *project_docontainsfile(t_project *x, char *name, short *path, t_fourcc *type,
                                      const t_fourcc *typelist, short count, long mode)
{
    if (!x || !name || !name[0] || !path || !type)
        return nullptr;
    *path = 0;
    t_project_dataspec *item = project_finditem(x, name);
    if (!item) {
        // A name that already ends in a suffix of one of the types is taken as complete. Otherwise
        // the suffixes are added in turn: "foo" is tried as "foo.plixpat" if that suffix belongs
        // to the types, and the first item found wins.
        if (!type_suffix(name, typelist, count).empty())
            return nullptr;
        for (const std::string &suffix : removable_suffixes(typelist, count)) {
            std::string candidate = std::string(name) + suffix;
            if (fits(candidate) && (item = project_finditem(x, candidate.c_str())))
                break;
        }
        if (!item)
            return nullptr;
    }
    // From here on the caller's name is the item's own, suffix included, even if no folder is
    // found below. The item is returned all the same, so callers must test *path before they use
    // it.
    set_name(name, item->d_name->s_name);
    // The watcher's folder is taken without a search. This branch and the pinned one leave *type
    // alone, so callers start it at 0 and work out the type themselves.
    if (item->d_watcher && item->d_watcher->path) {
        *path = item->d_watcher->path;
    } else if (!item->d_local) {
        short where = 0;
        t_fourcc found = 0;
        // Mode 0 keeps collectives out here, just as it does when it is passed on as
        // allowcollective in the branch below.
        long options = mode == 0 ? PROJECT_LOCATE_NOCOLLECTIVES : 0;
        if (!ordinary(name, &where, &found, typelist, count, options)) {
            *path = where;
            *type = found;
        }
    } else if (!item->d_pinned) {
        short where = 0;
        t_fourcc found = 0;
        if (!project_doresolvefile(x, name, &where, &found, typelist, count, mode)) {
            *path = where;
            *type = found;
        }
    } else {
        *path = item->d_pinned;
    }
    return item;
}

long project_resolvefile_extended(t_project *x, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                  short count)
{
    if (!x || !name || !name[0] || !typelist || count <= 0)
        return -1;
    std::string given = name;
    std::string suffix = type_suffix(name, typelist, count);
    auto attempt = [&](const std::string &candidate) {
        if (!fits(candidate))
            return false;
        // Each candidate is tried in a scratch buffer, so name changes only when a file has been
        // found.
        char buf[MAX_PATH_CHARS];
        set_name(buf, candidate.c_str());
        if (project_doresolvefile(x, buf, path, type, typelist, count, 1))
            return false;
        set_name(name, buf);
        return true;
    };
    if (!suffix.empty()) {
        std::string base = given.substr(0, given.size() - suffix.size());
        // The newer suffix is preferred to the older one: "foo.pat" gives the base "foo", which is
        // tried as "foo.plixpat" and only then as "foo.pat". With both files present the first one
        // is returned, and name is changed to match.
        if (suffix == ".pat")
            return attempt(base + ".plixpat") || attempt(base + ".pat") ? 0 : -1;
        if (suffix == ".help")
            return attempt(base + ".plixhelp") || attempt(base + ".help") ? 0 : -1;
        return attempt(given) ? 0 : -1;
    }
    // A name without a known suffix is not tried bare here: "foo" is looked up only with a suffix
    // added, in the order of the types.
    for (const std::string &s : removable_suffixes(typelist, count))
        if (attempt(given + s))
            return 0;
    return -1;
}

long project_locatefile_defaultsearchpath(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                          short count)
{
    if (!name || !name[0] || !path || !type)
        return -1;
    // The default path is refused when it lies in a default project folder, holds a project, or
    // sits directly in a folder that holds one. Otherwise a search for one project could find a
    // file of another just because the default path points there.
    short first = path_getdefault();
    if (first) {
        for (long device = 0; device < 2; device++) {
            short outer = project_getdefaultpotentialvol(device);
            if (outer && path_inpath(first, outer))
                return -1;
        }
        if (project_path_contains_project(first))
            return -1;
        char own[MAX_PATH_CHARS];
        short parent = 0;
        if (!path_getname(first, own, &parent) && parent && project_path_contains_project(parent))
            return -1;
    }
    return path_locatefile_defaultsearchpath(name, path, type, typelist, count) ? -1 : 0;
}

long project_path_contains_project(short folder)
{
    if (!folder)
        return 0;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return 0;
    long found = 0;
    t_fourcc t = 0;
    char entry[MAX_PATH_CHARS];
    // An entry counts by its type or by its suffix, and only the direct entries of the folder are
    // seen. The loop stops at the first hit, and the folder is closed either way.
    while (!found && path_foldernextfile(f, &t, entry, 0))
        found = t == PLIX_FOURCC('m', 'P', 'r', 'j') || ends_with(entry, PROJECT_SUFFIX);
    path_closefolder(f);
    return found;
}

long project_path_resolvefile_recursive(t_project *x, char *name, short folder, short *path, t_fourcc *type)
{
    if (!name || !name[0] || !folder || !path || !type)
        return -1;
    return find_recursive(x, name, folder, path, type, 0);
}

long project_locatefile_flags_nocollectives(t_project *x, char *name, short *path, t_fourcc *type,
                                            const t_fourcc *typelist, short count, long *local)
{
    if (!x || !name || !name[0] || !path || !type)
        return -1;
    // *local is only written here, never read as a wish: it becomes 1 for a local item, the
    // project's folders or the default path, and 0 for an item that is not local or the ordinary
    // order.
    auto setlocal = [&](long v) {
        if (local)
            *local = v;
    };
    short where = 0;
    t_fourcc found = 0;
    if (t_project_dataspec *item = project_docontainsfile(x, name, &where, &found, typelist, count, 0)) {
        // An item without a folder falls through to the next steps, with name already changed to
        // the item's. project_locatefile_flags puts the given name back if they all fail.
        if (where) {
            *path = where;
            *type = found ? found : type_of(name, where);
            setlocal(item->d_local ? 1 : 0);
            return 0;
        }
    }
    if (!project_doresolvefile(x, name, &where, &found, typelist, count, 0)) {
        *path = where;
        *type = found;
        setlocal(1);
        return 0;
    }
    if (!ordinary(name, &where, &found, typelist, count, PROJECT_LOCATE_NOCOLLECTIVES)) {
        *path = where;
        *type = found;
        setlocal(0);
        return 0;
    }
    // The answer of the default path is taken only when its folder id is negative; any other hit
    // counts as not found.
    if (!project_locatefile_defaultsearchpath(name, &where, &found, typelist, count) && where < 0) {
        *path = where;
        *type = found;
        setlocal(1);
        return 0;
    }
    return -1;
}

long project_locatefile_flags(t_project *x, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                              short count, long *local, long options)
{
    if (!x || !name || !name[0] || !path || !type)
        return -1;
    char given[MAX_PATH_CHARS];
    // The steps below may shorten or replace name, so the given one is saved for fail().
    set_name(given, name);
    auto fail = [&]() -> long {
        set_name(name, given);
        return -1;
    };
    // *local is a wish on entry and an answer on return: 0 asks for a file outside the project, 1
    // for one of its own, and a null pointer takes either. It is a preference only: if no global
    // file turns up, a local one can still be returned, with *local set to 1.
    bool wantglobal = local && *local == 0;
    short where = 0;
    t_fourcc found = 0;

    // 1-3. A name with a folder part, or a global version wanted, tries the ordinary order first.
    char folderpart[MAX_PATH_CHARS], file[MAX_PATH_CHARS];
    path_splitnames(name, folderpart, file);
    bool hasfolder = folderpart[0] && file[0];
    if (hasfolder || wantglobal) {
        if (!ordinary(name, &where, &found, typelist, count, options)) {
            *path = where;
            *type = found;
            if (local)
                *local = 0;
            return 0;
        }
    }
    // The whole name led to no file, so from here on only the last part counts: "sub/foo.plixpat"
    // goes on as "foo.plixpat".
    if (hasfolder)
        set_name(name, file);

    // 4. Without collectives.
    if (options & PROJECT_LOCATE_NOCOLLECTIVES) {
        if (!project_locatefile_flags_nocollectives(x, name, path, type, typelist, count, local))
            return 0;
        return fail();
    }

    // 5. The items.
    if (t_project_dataspec *item = project_docontainsfile(x, name, &where, &found, typelist, count, 1)) {
        // An item of the other kind than the one wanted is passed over, not treated as a failure;
        // the steps below may still find the name.
        if (where && (!local || (item->d_local ? 1 : 0) == *local)) {
            *path = where;
            *type = found ? found : type_of(name, where);
            if (local)
                *local = item->d_local ? 1 : 0;
            return 0;
        }
    }

    // 6. The project's folders.
    long r = -1;
    // Without types the name is looked up just as it is. With types, project_resolvefile_extended
    // chooses the names to try; it returns -1 for an empty list, so the second call changes
    // nothing in that case.
    if (!typelist || count <= 0)
        r = project_doresolvefile(x, name, &where, &found, typelist, count, 1);
    if (r)
        r = project_resolvefile_extended(x, name, &where, &found, typelist, count);
    if (!r) {
        *path = where;
        *type = found;
        if (local)
            *local = 1;
        return 0;
    }

    // 7. The ordinary search order, unless tried already.
    if (local)
        *local = 0;
    // A wanted global version has already been through this search above. A name that came with a
    // folder part is searched again otherwise, because it has been shortened since.
    if (!wantglobal && !ordinary(name, &where, &found, typelist, count, options)) {
        *path = where;
        *type = found;
        return 0;
    }

    // 8. The default path.
    if (!project_locatefile_defaultsearchpath(name, &where, &found, typelist, count)) {
        *path = where;
        *type = found;
        if (local)
            *local = 1;
        return 0;
    }
    return fail();
}

long project_object_locatefile(object *x, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                               short count, long options)
{
    // A project's items and cache are main-thread data: another thread gets the ordinary search order.
    if (!systhread_ismainthread())
        return locatefile_extended_flags_internal(name, path, type, typelist, count, options) ? -1 : 0;
    // The null stands for local: the file layer states no preference and is not told which kind of
    // file was found.
    return project_locatefile_flags(reinterpret_cast<t_project *>(x), name, path, type, typelist, count, nullptr,
                                    options);
}

object *project_event_getproject(void)
{
    // The innermost event whose object is a project or lies in a patcher decides.
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous) {
        bool decided = false;
        t_project *p = project_of(c->e_object, &decided);
        // A patcher without a project decides too, with null as the answer. The outer events are
        // then not asked, so such a patcher never borrows the project of an enclosing event.
        if (decided)
            return reinterpret_cast<object *>(p);
    }
    return nullptr;
}

long project_event_getsearchpath(object *x, long *count, short **paths)
{
    return project_getsearchpath(reinterpret_cast<t_project *>(x), count, paths);
}

} // extern "C"
