/*
** File look-up by name along the search order: full names, the collective being loaded, projects, open
** collectives (normal entries before the disk, low-priority ones after it), the folder of the patcher behind
** the current event, the default list, the fast cache, the search list when complete search is on, and the
** support list; suffix completion for names without a suffix of the requested types. Invariants: a failed
** look-up leaves the caller's name as it was given; the temporary default switch is always undone.
*/
#include "files/files.h"
#include "files/files_private.h"
#include "files/paths/paths_private.h"
#include "files/search/search_private.h"
#include "files/collectives/collectives.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cassert>
#include <cstring>

namespace {

using files_private::TYPE_BINARY;
using files_private::TYPE_TEXT;

const size_t k_cachename = 512; // the fast cache's name buffer

std::atomic<long> g_collexclusive{0};
std::atomic<long> g_completesearch{0};

bool locate_type_in(t_fourcc type, const t_fourcc *typelist, short count)
{
    if (!typelist || count <= 0)
        return true;
    for (short i = 0; i < count; i++)
        if (typelist[i] == type)
            return true;
    return false;
}

bool has_types(const t_fourcc *typelist, short count)
{
    return typelist && count > 0;
}

// The length of a name in a buffer of MAX_PATH_CHARS bytes; -1 when it is not terminated within it.
using files_private::name_length;

void set_name(char *name, const char *value)
{
    size_t n = std::strlen(value); // every value here is terminated within its own buffer
    if (n > MAX_PATH_CHARS - 1)
        n = MAX_PATH_CHARS - 1;
    std::memmove(name, value, n);
    name[n] = 0;
}

// Suffix completion: the name followed by each appendable suffix of each type, in order, until probe
// accepts one; the name then holds the completed name.
template <typename Probe>
bool complete(char *name, const t_fourcc *typelist, short count, Probe probe)
{
    if (!has_types(typelist, count))
        return false;
    long len = name_length(name);
    if (len <= 0)
        return false;
    char suffix[FILEFORMAT_MAX_SUFFIX];
    fileformat_typesuffix(name, suffix, typelist, count);
    if (*suffix)
        return false; // it already ends with a suffix of one of the types
    char candidate[MAX_PATH_CHARS];
    for (short i = 0; i < count; i++) {
        symbol *suffixes[FILEFORMAT_MAX_TYPESUFFIXES];
        long n = 0;
        fileformat_typetosuffix(typelist[i], suffixes, &n);
        for (long j = 0; j < n && j < FILEFORMAT_MAX_TYPESUFFIXES; j++) {
            if (!fileformat_subok(suffixes[j]))
                continue;
            size_t sl = std::strlen(suffixes[j]->s_name);
            if (size_t(len) + sl >= MAX_PATH_CHARS)
                continue;
            std::memcpy(candidate, name, size_t(len));
            std::memcpy(candidate + len, suffixes[j]->s_name, sl + 1);
            if (probe(candidate)) {
                set_name(name, candidate);
                return true;
            }
        }
    }
    return false;
}

// A file in a folder, as path_findfile describes; with follow, an alias is resolved and name receives the
// target's name.
short locate_find_in(char *name, short folder, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
              t_fourcc creator, short count, short follow)
{
    t_fileinfo info;
    if (!name || !*name || path_extendedfileinfo(name, folder, &info, typelist, count, 0))
        return -1;
    short where = folder;
    char target[MAX_PATH_CHARS];
    bool resolved = false;
    if (info.flags & PATH_FILEINFO_ALIAS) {
        if (!follow)
            return -1;
        set_name(target, name);
        if (path_resolvefile(target, folder, &where) ||
            path_extendedfileinfo(target, where, &info, typelist, count, 0))
            return -1;
        resolved = true;
    }
    if (creator && info.creator != creator)
        return -1;
    if (!locate_type_in(info.type, typelist, count))
        return -1;
    *outpath = where;
    *outtype = info.type;
    if (resolved)
        set_name(name, target);
    return 0;
}

struct CollHit {
    bool found = false;
    short vol = 0;
    t_fourcc type = 0;
};

// The open collectives: 1 a normal entry, 2 a low-priority one, 0 none.
int coll_locate(const char *name, const t_fourcc *typelist, short count, CollHit *hit)
{
    if (!name || !*name)
        return 0;
    short vol = 0;
    t_fourcc type = 0;
    long low = 0;
    if (g_files_collsearchseams.locate(name, &vol, &type, typelist, count, &low))
        return 0;
    hit->found = true;
    hit->vol = vol;
    hit->type = type;
    return low ? 2 : 1;
}

short answer(const CollHit &hit, short *outpath, t_fourcc *outtype)
{
    *outpath = hit.vol;
    *outtype = hit.type;
    return 0;
}

// The collective whose patcher the current event is building: the name, then the name completed with a
// suffix of the types. An entry marked low priority is not taken here: it loses to a file of the same name
// on disk, and the ordinary search comes back to it when there is none.
bool in_loading_collective(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short count)
{
    short vol = g_files_collsearchseams.loadingvolume();
    if (vol <= 0)
        return false;
    short where = 0;
    t_fourcc type = 0;
    long low = 0;
    if (!xpcoll_filesearch(name, vol, &where, &type, typelist, count, &low)) {
        if (low)
            return false;
        *outpath = where;
        *outtype = type;
        return true;
    }
    bool lowfound = false;
    return complete(name, typelist, count, [&](const char *candidate) {
        if (lowfound || xpcoll_filesearch(candidate, vol, &where, &type, typelist, count, &low))
            return false;
        if (low) {
            lowfound = true; // once one is low priority, no other suffix is tried
            return false;
        }
        *outpath = where;
        *outtype = type;
        return true;
    });
}

using files_private::current_project;

// The folder of the top-level patcher of the innermost event context whose object has one, or 0.
short patcher_folder()
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous) {
        object *o = c->e_object;
        if (!o || o->o_magic != OB_MAGIC)
            continue;
        if (short p = g_files_patcherseams.toppatcher_path(o))
            return p;
    }
    return 0;
}

