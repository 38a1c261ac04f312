/*
** The fast search-path cache: folders by id, files by lowercased full name and files grouped by base name,
** each answer checked against the disk. A full key stays in the names table as long as some cached file
** holds it (the key moves to another copy when the entry it named goes); base-name entries never stay
** empty. Once the message loop runs (pathcache_fast_startwatching) every folder is watched; before it, and
** when the system refuses more watches, the folders left unwatched are checked by their dates at look-up. Main-thread data: calls from other threads are refused.
** The copies of one full key are indexed beside the base-name lists, so adding, removing and looking up a file
** costs the same however many folders hold a file of its name.
*/
#include "files/search/pathcache_private.h"
#include "files/files_private.h"

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/text/strutils.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/syscrypto.h"
#include "kernel/system/systime.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The entries of one full key, in the order a look-up falls back through them: entries whose base key is
// the full key without its suffix first, then those whose base key is the full key, each in the order added.
struct PathCacheCopyList {
    t_pathcache_file_entry *first = nullptr;
    t_pathcache_file_entry *last = nullptr;
    t_pathcache_file_entry *lastsuffixed = nullptr; // the last of the first group, or null
    long count = 0;
};

struct _pathcache_copies {
    std::unordered_map<symbol *, PathCacheCopyList> byfullkey;
};

