/*
** The project dictionary (see project_file.h): written in its fixed key order, read key by key with every
** value checked for its type, item and search-path folders kept both in the file database's portable form
** and relative to the project folder; the project file written after changes; the open actions run only
** where allowed.
** Invariants: a value of the wrong type reads as absent; a name too long for the item record is refused
** and said; an item is made only through the item module; the file is replaced whole or not at all.
*/
#include "browser/projects/project_file.h"

#include "app/appobject/dialogsuppress.h"
#include "app/prefs/prefs.h"
#include "browser/projects/project_seams.h"
#include "browser/projects/relativepath.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/class.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/strutils.h"
#include "kernel/text/toolfile.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

symbol *sym(const char *s)
{
    return gensym(s);
}

/* ---- reading values that may be of any type ---- */

bool get_long(t_dictionary *d, symbol *key, t_atom_long *out)
{
    atom a;
    if (!d || dictionary_getatom(d, key, &a) != 0)
        return false;
    if (a.a_type != A_LONG && a.a_type != A_FLOAT)
        return false;
    *out = atom_getlong(&a); /* a float out of range saturates */
    return true;
}

bool get_long(t_dictionary *d, const char *key, t_atom_long *out)
{
    return get_long(d, sym(key), out);
}

/* A text value (symbol or string), or null. */
const char *get_text(t_dictionary *d, const char *name)
{
    symbol *key = d ? sym(name) : nullptr;
    if (!d || !dictionary_hasentry(d, key))
        return nullptr;
    if (dictionary_entryisstring(d, key)) {
        const char *s = nullptr;
        return dictionary_getstring(d, key, &s) == 0 ? s : nullptr;
    }
    atom a;
    if (dictionary_getatom(d, key, &a) != 0 || a.a_type != A_SYM || !a.a_w.w_sym)
        return nullptr;
    return a.a_w.w_sym->s_name;
}

t_dictionary *get_dict(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    if (!d || !dictionary_entryisdictionary(d, key) || dictionary_getdictionary(d, key, &o) != 0)
        return nullptr;
    return (t_dictionary *)o;
}

t_dictionary *get_dict(t_dictionary *d, const char *key)
{
    return d ? get_dict(d, sym(key)) : nullptr;
}

/* The value of a dictionary's entry when it is a dictionary, else null. */
t_dictionary *entry_dict(t_dictionary_entry *e)
{
    atom a;
    dictionary_entry_getvalue(e, &a);
    if ((e->flags & DICTIONARY_FLAG_MEMORY) || a.a_type != A_OBJ || !a.a_w.w_obj ||
        object_classname(a.a_w.w_obj) != csym_dictionary)
        return nullptr;
    return (t_dictionary *)a.a_w.w_obj;
}

void collect_entry(t_dictionary_entry *e, std::vector<t_dictionary_entry *> *out)
{
    out->push_back(e);
}

/* The entries of a contents dictionary's categories, all told. */
long listed_items(t_dictionary *contents)
{
    long n = 0;
    symbol **keys = nullptr;
    long total = 0;
    if (!contents || dictionary_getkeys_ordered(contents, &n, &keys) != 0 || !keys)
        return 0;
    for (long k = 0; k < n; k++)
        if (t_dictionary *cat = get_dict(contents, keys[k]))
            total += long(dictionary_getentrycount(cat));
    dictionary_freekeys(contents, n, keys);
    return total;
}

/* The keys of a small dictionary, as far as they fit; count goes on past kMax. */
struct EntryKeys {
    static constexpr long kMax = 8;
    symbol *keys[kMax];
    long count = 0;
};

void collect_key(t_dictionary_entry *e, EntryKeys *out)
{
    if (out->count < EntryKeys::kMax)
        out->keys[out->count] = dictionary_entry_getkey(e);
    out->count++;
}

/* The text in composed form. */
std::string conform(const char *text)
{
    if (!text)
        return {};
    char *result = nullptr;
    long size = 0;
    if (!plixstring_conform(text, (long)std::strlen(text), &result, &size) || !result)
        return text;
    std::string s = result;
    sysmem_freeptr(result);
    return s;
}

/* ---- folders in the stored forms ---- */