// Restores the default list on every way out of the scope that switched it.
class DefaultSwitch {
public:
    explicit DefaultSwitch(short path) { active_ = search_default_push(path, &saved_); }
    ~DefaultSwitch()
    {
        if (active_)
            search_default_pop(saved_);
    }
    DefaultSwitch(const DefaultSwitch &) = delete;
    DefaultSwitch &operator=(const DefaultSwitch &) = delete;
    bool active() const { return active_; }

private:
    t_pathlink *saved_ = nullptr;
    bool active_ = false;
};

short search_lists(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, t_fourcc creator,
                   short count, short follow)
{
    char copy[MAX_PATH_CHARS];
    set_name(copy, name);
    if (!path_searchfilelist(path_defaultlist(), copy, outpath, outtype, typelist, creator, count, follow) ||
        !path_searchfilelist(path_searchlist(), copy, outpath, outtype, typelist, creator, count, follow))
        return 0;
    return -1;
}

// The list searched by name and then, with types, completed.
bool list_with_completion(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, short count)
{
    if (!path_searchfilelist(list, name, outpath, outtype, typelist, 0, count, 1))
        return true;
    return has_types(typelist, count) && !path_pathlistextendedsearch(list, name, outpath, outtype, typelist, count);
}

bool last_folder_name(short path, char *out)
{
    char full[MAX_PATH_CHARS];
    if (path_topotentialname(path, "", full, 0))
        return false;
    path_lastname(full, out);
    return true;
}

} // namespace

