/*
** Stand-ins for the search path and the items (the look-up and item modules, projects/lookup and
** projects/items), so the document links and works before they land: a plain ordered search path with the
** project's own folder first, item records filed by kind, found by a walk of the project folder, opened by
** the loader. This file goes when those modules land; nothing else calls it by another name.
** Invariants: the project owns its entries and records; a category dictionary refers to records only.
*/
#include "browser/projects/project.h"

#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

symbol *sym(const char *s)
{
    return gensym(s);
}

// Frees the stored dictionary the entry owns, then the entry itself. The entry must already be out
// of p_searchpath, since nothing here unlinks it.
void entry_free(t_project_searchpath_entry *e)
{
    if (e->e_stored)
        object_free(e->e_stored);
    sysmem_freeptr(e);
}

// Null means the project has no contents, the category is null, or it has no dictionary there.
// Callers must test for it.
t_dictionary *category_dict(t_project *x, t_project_category *c)
{
    object *o = nullptr;
    if (!x->p_contents || !c || dictionary_getdictionary(x->p_contents, c->c_name, &o) != 0)
        return nullptr;
    return (t_dictionary *)o;
}

/* Item names in lower case per project, so a name is found without walking the items. */
std::unordered_map<t_project *, std::unordered_map<std::string, t_project_dataspec *>> &names()
{
    // One table shared by all projects and keyed by the project's address. project_free_dataspec
    // drops a project's key along with its last name, so the key doesn't outlast the records.
    static std::unordered_map<t_project *, std::unordered_map<std::string, t_project_dataspec *>> table;
    return table;
}

