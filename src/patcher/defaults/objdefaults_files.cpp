/*
** The files of the object defaults: the definitions of the packages' "default-definitions" folders (read at
** start-up, written by "dumpclass"), the user's "defaults.plixdefaults" in the preferences folder, skins in the
** "default-settings" folder on the search path ("loadskin", "saveskin"), and going back to the defined values
** ("defaultdefaults"). Main thread only.
** Invariants: every file is written whole through a temporary file renamed over the old one (dictionary_write);
** a name given by a message is used only as a plain file name inside its folder; a file's content reaches the
** defaults only through their setters, so listeners hear every change; a refused entry is said, naming it.
*/
#include "patcher/defaults/objdefaults.h"
#include "kernel/objects/dispatch.h"
#include "patcher/defaults/objdefaults_private.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr t_fourcc k_defaults_json = PLIX_FOURCC('J', 'S', 'O', 'N');

short s_settings_folder = 0; // "default-settings", found once
// Stays false after a search that found nothing, so the next call searches again; it turns true
// once a folder is found.
bool s_settings_looked = false;
std::vector<short> *s_definition_folders = nullptr; // the packages' "default-definitions" (lives until exit)

/* A name a message may give: a plain file name (no folder separators, not "." or "..", not empty, short
   enough for the suffix). */
bool defaults_plain_filename(const char *name, size_t suffixlen)
{
    // The null test comes first because strcmp and the tests after it need a real string.
    if (!name || !*name || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        return false;
    // The backslash and the colon are refused on every platform, so the same name is accepted or
    // refused everywhere.
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':'))
        return false;
    // The suffix counts because the callers append it after this check; the strict comparison
    // leaves one character for the terminating zero.
    return std::strlen(name) + suffixlen < MAX_FILENAME_CHARS;
}

// The length test must come first: the sizes are unsigned, so s.size() - n would wrap for a string
// shorter than the suffix. For "a.json" and ".json" the sizes are 6 and 5, and the comparison
// starts at position 1.
bool defaults_ends_with(const std::string &s, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

/* The value atoms of a dictionary entry when they are all numbers or symbols. */
bool defaults_plain_values(t_dictionary *d, symbol *key, std::vector<atom> &out)
{
    // The atoms at av are not freed here; out gets its own copy. On failure out is left as it was,
    // which defaults_define_one relies on for its optional enumvals.
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != PLIX_ERR_NONE || ac < 1 || !av)
        return false;
    // One atom of another type refuses the whole entry, so a caller never gets a shortened list.
    for (long i = 0; i < ac; i++) {
        const long t = atom_gettype(av + i);
        if (t != A_LONG && t != A_FLOAT && t != A_SYM)
            return false;
    }
    out.assign(av, av + ac);
    return true;
}

symbol *defaults_sym_entry(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) != PLIX_ERR_NONE)
        return nullptr;
    return s;
}

/* One definition dictionary; true when it was defined. */
bool defaults_define_one(t_dictionary *def)
{
    const defaults_symbols &y = defaults_syms();
    symbol *cls = defaults_sym_entry(def, "class");
    symbol *attr = defaults_sym_entry(def, "attr");
    // Without a class and an attribute there is nothing to name in a message, so such an entry is
    // dropped silently, while a missing default below is reported.
    if (!cls || !attr || cls == y.empty || attr == y.empty)
        return false;
    std::vector<atom> value;
    if (!defaults_plain_values(def, gensym("default"), value)) {
        object_error(nullptr, "defaults: the definition of %s %s has no default of numbers and symbols", cls->s_name,
                     attr->s_name);
        return false;
    }
    // Optional: when the entry is missing or not plain, enums stays empty and the call below
    // passes a count of 0 with a null pointer.
    std::vector<atom> enums;
    defaults_plain_values(def, y.enumvals, enums);
    symbol *label = defaults_sym_entry(def, "label");
    symbol *style = defaults_sym_entry(def, "style");
    // The patcher's own class is filed under a category of its own; any other class uses its name
    // as the category.
    symbol *category = cls == y.jpatcher ? y.patcher_category : cls;
    return defaults_define(defaults_getinstance(), cls, attr, label ? label : y.empty, style ? style : y.empty,
                           category, (long)enums.size(), enums.empty() ? nullptr : enums.data(), (long)value.size(),
                           value.data()) == PLIX_ERR_NONE;
}

