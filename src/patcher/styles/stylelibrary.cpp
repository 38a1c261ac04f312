/*
** The style library: reading the style folders at start-up, moving an old style folder, and the style menu's
** rows and choices. Main thread; every table change goes through style_storeintable or happens here under
** the exclusive style lock, and no style call is made while that lock is held (it is not recursive).
*/
#include "patcher/styles/stylelibrary.h"
#include "patcher/styles/stylegeneration.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/styles/boxstyle_private.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

constexpr t_fourcc k_stylelib_folder = PLIX_FOURCC('f', 'o', 'l', 'd');
const char k_stylelib_suffix[] = ".plixstyle";
// The starting folder is depth 0, so it and sixteen levels of sub-folders are read; anything
// deeper is passed over silently.
const int k_stylelib_maxdepth = 16;   // a folder link loop stops here

// Walks depth first: a sub-folder is read when it is met, before the rest of its parent. A failure
// at any step from file to dictionary to style skips that file alone. hidden counts only while
// factory is set, since a zero factory picks the library table first. Call it without the style
// lock, because storing a style is a style call.
void stylelib_readfolder(short folder, long factory, long hidden, int depth)
{
    if (!folder || depth > k_stylelib_maxdepth)
        return;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return;
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        if (type == k_stylelib_folder) {
            short sub = 0;
            // "greenroom" is special only below a factory folder; in a user's or a package's
            // folder it is read like any other sub-folder.
            if (path_getpath(folder, name, &sub) == 0 && sub)
                stylelib_readfolder(sub, factory, factory && std::strcmp(name, "greenroom") == 0, depth + 1);
            continue;
        }
        if (!std::strstr(name, k_stylelib_suffix))
            continue;
        t_dictionary *d = nullptr;
        if (dictionary_read(name, folder, &d) != PLIX_ERR_NONE || !d)
            continue;   // the reader said why
        t_style *s = style_fromdictionary(d);
        // Freed before s is tested, so the dictionary is released whether or not it made a style.
        object_free(d);
        if (!s)
            continue;
        // style table changed
        style_storeintable(!factory ? STYLE_TABLE_LIBRARY : hidden ? STYLE_TABLE_HIDDEN : STYLE_TABLE_FACTORY, s);
    }
    path_closefolder(f);
}

/* The names of a context's styles (obj null: the library's), in byte order. */
std::vector<symbol *> stylelib_names(object *obj)
{
    // Stays empty when the names cannot be had, so callers see a failure as a context without
    // styles.
    std::vector<symbol *> out;
    long n = 0;
    symbol **names = nullptr;
    if (style_getnames(obj, &n, &names) == PLIX_ERR_NONE && names) {
        out.assign(names, names + n);
        sysmem_freeptr(names);
    }
    return out;
}

