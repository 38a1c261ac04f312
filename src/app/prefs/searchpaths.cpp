/*
** The user's search-path slots between runs: "plixsearchpaths.json" in the preferences folder holds
** { "searchpaths": { "<slot>": { "path": <absolute folder or "<none>">, "name": <label>, "flags": <n> } } }
** for every user slot (PATHSLOT_FIRSTUSERSLOT on) that holds a path or a name. It is read once at start,
** after the packages joined the search path, and written whole (temporary file, rename) once per main-queue
** run after any slot changed, and at quit when a change is still waiting; nothing is written before it was
** read.
** An entry that is not of that form is refused with an error naming its key and the reason; the others
** are restored. A refused entry is written back as it was unless its slot was given something new, so a
** hand edit gone wrong loses nothing. A folder not there today (a disk not mounted) keeps its slot but is
** not searched.
** Invariants: main thread only (the slot table is); reading applies nothing to the file.
*/
#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"

#include "files/files.h"
#include "files/paths/seams.h"
#include "files/search/pathslot.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const long k_sp_lastslot = 32767;        // the slot table refuses larger numbers
const size_t k_sp_maxname = 4096;        // a label longer than this is no label a user typed
const long k_sp_knownflags = PATHSLOT_RECURSIVE | PATHSLOT_EMBED;

t_qelem *s_sp_qelem = nullptr;
bool s_sp_pending = false;
bool s_sp_restoring = false;
bool s_sp_restored = false;   // no write before the file was read: it would put the bare table over it
t_dictionary *s_sp_kept = nullptr;       // refused entries under their keys, written back as they were

symbol *sp_none() { return gensym("<none>"); }
symbol *sp_key() { return gensym("searchpaths"); }

/* The slot number a key names, or 0. */
long sp_slot_of_key(const char *k)
{
    if (!k || !*k || std::strlen(k) > 5)
        return 0;
    long n = 0;
    for (const char *p = k; *p; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        n = n * 10 + (*p - '0');
    }
    // "05" would read back as another key than the one written: only the plain decimal form
    if (k[0] == '0' || n < PATHSLOT_FIRSTUSERSLOT || n > k_sp_lastslot)
        return 0;
    return n;
}

bool sp_has_dotdot(const char *path)
{
    for (const char *p = path; *p;) {
        const char *end = std::strchr(p, '/');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        if (len == 2 && p[0] == '.' && p[1] == '.')
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

/* The text of an entry that holds one symbol, or null (numbers, arrays and dictionaries are no text). */
const char *sp_text_of(t_dictionary *d, symbol *key)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != 0 || ac != 1 || !av || atom_gettype(av) != A_SYM)
        return nullptr;
    return atom_getsym(av)->s_name;
}

struct SpEntry {
    long slot;
    std::string path;   // native absolute, or "<none>"
    std::string name;
    long flags;
};

/* Reads one entry; the reason it is refused, or null. */
const char *sp_read_entry(symbol *key, t_dictionary *all, SpEntry *e)
{
    e->slot = sp_slot_of_key(key->s_name);
    if (!e->slot)
        return "not a slot number from 5 to 32767";
    object *o = nullptr;
    if (dictionary_getdictionary(all, key, &o) != 0 || !o)
        return "not a dictionary of \"path\", \"name\" and \"flags\"";
    auto *d = reinterpret_cast<t_dictionary *>(o);
    const char *path = sp_text_of(d, gensym("path"));
    if (!path)
        return "no \"path\" text";
    if (std::strcmp(path, "<none>") != 0) {
        if (path[0] != '/' || sp_has_dotdot(path))
            return "a \"path\" that is not an absolute folder name without \"..\"";
        if (std::strlen(path) >= MAX_PATH_CHARS)
            return "a \"path\" too long";
    }
    e->path = path;
    e->name = "<none>";
    if (dictionary_hasentry(d, gensym("name"))) {
        const char *name = sp_text_of(d, gensym("name"));
        if (!name)
            return "a \"name\" that is not text";
        if (std::strlen(name) > k_sp_maxname)
            return "a \"name\" too long";
        e->name = name;
    }
    e->flags = PATHSLOT_RECURSIVE;
    if (dictionary_hasentry(d, gensym("flags"))) {
        atom a;
        if (dictionary_getatom(d, gensym("flags"), &a) != 0 || atom_gettype(&a) != A_LONG ||
            (atom_getlong(&a) & ~t_atom_long(k_sp_knownflags)) != 0)
            return "\"flags\" that are not a sum of 1 (sub-folders) and 256 (embedded)";
        e->flags = long(atom_getlong(&a));
    }
    if (e->path == "<none>" && e->name == "<none>")
        return "neither a path nor a name";
    return nullptr;
}