std::vector<short> &definition_folders()
{
    if (!s_definition_folders)
        s_definition_folders = new std::vector<short>();
    return *s_definition_folders;
}

/* Finds the packages' definition folders (remembered). */
void find_definition_folders()
{
    std::vector<short> &folders = definition_folders();
    // Cleared first, so that a second search, as defaults_dumpclass may start, does not list the
    // folders twice.
    folders.clear();
    if (t_linklist *l = packages_createsubpathlist(DEFAULTS_DEFINITIONS_FOLDER, 0)) {
        for (t_atom_long i = 0, n = linklist_getsize(l); i < n; i++)
            if (short f = (short)(t_ptr_int)linklist_getindex(l, (long)i))
                folders.push_back(f);
        object_free(l);
    }
}

void read_all_definitions()
{
    find_definition_folders();
    for (short f : definition_folders())
        defaults_readdefinitions_folder(f);
}

/* The entries of d sorted by name. */
std::vector<default_entry *> defaults_sorted_entries(object *d)
{
    std::vector<default_entry *> all;
    for (auto &kv : defaults_state_of(d)->byname)
        all.push_back(kv.second.get());
    std::sort(all.begin(), all.end(),
              [](default_entry *a, default_entry *b) { return std::strcmp(a->name->s_name, b->name->s_name) < 0; });
    return all;
}

/* The defined value of a default ("defaults" class prototype); empty when none is kept. */
std::vector<atom> defaults_defined_value(object *d, symbol *name)
{
    std::vector<atom> out;
    t_dictionary *proto = dictionary_prototypefromclass(object_class(d));
    long ac = 0;
    atom *av = nullptr;
    if (proto && dictionary_getatoms(proto, name, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av)
        out.assign(av, av + ac);
    return out;
}

// Order and count matter: 1 2 differs from 2 1 and from 1 2 3. Two empty lists are equal.
bool defaults_same_values(const std::vector<atom> &a, const std::vector<atom> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!atom_equal(&a[i], &b[i]))
            return false;
    return true;
}

} // namespace

extern "C" {

// Returns how many definitions were accepted. A bad element of the "definitions" array is passed
// over and does not stop those after it.
long defaults_readdefinitions(t_dictionary *d)
{
    if (!d)
        return 0;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("definitions"), &ac, &av) != PLIX_ERR_NONE || !av)
        return 0;
    long defined = 0;
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) != A_OBJ)
            continue;
        object *o = (object *)atom_getobj(av + i);
        // The class is checked before the cast, since an object atom could hold something other
        // than a dictionary.
        if (!o || !object_classname_compare(o, csym_dictionary))
            continue;
        if (defaults_define_one((t_dictionary *)o))
            defined++;
    }
    return defined;
}

void defaults_readdefinitions_folder(short path)
{
    t_pathfolder *f = path ? path_openfolder(path) : nullptr;
    if (!f)
        return;
    // The names are collected and the folder closed before any file is read, because the reading
    // order has to be the sorted one, not the one the folder delivers.
    std::vector<std::string> names;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        const std::string n = name;
        // Either sign is enough: a file of the JSON type is taken whatever its suffix, and a file
        // with a fitting suffix is taken whatever its type.
        if (type == k_defaults_json || defaults_ends_with(n, DEFAULTS_DEFINES_SUFFIX) || defaults_ends_with(n, ".json"))
            names.push_back(n);
    }
    path_closefolder(f);
    std::sort(names.begin(), names.end()); // the same order on every start
    for (const std::string &n : names) {
        t_dictionary *d = nullptr;
        if (dictionary_read(n.c_str(), path, &d) != PLIX_ERR_NONE || !d) {
            object_error(nullptr, "defaults: could not read the definitions file %s", n.c_str());
            if (d)
                object_free(d);
            // An unreadable file costs only its own definitions; the loop goes on with the next
            // name.
            continue;
        }
        defaults_readdefinitions(d);
        object_free(d);
    }
}