extern "C" {

void locatefile_conformname(char *name)
{
    long len = name ? name_length(name) : -1;
    if (len <= 0)
        return;
    char *conf = nullptr;
    long size = 0;
    if (!plixstring_conform(name, len, &conf, &size) || !conf)
        return;
    // Composition never lengthens a name; a result that does not fit leaves the name as it was.
    if (strnlen(conf, MAX_PATH_CHARS) < MAX_PATH_CHARS)
        set_name(name, conf);
    sysmem_freeptr(conf);
}

void locatefile_setcollectiveexclusive(long on)
{
    g_collexclusive = on ? 1 : 0;
}

long locatefile_getcollectiveexclusive(void)
{
    return g_collexclusive;
}

void locatefile_setcompletesearch(long on)
{
    g_completesearch = on ? 1 : 0;
}

long locatefile_getcompletesearch(void)
{
    return g_completesearch;
}

short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short count)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return 1;
    char given[MAX_PATH_CHARS];
    set_name(given, name);
    locatefile_conformname(name);
    if (in_loading_collective(name, outpath, outtype, typelist, count))
        return 0;
    short r;
    if (object *project = current_project())
        r = g_files_projectseams.locatefile(project, name, outpath, outtype, typelist, count, 0) ? 1 : 0;
    else
        r = locatefile_extended_flags_internal(name, outpath, outtype, typelist, count, 0);
    if (r)
        set_name(name, given);
    return r;
}

short locatefile_extended_flags(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short count, long flags)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return 1;
    char given[MAX_PATH_CHARS];
    set_name(given, name);
    locatefile_conformname(name);
    short r;
    object *project = !(flags & LOCATEFILE_SUPPORTONLY) && !g_collexclusive ? current_project() : nullptr;
    if (project)
        r = g_files_projectseams.locatefile(project, name, outpath, outtype, typelist, count, flags) ? 1 : 0;
    else
        r = locatefile_extended_flags_internal(name, outpath, outtype, typelist, count, flags);
    if (r)
        set_name(name, given);
    return r;
}

short locatefile_extended_flags_internal(char *name, short *outpath, t_fourcc *outtype,
                                         const t_fourcc *typelist, short count, long flags)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return 1;
    // 1. A full or relative name resolves directly.
    char copy[MAX_PATH_CHARS];
    set_name(copy, name);
    auto fail = [&]() -> short {
        set_name(name, copy);
        return 1;
    };
    char fullpath = 0;
    bool seps = path_namehasseparators(name, &fullpath) != 0;
    if (seps && !path_searchpathname(name, outpath, outtype, typelist, 0, count))
        return 0;
    // 2. Other names with separators are looked for under their last name.
    bool waspath = false;
    if (seps && name[0] != ':' && std::strncmp(name, "./", 2) && std::strncmp(name, ".\\", 2)) {
        char last[MAX_PATH_CHARS];
        path_namefrompathname(name, last);
        set_name(name, last);
        waspath = true;
        if (!*name)
            return fail();
    }
    // 3. The open collectives; a low-priority entry waits for the disk.
    bool colls = !(flags & LOCATEFILE_NOCOLLECTIVES);
    CollHit low;
    if (colls) {
        CollHit hit;
        int kind = coll_locate(name, typelist, count, &hit);
        if (kind == 1)
            return answer(hit, outpath, outtype);
        if (kind == 2)
            low = hit;
    }
    // 4. A name given with a path is not searched for elsewhere.
    if (waspath)
        return fail();
    // 5. Suffix completion in the collectives: normal entries only.
    if (colls && complete(name, typelist, count, [&](const char *candidate) {
            CollHit hit;
            if (coll_locate(candidate, typelist, count, &hit) != 1)
                return false;
            answer(hit, outpath, outtype);
            return true;
        }))
        return 0;
    // 6. The search folders, unless only support files are wanted or the collectives are exclusive.
    if (!(flags & LOCATEFILE_SUPPORTONLY) && !g_collexclusive) {
        // 7. The folder of the patcher behind the event, then the default list. The switch changes a
        // process-wide list: only the main thread makes it.
        if (!(flags & LOCATEFILE_NOPATCHERFOLDER) && systhread_ismainthread()) {
            short folder = patcher_folder();
            if (folder < 0 && folder != path_getdefault()) {
                DefaultSwitch sw(folder);
                if (sw.active() && !path_locatefile_defaultsearchpath(name, outpath, outtype, typelist, count))
                    return 0;
            }
        }
        if (!path_locatefile_defaultsearchpath(name, outpath, outtype, typelist, count))
            return 0;
        // 8. The fast cache.
        if (t_pathcache_fast *cache = path_getcache()) {
            size_t len = std::strlen(name);
            if (len < k_cachename) {
                char buf[k_cachename];
                std::memcpy(buf, name, len + 1);
                short where = 0;
                t_fourcc type = 0;
                if (!pathcache_fast_locatefile(cache, buf, &where, &type, typelist, count)) {
                    buf[k_cachename - 1] = 0;
                    set_name(name, buf);
                    *outpath = where;
                    *outtype = type;
                    return 0;
                }
            }
        }
        // 9. The search list on disk, only when asked for.
        if (g_completesearch && list_with_completion(path_searchlist(), name, outpath, outtype, typelist, count))
            return 0;
        // 10. Else the low-priority collective entry found in step 3.
        if (low.found)
            return answer(low, outpath, outtype);
        return fail();
    }
    // 11. Support files only, or a standalone that searches its collectives alone.
    if (low.found)
        return answer(low, outpath, outtype);
    if (list_with_completion(path_supportlist(), name, outpath, outtype, typelist, count))
        return 0;
    error("%s: no such file in collective", name);
    return fail();
}

