/*
** The image cache (see plixcache.h). The index is a dictionary of item name -> {"last_accessed", "path",
** "modified"}; a use marks it dirty and sets the cache object's queue element, whose function writes the
** index once for every use made before it ran.
*/
#include "browser/cache/plixcache.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace {

// Keeps an index of cached images in one process-wide state, which the functions here share
// without a lock. The entry points that touch the index for callers first run the lazy set-up,
// which finds or makes the folder, reads the index, cleans it and prunes it. Recording a use
// changes the index in memory, marks it dirty and sets a queue element, so the write to disk
// happens later and once for many uses. Checking a source only compares recorded values with the
// file as it is now. Flush and reset write at once instead of waiting for the queue.
struct PlixcacheObject {
    object ob;
};

// A set-up that succeeded leaves folder non-zero and index assigned. The object and its queue
// element are made once and outlive a reset, while the other fields return to their initial
// values.
struct PlixcacheState {
    bool setup = false;
    short folder = 0;
    t_dictionary *index = nullptr;
    bool dirty = false;
    object *obj = nullptr;
    t_qelem *write = nullptr;
};
PlixcacheState s_plixcache;

struct PlixcacheSyms {
    symbol *last_accessed, *path, *modified;
};

// The symbols are interned on the first call, not during static initialization.
const PlixcacheSyms &pcsyms()
{
    static const PlixcacheSyms s = {gensym("last_accessed"), gensym("path"), gensym("modified")};
    return s;
}

void plixcache_writenow()
{
    if (!s_plixcache.index || !s_plixcache.folder || !s_plixcache.dirty)
        return;
    // Cleared before the write, so a failed write is reported once and tried again only after
    // something marks the index dirty anew.
    s_plixcache.dirty = false;
    if (dictionary_write(s_plixcache.index, PLIXCACHE_INDEXNAME, s_plixcache.folder) != 0)
        error("image cache: cannot write %s", PLIXCACHE_INDEXNAME);
}

void plixcache_qfn(void *)
{
    plixcache_writenow();
}

void plixcache_makeobject()
{
    if (s_plixcache.obj)
        return;
    plixclass *c = class_new("plixcache", nullptr, nullptr, sizeof(PlixcacheObject), nullptr, 0);
    class_register(csym_nobox, c);
    s_plixcache.obj = (object *)object_alloc(c);
    s_plixcache.write = qelem_new(s_plixcache.obj, PLIX_METHOD(plixcache_qfn));
}

// The item's entry goes, and its cached file with it.
void plixcache_drop(symbol *item)
{
    // Only marks the index dirty; the callers set the queue element afterwards.
    dictionary_deleteentry(s_plixcache.index, item);
    // The name is tested again before it reaches the delete, so a key that is no plain file name,
    // or is the index's own name, loses its entry but deletes nothing.
    if (s_plixcache.folder && plixcache_isitemname(item->s_name) && path_exists(s_plixcache.folder, item->s_name))
        path_deletefile(item->s_name, s_plixcache.folder);
    s_plixcache.dirty = true;
}

t_atom_long plixcache_entrylong(t_dictionary *entry, symbol *key)
{
    t_atom_long v = 0;
    dictionary_getlong(entry, key, &v);
    return v;
}

// A recorded source that no longer resolves to an existing file.
bool plixcache_sourcegone(t_dictionary *entry)
{
    const char *full = nullptr;
    // An entry recorded without a source has no path and counts as not gone, so only its age can
    // remove it.
    if (dictionary_getstring(entry, pcsyms().path, &full) != 0 || !full || !full[0])
        return false;
    short p = 0;
    char name[MAX_PATH_CHARS] = {0};
    return path_frompathname(full, &p, name) != 0 || !path_exists(p, name);
}