// Only the defaults named in the file are touched; the others keep their current value, as nothing
// is reset first. Skipped entries do not make the call fail: an error is returned only for a null
// argument or when the "defaults" dictionary is missing.
t_plixerr defaults_fromdictionary(object *d, t_dictionary *file)
{
    if (!d || !file)
        return PLIX_ERR_GENERIC;
    object *sub = nullptr;
    if (dictionary_getdictionary(file, defaults_syms().defaults, &sub) != PLIX_ERR_NONE || !sub ||
        !object_classname_compare(sub, csym_dictionary)) {
        object_error(d, "defaults: the file holds no \"defaults\" dictionary");
        return PLIX_ERR_GENERIC;
    }
    auto *defs = (t_dictionary *)sub;
    // Starting from 0 and null, the loop and the release below are skipped if the call delivers no
    // keys.
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(defs, &n, &keys);
    for (long i = 0; i < n; i++) {
        symbol *k = keys[i];
        // The name is checked before the setter is reached, so a key that is some other attribute
        // of the object, but not a default, cannot be set from a file.
        if (!defaults_entry_byname(d, k)) {
            object_error(d, "defaults: no default named %s, skipped", k->s_name);
            continue;
        }
        std::vector<atom> value;
        if (!defaults_plain_values(defs, k, value)) {
            object_error(d, "defaults: the value of %s is not numbers and symbols, skipped", k->s_name);
            continue;
        }
        object_attr_setvalueof(d, k, (long)value.size(), value.data());
    }
    if (keys)
        dictionary_freekeys(defs, n, keys);
    return PLIX_ERR_NONE;
}

// Builds a dictionary with one entry, "defaults", which holds the values by name, the shape
// defaults_fromdictionary reads. With all at 0, values equal to their defined value are left out;
// otherwise every entry goes in. The caller frees the result.
t_dictionary *defaults_todictionary(object *d, long all)
{
    if (!d)
        return nullptr;
    t_dictionary *top = dictionary_new();
    t_dictionary *inner = dictionary_new();
    if (!top || !inner) {
        if (top)
            object_free(top);
        if (inner)
            object_free(inner);
        return nullptr;
    }
    for (default_entry *e : defaults_sorted_entries(d)) {
        if (!all && defaults_same_values(e->value, defaults_defined_value(d, e->name)))
            continue;
        // A container entry is written as an array even with one value, so 5 becomes an array of
        // one element there and a bare 5 elsewhere. Two or more values always need the array.
        if (e->container || e->value.size() > 1) {
            if (t_atomarray *a = atomarray_new((long)e->value.size(), e->value.data()))
                dictionary_appendatomarray(inner, e->name, (object *)a);
        } else {
            dictionary_appendatom(inner, e->name, &e->value[0]);
        }
    }
    // From here top holds inner, so the caller frees top alone. inner is added even when it is
    // empty, because a file without it would be refused on reading.
    dictionary_appenddictionary(top, defaults_syms().defaults, (object *)inner);
    return top;
}

t_plixerr defaults_readfile(object *d, const char *filename, short path)
{
    if (!d || !filename)
        return PLIX_ERR_GENERIC;
    t_dictionary *file = nullptr;
    if (dictionary_read(filename, path, &file) != PLIX_ERR_NONE || !file) {
        object_error(d, "defaults: could not read %s", filename);
        if (file)
            object_free(file);
        return PLIX_ERR_GENERIC;
    }
    // The values are copied out of the file's dictionary before they are set, and the dictionary
    // is released whether or not this succeeds.
    t_plixerr err = defaults_fromdictionary(d, file);
    object_free(file);
    return err;
}

t_plixerr defaults_writefile(object *d, const char *filename, short path, long all)
{
    t_dictionary *file = defaults_todictionary(d, all);
    if (!file)
        return PLIX_ERR_OUT_OF_MEM;
    t_plixerr err = dictionary_write(file, filename, path); // says "error %d writing %s" itself
    object_free(file);
    return err;
}

// A non-zero forget drops the remembered folder and searches again in the same call. Returns 0
// when there is no folder.
short defaults_settingsfolder(long forget)
{
    if (forget) {
        s_settings_looked = false;
        s_settings_folder = 0;
    }
    if (!s_settings_looked) {
        short f = 0;
        if (path_sysnameinpath(DEFAULTS_SETTINGS_FOLDER, &f) != 0)
            f = 0;
        s_settings_folder = f;
        // Only a success is remembered, so a folder created while the program runs is found by a
        // later call.
        s_settings_looked = f != 0;
    }
    return s_settings_folder;
}