short locatefile(const char *name, short *outpath, short *binary)
{
    if (!name || !outpath || !binary || name_length(name) <= 0)
        return 1;
    CollHit hit;
    if (coll_locate(name, nullptr, 0, &hit)) {
        *outpath = hit.vol;
        *binary = hit.type == TYPE_BINARY ? 1 : 0;
        return 0;
    }
    if (g_collexclusive) {
        error("%s: can't find in collective", name);
        return 1;
    }
    char copy[MAX_PATH_CHARS];
    set_name(copy, name);
    const t_fourcc types[2] = {TYPE_BINARY, TYPE_TEXT};
    t_fourcc type = 0;
    if (search_lists(copy, outpath, &type, types, 0, 2, 0))
        return 1;
    *binary = type == TYPE_BINARY ? 1 : 0;
    return 0;
}

short locatefiletype(const char *name, short *outpath, t_fourcc type, t_fourcc creator)
{
    if (!name || !outpath || name_length(name) <= 0)
        return 1;
    const t_fourcc *typelist = type ? &type : nullptr;
    short count = type ? 1 : 0;
    CollHit hit, low;
    int kind = coll_locate(name, typelist, count, &hit);
    if (kind == 1) {
        *outpath = hit.vol;
        return 0;
    }
    if (kind == 2)
        low = hit;
    if (!g_collexclusive) {
        char copy[MAX_PATH_CHARS];
        set_name(copy, name);
        t_fourcc found = 0;
        if (!search_lists(copy, outpath, &found, typelist, creator, count, 0))
            return 0;
    }
    if (low.found) {
        *outpath = low.vol;
        return 0;
    }
    return 1;
}

short locateanyfile(const char *name, char *foundname, short *outpath)
{
    if (!name || !foundname || !outpath || name_length(name) <= 0)
        return 1;
    char buf[MAX_PATH_CHARS];
    set_name(buf, name);
    if (path_namehasseparators(name, nullptr)) {
        short where = 0;
        if (!path_resolvefile(buf, 0, &where)) {
            set_name(foundname, buf);
            *outpath = where;
            return 0;
        }
        path_namefrompathname(name, buf);
        if (!*buf)
            return 1;
    }
    t_fourcc type = 0;
    if (search_lists(buf, outpath, &type, nullptr, 0, 0, 1))
        return 1;
    set_name(foundname, buf);
    return 0;
}

short locatefilelist(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short count)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return 1;
    return search_lists(name, outpath, outtype, typelist, 0, count, 0) ? 1 : 0;
}

short locatefile_pathlist(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, short count)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return 1;
    if (path_namehasseparators(name, nullptr) && !path_searchpathname(name, outpath, outtype, typelist, 0, count))
        return 0;
    CollHit hit, low;
    int kind = coll_locate(name, typelist, count, &hit);
    if (kind == 1)
        return answer(hit, outpath, outtype);
    if (kind == 2)
        low = hit;
    if (g_collexclusive) {
        if (low.found)
            return answer(low, outpath, outtype);
        error("%s: no such file in collective", name);
        return 1;
    }
    if (!path_searchfilelist(list, name, outpath, outtype, typelist, 0, count, 1))
        return 0;
    if (low.found)
        return answer(low, outpath, outtype);
    return 1;
}