/* The folder's full name in the file database's portable form ("~/..."), or "". */
std::string portable_of(short folder)
{
    char full[MAX_PATH_CHARS], out[MAX_PATH_CHARS];
    if (path_topathname(folder, "", full) != 0 || path_nameconform(full, out, PATH_STYLE_PLIX, PATH_TYPE_PLIXDB) != 0)
        return {};
    return out;
}

/* The folder relative to the project folder, when the project has one and the portable form is not the
   application's own ("Nrv:/"). */
std::string relative_of(t_project *x, short folder, const std::string &portable)
{
    const short base = project_has_path(x) ? project_getprojectfolder(x) : 0;
    if (!base || portable.rfind("Nrv:/", 0) == 0 || portable.rfind("nrv:/", 0) == 0)
        return {};
    char full[MAX_PATH_CHARS], rel[RELATIVEPATH_MAX];
    if (path_topathname(folder, "", full) != 0 || path_torelativepath(base, full, rel) != 0)
        return {};
    return rel;
}

/* The folder an absolute stored name (any form) names: its id, or 0. */
short folder_of_absolute(const std::string &text)
{
    if (text.empty() || text.size() >= MAX_PATH_CHARS)
        return 0;
    char full[MAX_PATH_CHARS], file[MAX_FILENAME_CHARS];
    short id = 0;
    if (path_nameconform(text.c_str(), full, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE) != 0 || !*full)
        return 0;
    if (path_frompathname(full, &id, file) != 0 || file[0])
        return 0;
    return id;
}

short folder_of_relative(t_project *x, const std::string &text)
{
    const short base = (x->p_folder && x->p_folder != PROJECT_EMBEDDED) ? project_getprojectfolder(x) : 0;
    if (!base || text.empty())
        return 0;
    char file[MAX_FILENAME_CHARS];
    short id = 0;
    if (path_fromrelativepath(base, text.c_str(), file, &id, 0) != 0 || file[0])
        return 0;
    return id;
}

std::string fullname_of(short folder)
{
    char full[MAX_PATH_CHARS];
    return (folder && path_topathname(folder, "", full) == 0) ? std::string(full) : std::string();
}

/* ---- the dates ---- */

t_atom_long seconds_of(const t_datetime &d)
{
    return (t_atom_long)systime_datetoseconds(&d);
}

void date_from(t_dictionary *d, const char *key, t_datetime *out)
{
    t_atom_long secs = 0;
    if (get_long(d, key, &secs) && secs >= 0)
        systime_secondstodate((unsigned long)secs, out);
}

/* ---- items ---- */

bool is_patcher_kind(symbol *kind)
{
    return kind == sym("patcher") || kind == sym("helpfile");
}

void open_item_deferred(t_project *x, symbol *name, short, atom *)
{
    t_project_dataspec *d = nullptr;
    if (!x->p_freeing && project_itemname_is_unique(x, name, &d) == 0 && d)
        project_open_dataspec(x, d);
}