void sp_keep(symbol *key, t_dictionary *all)
{
    if (!s_sp_kept)
        s_sp_kept = dictionary_new();
    symbol *one[2] = {key, nullptr};
    if (s_sp_kept)
        dictionary_copyentries(all, s_sp_kept, one);   // owned values are cloned: the file's dictionary goes
}

/* The name a path is kept and written under: the slot table's form of it (conformed) as an absolute native
   name, when that reads back to the same form; false when it does not (a name that would change across a
   restart, another separator, is no name of a folder). The slot is judged and searched by this name, never
   by the text as typed: "/tmp:" is written back as "/tmp/", and what it names must not change across a run. */
bool sp_kept_form(const char *path, char *native)
{
    char kept[MAX_PATH_CHARS], again[MAX_PATH_CHARS];
    return path_nameconform(path, kept, PATH_STYLE_PLIX, PATH_TYPE_IGNORE) == 0 &&
           path_nameconform(kept, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) == 0 && native[0] == '/' &&
           path_nameconform(native, again, PATH_STYLE_PLIX, PATH_TYPE_IGNORE) == 0 && !std::strcmp(kept, again);
}

/* Fills the slot; false when the slot table took nothing (a path it cannot read). */
bool sp_apply(const SpEntry &e)
{
    symbol *name = gensym(e.name.c_str());
    if (e.path == "<none>")
        return path_setprefstring(1, e.slot, sp_none(), e.flags, name) == 0;
    char native[MAX_PATH_CHARS];
    if (!sp_kept_form(e.path.c_str(), native))
        return false;
    if (pathslot_acceptablepath(native))
        return pathslot_addslot(nullptr, e.slot, gensym(native), e.flags, name, 0) == 0;
    // Kept for the day the folder is back; only the search path goes without it.
    if (path_setprefstring(1, e.slot, gensym(native), e.flags, name) != 0)
        return false;
    error("%s: slot %ld: %s is not a folder today; kept, not searched", SEARCHPATHS_FILENAME, e.slot,
          e.path.c_str());
    return true;
}

/* Whether a slot holds a path or a name; size is the slot table's (path_getprefsize): the table answers a
   slot past its end with its last slot's entry, which is not this slot's. */
bool sp_slot_used(long slot, long size)
{
    if (slot < 1 || slot > size)
        return false;
    symbol *p = sp_none(), *l = sp_none();
    path_getprefstring(1, slot, &p);
    path_getpreflabel(0, slot, &l);
    return (p && p != sp_none()) || (l && l != sp_none());
}

void sp_write_now(void *)
{
    s_sp_pending = false;
    searchpaths_write();
}

} // namespace

extern "C" {

void searchpaths_changed(void)
{
    assert(systhread_ismainthread());
    if (s_sp_restoring)
        return;
    if (!s_sp_qelem)
        s_sp_qelem = qelem_new(nullptr, PLIX_METHOD(sp_write_now));
    s_sp_pending = true;
    if (s_sp_qelem)
        qelem_set(s_sp_qelem);
}

long searchpaths_read(t_dictionary *file)
{
    assert(systhread_ismainthread());
    if (s_sp_kept)
        object_free(s_sp_kept);
    s_sp_kept = nullptr;
    if (!file)
        return 0;
    object *o = nullptr;
    if (dictionary_getdictionary(file, sp_key(), &o) != 0 || !o) {
        return -1;
    }
    auto *all = reinterpret_cast<t_dictionary *>(o);
    long n = 0, refused = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(all, &n, &keys) != 0)
        return 0;
    s_sp_restoring = true;
    for (long i = 0; i < n; i++) {
        SpEntry e;
        const char *why = sp_read_entry(keys[i], all, &e);
        if (!why && !sp_apply(e))
            why = "a \"path\" the system cannot keep as it is written";
        if (why) {
            std::string k = keys[i]->s_name;
            if (k.size() > 80)
                k = k.substr(0, 80) + "...";
            error("%s: entry \"%s\" refused (%s); kept as it was", SEARCHPATHS_FILENAME, k.c_str(), why);
            sp_keep(keys[i], all);
            refused++;
        }
    }
    s_sp_restoring = false;
    dictionary_freekeys(all, n, keys);
    return refused;
}

