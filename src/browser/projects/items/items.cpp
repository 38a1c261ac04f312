/*
** Project items: making, locating, filing, finding, removing, freeing and opening the item records (see
** projectitems.h). Invariants: a filed item is in exactly one category dictionary (by reference) and in the
** project's lower-case index under its lower-case name; an item is freed only here, after it left both, and
** its "delete" goes out after it is gone; the index makes a look-up by name a hash look-up whatever the
** number of items.
*/
#include "browser/projects/items/projectitems.h"

#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "files/dialogs/typelist.h"
#include "files/formats/fileformat.h"
#include "files/kinds/kinds.h"
#include "files/load/load.h"
#include "files/load/seams.h"
#include "files/usage/usage.h"
#include "files/watch/filewatcher.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The lower-case index of each project's items (main thread).
using Index = std::unordered_map<std::string, t_projectitem *>;
std::unordered_map<const t_project *, Index> s_index;

std::string lowered(const char *s)
{
    std::string out = s ? s : "";
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

void fill_lower(t_projectitem *item)
{
    std::string l = lowered(item->name->s_name);
    assert(l.size() <= PROJECT_ITEMNAME_MAX);
    std::memcpy(item->lowername, l.c_str(), l.size() + 1);
}

void set_kind(t_projectitem *item, const char *kind)
{
    const char *k = kind && kind[0] ? kind : "file";
    std::snprintf(item->kind, sizeof item->kind, "%s", k);
}

t_dictionary *category_dict(t_project *x, symbol *category)
{
    if (!x || !x->p_contents || !category)
        return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_getdictionary(x->p_contents, category, reinterpret_cast<object **>(&d)) || !d) {
        post("dictionary: bad catagory requested (%s)\n", category->s_name);
        return nullptr;
    }
    return d;
}

symbol *category_of(const t_projectitem *item)
{
    t_project_category *c = project_category_forkind(gensym(item->kind));
    return c ? c->c_name : nullptr;
}

t_projectitem *item_in(t_dictionary *d, symbol *name)
{
    object *o = nullptr;
    if (!d || !name || dictionary_getobject(d, name, &o))
        return nullptr;
    return reinterpret_cast<t_projectitem *>(o);
}

// Takes the item out of its category and the index (nothing when it is in neither).
void unfile(t_project *x, t_projectitem *item)
{
    if (symbol *cat = category_of(item)) {
        t_dictionary *d = nullptr;
        if (x->p_contents && !dictionary_getdictionary(x->p_contents, cat, reinterpret_cast<object **>(&d)) && d &&
            item_in(d, item->name) == item)
            dictionary_chuckentry(d, item->name);
    }
    auto it = s_index.find(x);
    if (it != s_index.end()) {
        auto e = it->second.find(item->lowername);
        if (e != it->second.end() && e->second == item)
            it->second.erase(e);
        if (it->second.empty())
            s_index.erase(it);
    }
}

// The types of a kind (none for "file"), to free with release().
struct KindTypes {
    long count = 0;
    t_fourcc *types = nullptr;
    char alloc = 0;
    explicit KindTypes(const char *kind)
    {
        if (!kind || !std::strcmp(kind, "file") ||
            filekind_getfiletypes(gensym(kind), &count, &types, &alloc) != 0) {
            count = 0;
            types = nullptr;
            alloc = 0;
        }
    }
    ~KindTypes()
    {
        if (alloc && types)
            sysmem_freeptr(types);
    }
    KindTypes(const KindTypes &) = delete;
    KindTypes &operator=(const KindTypes &) = delete;
};

struct Gone {
    symbol *name;
};

long forget_parent(t_project *, t_projectitem *item, symbol *, void *data)
{
    auto *g = static_cast<Gone *>(data);
    if (!item->parents)
        return PROJECT_ITER_CONTINUE;
    void *found = nullptr;
    if (hashtab_lookup(item->parents, g->name, reinterpret_cast<object **>(&found)))
        return PROJECT_ITER_CONTINUE;
    hashtab_chuckkey(item->parents, g->name);
    if (hashtab_getsize(item->parents) > 0)
        return PROJECT_ITER_CONTINUE;
    object_free(item->parents);
    item->parents = nullptr;
    return item->explicit_ ? PROJECT_ITER_CONTINUE : PROJECT_ITER_FREE;
}

} // namespace