/* One entry of a contents category; read holds the names this read took already. */
void read_item(t_project *x, symbol *key, t_dictionary *entry, std::unordered_set<symbol *> &read)
{
    const std::string name = conform(key->s_name);
    if (name.empty())
        return;
    if (name.size() >= PROJECT_NAME_MAX) {
        object_error((object *)x, "project: refused an item name of %lu bytes (at most %d): %.64s...",
                     (unsigned long)name.size(), PROJECT_NAME_MAX - 1, name.c_str());
        return;
    }
    // An item is a file of the project's folders, named by its own name: a name with a folder part would
    // be found as another file or as a folder.
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        object_error((object *)x, "project: refused the item name '%.64s': it %s", name.c_str(),
                     name.find('/') != std::string::npos ? "holds \"/\"" : "names a folder");
        return;
    }
    // The keys of every entry, made once: a file lists thousands of entries.
    static symbol *const k_local = sym("local"), *const k_toplevel = sym("toplevel"), *const k_kind = sym("kind"),
                         *const k_singleton = sym("singleton");
    // One walk of the entry says which of them it holds (most hold only "kind"); only those are read.
    EntryKeys held;
    if (entry)
        dictionary_funall(entry, PLIX_METHOD(collect_key), &held);
    auto holds = [&held](symbol *k) {
        if (held.count > EntryKeys::kMax)
            return true; // too many to keep: ask the dictionary
        for (long i = 0; i < held.count; i++)
            if (held.keys[i] == k)
                return true;
        return false;
    };
    t_atom_long local = 0, toplevel = 0;
    if (holds(k_local))
        get_long(entry, k_local, &local);
    if (holds(k_toplevel))
        get_long(entry, k_toplevel, &toplevel);
    local = local ? 1 : 0;
    toplevel = toplevel ? 1 : 0;
    symbol *kind = nullptr;
    atom a;
    if (holds(k_kind) && dictionary_getatom(entry, k_kind, &a) == 0 && a.a_type == A_SYM)
        kind = a.a_w.w_sym;
    short pinned = 0;
    if (t_dictionary *single = holds(k_singleton) ? get_dict(entry, k_singleton) : nullptr) {
        if (const char *boot = get_text(single, "bootpath")) {
            pinned = folder_of_absolute(conform(boot));
            if (!pinned) {
                if (const char *rel = get_text(single, "projectrelativepath"))
                    pinned = folder_of_relative(x, conform(rel));
            }
        }
    }
    symbol *s = name == key->s_name ? key : sym(name.c_str());
    if (!read.insert(s).second) {
        // Listed twice (in two categories): the first entry stands, as it was read and will be written.
        object_warn((object *)x, "project: item %s is listed more than once; the first entry stands", name.c_str());
        return;
    }
    t_project_dataspec *existing = nullptr;
    if (project_itemname_is_unique(x, s, &existing) == 0 && existing) {
        if (existing->d_name != s && read.count(existing->d_name)) {
            // The item an earlier entry of this read made, under the name its file has (names are compared
            // ignoring case): the first entry stands here too.
            object_warn((object *)x, "project: item %s is listed more than once; the first entry stands",
                        name.c_str());
            return;
        }
        if (!existing->d_missing) {
            existing->d_explicit = 1;
            existing->d_local = (long)local;
            existing->d_toplevel = (long)toplevel;
            return;
        }
        project_delete_dataspec(x, existing, 1);
    }
    t_project_dataspec *d = project_create_dataspec(x, s, kind, 1, (long)local, (long)toplevel, pinned);
    if (!d)
        return;
    if (project_add_dataspec(x, d) != 0) {
        object_error((object *)x, "project: error adding dataspec for %s (invalid data type)", name.c_str());
        project_free_dataspec(x, d);
        return;
    }
    read.insert(d->d_name); // the name its file gave it, when that differs from the entry's
    if (!x->p_noopenonload && toplevel && is_patcher_kind(d->d_kind))
        defer_low(x, PLIX_METHOD(open_item_deferred), s, 0, nullptr);
}

/* One entry of the search path. */
void read_searchpath_entry(t_project *x, t_dictionary *entry)
{
    const char *path = get_text(entry, "path");
    const char *boot = get_text(entry, "bootpath");
    const std::string absolute = conform(path ? path : boot);
    const char *relp = get_text(entry, "projectrelativepath");
    const std::string relative = conform(relp);
    std::string folder;
    if (!relative.empty() && x->p_folder && x->p_folder != PROJECT_EMBEDDED)
        folder = fullname_of(folder_of_relative(x, relative));
    if (folder.empty())
        folder = fullname_of(folder_of_absolute(absolute));
    if (project_is_frozendevice(x, nullptr))
        folder.clear();
    t_atom_long recursive = 0, enabled = 0, incl = 0;
    get_long(entry, "recursive", &recursive);
    get_long(entry, "enabled", &enabled);
    get_long(entry, "includeincollective", &incl);
    const char *label = get_text(entry, "label");
    project_searchpath_doadd(x, folder.empty() ? nullptr : sym(folder.c_str()), recursive ? 1 : 0, -1,
                             enabled ? 1 : 0, incl ? 1 : 0, label ? sym(label) : csym_emptyname,
                             entry);
}

/* An empty category dictionary that is about to take many items is made again with room for them: its
   table does not grow, and a long chain in every slot would make each item's filing walk the others. */