t_dictionary *searchpaths_todictionary(void)
{
    assert(systhread_ismainthread());
    t_dictionary *top = dictionary_new();
    t_dictionary *all = dictionary_new();
    if (!top || !all) {
        if (top)
            object_free(top);
        if (all)
            object_free(all);
        return nullptr;
    }
    const long size = path_getprefsize(1);
    for (long slot = PATHSLOT_FIRSTUSERSLOT; slot <= size; slot++) {
        if (!sp_slot_used(slot, size))
            continue;
        symbol *p = sp_none(), *l = sp_none();
        long flags = 0;
        path_getprefstring(1, slot, &p);
        path_getpreflabel(0, slot, &l);
        path_getprefflags(0, slot, &flags);
        char native[MAX_PATH_CHARS] = "<none>";
        if (p && p != sp_none() && path_nameconform(p->s_name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
            continue;   // a slot's path is stored conformed: this cannot fail for one that was accepted
        t_dictionary *e = dictionary_new();
        if (!e)
            continue;
        dictionary_appendstring(e, gensym("path"), native);
        dictionary_appendstring(e, gensym("name"), l ? l->s_name : "<none>");
        dictionary_appendlong(e, gensym("flags"), flags);
        char k[24];
        std::snprintf(k, sizeof k, "%ld", slot);
        dictionary_appenddictionary(all, gensym(k), reinterpret_cast<object *>(e));
    }
    // Refused entries go back as they were, unless their slot holds something new now.
    if (s_sp_kept) {
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(s_sp_kept, &n, &keys) == 0) {
            for (long i = 0; i < n; i++) {
                const long slot = sp_slot_of_key(keys[i]->s_name);
                if (sp_slot_used(slot, size) || dictionary_hasentry(all, keys[i]))
                    continue;
                symbol *one[2] = {keys[i], nullptr};
                dictionary_copyentries(s_sp_kept, all, one);
            }
            dictionary_freekeys(s_sp_kept, n, keys);
        }
    }
    dictionary_appenddictionary(top, sp_key(), reinterpret_cast<object *>(all));
    return top;
}

t_plixerr searchpaths_write(void)
{
    if (!s_sp_restored)
        return PLIX_ERR_GENERIC;
    t_dictionary *d = searchpaths_todictionary();
    if (!d)
        return PLIX_ERR_OUT_OF_MEM;
    const t_plixerr err = preferences_writedictionary(d, SEARCHPATHS_FILENAME);
    object_free(d);
    return err;
}

void searchpaths_restore(void)
{
    assert(systhread_ismainthread());
    s_sp_restored = true;
    short path = 0;
    uint64_t size = 0;
    if (preferences_path(nullptr, 1, &path) != 0 || path_getfilesize(SEARCHPATHS_FILENAME, path, &size) != 0)
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(SEARCHPATHS_FILENAME, path, &d) != 0 || !d) {
        if (d)
            object_free(d);
        // set aside, so that the first change does not write over what the user had
        prefs_set_aside(SEARCHPATHS_FILENAME, path, size ? "could not be read" : "is empty");
        return;
    }
    const long refused = searchpaths_read(d);
    object_free(d);
    if (refused < 0)
        prefs_set_aside(SEARCHPATHS_FILENAME, path, "holds no \"searchpaths\" dictionary");
}

void searchpaths_save(void)
{
    if (!s_sp_pending)
        return;
    if (s_sp_qelem)
        qelem_unset(s_sp_qelem);
    sp_write_now(nullptr);
}

} // extern "C"

void searchpaths_reset_for_tests(void)
{
    if (s_sp_qelem)
        qelem_free(s_sp_qelem);
    s_sp_qelem = nullptr;
    s_sp_pending = false;
    s_sp_restoring = false;
    s_sp_restored = false;
    if (s_sp_kept)
        object_free(s_sp_kept);
    s_sp_kept = nullptr;
}