short path_locatefile_defaultsearchpath(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                        short count)
{
    if (!name || !outpath || !outtype)
        return -1;
    return list_with_completion(path_defaultlist(), name, outpath, outtype, typelist, count) ? 0 : -1;
}

short path_resolvefile(char *name, short path, short *outpath)
{
    return path_resolvefile_pack(name, path, outpath, 1);
}

short path_resolvefile_pack(char *name, short path, short *outpath, short packagesasfiles)
{
    if (!name || !outpath || name_length(name) < 0)
        return -1;
    t_fileref f;
    if (paths_fileref_at(path, name, &f, 0))
        return -1;
    short isfolder = 0, wasalias = 0;
    if (fileref_resolvealias(&f, 1, &isfolder, &wasalias))
        return -1;
    if (wasalias) {
        // The target's own name and folder, not the alias's.
        f.f_name = nullptr;
        f.f_folder = nullptr;
        f.f_parent = 0;
    }
    bool folder = (f.f_flags & FILEREF_FOLDER) != 0;
    if (folder && !(packagesasfiles && fileref_ispackage(&f))) {
        t_pathobject p;
        if (pathobject_fromfsref(&p, &f.f_ref))
            return -1;
        short id = pathobject_genpath_dir(&p);
        if (!id)
            return -1;
        *outpath = id;
        *name = 0;
        return 0;
    }
    char last[MAX_PATH_CHARS];
    if (fileref_getname(&f, last))
        return -1;
    short parent = fileref_getparentpath(&f);
    if (!parent)
        return -1;
    *outpath = parent;
    set_name(name, last);
    return 0;
}

short path_absolutepath(symbol **out, const char *name, const t_fourcc *typelist, short count)
{
    if (!out || !name || name_length(name) <= 0)
        return -1;
    char buf[MAX_PATH_CHARS], full[MAX_PATH_CHARS];
    set_name(buf, name);
    short path = 0;
    t_fourcc type = 0;
    if (!locatefile_extended(buf, &path, &type, typelist, count) && !path_topotentialname(path, buf, full, 0)) {
        *out = gensym(full);
        return 0;
    }
    if (!nameinpath(name, &path) && !path_topotentialname(path, "", full, 0)) {
        *out = gensym(full);
        return 0;
    }
    char file[MAX_PATH_CHARS];
    if (!path_frompathname(name, &path, file) && !path_topotentialname(path, file, full, 0)) {
        *out = gensym(full);
        return 0;
    }
    return -1;
}

short nameinpath(const char *name, short *outpath)
{
    if (!name || !*name || !outpath)
        return -1;
    char last[MAX_PATH_CHARS];
    search_listread hold;
    for (t_pathlink *n = *path_searchlist(); n; n = n->l_next)
        if (last_folder_name(n->l_path, last) && !std::strcmp(last, name)) {
            *outpath = n->l_path;
            return 0;
        }
    return -1;
}

short path_nameinpath(const char *name, short folder, short *outpath)
{
    if (!name || !*name || !outpath)
        return -1;
    char last[MAX_PATH_CHARS];
    search_listread hold;
    for (t_pathlink *n = *path_searchlist(); n; n = n->l_next)
        if ((n->l_path == folder || n->l_parent == folder) && last_folder_name(n->l_path, last) &&
            !std::strcmp(last, name)) {
            *outpath = n->l_path;
            return 0;
        }
    return -1;
}

short path_sysnameinpath(const char *name, short *outpath)
{
    if (!name || !*name || !outpath)
        return -1;
    short support = path_getsupportpath();
    short app = path_getapppath();
    short id = 0;
    if (support && !path_getpath(support, name, &id)) {
        *outpath = id;
        return 0;
    }
    if (app && !path_getpath(app, name, &id)) {
        *outpath = id;
        return 0;
    }
    short sub = 0;
    if (support && !path_getpath(support, "support", &sub) && !path_nameinpath(name, sub, outpath))
        return 0;
    return nameinpath(name, outpath);
}