void size_categories(t_project *x, t_dictionary *contents, long n, symbol **keys)
{
    for (long k = 0; k < n; k++) {
        t_dictionary *stored = get_dict(contents, keys[k]->s_name);
        t_project_category *c = project_resolve_catname(keys[k]);
        const t_atom_long count = stored ? dictionary_getentrycount(stored) : 0;
        if (!c || count <= DICTIONARY_DEFAULT_SLOTS || !x->p_contents)
            continue;
        t_dictionary *now = get_dict(x->p_contents, c->c_name->s_name);
        if (!now || dictionary_getentrycount(now) != 0)
            continue;
        dictionary_deleteentry(x->p_contents, c->c_name);
        // Appended again: the categories keep their order (the table's), which "serialize" does not rely on.
        dictionary_appenddictionary(x->p_contents, c->c_name, (object *)dictionary_new_hashsize(count | 1));
    }
}

/* ---- writing ---- */

struct ContentsWalk {
    long notoplevel;
};

void write_item(t_project *x, t_dictionary *out, t_project_dataspec *d, long notoplevel)
{
    if (!d->d_explicit || d->d_pinned == PROJECT_EMBEDDED || (notoplevel && d->d_toplevel))
        return;
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, sym("kind"), d->d_kind ? d->d_kind : sym("file"));
    if (d->d_local)
        dictionary_appendlong(entry, sym("local"), 1);
    if (d->d_toplevel)
        dictionary_appendlong(entry, sym("toplevel"), 1);
    if (d->d_pinned) {
        const std::string portable = portable_of(d->d_pinned);
        if (!portable.empty()) {
            t_dictionary *single = dictionary_new();
            dictionary_appendsym(single, sym("bootpath"), sym(portable.c_str()));
            const std::string rel = relative_of(x, d->d_pinned, portable);
            if (!rel.empty())
                dictionary_appendsym(single, sym("projectrelativepath"), sym(rel.c_str()));
            dictionary_appenddictionary(entry, sym("singleton"), (object *)single);
        }
    }
    dictionary_appenddictionary(out, d->d_name, (object *)entry);
}

/* ---- open actions ---- */

t_dictionary *answers()
{
    t_dictionary *prefs = simpleprefs_dictionary();
    if (!prefs)
        return nullptr;
    if (t_dictionary *d = get_dict(prefs, PROJECT_OPENACTIONS_PREF))
        return d;
    dictionary_deleteentry(prefs, sym(PROJECT_OPENACTIONS_PREF));
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(prefs, sym(PROJECT_OPENACTIONS_PREF), (object *)d);
    return d;
}

/* 1 when the folder lies in this process's temporary folder (an unpacked archive): asked every time. */
bool in_temporary_folder(const std::string &full)
{
    const short temp = path_tempfolder();
    const std::string t = temp ? fullname_of(temp) : std::string();
    return !t.empty() && full.compare(0, t.size(), t) == 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_dictionary *project_serialize_contents(t_project *x, long notoplevel)
{
    t_dictionary *out = dictionary_new();
    for (long i = 0; t_project_category *c = project_category_getindex(i); i++) {
        t_dictionary *cat = get_dict(x->p_contents, c->c_name->s_name);
        if (!cat || dictionary_getentrycount(cat) == 0)
            continue;
        t_dictionary *written = dictionary_new();
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(cat, &n, &keys) == 0 && keys) {
            for (long k = 0; k < n; k++) {
                object *o = nullptr;
                if (dictionary_getobject(cat, keys[k], &o) == 0 && o)
                    write_item(x, written, (t_project_dataspec *)o, notoplevel);
            }
            dictionary_freekeys(cat, n, keys);
        }
        dictionary_appenddictionary(out, c->c_name, (object *)written);
    }
    return out;
}