namespace {

plixclass *s_cache_class = nullptr;
plixclass *s_folder_class = nullptr;
plixclass *s_basename_class = nullptr;
plixclass *s_file_class = nullptr;

// Folder ids of second and later files of a full name, in the order found, for the global cache only; never
// pruned. The set beside the order keeps adding one constant work.
struct DuplicateFolders {
    std::vector<short> order;
    std::unordered_set<short> seen;
};
std::unordered_map<symbol *, DuplicateFolders> *s_duplicates = nullptr;
bool s_watchnotice_posted = false;
// Folders are watched once the message loop that serves their watchers' notices runs: a process without it
// (a test, a tool) would collect notices that nothing ever hears. Until then they are checked by date.
bool s_watching = false;

const long kDefaultSlots = 101;
const size_t kNameBuffer = 512; // the caller's name buffer of a look-up

symbol *path_key(short path)
{
    return reinterpret_cast<symbol *>(static_cast<intptr_t>(path));
}

std::string ascii_lowered(const char *s)
{
    std::string r(s);
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

bool is_global(const t_pathcache_fast *x)
{
    return x && (x == g_pathcache_global_override || x == path_getcache());
}

bool always_skipped(const char *name)
{
    return name[0] == '.' || std::strcmp(name, "node_modules") == 0;
}

t_pathcache_folder_entry *pathcache_folder_of(t_pathcache_fast *x, short path)
{
    object *o = nullptr;
    if (!x->folders || hashtab_lookup(x->folders, path_key(path), &o) != 0)
        return nullptr;
    return reinterpret_cast<t_pathcache_folder_entry *>(o);
}

t_pathcache_basename_entry *basename_of(t_pathcache_fast *x, symbol *key)
{
    object *o = nullptr;
    if (!x->basenames || hashtab_lookup(x->basenames, key, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_pathcache_basename_entry *>(o);
}

t_pathcache_file_entry *named(t_pathcache_fast *x, symbol *fullkey)
{
    object *o = nullptr;
    if (!x->names || hashtab_lookup(x->names, fullkey, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_pathcache_file_entry *>(o);
}

PathCacheCopyList *copies_of(t_pathcache_fast *x, symbol *fullkey)
{
    if (!x->copies)
        return nullptr;
    auto it = x->copies->byfullkey.find(fullkey);
    return it == x->copies->byfullkey.end() ? nullptr : &it->second;
}

bool suffixed(const t_pathcache_file_entry *e)
{
    return e->basekey != e->fullkey;
}

// Puts the entry in its full key's copies: after the last suffixed one when it is suffixed, else at the end.
void copies_link(t_pathcache_fast *x, t_pathcache_file_entry *e)
{
    PathCacheCopyList &c = x->copies->byfullkey[e->fullkey];
    t_pathcache_file_entry *after = suffixed(e) ? c.lastsuffixed : c.last;
    t_pathcache_file_entry *before = after ? after->knext : c.first;
    e->kprev = after;
    e->knext = before;
    (after ? after->knext : c.first) = e;
    (before ? before->kprev : c.last) = e;
    if (suffixed(e))
        c.lastsuffixed = e;
    c.count++;
}

void copies_unlink(t_pathcache_fast *x, t_pathcache_file_entry *e)
{
    auto it = x->copies->byfullkey.find(e->fullkey);
    assert(it != x->copies->byfullkey.end() && "a cached entry is among its full key's copies");
    if (it == x->copies->byfullkey.end())
        return;
    PathCacheCopyList &c = it->second;
    if (c.lastsuffixed == e)
        c.lastsuffixed = e->kprev; // the suffixed ones come first: the one before is suffixed too
    (e->kprev ? e->kprev->knext : c.first) = e->knext;
    (e->knext ? e->knext->kprev : c.last) = e->kprev;
    e->kprev = e->knext = nullptr;
    if (--c.count == 0)
        x->copies->byfullkey.erase(it);
}

void base_append(t_pathcache_basename_entry *b, t_pathcache_file_entry *e)
{
    e->bprev = b->last;
    e->bnext = nullptr;
    (b->last ? b->last->bnext : b->first) = e;
    b->last = e;
    b->count++;
}

void base_unlink(t_pathcache_basename_entry *b, t_pathcache_file_entry *e)
{
    (e->bprev ? e->bprev->bnext : b->first) = e->bnext;
    (e->bnext ? e->bnext->bprev : b->last) = e->bprev;
    e->bprev = e->bnext = nullptr;
    b->count--;
    assert(b->count >= 0 && (b->count == 0) == (b->first == nullptr));
}

// The first live copy of the full key other than the one given, or null.
t_pathcache_file_entry *first_live_copy(t_pathcache_fast *x, symbol *fullkey, const t_pathcache_file_entry *besides)
{
    PathCacheCopyList *c = copies_of(x, fullkey);
    for (t_pathcache_file_entry *o = c ? c->first : nullptr; o; o = o->knext)
        if (o != besides && !o->stale)
            return o;
    return nullptr;
}

// --- file entries -----------------------------------------------------------------------------------------

// Takes the entry out of the folder list, its base name's list and, when it holds the full key, the names
// table; the key then moves to another live file of the same full name, so that copy stays findable.
void file_entry_classfree(t_pathcache_file_entry *e)
{
    t_pathcache_fast *x = e->cache;
    if (!x)
        return;
    if (e->folder)
        linklist_chuckobject(e->folder->files, e);
    t_pathcache_basename_entry *b = basename_of(x, e->basekey);
    assert(b && "a cached entry is in its base name's list");
    if (b) {
        base_unlink(b, e);
        if (b->count == 0)
            hashtab_delete(x->basenames, e->basekey);
    }
    copies_unlink(x, e);
    PathCacheCopyList *others = copies_of(x, e->fullkey);
    long nothers = others ? others->count : 0;
    t_pathcache_file_entry *holder = named(x, e->fullkey);
    if (holder == e) {
        hashtab_chuckkey(x->names, e->fullkey);
        if (t_pathcache_file_entry *next = first_live_copy(x, e->fullkey, nullptr)) {
            hashtab_storeflags(x->names, e->fullkey, reinterpret_cast<object *>(next), OBJ_FLAG_REF);
            if (nothers > 1)
                next->flags |= PATHCACHE_FILE_DUPLICATE;
        }
    } else if (holder && nothers <= 1) {
        holder->flags &= ~long(PATHCACHE_FILE_DUPLICATE); // the last other copy went
    }
    assert(named(x, e->fullkey) != e && "a freed entry is never named");
    e->cache = nullptr;
}

// Makes and indexes a file entry: 0, or -1 when it was not added (skipped name or records not stored).
long add_file(t_pathcache_fast *x, const char *name, short path, t_fourcc type, const t_fileref *ref,
              t_pathcache_folder_entry *folder, t_pathcache_file_entry **out)
{
    if (out)
        *out = nullptr;
    if (!name || !*name || always_skipped(name) || std::strlen(name) >= kNameBuffer)
        return -1;
    if (!type)
        fileformat_type(name, &type);
    std::string full = ascii_lowered(name);
    char base[kNameBuffer];
    strncpy_zero(base, full.c_str(), long(sizeof base));
    if (type)
        fileformat_stripsuffix(base, nullptr, 0);

    auto *e = static_cast<t_pathcache_file_entry *>(object_alloc(s_file_class));
    if (!e)
        return -1;
    e->type = type;
    e->name = gensym(name);
    e->fullkey = gensym(full.c_str());
    e->basekey = gensym(base);
    e->path = path;
    e->folder = folder;
    if (!folder)
        e->flags |= PATHCACHE_FILE_ALONE;
    if (ref) {
        e->moddate = ref->f_modified;
        e->size = ref->f_size;
    } else {
        path_getfiledatesandsize(name, path, nullptr, &e->moddate, nullptr, &e->size);
    }

    t_pathcache_basename_entry *b = basename_of(x, e->basekey);
    if (!b) {
        b = static_cast<t_pathcache_basename_entry *>(object_alloc(s_basename_class));
        if (b)
            b->name = e->basekey;
        if (!b || hashtab_store(x->basenames, e->basekey, reinterpret_cast<object *>(b)) != 0) {
            if (b)
                object_free(b);
            object_free(e); // not yet in any table: its free function finds nothing to undo
            return -1;
        }
    }
    if (t_pathcache_file_entry *first = named(x, e->fullkey)) {
        first->flags |= PATHCACHE_FILE_DUPLICATE;
        if (is_global(x)) {
            if (!s_duplicates)
                s_duplicates = new std::unordered_map<symbol *, DuplicateFolders>(); // kept for the process
            // Keyed by the full key, so Foo and foo find each other when one of them is answered.
            DuplicateFolders &ids = (*s_duplicates)[e->fullkey];
            if (ids.seen.insert(path).second)
                ids.order.push_back(path);
        }
    } else {
        hashtab_storeflags(x->names, e->fullkey, reinterpret_cast<object *>(e), OBJ_FLAG_REF);
    }
    base_append(b, e);
    copies_link(x, e);
    e->cache = x;
    if (folder) {
        linklist_append(folder->files, e);
        if (e->moddate > folder->latest)
            folder->latest = e->moddate;
    }
    assert(named(x, e->fullkey) && "every full key of a cached file is named");
    if (out)
        *out = e;
    return 0;
}

// The disk check of one entry: 0 with the type refreshed (and *alias set for an alias), else -1 with the
// entry marked stale.
long pathcache_check_entry(t_pathcache_file_entry *e, bool *alias)
{
    t_fileinfo info;
    if (path_extendedfileinfo(e->name->s_name, e->path, &info, nullptr, 0, 0) != 0) {
        e->stale = 1;
        return -1;
    }
    e->stale = 0;
    if (info.type) // a file the disk gives no type keeps the one it was added with
        e->type = info.type;
    if (alias)
        *alias = (info.flags & PATH_FILEINFO_ALIAS) != 0;
    return 0;
}

// --- folder entries ---------------------------------------------------------------------------------------

void folder_entry_classfree(t_pathcache_folder_entry *f)
{
    if (f->watcher) {
        object_free(f->watcher);
        f->watcher = nullptr;
    }
    if (f->cache && !f->watched)
        f->cache->unwatched--;
    if (f->files) {
        while (linklist_getsize(f->files) > 0) {
            auto *e = static_cast<t_pathcache_file_entry *>(linklist_getindex(f->files, 0));
            linklist_chuckindex(f->files, 0);
            e->folder = nullptr;
            object_free(e);
        }
        linklist_chuck(f->files);
        f->files = nullptr;
    }
}

void folder_changed(t_pathcache_fast *x, short path)
{
    if (x && x->changed)
        x->changed(x->changed_data, path);
}

void folder_entry_filechanged(t_pathcache_folder_entry *f, char *, t_ptr_int path)
{
    if (f->cache)
        folder_changed(f->cache, short(path));
}

long default_watchstart(t_filewatcher *w)
{
    if (filewatcher_start(w) != 0)
        return -1; // this folder cannot be referenced
    return (w->subscription || w->eventwatcher) ? 0 : 1; // started without notices: the system refused
}

// Starts the folder's watcher; true when it is watched. When the system refuses the watch (its table of
// watches is full), says so once and stops trying for later folders of this cache.
bool start_watching(t_pathcache_fast *x, t_pathcache_folder_entry *f)
{
    if (x->nowatch)
        return false;
    f->watcher = filewatcher_new(reinterpret_cast<object *>(f), f->path, "");
    pathcache_watchstart_fn start = g_pathcache_watchstart ? g_pathcache_watchstart : default_watchstart;
    long refused = f->watcher ? start(f->watcher) : -1;
    if (refused == 0) {
        f->watched = 1;
        return true;
    }
    if (f->watcher) {
        object_free(f->watcher);
        f->watcher = nullptr;
    }
    if (refused > 0) {
        x->nowatch = 1;
        if (!s_watchnotice_posted) {
            s_watchnotice_posted = true;
            warn("pathcache: the system's limit of folder watches is reached: changes in folders of the "
                 "search path that are not watched are found by checking their dates at look-up");
        }
    }
    return false;
}

// Watches a folder just read, or leaves it to the date check at look-up (counted in unwatched).
void watch_folder(t_pathcache_fast *x, t_pathcache_folder_entry *f)
{
    f->watched = 0;
    if (s_watching && start_watching(x, f))
        return;
    x->unwatched++;
}

// Unwatched folders whose date moved since they were read are reported as a watcher would report them.
void check_unwatched(t_pathcache_fast *x)
{
    if (x->unwatched <= 0 || !x->folders)
        return;
    uint32_t now = systime_ms();
    if (x->checked && long(now - x->lastcheck) < g_pathcache_unwatched_interval_ms)
        return;
    x->checked = 1;
    x->lastcheck = now;
    std::vector<short> changed;
    long kc = 0;
    symbol **kv = nullptr;
    if (hashtab_getkeys(x->folders, &kc, &kv) != 0)
        return;
    for (long i = 0; i < kc; i++) {
        t_pathcache_folder_entry *f = pathcache_folder_of(x, short(reinterpret_cast<intptr_t>(kv[i])));
        if (!f || f->watched)
            continue;
        uint64_t date = 0;
        path_getmoddate(f->path, &date);
        if (date != f->dirdate) {
            f->dirdate = date;
            changed.push_back(f->path);
        }
    }
    if (kv)
        sysmem_freeptr(kv);
    for (short p : changed)
        folder_changed(x, p);
}

void cache_classfree(t_pathcache_fast *x)
{
    if (x->folders) {
        object_free(x->folders); // each folder entry frees its files
        x->folders = nullptr;
    }
    if (x->basenames) {
        // What is left are files added alone; they go first, taking their base-name entries with them.
        std::vector<t_pathcache_file_entry *> alone;
        t_linklist *bases = hashtab_tolinklist(x->basenames, nullptr);
        if (bases) {
            linklist_flags(bases, OBJ_FLAG_REF);
            t_linklist_walk w;
            linklist_walk_begin(bases, &w);
            while (auto *b = static_cast<t_pathcache_basename_entry *>(linklist_walk_next(&w)))
                for (t_pathcache_file_entry *e = b->first; e; e = e->bnext)
                    alone.push_back(e);
            linklist_walk_end(&w);
            linklist_chuck(bases);
        }
        for (t_pathcache_file_entry *e : alone)
            object_free(e);
        assert(hashtab_getsize(x->basenames) == 0 && "base-name entries go with their last file");
        object_free(x->basenames);
        x->basenames = nullptr;
    }
    if (x->names) {
        hashtab_chuck(x->names);
        x->names = nullptr;
    }
    assert((!x->copies || x->copies->byfullkey.empty()) && "copies go with their entries");
    delete x->copies;
    x->copies = nullptr;
}

void basename_entry_classfree(t_pathcache_basename_entry *b)
{
    assert(b->count == 0 && !b->first && "a base-name entry is freed with its last file");
    (void)b;
}

void *cache_getpaths(t_pathcache_fast *x)
{
    t_linklist *list = linklist_new();
    if (!list)
        return nullptr;
    linklist_flags(list, OBJ_FLAG_DATA);
    if (!x->folders)
        return list;
    long kc = 0;
    symbol **kv = nullptr;
    if (hashtab_getkeys(x->folders, &kc, &kv) == 0) {
        for (long i = 0; i < kc; i++)
            linklist_append(list, kv[i]);
        if (kv)
            sysmem_freeptr(kv);
    }
    return list;
}

// One character of a type for the dump; a zero byte shows as a blank so the line is not cut short.
char typechar(t_fourcc type, int shift)
{
    char c = char((type >> shift) & 0xff);
    return c ? c : ' ';
}

using files_private::main_thread;

// Frees a file entry of a folder, or marks a file added alone stale (those stay until removed).
void drop_stale(t_pathcache_file_entry *e)
{
    if (e->folder)
        object_free(e);
}

// Exact mode: the names-table entry of the full key, checked on disk. A vanished entry gives its key to
// another copy, which is then checked in turn.
t_pathcache_file_entry *find_exact(t_pathcache_fast *x, symbol *fullkey, bool *alias)
{
    for (;;) {
        t_pathcache_file_entry *e = named(x, fullkey);
        if (!e)
            return nullptr;
        if (pathcache_check_entry(e, alias) == 0)
            return e;
        if (e->folder) {
            object_free(e); // passes the key on
        } else {
            // A loose file stays (stale) until removed; the key goes to another copy when there is one.
            hashtab_chuckkey(x->names, fullkey);
            if (t_pathcache_file_entry *o = first_live_copy(x, fullkey, e))
                hashtab_storeflags(x->names, fullkey, reinterpret_cast<object *>(o), OBJ_FLAG_REF);
        }
    }
}

// A live copy of the full key whose name is exactly the one asked, or null. Names here are case-sensitive:
// such a file is the one asked for, whichever copy holds the key.
t_pathcache_file_entry *copy_spelled(t_pathcache_fast *x, symbol *fullkey, symbol *asked, bool *alias)
{
    PathCacheCopyList *c = copies_of(x, fullkey);
    for (t_pathcache_file_entry *o = c ? c->first : nullptr; o; o = o->knext) {
        bool a = false;
        if (o->name == asked && !o->stale && pathcache_check_entry(o, &a) == 0) {
            *alias = a;
            return o;
        }
    }
    return nullptr;
}

} // namespace

pathcache_watchstart_fn g_pathcache_watchstart = nullptr;
long g_pathcache_unwatched_interval_ms = 1000;
t_pathcache_fast *g_pathcache_global_override = nullptr;

extern "C" {

t_pathcache_fast *pathcache_fast_global(void)
{
    return g_pathcache_global_override ? g_pathcache_global_override : path_getcache();
}

void pathcache_fast_resetwatchnotice(void)
{
    s_watchnotice_posted = false;
}

void pathcache_fast_startwatching(void)
{
    if (s_watching || !main_thread())
        return;
    // Folders read from now on are watched; those read before stay with the date check at look-up (watching
    // them here named one of them wrongly, and its refusal was taken for the system's watch limit).
    s_watching = true;
}

long pathcache_fast_watching(void)
{
    return s_watching ? 1 : 0;
}

void pathcache_fast_init(void)
{
    if (s_cache_class)
        return;
    plixclass *c = class_new("pathcache_fast", nullptr, PLIX_METHOD(cache_classfree), sizeof(t_pathcache_fast),
                             nullptr, 0);
    class_addmethod(c, PLIX_METHOD(cache_getpaths), "getpaths", A_CANT, 0);
    class_register(csym_nobox, c);
    plixclass *f = class_new("folder_entry", nullptr, PLIX_METHOD(folder_entry_classfree),
                             sizeof(t_pathcache_folder_entry), nullptr, 0);
    class_addmethod(f, PLIX_METHOD(folder_entry_filechanged), "filechanged", A_CANT, 0);
    class_register(csym_nobox, f);
    plixclass *b = class_new("basename_entry", nullptr, PLIX_METHOD(basename_entry_classfree),
                             sizeof(t_pathcache_basename_entry), nullptr, 0);
    class_register(csym_nobox, b);
    plixclass *e = class_new("file_entry", nullptr, PLIX_METHOD(file_entry_classfree),
                             sizeof(t_pathcache_file_entry), nullptr, 0);
    class_register(csym_nobox, e);
    s_folder_class = f;
    s_basename_class = b;
    s_file_class = e;
    s_cache_class = c;
}

t_pathcache_fast *pathcache_fast_new(long size)
{
    return pathcache_fast_new_sized(size, size);
}

t_pathcache_fast *pathcache_fast_new_sized(long size, long fileslots)
{
    if (!main_thread())
        return nullptr;
    pathcache_fast_init();
    if (size <= 0)
        size = kDefaultSlots;
    if (fileslots <= 0)
        fileslots = size;
    auto *x = static_cast<t_pathcache_fast *>(object_alloc(s_cache_class));
    if (!x)
        return nullptr;
    x->folders = hashtab_new(size);
    x->basenames = hashtab_new(fileslots);
    x->names = hashtab_new(fileslots);
    x->copies = new (std::nothrow) _pathcache_copies();
    if (!x->folders || !x->basenames || !x->names || !x->copies) {
        object_free(x);
        return nullptr;
    }
    hashtab_flags(x->folders, OBJ_FLAG_SILENT);
    hashtab_flags(x->basenames, OBJ_FLAG_SILENT);
    hashtab_flags(x->names, OBJ_FLAG_REF | OBJ_FLAG_SILENT);
    return x;
}

void pathcache_fast_free(t_pathcache_fast *x)
{
    if (x && main_thread())
        object_free(x);
}

void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *x, pathcache_folderchanged_fn fn, void *userdata)
{
    if (!x || !main_thread())
        return;
    x->changed = fn;
    x->changed_data = userdata;
}

long pathcache_fast_addfolder(t_pathcache_fast *x, short path)
{
    if (!x || !main_thread() || path == 0)
        return -1;
    uint64_t dirdate = 0;
    path_getmoddate(path, &dirdate); // before reading, so a change during the read is seen later
    t_pathfolder *pf = path_openfolder(path);
    if (!pf)
        return -1;
    long r = pathcache_fast_addfolder_listed(x, path, pf, dirdate);
    path_closefolder(pf);
    return r;
}

long pathcache_fast_addfolder_listed(t_pathcache_fast *x, short path, t_pathfolder *pf, uint64_t dirdate)
{
    if (!x || !pf || !main_thread() || path == 0)
        return -1;
    path_rewindfolder(pf);
    // A folder read again replaces its old entry; dropping that first keeps its files from counting as
    // duplicates of themselves.
    if (pathcache_folder_of(x, path))
        hashtab_delete(x->folders, path_key(path));
    auto *f = static_cast<t_pathcache_folder_entry *>(object_alloc(s_folder_class));
    if (!f)
        return -1;
    f->path = path;
    f->cache = x;
    f->dirdate = dirdate;
    f->files = linklist_new();
    if (!f->files) {
        object_free(f);
        return -1;
    }
    linklist_flags(f->files, OBJ_FLAG_REF); // the entry frees its files itself
    watch_folder(x, f);
    t_fileref ref;
    while (path_foldernextfileref(pf, &ref)) {
        if (!ref.f_name)
            continue;
        t_fourcc type = (ref.f_flags & FILEREF_TYPEKNOWN) ? ref.f_type : 0;
        add_file(x, ref.f_name->s_name, path, type, &ref, f, nullptr);
    }
    if (hashtab_store(x->folders, path_key(path), reinterpret_cast<object *>(f)) != 0) {
        object_free(f);
        return -1;
    }
    return 0;
}

long pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, t_fourcc type)
{
    if (!x || !name || !main_thread())
        return -1;
    // The same file added again stays one entry (it would otherwise count as its own duplicate).
    symbol *s = gensym(name);
    PathCacheCopyList *copies = copies_of(x, gensym(ascii_lowered(name).c_str()));
    for (t_pathcache_file_entry *o = copies ? copies->first : nullptr; o; o = o->knext)
        if (o->path == path && o->name == s) {
            if (type)
                o->type = type;
            // A loose entry found gone lost its key; back on disk and added again, it takes the free key.
            if (!named(x, o->fullkey)) {
                o->stale = 0;
                hashtab_storeflags(x->names, o->fullkey, reinterpret_cast<object *>(o), OBJ_FLAG_REF);
            }
            return 0;
        }
    return add_file(x, name, path, type, nullptr, nullptr, nullptr);
}

long pathcache_fast_removefolder(t_pathcache_fast *x, short path)
{
    if (!x || !main_thread() || !x->folders)
        return -1;
    return hashtab_delete(x->folders, path_key(path));
}

long pathcache_fast_removefileinfolder(t_pathcache_fast *x, const char *name, short path)
{
    if (!x || !name || !*name || !main_thread())
        return -1;
    if (path == 0) {
        t_pathcache_file_entry *e = named(x, gensym(ascii_lowered(name).c_str()));
        if (!e)
            return -1;
        object_free(e);
        return 0;
    }
    symbol *key = gensym(name);
    t_pathcache_file_entry *e = named(x, key);
    if (!e)
        return -1;
    t_pathcache_file_entry *target = nullptr;
    if (e->path == path) {
        target = e;
    } else {
        t_fileinfo info;
        short resolved = 0;
        char buf[MAX_PATH_CHARS];
        strncpy_zero(buf, e->name->s_name, long(sizeof buf));
        if (path_fileinfo(buf, e->path, &info) == 0 && (info.flags & PATH_FILEINFO_ALIAS) &&
            path_resolvefile(buf, e->path, &resolved) == 0 && resolved == path)
            target = e;
    }
    if (!target) {
        // The file removed is a duplicate of the one answered: its own entry goes when it has one.
        PathCacheCopyList *copies = copies_of(x, key);
        for (t_pathcache_file_entry *o = copies ? copies->first : nullptr; o; o = o->knext)
            if (o != e && o->path == path) {
                target = o;
                break;
            }
        if (!target) {
            e->flags &= ~long(PATHCACHE_FILE_DUPLICATE);
            return 0;
        }
    }
    object_free(target);
    return 0;
}

long pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path, t_fourcc *type,
                               const t_fourcc *typelist, short count)
{
    if (!x || !name || !*name || !path || !type || !main_thread() || !x->names)
        return -1;
    size_t len = strnlen(name, kNameBuffer);
    if (len >= kNameBuffer)
        return -1;
    check_unwatched(x);
    if (!typelist)
        count = 0;
    std::string full = ascii_lowered(name);
    char base[kNameBuffer];
    strncpy_zero(base, full.c_str(), long(sizeof base));
    fileformat_stripsuffix(base, count > 0 ? typelist : nullptr, count > 0 ? count : 0);
    bool stripped = std::strlen(base) != full.size();
    symbol *fullkey = gensym(full.c_str());
    symbol *asked = gensym(name);

    t_pathcache_file_entry *found = nullptr;
    bool alias = false;
    if (count <= 0 || stripped) {
        found = find_exact(x, fullkey, &alias);
        // Names are compared without case for convenience only where that cannot answer another file.
        if (found && found->name != asked)
            if (t_pathcache_file_entry *o = copy_spelled(x, fullkey, asked, &alias))
                found = o;
    } else {
        symbol *basekey = gensym(base);
        t_pathcache_basename_entry *b = basename_of(x, basekey);
        if (!b)
            return -1;
        long bestrank = count;
        bool anystale = false, bestalias = false;
        for (t_pathcache_file_entry *e = b->first; e; e = e->bnext) {
            bool a = false;
            if (pathcache_check_entry(e, &a) != 0) {
                anystale = true;
                continue;
            }
            long rank = -1;
            for (short k = 0; k < count; k++)
                if (typelist[k] == e->type) {
                    rank = k;
                    break;
                }
            if (rank < 0)
                continue;
            if (e->fullkey == fullkey) {
                found = e;
                bestalias = a;
                bool spelledalias = false;
                t_pathcache_file_entry *o = e->name != asked ? copy_spelled(x, fullkey, asked, &spelledalias) : nullptr;
                if (o && o->type == e->type) {
                    found = o;
                    bestalias = spelledalias;
                }
                break;
            }
            if (rank < bestrank) {
                bestrank = rank;
                found = e;
                bestalias = a;
            }
        }
        alias = bestalias;
        if (anystale) {
            // Sweep from the end; the base-name entry itself may go with its last file.
            std::vector<t_pathcache_file_entry *> gone;
            for (t_pathcache_file_entry *e = b->last; e; e = e->bprev)
                if (e->stale && e->folder)
                    gone.push_back(e);
            for (t_pathcache_file_entry *e : gone)
                drop_stale(e);
        }
    }
    if (!found)
        return -1;
    assert(!found->stale && "a vanished file is never answered");
    if ((found->flags & PATHCACHE_FILE_DUPLICATE) && !(found->flags & PATHCACHE_FILE_REPORTED)) {
        char full_name[MAX_PATH_CHARS];
        if (path_topathname(found->path, found->name->s_name, full_name) != 0)
            strncpy_zero(full_name, found->name->s_name, long(sizeof full_name));
        warn("you have multiple files in your search path with the name %s", found->name->s_name);
        warn("  using this file: %s", full_name);
        found->flags |= PATHCACHE_FILE_REPORTED;
        pathcache_fast_post_duplicates(x, found->name);
    }
    short outpath = found->path;
    char answer[MAX_PATH_CHARS];
    strncpy_zero(answer, found->name->s_name, long(sizeof answer));
    // An alias answers its target: the target's folder with the target's name, which is what opens there.
    if (alias && (path_resolvefile(answer, found->path, &outpath) != 0 || std::strlen(answer) >= kNameBuffer))
        return -1;
    strncpy_zero(name, answer, long(kNameBuffer));
    *path = outpath;
    *type = found->type;
    return 0;
}

long pathcache_fast_containsfolder(t_pathcache_fast *x, short path)
{
    if (!x || !main_thread())
        return 0;
    return pathcache_folder_of(x, path) ? 1 : 0;
}

void pathcache_fast_post_duplicates(t_pathcache_fast *x, symbol *name)
{
    if (!x || !name || !main_thread() || !is_global(x) || !s_duplicates)
        return;
    symbol *key = gensym(ascii_lowered(name->s_name).c_str());
    auto found = s_duplicates->find(key);
    if (found == s_duplicates->end())
        return;
    const std::vector<short> &ids = found->second.order;
    t_pathcache_file_entry *answered = named(x, key);
    // The other copies by folder, each folder's in their order, gathered in one pass.
    std::unordered_map<short, std::vector<const char *>> byfolder;
    PathCacheCopyList *copies = copies_of(x, key);
    for (t_pathcache_file_entry *c = copies ? copies->first : nullptr; c; c = c->knext)
        if (c != answered)
            byfolder[c->path].push_back(c->name->s_name);
    warn("here are the other files with this name:");
    for (short id : ids) {
        std::vector<const char *> files;
        auto of = byfolder.find(id);
        if (of != byfolder.end())
            files = of->second;
        if (files.empty() && !(answered && answered->path == id))
            files.push_back(name->s_name); // its folder left the cache: name it as asked
        for (const char *f : files) {
            char full_name[MAX_PATH_CHARS];
            if (path_topathname(id, f, full_name) == 0)
                warn("  %s", full_name);
        }
    }
}

char *pathcache_folder_getsignature(t_pathcache_folder_entry *f)
{
    if (!f || !f->files || linklist_getsize(f->files) == 0)
        return nullptr;
    size_t cap = 4096, used = 0;
    char *buf = static_cast<char *>(sysmem_newptr(t_ptr_size(cap)));
    if (!buf)
        return nullptr;
    t_linklist_walk w;
    linklist_walk_begin(f->files, &w);
    while (auto *e = static_cast<t_pathcache_file_entry *>(linklist_walk_next(&w))) {
        char rec[kNameBuffer + 64];
        int len = std::snprintf(rec, sizeof rec, "%s%lu%lu", e->name->s_name, (unsigned long)e->moddate,
                                (unsigned long)e->size);
        if (len < 0)
            continue;
        size_t need = size_t(len) + 1; // with its zero byte
        while (used + need > cap) {
            cap *= 2;
            char *grown = static_cast<char *>(sysmem_resizeptr(buf, t_ptr_size(cap)));
            if (!grown) {
                linklist_walk_end(&w);
                sysmem_freeptr(buf);
                return nullptr;
            }
            buf = grown;
        }
        std::memcpy(buf + used, rec, need);
        used += need;
    }
    linklist_walk_end(&w);
    char *sig = nullptr;
    md5_hash(buf, long(used), &sig);
    sysmem_freeptr(buf);
    return sig;
}

void pathcache_fast_dump(t_pathcache_fast *x)
{
    if (!x || !main_thread())
        return;
    long nfolders = x->folders ? long(hashtab_getsize(x->folders)) : 0;
    long nnames = x->names ? long(hashtab_getsize(x->names)) : 0;
    long nbases = x->basenames ? long(hashtab_getsize(x->basenames)) : 0;
    cpost("pathcache_fast_dump: %d folders, %d files, and %d basenames\n", int(nfolders), int(nnames), int(nbases));
    if (!x->folders)
        return;
    long kc = 0;
    symbol **kv = nullptr;
    if (hashtab_getkeys(x->folders, &kc, &kv) != 0)
        return;
    for (long i = 0; i < kc; i++) {
        t_pathcache_folder_entry *f = pathcache_folder_of(x, short(reinterpret_cast<intptr_t>(kv[i])));
        if (!f)
            continue;
        char *sig = pathcache_folder_getsignature(f);
        char folder[MAX_PATH_CHARS];
        if (path_topathname(f->path, "", folder) != 0)
            folder[0] = 0;
        t_datetime d;
        systime_secondstodate((unsigned long)f->latest, &d);
        cpost("folder: %s    %4lu-%02lu-%02lu %02lu:%02lu:%02lu    %s\n", sig ? sig : "",
              (unsigned long)d.datetime_year, (unsigned long)d.datetime_month, (unsigned long)d.datetime_day,
              (unsigned long)d.datetime_hour, (unsigned long)d.datetime_minute, (unsigned long)d.datetime_second,
              folder);
        if (sig)
            sysmem_freeptr(sig);
        t_linklist_walk w;
        linklist_walk_begin(f->files, &w);
        while (auto *e = static_cast<t_pathcache_file_entry *>(linklist_walk_next(&w))) {
            t_datetime fd;
            systime_secondstodate((unsigned long)e->moddate, &fd);
            cpost("%10lu    '%c%c%c%c'    %4u-%02u-%02u %02u:%02u:%02u    %s\n", (unsigned long)e->size,
                  typechar(e->type, 24), typechar(e->type, 16), typechar(e->type, 8), typechar(e->type, 0), unsigned(fd.datetime_year), unsigned(fd.datetime_month),
                  unsigned(fd.datetime_day), unsigned(fd.datetime_hour), unsigned(fd.datetime_minute),
                  unsigned(fd.datetime_second), e->name->s_name);
        }
        linklist_walk_end(&w);
        cpost("%s\n", std::string(76, '-').c_str());
    }
    if (kv)
        sysmem_freeptr(kv);
}

} // extern "C"