short updatepath_pathhaschanged(const char *name, short path)
{
    if (!name)
        return 0;
    char buf[MAX_PATH_CHARS];
    size_t n = strnlen(name, 511);
    std::memcpy(buf, name, n);
    buf[n] = 0;
    char before[MAX_PATH_CHARS];
    std::memcpy(before, buf, n + 1);
    short where = 0;
    t_fourcc type = 0;
    if (locatefile_extended_flags(buf, &where, &type, nullptr, 0, LOCATEFILE_NOCOLLECTIVES))
        return 0;
    return where != path || std::strcmp(buf, before) ? where : 0;
}

long path_getsearchpath_forcontext(long *count, short **paths)
{
    if (!count || !paths)
        return 0;
    *count = 0;
    *paths = nullptr;
    if (g_files_collsearchseams.loadingvolume() > 0) {
        short temp = g_files_collsearchseams.loadingtempfolder();
        if (!temp)
            return 0;
        short *array = reinterpret_cast<short *>(sysmem_newptr(sizeof(short)));
        if (!array)
            return 0;
        array[0] = temp;
        *paths = array;
        *count = 1;
        return 1;
    }
    object *project = current_project();
    if (project) {
        long n = 0;
        short *array = nullptr;
        g_files_projectseams.getsearchpath(project, &n, &array);
        if (n > 0 && array) {
            *count = n;
            *paths = array;
            return n;
        }
        if (array)
            sysmem_freeptr(array);
    }
    return 0;
}

short path_searchpathname(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                          t_fourcc creator, short count)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return -1;
    char full = 0;
    if (!path_namehasseparators(name, &full))
        return -1;
    // A name that is neither absolute nor explicitly relative is taken relative to the application folder.
    char buf[MAX_PATH_CHARS];
    if (!full && name[0] != '/') {
        if (std::strlen(name) + 2 >= MAX_PATH_CHARS)
            return -1;
        buf[0] = '.';
        buf[1] = '/';
        set_name(buf + 2, name);
    } else {
        set_name(buf, name);
    }
    short where = 0;
    if (path_resolvefile(buf, 0, &where))
        return -1;
    t_fileinfo info;
    if (!*buf || path_extendedfileinfo(buf, where, &info, typelist, count, 0))
        return -1;
    if (creator && info.creator != creator)
        return -1;
    if (!locate_type_in(info.type, typelist, count))
        return -1;
    *outpath = where;
    *outtype = info.type;
    set_name(name, buf);
    return 0;
}

short path_findfile(const char *name, short folder, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                    t_fourcc creator, short count, short followaliases)
{
    if (!name || !outpath || !outtype || name_length(name) <= 0)
        return -1;
    char buf[MAX_PATH_CHARS];
    set_name(buf, name);
    return locate_find_in(buf, folder, outpath, outtype, typelist, creator, count, followaliases);
}

short path_searchfilelist(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, t_fourcc creator, short count, short followaliases)
{
    if (!list || !name || !outpath || !outtype || name_length(name) <= 0)
        return -1;
    search_listread hold;
    for (t_pathlink *n = *list; n; n = n->l_next)
        if (!locate_find_in(name, n->l_path, outpath, outtype, typelist, creator, count, followaliases))
            return 0;
    return -1;
}

short path_pathlistextendedsearch(t_pathlink **list, char *name, short *outpath, t_fourcc *outtype,
                                  const t_fourcc *typelist, short count)
{
    if (!list || !name || !outpath || !outtype)
        return -1;
    // The search works on the candidate itself: a link it follows leaves the target's name there, which is
    // the name that belongs with the target's folder.
    return complete(name, typelist, count, [&](char *candidate) {
        return !path_searchfilelist(list, candidate, outpath, outtype, nullptr, 0, 0, 1);
    }) ? 0 : -1;
}

short path_xpcollextendedsearch(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short count)
{
    if (!name || !outpath || !outtype)
        return -1;
    return complete(name, typelist, count, [&](const char *candidate) {
        CollHit hit;
        if (!coll_locate(candidate, typelist, count, &hit))
            return false;
        answer(hit, outpath, outtype);
        return true;
    }) ? 0 : -1;
}

} // extern "C"