t_dictionary *project_serialize_searchpath(t_project *x)
{
    t_dictionary *out = dictionary_new();
    long written = 0;
    for (long i = 0; x->p_searchpath && i < (long)linklist_getsize(x->p_searchpath); i++) {
        auto *e = (t_project_searchpath_entry *)linklist_getindex(x->p_searchpath, i);
        if (!e || e->e_self || !e->e_folder)
            continue;
        t_dictionary *entry = dictionary_new();
        const std::string portable = portable_of(e->e_folder);
        if (!portable.empty())
            dictionary_appendsym(entry, sym("bootpath"), sym(portable.c_str()));
        const std::string rel = relative_of(x, e->e_folder, portable);
        if (!rel.empty())
            dictionary_appendsym(entry, sym("projectrelativepath"), sym(rel.c_str()));
        dictionary_appendsym(entry, sym("label"), e->e_label ? e->e_label : csym_emptyname);
        dictionary_appendlong(entry, sym("recursive"), e->e_recursive ? 1 : 0);
        dictionary_appendlong(entry, sym("enabled"), e->e_enabled ? 1 : 0);
        dictionary_appendlong(entry, sym("includeincollective"), e->e_includeincollective ? 1 : 0);
        const std::string key = std::to_string(written++);
        dictionary_appenddictionary(out, sym(key.c_str()), (object *)entry);
    }
    return out;
}

t_dictionary *project_serialize(t_project *x)
{
    if (!x)
        return nullptr;
    if (x->p_viewbox) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(x->p_viewbox, sym("rect"), &ac, &av) == 0 && ac >= 4)
            for (int i = 0; i < 4; i++)
                x->p_viewrect[i] = atom_getfloat(av + i);
        if (av)
            sysmem_freeptr(av);
    }
    t_dictionary *d = dictionary_new();
    if (x->p_folder != PROJECT_EMBEDDED && !project_is_device(x))
        dictionary_appendsym(d, sym("name"), x->p_name);
    dictionary_appendlong(d, sym("version"), 1);
    dictionary_appendlong(d, sym("creationdate"), seconds_of(x->p_creationdate));
    dictionary_appendlong(d, sym("modificationdate"), seconds_of(x->p_modificationdate));
    atom rect[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(rect + i, x->p_viewrect[i]);
    dictionary_appendatoms(d, sym("viewrect"), 4, rect);
    dictionary_appendlong(d, sym("autoorganize"), x->p_autoorganize ? 1 : 0);
    dictionary_appendlong(d, sym("hideprojectwindow"), x->p_hideprojectwindow ? 1 : 0);
    dictionary_appendlong(d, sym("showdependencies"), x->p_showdependencies ? 1 : 0);
    dictionary_appendlong(d, sym("autolocalize"), x->p_autolocalize ? 1 : 0);
    if (x->p_browsertext && x->p_browsertext != csym_emptyname)
        dictionary_appendsym(d, sym("browsertext"), x->p_browsertext);
    dictionary_appenddictionary(d, sym("contents"), (object *)project_serialize_contents(x, 0));
    dictionary_appenddictionary(d, sym("layout"), (object *)dictionary_new());
    dictionary_appenddictionary(d, sym("searchpath"), (object *)project_serialize_searchpath(x));
    dictionary_appendlong(d, sym("detailsvisible"), x->p_detailsvisible ? 1 : 0);
    dictionary_appendlong(d, sym("tqxdtype"), (t_atom_long)x->p_tqxdtype);
    dictionary_appendlong(d, sym("readonly"), x->p_readonly ? 1 : 0);
    dictionary_appendlong(d, sym("devpathtype"), x->p_devpathtype);
    dictionary_appendsym(d, sym("devpath"), x->p_devpath ? x->p_devpath : sym("."));
    dictionary_appendlong(d, sym("sortmode"), x->p_sortmode);
    dictionary_appendlong(d, sym("viewmode"), x->p_viewmode);
    return d;
}

void project_deserialize_searchpath(t_project *x, t_dictionary *searchpath)
{
    project_searchpath_clear(x);
    long n = 0;
    symbol **keys = nullptr;
    if (searchpath && dictionary_getkeys_ordered(searchpath, &n, &keys) == 0 && keys) {
        for (long k = 0; k < n; k++)
            if (t_dictionary *entry = get_dict(searchpath, keys[k]->s_name))
                read_searchpath_entry(x, entry);
        dictionary_freekeys(searchpath, n, keys);
    }
    project_searchpath_addself(x);
    project_pathcache_rebuild(x);
}