// At set-up: entries of gone sources and long-unused ones go.
void plixcache_prune()
{
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(s_plixcache.index, &n, &keys) != 0)
        return;
    // The limit is 90 * 86400 = 7776000 seconds before now. An entry last used exactly then stays,
    // because the test below is strict.
    const t_atom_long oldest = (t_atom_long)systime_seconds() - (t_atom_long)PLIXCACHE_MAXAGE_DAYS * 86400;
    // The loop walks the key array fetched beforehand, so entries can be deleted from the
    // dictionary on the way.
    for (long i = 0; i < n; i++) {
        t_dictionary *entry = nullptr;
        if (dictionary_getdictionary(s_plixcache.index, keys[i], (object **)&entry) != 0 || !entry)
            continue;
        if (plixcache_entrylong(entry, pcsyms().last_accessed) < oldest || plixcache_sourcegone(entry))
            plixcache_drop(keys[i]);
    }
    dictionary_freekeys(s_plixcache.index, n, keys);
}

// Makes room for one new entry: the least recently used ones go.
void plixcache_bound()
{
    // Runs before the new entry is appended: at 20000 entries one goes, leaving 19999, and the
    // append brings the count back to 20000.
    while (dictionary_getentrycount(s_plixcache.index) >= PLIXCACHE_MAXENTRIES) {
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys(s_plixcache.index, &n, &keys) != 0 || n == 0)
            return;
        symbol *lru = nullptr;
        t_atom_long least = 0;
        for (long i = 0; i < n; i++) {
            t_dictionary *entry = nullptr;
            dictionary_getdictionary(s_plixcache.index, keys[i], (object **)&entry);
            const t_atom_long t = entry ? plixcache_entrylong(entry, pcsyms().last_accessed) : 0;
            // The first key is taken whatever its time, so lru is set whenever there is a key. An
            // entry that cannot be read counts as time 0 and goes early.
            if (!lru || t < least) {
                lru = keys[i];
                least = t;
            }
        }
        dictionary_freekeys(s_plixcache.index, n, keys);
        plixcache_drop(lru);
    }
}

bool plixcache_init()
{
    plixcache_makeobject();
    // The setup flag is set only once a folder is known, so every earlier failure leaves the whole
    // set-up to be repeated by the next call.
    if (s_plixcache.setup)
        return s_plixcache.folder != 0;
    short prefs = 0, folder = 0;
    if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs)
        return false; // tried again on the next call
    if (preferences_subpath("Cache", prefs, 1, &folder) != 0 || !folder) {
        if (path_createfolder(prefs, "Cache", &folder) != 0 || !folder)
            return false;
    }
    s_plixcache.setup = true;
    s_plixcache.folder = folder;
    t_dictionary *index = nullptr;
    // An index that cannot be read is treated like a missing one: the cache starts with an empty
    // dictionary.
    if (path_exists(folder, PLIXCACHE_INDEXNAME) && dictionary_read(PLIXCACHE_INDEXNAME, folder, &index) != 0)
        index = nullptr;
    s_plixcache.index = index ? index : dictionary_new();
    // Must come before pruning, which relies on entries being dictionaries with a numeric last
    // use.
    if (plixcache_sanitizeindex(s_plixcache.index) > 0)
        s_plixcache.dirty = true;
    plixcache_prune();
    // Sanitizing and pruning only mark the index dirty; their changes are queued for writing here.
    if (s_plixcache.dirty && s_plixcache.write)
        qelem_set(s_plixcache.write);
    return true;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long plixcache_isitemname(const char *name)
{
    // Refusing a leading dot also covers "." and "..". The length test leaves room for the
    // terminating null.
    if (!name || !name[0] || name[0] == '.' || std::strlen(name) >= MAX_FILENAME_CHARS)
        return 0;
    if (std::strcmp(name, PLIXCACHE_INDEXNAME) == 0)
        return 0;
    // Bytes are read as unsigned, so those of UTF-8 names from 0x80 up do not turn negative and
    // pass for control characters.
    for (const unsigned char *p = (const unsigned char *)name; *p; p++)
        if (*p == '/' || *p == '\\' || *p < 0x20)
            return 0;
    return 1;
}