void defaults_loadskin(object *d, symbol *name)
{
    if (!d)
        return;
    // A missing name becomes the empty string, which the check below refuses like any other bad
    // name.
    const char *n = name ? name->s_name : "";
    if (!defaults_plain_filename(n, std::strlen(DEFAULTS_SKIN_SUFFIX))) {
        object_error(d, "loadskin: %s is not a plain file name, refused", n);
        return;
    }
    short folder = defaults_settingsfolder(0);
    if (!folder) {
        object_error(d, "loadskin: no %s folder", DEFAULTS_SETTINGS_FOLDER);
        return;
    }
    // The suffix is always added, so the message gives the name without it.
    const std::string file = std::string(n) + DEFAULTS_SKIN_SUFFIX;
    defaults_readfile(d, file.c_str(), folder);
}

void defaults_saveskin(object *d)
{
    if (!d)
        return;
    short folder = defaults_settingsfolder(0);
    // Tested before the dialog opens, so the user is not asked for a name that could not be saved.
    if (!folder)
        return;
    char *typed = nullptr;
    if (!g_objdefaults_seams.textdialog(str_tr("Settings Filename"), "untitled", &typed) || !typed) {
        sysmem_freeptr(typed);
        return;
    }
    std::string n = typed;
    // The dialog's string is ours to release; it was copied into n just before and must not be
    // used after this.
    sysmem_freeptr(typed);
    if (!defaults_plain_filename(n.c_str(), std::strlen(DEFAULTS_SKIN_SUFFIX))) {
        object_error(d, "saveskin: %s is not a plain file name, refused", n.c_str());
        return;
    }
    const std::string file = n + DEFAULTS_SKIN_SUFFIX;
    // A skin is written with all values, unlike the preferences file: loading resets nothing, so a
    // default left out would keep whatever the user had set. The loadskin command is invalidated
    // only after a good write, as a failed one adds no skin.
    if (defaults_writefile(d, file.c_str(), folder, 1) == PLIX_ERR_NONE)
        g_objdefaults_seams.command_invalidate(gensym("loadskin"));
}

void defaults_defaultdefaults(object *d)
{
    if (!d)
        return;
    for (default_entry *e : defaults_sorted_entries(d)) {
        std::vector<atom> v = defaults_defined_value(d, e->name);
        // Values already at their definition are not set again, so their listeners hear nothing.
        // With 12 defined, a current 14 is set back to 12 and a current 12 is left alone.
        if (!v.empty() && !defaults_same_values(v, e->value))
            object_attr_setvalueof(d, e->name, (long)v.size(), v.data());
    }
}