extern "C" {

void project_items_tellgone(t_project *x, symbol *name)
{
    Gone g{name};
    project_iterate_specs(x, forget_parent, &g);
}

t_projectitem *project_init_dataspec(symbol *name, symbol *kind, long explicit_, long local, long toplevel,
                                     short pinned)
{
    if (!name || !name->s_name[0] || std::strlen(name->s_name) > PROJECT_ITEMNAME_MAX)
        return nullptr;
    auto *item = reinterpret_cast<t_projectitem *>(sysmem_newptrclear(sizeof(t_projectitem)));
    if (!item)
        return nullptr;
    item->name = name;
    item->explicit_ = explicit_ ? 1 : 0;
    item->local = local ? 1 : 0;
    item->toplevel = toplevel ? 1 : 0;
    item->pinned = pinned;
    symbol *k = kind && kind->s_name[0] ? kind : nullptr;
    if (!k && filekind_getname_fromfilename(name->s_name, 0, &k))
        k = nullptr;
    set_kind(item, k ? k->s_name : nullptr);
    fill_lower(item);
    return item;
}

long project_locate_dataspec(t_project *x, t_projectitem *item, char *name, short *folder, long *local)
{
    if (!x || !item || !name || !folder)
        return -1;
    std::snprintf(name, MAX_PATH_CHARS, "%s", item->name->s_name);
    *folder = 0;
    if (item->pinned == PROJECT_EMBEDDED) {
        if (item->embedded) {
            *folder = PROJECT_EMBEDDED;
            return 0;
        }
        return -1;
    }
    if (item->watcher && item->watcher->path) {
        *folder = item->watcher->path;
        return 0;
    }
    if (item->pinned && path_exists(item->pinned, name)) {
        *folder = item->pinned;
        return 0;
    }
    KindTypes kt(item->kind);
    const t_fourcc *types = kt.types;
    short count = short(kt.count);
    short where = 0;
    t_fourcc type = 0;
    if (item->local) {
        if (!project_doresolvefile(x, name, &where, &type, types, count, 1)) {
            item->pinned = 0;
            *folder = where;
            return 0;
        }
        long found_local = local ? *local : 1;
        if (!project_locatefile_flags(x, name, &where, &type, types, count, &found_local, 0)) {
            item->pinned = found_local ? where : 0;
            if (local)
                *local = found_local;
            *folder = where;
            return 0;
        }
        return -1;
    }
    long global = 0;
    long r = project_locatefile_flags(x, name, &where, &type, types, count, &global, 0);
    if (local)
        *local = global;
    if (r)
        return -1;
    *folder = where;
    return 0;
}

t_projectitem *project_create_dataspec(t_project *x, symbol *name, symbol *kind, long explicit_, long local,
                                       long toplevel, short pinned)
{
    t_projectitem *item = project_init_dataspec(name, kind, explicit_, local, toplevel, pinned);
    if (!item || !x)
        return item;
    char found[MAX_PATH_CHARS];
    short folder = 0;
    long wanted = item->local;
    if (project_locate_dataspec(x, item, found, &folder, &wanted)) {
        set_kind(item, kind ? kind->s_name : nullptr);
        item->missing = 1;
        return item;
    }
    if (!project_is_device(x) && folder > 0) {
        sysmem_freeptr(item);
        return nullptr;
    }
    if (folder != item->pinned)
        item->pinned = 0;
    if (std::strcmp(found, item->name->s_name) && std::strlen(found) <= PROJECT_ITEMNAME_MAX) {
        item->name = gensym(found);
        fill_lower(item);
    }
    symbol *k = nullptr;
    if (folder != PROJECT_EMBEDDED && !filekind_getname(found, folder, &k) && k)
        set_kind(item, k->s_name);
    if ((wanted ? 1 : 0) != item->local) {
        item->localchanged = 1;
        item->local = wanted ? 1 : 0;
    }
    item->missing = 0;
    return item;
}

t_projectitem *project_create_dataspec_forfile(t_project *x, symbol *name, short folder, long explicit_, long local,
                                               long toplevel, short pinned)
{
    if (folder > 0 && folder != PROJECT_EMBEDDED)
        return nullptr;
    if (folder == 0)
        return project_create_dataspec(x, name, nullptr, explicit_, local, toplevel, pinned);
    if (!name || !path_exists(folder, name->s_name))
        return nullptr;
    symbol *k = nullptr;
    if (filekind_getname(name->s_name, folder, &k))
        k = nullptr;
    return project_init_dataspec(name, k, explicit_, local, toplevel, pinned);
}

t_projectitem *project_create_dataspec_forjpatcher(t_project *x, object *patcher)
{
    if (!x || !patcher)
        return nullptr;
    t_projectitem *item = project_init_dataspec(x->p_name, gensym("patcher"), 1, 1, 1, PROJECT_EMBEDDED);
    if (!item)
        return nullptr;
    item->openpatcher = patcher;
    item->embedded = patcher;
    x->p_openpatchers++;
    return item;
}

long project_dataspec_topath(t_project *x, t_projectitem *item, t_project_fileref *out, char *name)
{
    if (!item || !out || !name)
        return -1;
    short folder = 0;
    if (project_locate_dataspec(x, item, name, &folder, nullptr)) {
        std::snprintf(name, MAX_PATH_CHARS, "%s", item->name->s_name);
        folder = 0;
    }
    out->r_name = name;
    out->r_reserved = 0;
    out->r_folder = folder;
    return 0;
}

long project_add_dataspec(t_project *x, t_projectitem *item)
{
    if (!x || !item)
        return -1;
    symbol *cat = category_of(item);
    if (!cat)
        return -1;
    t_dictionary *d = category_dict(x, cat);
    if (!d)
        return -1;
    if (dictionary_appendobject_flags(d, item->name, reinterpret_cast<object *>(item), DICTIONARY_FLAG_REF))
        return -1;
    s_index[x][item->lowername] = item;
    char name[MAX_PATH_CHARS];
    t_project_fileref ref;
    project_dataspec_topath(x, item, &ref, name);
    project_watch_dataspec_forfile(x, item, ref.r_folder);
    object_notify(x, gensym("add"), &ref);
    return 0;
}

void project_free_dataspec(t_project *x, t_projectitem *item)
{
    if (!x || !item)
        return;
    unfile(x, item);
    char name[MAX_PATH_CHARS];
    t_project_fileref ref;
    project_dataspec_topath(x, item, &ref, name);
    if (item->watcher)
        object_free(item->watcher);
    item->watcher = nullptr;
    if (item->parents)
        object_free(item->parents);
    item->parents = nullptr;
    if (item->openpatcher) {
        object *p = item->openpatcher;
        item->openpatcher = nullptr;
        object_detach_byptr(x, p);
        if (p != item->embedded)
            object_method(p, gensym("wclose"));
        x->p_openpatchers--;
        if (x->p_autoorganize && !x->p_freeing)
            project_organize(x, 0);
    }
    sysmem_freeptr(item);
    object_notify(x, gensym("delete"), &ref);
}

void project_delete_dataspec(t_project *x, t_projectitem *item, long force)
{
    if (!x || !item)
        return;
    symbol *name = item->name;
    if (!force && item->parents && hashtab_getsize(item->parents) > 0) {
        item->explicit_ = 0;
        project_items_tellgone(x, name);
        return;
    }
    unfile(x, item);
    project_items_tellgone(x, name);
    project_free_dataspec(x, item);
}

long project_iterate_specs(t_project *x, project_itemfn fn, void *data)
{
    if (!x || !fn || !x->p_contents)
        return 0;
    for (long c = 0;; c++) {
        t_project_category *cat = project_category_getindex(c);
        if (!cat)
            break;
        t_dictionary *d = nullptr;
        if (dictionary_getdictionary(x->p_contents, cat->c_name, reinterpret_cast<object **>(&d)) || !d)
            continue;
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(d, &n, &keys) || !keys)
            continue;
        std::vector<symbol *> names(keys, keys + n);
        dictionary_freekeys(d, n, keys);
        for (long i = long(names.size()) - 1; i >= 0; i--) {
            t_projectitem *item = item_in(d, names[size_t(i)]);
            if (!item)
                continue; // gone while walking
            long r = fn(x, item, cat->c_name, data);
            if (r == PROJECT_ITER_STOP)
                return -1;
            if (r == PROJECT_ITER_FREE) {
                unfile(x, item);
                project_free_dataspec(x, item);
            }
        }
    }
    return 0;
}