void project_deserialize_contents(t_project *x, t_dictionary *contents)
{
    long n = 0;
    symbol **keys = nullptr;
    if (!contents || dictionary_getkeys_ordered(contents, &n, &keys) != 0 || !keys)
        return;
    size_categories(x, contents, n, keys);
    project_dirty_hold(x); // each item filed marks the project: one mark for them all
    std::unordered_set<symbol *> read;
    for (long k = 0; k < n; k++) {
        t_dictionary *cat = get_dict(contents, keys[k]->s_name);
        if (!cat)
            continue;
        if (!project_resolve_catname(keys[k]))
            object_warn((object *)x, "invalid category %s in project %s", keys[k]->s_name, x->p_name->s_name);
        // The entries in their order, each with its value: a category of many items is never searched by
        // name for each of them.
        std::vector<t_dictionary_entry *> entries;
        entries.reserve(size_t(dictionary_getentrycount(cat)));
        dictionary_funall(cat, PLIX_METHOD(collect_entry), &entries);
        for (t_dictionary_entry *e : entries)
            if (symbol *key = dictionary_entry_getkey(e))
                read_item(x, key, entry_dict(e), read);
    }
    dictionary_freekeys(contents, n, keys);
    project_dirty_release(x, 1);
}

void project_deserialize(t_project *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    // 1, 2: the name.
    if (project_is_device(x)) {
        object *devname = nullptr;
        if (object_obex_lookup(x->p_owner, sym("##devicename##"), &devname) == 0 && devname &&
            *((symbol *)devname)->s_name) {
            x->p_name = (symbol *)devname;
        } else {
            object_warn((object *)x, "missing device name");
            x->p_name = csym_emptyname;
        }
    } else if (const char *stored = get_text(d, "name")) {
        const std::string s = conform(stored);
        if (s != x->p_name->s_name)
            object_warn((object *)x, "project '%s' has been renamed to '%s'", s.c_str(), x->p_name->s_name);
    }
    if (!x->p_name || !*x->p_name->s_name)
        object_warn((object *)x, "project has invalid name (project_deserialize()): what went wrong?");
    t_atom_long v = 0;
    if (get_long(d, "version", &v) && v >= 2)
        object_warn((object *)x, "project %s created with a newer version of Plix", x->p_name->s_name);
    date_from(d, "creationdate", &x->p_creationdate);
    date_from(d, "modificationdate", &x->p_modificationdate);
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, sym("viewrect"), &ac, &av) == 0 && ac >= 4 && av) {
        bool numbers = true;
        for (int i = 0; i < 4; i++)
            numbers = numbers && (av[i].a_type == A_LONG || av[i].a_type == A_FLOAT);
        if (numbers)
            for (int i = 0; i < 4; i++)
                x->p_viewrect[i] = atom_getfloat(av + i);
    }
    if (get_long(d, "hideprojectwindow", &v))
        x->p_hideprojectwindow = v ? 1 : 0;
    if (get_long(d, "showdependencies", &v))
        x->p_showdependencies = v ? 1 : 0;
    if (get_long(d, "autolocalize", &v))
        x->p_autolocalize = v ? 1 : 0;
    if (get_long(d, "detailsvisible", &v))
        x->p_detailsvisible = v ? 1 : 0;
    const char *text = get_text(d, "browsertext");
    x->p_browsertext = text ? sym(text) : csym_emptyname;
    x->p_tqxdtype = get_long(d, "tqxdtype", &v) ? (t_fourcc)(uint32_t)v : 0;
    // An absent "readonly" makes the project read-only.
    x->p_readonly = get_long(d, "readonly", &v) ? (v ? 1 : 0) : 1;
    // 3: the development folder, without rebuilding the search path.
    project_set_devpathtype(x, get_long(d, "devpathtype", &v) ? (long)v : 0);
    const char *devpath = get_text(d, "devpath");
    project_set_devpath(x, sym(devpath ? devpath : "."), 0);
    if (!project_is_device(x)) {
        object_attr_setdisabled(x, sym("devpathtype"), 1);
        object_attr_setdisabled(x, sym("devpath"), 1);
    }
    // 4: the project folder again.
    const short folder = project_getprojectfolder(x);
    if (folder || x->p_folder != PROJECT_EMBEDDED)
        x->p_folder = folder;
    // 5 .. 8.
    if (get_long(d, "autoorganize", &v)) {
        x->p_autoorganize = v ? 1 : 0;
        x->p_savedautoorganize = x->p_autoorganize;
    }
    // Every item asks after its file in the same few folders: one listing of each answers them all.
    path_listings_begin();
    x->p_expecteditems = listed_items(get_dict(d, "contents"));
    project_deserialize_searchpath(x, get_dict(d, "searchpath"));
    x->p_expecteditems = 0;
    project_deserialize_contents(x, get_dict(d, "contents"));
    if (get_long(d, "sortmode", &v))
        x->p_sortmode = (long)v;
    if (get_long(d, "viewmode", &v))
        x->p_viewmode = (char)(v & 0xff);
    // 9.
    if (!project_is_frozendevice(x, nullptr))
        project_organize_setup(x, 1);
    path_listings_end();
}