// Writes one file named after the class, in the form defaults_readdefinitions reads: a
// "definitions" array of dictionaries. The namespace serves only to find the class and is not
// stored in the file.
void defaults_dumpclass(object *d, symbol *classname, symbol *ns)
{
    const defaults_symbols &y = defaults_syms();
    if (!classname)
        return;
    symbol *space = ns && ns != y.empty ? ns : csym_box;
    plixclass *c = class_findbyname(space, classname);
    if (!c) {
        object_error(d, "defaults dump: unknown class %s", classname->s_name);
        return;
    }
    // When no folder is remembered the search is repeated, and this also reads and applies the
    // definitions in any folder it finds.
    if (definition_folders().empty())
        read_all_definitions();
    if (definition_folders().empty()) {
        object_error(d, "defaults dump: no default-definitions folder");
        return;
    }
    // The class name becomes the file name, so it must pass the same check as a skin's name.
    if (!defaults_plain_filename(classname->s_name, std::strlen(DEFAULTS_DEFINES_SUFFIX))) {
        object_error(d, "defaults dump: %s is not a plain file name, refused", classname->s_name);
        return;
    }
    std::vector<symbol *> names;
    if (c->c_attributes) {
        long n = 0;
        symbol **keys = nullptr;
        hashtab_getkeys(c->c_attributes, &n, &keys);
        for (long i = 0; i < n; i++)
            names.push_back(keys[i]);
        // Only the array of keys is released; the symbols copied into names stay valid.
        sysmem_freeptr(keys);
    }
    // Sorted so that dumping an unchanged class again gives the definitions in the same order.
    std::sort(names.begin(), names.end(), [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    std::vector<atom> defs;
    for (symbol *attr : names) {
        long vc = 0;
        atom *vv = nullptr;
        // An attribute without a default value is left out of the dump, since defaults_define_one
        // would refuse a definition without one.
        if (class_attr_attr_getvalueof(c, attr, y.defaultname, &vc, &vv) != PLIX_ERR_NONE || vc < 1 || !vv) {
            sysmem_freeptr(vv);
            continue;
        }
        t_dictionary *def = dictionary_new();
        if (!def) {
            sysmem_freeptr(vv);
            continue;
        }
        dictionary_appendatoms(def, gensym("default"), vc, vv);
        sysmem_freeptr(vv);
        dictionary_appendsym(def, gensym("class"), classname);
        dictionary_appendsym(def, gensym("attr"), attr);
        // These three are optional and are simply missing from the definition when the attribute
        // does not have them.
        for (symbol *aa : {y.label, y.style, y.enumvals}) {
            long ac = 0;
            atom *av = nullptr;
            if (class_attr_attr_getvalueof(c, attr, aa, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av)
                dictionary_appendatoms(def, aa, ac, av);
            sysmem_freeptr(av);
        }
        atom a;
        atom_setobj(&a, def);
        defs.push_back(a);
    }
    // A class with no default values writes no file, so an existing one is not replaced by an
    // empty one.
    if (defs.empty())
        return;
    t_atomarray *arr = atomarray_new((long)defs.size(), defs.data());
    t_dictionary *top = dictionary_new();
    if (!arr || !top) {
        // The array does not own its children yet, so the definitions are freed one by one here
        // before the array itself.
        for (atom &a : defs)
            object_free(atom_getobj(&a));
        if (arr)
            object_free(arr);
        if (top)
            object_free(top);
        return;
    }
    // Set only once both objects exist. Set earlier, the failure path above would free the
    // definitions twice.
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(top, gensym("definitions"), (object *)arr);
    const std::string file = std::string(classname->s_name) + DEFAULTS_DEFINES_SUFFIX;
    // With several packages the file goes to the first folder found.
    dictionary_write(top, file.c_str(), definition_folders().front()); // says "error %d writing %s" itself
    object_free(top);
}

void defaults_startup(void)
{
    object *d = defaults_getinstance();
    if (!d)
        return;
    // The definitions must come before the user's file: defaults_fromdictionary skips any name
    // that has no entry yet.
    read_all_definitions();
    // The defaults are the main thread's: their attribute look-ups take no lock from here on.
    object *table = nullptr;
    if (object_obex_lookup(d, csym_attributes, &table) == PLIX_ERR_NONE && table)
        hashtab_readonly((t_hashtab *)table, 1);
    short prefs = 0;
    if (preferences_path(nullptr, 0, &prefs) == 0 && prefs) {
        uint64_t size = 0;
        // A missing file is normal, for instance before any default was changed, so its presence
        // is tested first; defaults_readfile would report an error.
        if (path_getfilesize(DEFAULTS_FILENAME, prefs, &size) == 0)
            defaults_readfile(d, DEFAULTS_FILENAME, prefs);
    }
    // Has to stay last: values loaded through the setters are not changes by the user and must not
    // cause a write at shutdown.
    defaults_setting_dirty(false);
}

void defaults_shutdown(void)
{
    // Takes the defaults only if they were already made, so that shutting down does not create
    // them.
    object *d = defaults_getinstance_ifmade();
    if (!d || !defaults_isdirty())
        return;
    short prefs = 0;
    if (preferences_path(nullptr, 0, &prefs) != 0 || !prefs)
        return;
    // Writes just the values that differ from their definitions, so defaults that were not changed
    // follow a later change of the definitions. The dirty mark is cleared only when the write
    // succeeded.
    if (defaults_writefile(d, DEFAULTS_FILENAME, prefs, 0) == PLIX_ERR_NONE)
        defaults_setting_dirty(false);
}

} // extern "C"