t_projectitem *project_spec_from_cat_item_impl(t_project *x, symbol *category, symbol *name, long ignorecase)
{
    if (!x || !category || !name)
        return nullptr;
    t_dictionary *d = category_dict(x, category);
    if (!d)
        return nullptr;
    if (t_projectitem *item = item_in(d, name))
        return item;
    if (!ignorecase)
        return nullptr;
    auto it = s_index.find(x);
    if (it == s_index.end())
        return nullptr;
    auto e = it->second.find(lowered(name->s_name));
    if (e == it->second.end() || item_in(d, e->second->name) != e->second)
        return nullptr;
    return e->second;
}

t_projectitem *project_finditem(t_project *x, const char *name)
{
    if (!x || !name || !name[0])
        return nullptr;
    auto it = s_index.find(x);
    if (it == s_index.end())
        return nullptr;
    auto e = it->second.find(lowered(name));
    return e == it->second.end() ? nullptr : e->second;
}

long project_itemname_is_unique(t_project *x, symbol *name, t_projectitem **out)
{
    t_projectitem *item = name ? project_finditem(x, name->s_name) : nullptr;
    if (out)
        *out = item;
    return item ? 0 : 1;
}

long project_spec_ispatcher(const t_projectitem *item)
{
    return item && (!std::strcmp(item->kind, "patcher") || !std::strcmp(item->kind, "helpfile"));
}