/* The project folder or the category sub-folder of it that holds the file, or 0. */
short locate(t_project *x, t_project_dataspec *d)
{
    const char *name = d->d_name->s_name;
    // A pinned folder is tried first and doesn't depend on the project folder, so it is the one
    // way an embedded project's item can be found.
    if (d->d_pinned && d->d_pinned != PROJECT_EMBEDDED && path_exists(d->d_pinned, name))
        return d->d_pinned;
    const short folder = project_getprojectfolder(x);
    if (!folder)
        return 0;
    if (path_exists(folder, name))
        return folder;
    // The order decides which file wins: with "a.wav" in both "media" and "data", the "media"
    // folder is returned.
    for (const char *sub : {"patchers", "media", "code", "data", "externals", "other"}) {
        short id = 0;
        if (path_getpath(folder, sub, &id) == 0 && id && path_exists(id, name))
            return id;
    }
    return 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long project_searchpath_doadd(t_project *x, symbol *foldername, long recursive, long index, long enabled,
                              long includeincollective, symbol *label, t_dictionary *stored)
{
    // The call takes over "stored" even when it fails, so the caller must not free it after a -1.
    if (!x || !x->p_searchpath) {
        if (stored)
            object_free(stored);
        return -1;
    }
    auto *e = (t_project_searchpath_entry *)sysmem_newptrclear(sizeof(t_project_searchpath_entry));
    e->e_owner = x;
    e->e_foldername = foldername ? foldername : sym("<none>");
    char file[MAX_FILENAME_CHARS];
    short id = 0;
    // An empty file part means the whole path resolved to a folder. Otherwise e_folder stays 0,
    // while the entry is still added under the name it was given.
    if (foldername && path_frompathname(foldername->s_name, &id, file) == 0 && !file[0])
        e->e_folder = id;
    e->e_recursive = recursive ? 1 : 0;
    e->e_enabled = enabled ? 1 : 0;
    e->e_includeincollective = includeincollective ? 1 : 0;
    e->e_label = label ? label : csym_emptyname;
    e->e_stored = stored;
    // An index outside the list appends: with 3 entries, 0 to 2 insert there, and -1 or 3 goes to
    // the end. The position is the return value.
    if (index >= 0 && index < (long)linklist_getsize(x->p_searchpath))
        return (long)linklist_insertindex(x->p_searchpath, e, index);
    return (long)linklist_append(x->p_searchpath, e);
}

// Replaces the project's own entry and puts it first, so calling it again leaves one such entry. A
// project without a folder keeps its list unchanged.
void project_searchpath_addself(t_project *x)
{
    if (!x || !x->p_searchpath || !project_has_path(x))
        return;
    // Walks from the end, because removing an entry shifts only the ones after it, which were
    // already checked.
    for (long i = (long)linklist_getsize(x->p_searchpath) - 1; i >= 0; i--) {
        auto *e = (t_project_searchpath_entry *)linklist_getindex(x->p_searchpath, i);
        if (e && e->e_self) {
            linklist_chuckindex(x->p_searchpath, i);
            entry_free(e);
        }
    }
    char full[MAX_PATH_CHARS];
    if (path_topathname(x->p_folder, "", full) != 0)
        return;
    project_searchpath_doadd(x, sym(full), 1, 0, 1, 0, csym_emptyname, nullptr);
    // Index 0 is the new entry even when the list was empty and the add became an append. The mark
    // lets the next call find and replace it.
    auto *self = (t_project_searchpath_entry *)linklist_getindex(x->p_searchpath, 0);
    if (self)
        self->e_self = 1;
}

void project_searchpath_clear(t_project *x)
{
    if (!x || !x->p_searchpath)
        return;
    while (linklist_getsize(x->p_searchpath) > 0) {
        auto *e = (t_project_searchpath_entry *)linklist_getindex(x->p_searchpath, 0);
        linklist_chuckindex(x->p_searchpath, 0);
        if (e)
            entry_free(e);
    }
}

// No cache is kept here: locate asks the file system on every call.
void project_pathcache_rebuild(t_project *)
{
}

void project_pathcache_free(t_project *)
{
}

// True only with a non-empty name and a real folder; an embedded project answers 0.
long project_has_path(t_project *x)
{
    return (x && x->p_name && *x->p_name->s_name && x->p_folder && x->p_folder != PROJECT_EMBEDDED) ? 1 : 0;
}

short project_getprojectfolder(t_project *x)
{
    return project_has_path(x) ? x->p_folder : 0;
}

// Looks up "Projects" in the user folder and creates it when the lookup fails. Answers 0 when
// there is no user folder.
short project_get_defaultpath(t_project *)
{
    short folder = 0;
    const short product = path_userplixfolder();
    if (product && path_getpath(product, "Projects", &folder) != 0)
        path_createfolder(product, "Projects", &folder);
    return folder;
}

void project_clean_defaultpath(long)
{
}

// Only a device project keeps a type from 0 to 2. A type of 3, or any type on another project,
// becomes 0. x must not be null.
void project_set_devpathtype(t_project *x, long type)
{
    x->p_devpathtype = (project_is_device(x) && type >= 0 && type < 3) ? type : 0;
}

void project_set_devpath(t_project *x, symbol *path, long)
{
    x->p_devpath = (!project_is_device(x) || !path || !*path->s_name) ? sym(".") : path;
}

// Builds a record without filing it: project_add_dataspec does that. Null is returned for an empty
// or too long name.
t_project_dataspec *project_create_dataspec(t_project *x, symbol *name, symbol *kind, long explicit_, long local,
                                            long toplevel, short pinned)
{
    // The length test must stay ahead of the strcpy into d_lowername, which checks no bounds
    // itself.
    if (!x || !name || !*name->s_name || std::strlen(name->s_name) >= PROJECT_NAME_MAX)
        return nullptr;
    auto *d = (t_project_dataspec *)sysmem_newptrclear(sizeof(t_project_dataspec));
    d->d_name = name;
    d->d_explicit = explicit_;
    d->d_local = local;
    d->d_toplevel = toplevel;
    d->d_pinned = pinned;
    symbol *k = kind;
    // The kind falls back in steps: the caller's, then the one derived from the file name, then
    // "file".
    if (!k && filekind_getname_fromfilename(name->s_name, 0, &k) != 0)
        k = nullptr;
    d->d_kind = k ? k : sym("file");
    std::strcpy(d->d_lowername, name->s_name);
    lower_string(d->d_lowername);
    // Needs d_name and d_pinned already set, as locate reads both. The result holds for this
    // moment; adding and opening search again.
    d->d_missing = locate(x, d) ? 0 : 1;
    return d;
}

// On -1 nothing was filed and the record is not freed, so it still belongs to the caller.
long project_add_dataspec(t_project *x, t_project_dataspec *d)
{
    t_project_category *c = project_category_forkind(d->d_kind);
    t_dictionary *cat = category_dict(x, c);
    if (!cat)
        return -1;
    dictionary_appendobject_flags(cat, d->d_name, (object *)d, DICTIONARY_FLAG_REF);
    // Names differing only in case share one key, and the record added last takes it.
    names()[x][d->d_lowername] = d;
    t_project_fileref ref{d->d_name->s_name, 0, locate(x, d)};
    object_notify(x, sym("add"), &ref);
    project_setdirty(x);
    return 0;
}

void project_free_dataspec(t_project *x, t_project_dataspec *d)
{
    if (!d)
        return;
    // Taken before the record is freed, because the notification goes out afterwards and still
    // needs the name.
    t_project_fileref ref{d->d_name->s_name, 0, 0};
    auto found = names().find(x);
    if (found != names().end()) {
        auto item = found->second.find(d->d_lowername);
        // The key may now belong to another record with the same lower-case name, which must stay
        // findable.
        if (item != found->second.end() && item->second == d)
            found->second.erase(item);
        if (found->second.empty())
            names().erase(found);
    }
    if (d->d_parents)
        object_free(d->d_parents);
    sysmem_freeptr(d);
    object_notify(x, sym("delete"), &ref);
}

long project_delete_dataspec(t_project *x, t_project_dataspec *d, long)
{
    t_dictionary *cat = category_dict(x, project_category_forkind(d->d_kind));
    // The entry leaves the dictionary first, so the dictionary never points at a freed record.
    if (cat)
        dictionary_chuckentry(cat, d->d_name);
    project_free_dataspec(x, d);
    project_setdirty(x);
    return 0;
}

// Answers 1 when no filed item has the name, ignoring case, and 0 when one does, with that record
// in "out". A null project or name counts as unique.
long project_itemname_is_unique(t_project *x, symbol *name, t_project_dataspec **out)
{
    if (out)
        *out = nullptr;
    if (!x || !name)
        return 1;
    std::string lower = name->s_name;
    // Must fold letters as lower_string does for d_lowername, or filed names would be missed.
    for (char &ch : lower)
        ch = char_tolower(ch);
    auto found = names().find(x);
    if (found == names().end())
        return 1;
    auto item = found->second.find(lower);
    if (item == found->second.end())
        return 1;
    if (out)
        *out = item->second;
    return 0;
}

// Calls fn for each item: a result of 1 removes and frees the item, 2 stops the walk with -1, and
// others continue. Removal here doesn't mark the project dirty, unlike project_delete_dataspec.
long project_iterate_specs(t_project *x, project_itemfn fn, void *data)
{
    for (long i = 0; t_project_category *c = project_category_getindex(i); i++) {
        t_dictionary *cat = category_dict(x, c);
        // Counts down so that removal is harmless: with 3 entries, dropping index 2 leaves 0 and 1
        // in place. A missing category starts at -1 and is skipped.
        for (long k = cat ? (long)dictionary_getentrycount(cat) - 1 : -1; k >= 0; k--) {
            symbol *key = dictionary_getorderedkey(cat, k);
            object *o = nullptr;
            if (dictionary_getobject(cat, key, &o) != 0 || !o)
                continue;
            const long r = fn(x, (t_project_dataspec *)o, c, data);
            if (r == 1) {
                dictionary_chuckentry(cat, key);
                project_free_dataspec(x, (t_project_dataspec *)o);
            } else if (r == 2) {
                return -1;
            }
        }
    }
    return 0;
}

void project_open_dataspec(t_project *x, t_project_dataspec *d)
{
    const short folder = locate(x, d);
    // A record with d_patcher set is already open, so it is neither loaded nor counted twice.
    if (!folder || d->d_patcher)
        return;
    object *p = (object *)fileload(d->d_name->s_name, folder);
    if (!p)
        return;
    // Set only after a successful load, so a failed one leaves the count alone and can be tried
    // again.
    d->d_patcher = p;
    x->p_openpatchers++;
    object_attach_byptr(x, p);
}

void project_organize_setup(t_project *, long)
{
}

void project_filewatchers_free(t_project *)
{
}

PLIX_EXTERN_C_END