// The keys of a hash table come in no useful order, so they are sorted here. The order matters: a
// menu number is an index into this list plus STYLE_MENU_FACTORY, and style_menurows and
// style_handlemenu each build the list anew. Index 2 is item 6002 in both, as long as the table
// holds the same names.
std::vector<symbol *> stylelib_factorynames()
{
    std::vector<symbol *> out;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    t_hashtab *t = style_fixedtable(STYLE_TABLE_FACTORY);
    long n = 0;
    symbol **keys = nullptr;
    if (t && hashtab_getkeys(t, &n, &keys) == PLIX_ERR_NONE && keys) {
        out.assign(keys, keys + n);
        sysmem_freeptr(keys);
    }
    std::sort(out.begin(), out.end(), [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return out;
}

bool stylelib_isempty(symbol *s) { return !s || !s->s_name[0]; }

/* Whether a folder holds nothing but hidden files and empty folders. */
bool stylelib_onlyhidden(short folder)
{
    t_pathfolder *f = path_openfolder(folder);
    // A folder that cannot be opened counts as having content, so style_fixupfrom leaves it in
    // place.
    if (!f)
        return false;
    bool only = true;
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (only && path_foldernextfile(f, &type, name, 0)) {
        if (type == k_stylelib_folder) {
            short sub = 0;
            t_pathfolder *inner = path_getpath(folder, name, &sub) == 0 && sub ? path_openfolder(sub) : nullptr;
            if (!inner) {
                only = false;
                continue;
            }
            t_fourcc t2 = 0;
            char n2[MAX_FILENAME_CHARS];
            // Any entry at all makes the inner folder count as content, even a dot file; hidden
            // files are overlooked only at the top level.
            if (path_foldernextfile(inner, &t2, n2, 0))
                only = false;
            path_closefolder(inner);
        } else if (name[0] != '.') {
            only = false;
        }
    }
    path_closefolder(f);
    return only;
}

} // namespace

extern "C" {

void style_loadstylesfromfolder(short folder, long factory, long hidden)
{
    stylelib_readfolder(folder, factory, hidden, 0);
}

short style_prefslibrarypath(void)
{
    short prefs = 0, styles = 0;
    if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs)
        return 0;
    // An existing folder is looked up first, and one is created only when that lookup fails.
    if (path_getpath(prefs, "styles", &styles) == 0 && styles)
        return styles;
    if (path_createfolder(prefs, "styles", &styles) != 0)
        return 0;
    return styles;
}

short style_getlibrarypath(void)
{
    short path = style_prefslibrarypath();
    // Runs at every call, but once the old folder is gone style_fixupfrom returns at its path
    // lookups.
    if (path)
        style_fixup(path);
    return path;
}

void style_fixup(short destination) { style_fixupfrom(path_systemplixfolder(), destination); }

void style_fixupfrom(short shared, short destination)
{
    short packages = 0, old = 0, styles = 0;
    // Zero stands for "no folder" throughout, so a missing link anywhere in shared/Packages/Plix
    // ends the work with nothing touched.
    if (!destination || !shared || path_getpath(shared, "Packages", &packages) != 0 || !packages ||
        path_getpath(packages, "Plix", &old) != 0 || !old)
        return;
    if (path_getpath(old, "styles", &styles) == 0 && styles) {
        // The names are collected first and the files moved after the folder is closed, so that
        // the listing is not walked while its entries disappear.
        std::vector<std::string> names;
        if (t_pathfolder *f = path_openfolder(styles)) {
            t_fourcc type = 0;
            char name[MAX_FILENAME_CHARS];
            while (path_foldernextfile(f, &type, name, 0))
                if (type != k_stylelib_folder)
                    names.emplace_back(name);
            path_closefolder(f);
        }
        for (const std::string &n : names)
            path_movefile(styles, n.c_str(), destination, n.c_str());
        path_deletefolder(old, "styles");
    }
    // Checked even when there was no "styles" folder, and after its removal, since a "styles"
    // folder that still held files would count as content.
    if (stylelib_onlyhidden(old))
        path_deletefolder(packages, "Plix");
}

void style_restorelibrary(void)
{
    short app = 0;
    if (path_sysnameinpath("styles", &app) == 0 && app)
        style_loadstylesfromfolder(app, 1, 0);
    // Fetching the path also moves the old style folder's files in, so they are already there for
    // the reads below.
    const short user = style_getlibrarypath();
    if (user)
        style_loadstylesfromfolder(user, 0, 0);
    if (t_linklist *l = packages_createsubpathlist("styles", 0)) {
        // The list's items are folder numbers carried in pointers, hence the cast back to short.
        for (t_atom_long i = 0, n = linklist_getsize(l); i < n; i++)
            style_loadstylesfromfolder((short)(t_ptr_int)linklist_getindex(l, (long)i), 0, 0);
        object_free(l);
    }
    // The user's own definitions win over a package's of the same name.
    if (user)
        style_loadstylesfromfolder(user, 0, 0);
}

void style_menutitle(object *obj, symbol *name, const char **text)
{
    thread_local std::string title;
    title = name ? name->s_name : "";
    symbol *parent = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(style_lock());
        t_style *s = style_lookup_locked(obj, name);
        if (s && !stylelib_isempty(s->s_parentstyle))
            parent = s->s_parentstyle;
    }
    if (parent)
        title += std::string(" (") + str_tr("based on") + " " + parent->s_name + ")";
    if (text)
        *text = title.c_str();
}

// Only numbered names are tried, never the bare one: "blue" gives "blue-1", or "blue-2" when
// "blue-1" is taken, and "blue-1" itself gives "blue-1-1". Without a table the first candidate is
// returned. It takes the shared style lock, so the caller must not hold that lock.
symbol *style_uniquename(object *obj, symbol *name)
{
    if (!name)
        return nullptr;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    t_hashtab *t = style_gethashtab_locked(obj, 0);
    for (long i = 1;; i++) {
        symbol *candidate = gensym((std::string(name->s_name) + "-" + std::to_string(i)).c_str());
        object *found = nullptr;
        if (!t || hashtab_lookup(t, style_hash(obj, candidate), &found) != PLIX_ERR_NONE || !found)
            return candidate;
    }
}

// Without an obj, or when the library has no style of that name, *name is left as it was. The
// lookups, the comparison and the copying all come before the exclusive lock is taken, because
// they are style calls; only the parent's name and the table entry are set under it.
void style_merge(object *obj, symbol **name)
{
    if (!name || !*name || !obj)
        return;
    t_style *local = style_lookup(obj, *name);
    t_style *library = style_lookup(nullptr, *name);
    if (!library)
        return;
    if (local) {
        if (style_equal(local, library)) {
            *name = local->s_name;
            return;
        }
        *name = style_uniquename(obj, *name);
    }
    t_style *copy = style_new(*name);
    if (!copy)
        return;
    style_copy_internal(nullptr, library, copy, 1);
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();   // the name may now find this copy before a style of the application's
    copy->s_parentstyle = library->s_parentstyle;
    // For an obj whose table turns out to be the library's own, the copy is not stored, so the
    // library never receives a duplicate of its own style.
    t_hashtab *t = style_gethashtab_locked(obj, 1);
    // style table changed
    if (t && t != style_fixedtable(STYLE_TABLE_LIBRARY) &&
        hashtab_store(t, style_hash(obj, *name), (object *)copy) == PLIX_ERR_NONE)
        return;
    // Reached only when the copy was not stored and is still ours to free; the lock is released
    // first because no style call may run under it.
    lock.unlock();
    object_free(copy);
}