long project_itemcount(t_project *x)
{
    auto it = s_index.find(x);
    return it == s_index.end() ? 0 : long(it->second.size());
}

void project_items_freeall(t_project *x)
{
    if (!x)
        return;
    project_iterate_specs(x, [](t_project *, t_projectitem *, symbol *, void *) -> long { return PROJECT_ITER_FREE; },
                          nullptr);
    s_index.erase(x);
}

long project_open_dataspec_vis(t_project *x, t_projectitem *item, long show)
{
    if (!x || !item)
        return 0;
    if (item->openpatcher) {
        object_method(item->openpatcher, gensym("front"));
        return 1;
    }
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, reinterpret_cast<object *>(x));
    long answer = 0;
    object *patcher = nullptr;
    char name[MAX_PATH_CHARS];
    short folder = 0;
    if (project_locate_dataspec(x, item, name, &folder, nullptr)) {
        eventcontext_end();
        return 0;
    }
    if (item->pinned != PROJECT_EMBEDDED) {
        t_fourcc type = 0;
        if (!fileformat_filetype(name, folder, &type, nullptr, 0, 1))
            type = 0;
        t_fourcc types[TYPELIST_MAX];
        short n = 0;
        typelist_make(types, TYPELIST_PATCHERS | TYPELIST_DEVICES | TYPELIST_SNIPPETS, &n);
        if (!typelist_included(type, types, n)) {
            answer = g_files_editorseams.openfile(name, folder) == 0;
            eventcontext_end();
            return answer;
        }
        patcher = static_cast<object *>(fileload(name, folder));
        if (!patcher) {
            eventcontext_end();
            return 1;
        }
        recent_add(name, folder, type, 0);
    } else {
        patcher = item->embedded;
    }
    if (patcher) {
        if (jpatcher_filetype(reinterpret_cast<t_jpatcher *>(patcher)) != PLIX_FOURCC('t', 'q', 'x', 'd'))
            object_attr_setobj(patcher, gensym("project"), reinterpret_cast<object *>(x));
        if (show)
            object_method(patcher, gensym("vis"));
        object_attach_byptr_register(x, patcher, gensym("nobox"));
        item->openpatcher = patcher;
        x->p_openpatchers++;
    }
    eventcontext_end();
    return 1;
}

long project_open_dataspec(t_project *x, t_projectitem *item)
{
    return project_open_dataspec_vis(x, item, 1);
}

object *project_open_patcher(t_project *x, symbol *name, long show)
{
    t_project_category *c = project_category_forkind(gensym("patcher"));
    if (!x || !c || !name)
        return nullptr;
    t_projectitem *item = project_spec_from_cat_item_impl(x, c->c_name, name, 1);
    if (!item)
        return nullptr;
    if (item->openpatcher)
        return item->openpatcher;
    project_open_dataspec_vis(x, item, show);
    return item->openpatcher;
}

long project_items_patcherfreed(t_project *x, object *patcher)
{
    if (!x || !patcher)
        return 0;
    t_project_category *c = project_category_forkind(gensym("patcher"));
    t_dictionary *d = c ? category_dict(x, c->c_name) : nullptr;
    if (!d)
        return 0;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) || !keys)
        return 0;
    t_projectitem *owner = nullptr;
    for (long i = 0; i < n && !owner; i++) {
        t_projectitem *item = item_in(d, keys[i]);
        if (item && item->openpatcher == patcher)
            owner = item;
    }
    dictionary_freekeys(d, n, keys);
    if (!owner)
        return 0;
    owner->openpatcher = nullptr;
    x->p_openpatchers--;
    if (x->p_autoorganize)
        project_organize(x, 0);
    return 1;
}

} // extern "C"