long plixcache_sanitizeindex(t_dictionary *index)
{
    if (!index)
        return 0;
    long n = 0, removed = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(index, &n, &keys) != 0)
        return 0;
    for (long i = 0; i < n; i++) {
        t_dictionary *entry = nullptr;
        t_atom_long t = 0;
        // The tests short-circuit: an entry is fetched only under an acceptable name, and its time
        // read only when it is a dictionary. Only the entry is deleted here, not the cached file.
        const bool ok = plixcache_isitemname(keys[i]->s_name) &&
                        dictionary_getdictionary(index, keys[i], (object **)&entry) == 0 && entry &&
                        dictionary_getlong(entry, pcsyms().last_accessed, &t) == 0;
        if (!ok) {
            dictionary_deleteentry(index, keys[i]);
            removed++;
        }
    }
    dictionary_freekeys(index, n, keys);
    return removed;
}

short plixcache_getpath(void)
{
    plixcache_init();
    return s_plixcache.folder;
}

void plixcache_usefile(symbol *item, short path, const char *filename)
{
    const t_atom_long now = (t_atom_long)systime_seconds();
    if (!plixcache_init() || !item)
        return;
    if (!plixcache_isitemname(item->s_name)) {
        error("image cache: item name \"%s\" refused: not a plain file name", item->s_name);
        return;
    }
    t_dictionary *entry = nullptr;
    bool fresh = false;
    if (dictionary_getdictionary(s_plixcache.index, item, (object **)&entry) != 0 || !entry) {
        entry = dictionary_new();
        fresh = true;
    }
    if (!entry)
        return;
    // An existing entry is updated in place. Without a source in this call, the path and
    // modification date recorded earlier stay.
    dictionary_appendlong(entry, pcsyms().last_accessed, now);
    if (path && filename && filename[0]) {
        char full[MAX_PATH_CHARS] = {0};
        if (path_topathname(path, filename, full) == 0)
            dictionary_appendstring(entry, pcsyms().path, full);
        uint64_t cre = 0, mod = 0, acc = 0, size = 0;
        if (path_getfiledatesandsize(filename, path, &cre, &mod, &acc, &size) == 0)
            dictionary_appendlong(entry, pcsyms().modified, (t_atom_long)mod);
    }
    // Only a new item can raise the count, so room is made only for one.
    if (fresh) {
        plixcache_bound();
        dictionary_appenddictionary(s_plixcache.index, item, (object *)entry);
    }
    assert(dictionary_getentrycount(s_plixcache.index) <= PLIXCACHE_MAXENTRIES);
    s_plixcache.dirty = true;
    if (s_plixcache.write)
        qelem_set(s_plixcache.write);
}

// Does not refresh the last use, so checking an item does not keep it from being pruned.
long plixcache_checkfile(symbol *item, short path, const char *filename)
{
    if (!plixcache_init() || !item)
        return 0;
    t_dictionary *entry = nullptr;
    if (dictionary_getdictionary(s_plixcache.index, item, (object **)&entry) != 0 || !entry)
        return 0;
    if (!path)
        return 1;
    const char *recorded = nullptr;
    t_atom_long modified = 0;
    if (dictionary_getstring(entry, pcsyms().path, &recorded) != 0 || !recorded ||
        dictionary_getlong(entry, pcsyms().modified, &modified) != 0)
        return 0;
    char full[MAX_PATH_CHARS] = {0};
    uint64_t cre = 0, mod = 0, acc = 0, size = 0;
    if (!filename || path_topathname(path, filename, full) != 0 ||
        path_getfiledatesandsize(filename, path, &cre, &mod, &acc, &size) != 0)
        return 0;
    // The date must be equal, not merely no newer: with 1000 recorded, a source now dated 999 or
    // 1001 answers 0.
    return std::strcmp(full, recorded) == 0 && (t_atom_long)mod == modified ? 1 : 0;
}

void plixcache_flush(void)
{
    // A queue element already set still runs later, finds the index no longer dirty and writes
    // nothing.
    plixcache_writenow();
}

void plixcache_reset(void)
{
    // The write comes first because it needs the index and folder that are cleared below; the
    // pending queue element is then taken back.
    plixcache_writenow();
    if (s_plixcache.write)
        qelem_unset(s_plixcache.write);
    if (s_plixcache.index)
        object_free(s_plixcache.index);
    s_plixcache.index = nullptr;
    s_plixcache.folder = 0;
    s_plixcache.setup = false;
    s_plixcache.dirty = false;
}

t_dictionary *plixcache_index(void)
{
    return s_plixcache.index;
}

PLIX_EXTERN_C_END