void style_handlemenu(object *obj, long number, symbol **name)
{
    if (!name)
        return;
    *name = nullptr;
    if (number < 0)
        return;
    // An index past the end gives null, which callers read as no choice; the range tests below
    // keep it from being negative.
    auto pick = [](const std::vector<symbol *> &names, long i) { return i < (long)names.size() ? names[i] : nullptr; };
    // The ranges are tested from the highest down, so each branch needs only its lower bound: 6002
    // is the third factory style, 4000 the first library style, and everything from 0 to 1999
    // means "No Style".
    if (number >= STYLE_MENU_FACTORY) {
        *name = pick(stylelib_factorynames(), number - STYLE_MENU_FACTORY);
    } else if (number >= STYLE_MENU_LIBRARY) {
        *name = pick(stylelib_names(nullptr), number - STYLE_MENU_LIBRARY);
        // The name may change here: when the patcher has a different style of the same name,
        // style_merge gives back a new one. With a null obj the library's name is kept.
        if (*name)
            style_merge(obj, name);
    } else if (number >= STYLE_MENU_LOCAL) {
        *name = obj ? pick(stylelib_names(obj), number - STYLE_MENU_LOCAL) : nullptr;
    } else {
        *name = gensym("");
    }
}

} // extern "C"

// The rows are built section by section, and empty sections are left out altogether. *row counts
// every row, separators and headers included: with factory styles alone, rows 0 to 2 are "No
// Style", the separator and the header, so the second style is row 4 in section 1. The numbers are
// or-ed with bits, so the caller's bits must not overlap those an item number uses.
std::vector<StyleMenuRow> style_menurows(object *obj, symbol *current, long bits, long *row, long *section)
{
    std::vector<StyleMenuRow> rows;
    long markrow = -1, marksection = 0;
    const bool none = stylelib_isempty(current);
    bool nostyle = false;
    // Called by each section that has styles, but adds its two rows only the first time; with no
    // styles anywhere the menu has no rows at all, not even "No Style".
    auto add_nostyle = [&] {
        if (nostyle)
            return;
        nostyle = true;
        if (none)
            markrow = (long)rows.size();
        rows.push_back({StyleMenuRow::Item, STYLE_MENU_NOSTYLE | bits, str_tr("No Style"), none});
        rows.push_back({StyleMenuRow::Separator, 0, "", false});
    };
    const std::vector<symbol *> local = obj ? stylelib_names(obj) : std::vector<symbol *>();
    const std::vector<symbol *> library = stylelib_names(nullptr);
    const std::vector<symbol *> factory = stylelib_factorynames();
    const char *title = nullptr;
    if (!local.empty()) {
        add_nostyle();
        rows.push_back({StyleMenuRow::Header, 0, str_tr("Local Styles:"), false});
        for (size_t i = 0; i < local.size(); i++) {
            style_menutitle(nullptr, local[i], &title);
            const bool marked = local[i] == current;
            if (marked) {
                markrow = (long)rows.size();
                marksection = 1;
            }
            // The row takes its own copy of the text, which it must, since the next
            // style_menutitle call on this thread overwrites the buffer title points to.
            rows.push_back({StyleMenuRow::Item, (STYLE_MENU_LOCAL + (long)i) | bits, title, marked});
        }
    }
    if (!library.empty()) {
        add_nostyle();
        rows.push_back({StyleMenuRow::Header, 0, str_tr("Library Styles:"), false});
        for (size_t i = 0; i < library.size(); i++) {
            style_menutitle(nullptr, library[i], &title);
            // Library rows are never marked: choosing one goes through style_merge, which makes
            // the style a local one.
            rows.push_back({StyleMenuRow::Item, (STYLE_MENU_LIBRARY + (long)i) | bits, title, false});
        }
    }
    if (!factory.empty()) {
        add_nostyle();
        rows.push_back({StyleMenuRow::Header, 0, str_tr("Factory Styles:"), false});
        for (size_t i = 0; i < factory.size(); i++) {
            const bool marked = factory[i] == current;
            if (marked) {
                markrow = (long)rows.size();
                // Sections are counted from 1 among those shown, so the factory section is 3 after
                // both others, 2 after one of them and 1 alone. A mark on "No Style" leaves the
                // section at 0.
                marksection = 1 + (local.empty() ? 0 : 1) + (library.empty() ? 0 : 1);
            }
            rows.push_back({StyleMenuRow::Item, (STYLE_MENU_FACTORY + (long)i) | bits, factory[i]->s_name, marked});
        }
    }
    if (row)
        *row = markrow;
    if (section)
        *section = marksection;
    return rows;
}