long project_writefile(t_project *x)
{
    if (!x || !x->p_dirtystamp || x->p_folder == PROJECT_EMBEDDED || project_is_device(x))
        return 0;
    if (x->p_savetask)
        qelem_unset(x->p_savetask);
    const short folder = project_has_path(x) ? project_getprojectfolder(x) : 0;
    if (!folder)
        return 0;
    t_dictionary *d = project_serialize(x);
    const std::string file = std::string(x->p_name->s_name) + PROJECT_SUFFIX;
    // dictionary_write replaces the file whole (written beside and renamed over) and says what failed.
    const t_plixerr err = d ? dictionary_write(d, file.c_str(), folder) : (t_plixerr)PLIX_ERR_OUT_OF_MEM;
    if (d)
        object_free(d);
    if (err == 0)
        x->p_dirtystamp = 0;
    return err;
}

long project_openactions_read(t_project *x)
{
    if (!x || !x->p_name || !*x->p_name->s_name || !project_has_path(x))
        return -1;
    const short folder = project_getprojectfolder(x);
    if (!folder || !path_exists(folder, PROJECT_OPENACTIONS))
        return -1;
    t_binbuf *b = binbuf_new();
    if (!b || binbuf_read(b, PROJECT_OPENACTIONS, folder, 0) != 0) {
        if (b)
            object_free(b);
        return -1;
    }
    const std::string where = fullname_of(folder);
    const bool temporary = in_temporary_folder(where);
    t_dictionary *known = temporary ? nullptr : answers();
    t_atom_long answer = -1;
    if (known)
        get_long(known, where.c_str(), &answer);
    if (answer < 0) {
        if (g_plix_testing_dialogsuppress) {
            object_post((object *)x, "project '%s': %s was not run: dialogs are suppressed", x->p_name->s_name,
                        PROJECT_OPENACTIONS);
            object_free(b);
            return 0;
        }
        char *text = nullptr;
        long size = 0;
        t_handle h = sysmem_newhandle(0);
        if (h && binbuf_totext(b, h, &size) == 0 && size > 0) {
            text = (char *)sysmem_newptr(size + 1);
            if (text) {
                std::memcpy(text, *h, (size_t)size);
                text[size] = 0;
            }
        }
        if (h)
            sysmem_freehandle(h);
        answer = g_project_uiseams.openactions_ask(x->p_name->s_name, text ? text : "") ? 1 : 0;
        if (text)
            sysmem_freeptr(text);
        if (known) {
            dictionary_deleteentry(known, sym(where.c_str()));
            dictionary_appendlong(known, sym(where.c_str()), answer);
        }
    }
    if (answer != 1) {
        object_post((object *)x, "project '%s': %s was not run: its folder is not allowed to run it",
                    x->p_name->s_name, PROJECT_OPENACTIONS);
        object_free(b);
        return 0;
    }
    binbuf_eval(b, 0, nullptr, nullptr);
    object_free(b);
    return 1;
}

void project_openactions_deferred(t_project *x, symbol *, short, atom *)
{
    if (!x->p_freeing)
        project_openactions_read(x);
}

PLIX_EXTERN_C_END
