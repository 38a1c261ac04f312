/*
** The path table: slot i holds the folder of id -i, entries are never removed, so an id keeps its folder
** for the run. Registration looks up and inserts under one hold of the table lock (no folder is entered
** twice), and a hash of the name keys kept beside the slots answers look-ups by name with the same ids a
** scan in slot order would (an entry that names nothing now stays under the key it last had). Entries change only under the lock; readers get copies.
** Keys fold case, so that a folder on a file system that ignores case is one entry whatever the spelling;
** a key and a device and inode in common make one folder only while the entry's own name still leads to
** that inode (an inode freed by a removed folder is handed to the next folder made, which on this system
** may be one whose name differs only in case).
*/
#include "files/files.h"
#include "files/paths/paths_private.h"
#include "files/collectives/collectives.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const long k_initialslots = 1024;
const long k_growslots = 512;
const long k_maxslots = 32767; // ids run down to -32767; 32767 itself names no folder

struct Table {
    std::mutex lock;
    std::vector<t_pathobject *> slots; // size = capacity; slot 0 unused
    long highest = 0;
    bool useindex = true;
    std::unordered_map<symbol *, std::vector<long>> index; // key -> slots in ascending order
    short defaultid = 0;
};

Table &table()
{
    static Table *t = new Table; // lives for the process: ids stay valid until exit
    return *t;
}

symbol *revlowerhash(const char *name)
{
    size_t n = std::strlen(name);
    std::string r(n, 0);
    for (size_t i = 0; i < n; i++)
        r[i] = char(std::tolower((unsigned char)name[n - 1 - i]));
    return gensym(r.c_str());
}

// Makes the cached name and key from the reference; the reference must still name the same folder.
bool fill_name(t_pathobject *p)
{
    p->p_name[0] = 0;
    p->p_key = nullptr;
    const paths_fsref *r = paths_fsref_get(&p->p_ref);
    if (!r)
        return false;
    // The name as the file system holds it (its bytes are the name here, whatever their form).
    std::string native = paths_fsref_native(&p->p_ref);
    if (native.empty() || native.size() >= MAX_PATH_CHARS)
        return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || uint64_t(st.st_dev) != r->dev || uint64_t(st.st_ino) != r->ino)
        return false; // moved or gone: this record no longer answers to any name
    std::memcpy(p->p_name, native.c_str(), native.size() + 1);
    p->p_key = revlowerhash(p->p_name);
    return true;
}

// Whether two records with the same key and the same identity are one folder now. The same name is;
// another spelling is only when both names still lead to the identity (a file system that ignores case).
// Otherwise one of them is gone from its name (removed and its inode reused by the other's folder, or
// moved away) and loses its name. The table lock is held when either is the table's.
bool same_folder_now(t_pathobject *rec, t_pathobject *e)
{
    assert(rec->p_key && rec->p_key == e->p_key && paths_fsref_same(&rec->p_ref, &e->p_ref));
    if (std::strcmp(rec->p_name, e->p_name) == 0)
        return true;
    bool entry = fill_name(e);
    return fill_name(rec) && entry;
}

void index_remove(Table &t, symbol *key, long slot)
{
    if (!key)
        return;
    auto it = t.index.find(key);
    if (it == t.index.end())
        return;
    auto &v = it->second;
    v.erase(std::remove(v.begin(), v.end(), slot), v.end());
    if (v.empty())
        t.index.erase(it);
}

void index_add(Table &t, symbol *key, long slot)
{
    if (!key)
        return;
    auto &v = t.index[key];
    auto at = std::lower_bound(v.begin(), v.end(), slot);
    if (at == v.end() || *at != slot)
        v.insert(at, slot);
}

// The equality of a record and a table entry, re-filling names when their keys agree but the references
// differ; the index follows the entry's key. The lock is held.
bool equal_locked(Table &t, t_pathobject *rec, long slot)
{
    t_pathobject *e = t.slots[size_t(slot)];
    if (rec->p_id && e->p_id)
        return rec->p_id == e->p_id;
    if (!rec->p_key)
        fill_name(rec);
    if (!e->p_key) {
        if (fill_name(e))
            index_add(t, e->p_key, slot);
    }
    if (!rec->p_key || !e->p_key || rec->p_key != e->p_key)
        return false;
    // An entry that names nothing now stays indexed under the key it last had: a look-up by that key still meets
    // it and re-fills its name, as a scan does (its folder's identity may lead to that name again, as when a
    // removed folder's inode is handed to a new folder of the same name).
    symbol *old = e->p_key;
    if (paths_fsref_same(&rec->p_ref, &e->p_ref))
        return same_folder_now(rec, e);
    fill_name(e);
    if (e->p_key && e->p_key != old) {
        index_remove(t, old, slot);
        index_add(t, e->p_key, slot);
    }
    fill_name(rec);
    return false;
}

short lookup_locked(Table &t, t_pathobject *rec)
{
    if (!rec->p_key)
        fill_name(rec);
    if (!t.useindex) {
        for (long i = 1; i <= t.highest; i++)
            if (t.slots[size_t(i)] && equal_locked(t, rec, i))
                return short(-i);
        return 0;
    }
    // Only entries with the record's key can be equal; walking them in slot order keeps the scan's
    // answer. A mismatch re-fills the record's key, so the walk goes on from there with the new key.
    long after = 0;
    for (;;) {
        if (!rec->p_key)
            return 0;
        auto it = t.index.find(rec->p_key);
        if (it == t.index.end())
            return 0;
        const std::vector<long> &v = it->second;
        auto pos = std::upper_bound(v.begin(), v.end(), after);
        if (pos == v.end())
            return 0;
        long slot = *pos;
        if (equal_locked(t, rec, slot))
            return short(-slot);
        after = slot;
    }
}

bool allocate_locked(Table &t, long capacity)
{
    if (capacity > k_maxslots + 1)
        capacity = k_maxslots + 1;
    if (long(t.slots.size()) >= capacity)
        return long(t.slots.size()) > t.highest + 1;
    try {
        t.slots.resize(size_t(capacity), nullptr);
    } catch (...) {
        return false;
    }
    return true;
}

short insert_locked(Table &t, t_pathobject *rec)
{
    if (long(t.slots.size()) <= t.highest + 1) {
        long cap = t.slots.empty() ? k_initialslots : long(t.slots.size()) + k_growslots;
        if (!allocate_locked(t, cap))
            return 0;
    }
    long slot = t.highest + 1;
    assert(slot > 0 && slot < long(t.slots.size()) && !t.slots[size_t(slot)]);
    t_pathobject *copy = reinterpret_cast<t_pathobject *>(sysmem_newptr(sizeof(t_pathobject)));
    if (!copy)
        return 0;
    if (!rec->p_key)
        fill_name(rec);
    *copy = *rec;
    copy->p_id = short(-slot);
    t.slots[size_t(slot)] = copy;
    t.highest = slot;
    index_add(t, copy->p_key, slot);
    rec->p_id = copy->p_id;
    return copy->p_id;
}

bool copy_entry(short id, t_pathobject *out)
{
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (id == 0)
        id = t.defaultid;
    if (id >= 0)
        return false;
    long slot = -long(id);
    if (slot >= long(t.slots.size()))
        return false;
    t_pathobject *e = t.slots[size_t(slot)];
    if (!e) {
        cpost("path_indexlookup: NULL pointer at %ld", slot);
        return false;
    }
    *out = *e;
    return true;
}

void clear_record(t_pathobject *p)
{
    p->p_id = 0;
    std::memset(&p->p_ref, 0, sizeof p->p_ref);
    p->p_name[0] = 0;
    p->p_key = nullptr;
}

// A folder's record by id, copied; the collective volumes and unknown ids fail.
bool record_of(short id, t_pathobject *out)
{
    return copy_entry(id, out);
}

// Parses a full name into a folder id and a file name (empty for a folder that is not a package).
short parse_name(const char *name, short *path, char *filename)
{
    t_fileref f;
    if (fileref_fromstring(&f, name))
        return -1;
    char last[MAX_PATH_CHARS];
    fileref_getname(&f, last);
    bool folder = (f.f_flags & FILEREF_FOLDER) != 0;
    if (folder && !fileref_ispackage(&f)) {
        t_pathobject p;
        if (pathobject_fromfsref(&p, &f.f_ref))
            return -1;
        short id = pathobject_genpath_dir(&p);
        if (!id)
            return -1;
        *path = id;
        if (filename)
            *filename = 0;
        return 0;
    }
    short parent = fileref_getparentpath(&f);
    if (!parent)
        return -1;
    if (std::strlen(last) >= MAX_FILENAME_CHARS)
        return -1;
    *path = parent;
    if (filename)
        std::memcpy(filename, last, std::strlen(last) + 1);
    return 0;
}

} // namespace

void pathtable_useindex(bool on)
{
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.useindex = on;
}

short pathtable_getdefaultid(void)
{
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.defaultid;
}

void pathtable_setdefaultid(short path)
{
    assert(path <= 0);
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.defaultid = path;
}

void pathtable_reset(void)
{
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (t_pathobject *p : t.slots)
        sysmem_freeptr(p);
    t.slots.clear();
    t.index.clear();
    t.highest = 0;
    t.defaultid = 0;
}

extern "C" {

short path_allocate_internal(long capacity, long lock)
{
    Table &t = table();
    if (lock) {
        std::lock_guard<std::mutex> hold(t.lock);
        return allocate_locked(t, capacity) ? 0 : -1;
    }
    return allocate_locked(t, capacity) ? 0 : -1;
}

t_pathobject *path_indexlookup(short path)
{
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (path == 0)
        path = t.defaultid;
    if (path >= 0)
        return nullptr;
    long slot = -long(path);
    if (slot >= long(t.slots.size()))
        return nullptr;
    if (!t.slots[size_t(slot)])
        cpost("path_indexlookup: NULL pointer at %ld", slot);
    return t.slots[size_t(slot)];
}

short path_getrecord(short path, t_pathobject *out)
{
    if (!out)
        return -1;
    return copy_entry(path, out) ? 0 : -1;
}


short pathobject_lookup(t_pathobject *p)
{
    if (!p)
        return 0;
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    short id = lookup_locked(t, p);
    if (id)
        p->p_id = id;
    return id;
}

short path_newfrompathobject(t_pathobject *p)
{
    if (!p)
        return 0;
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    return insert_locked(t, p);
}

short pathobject_genpath_dir(t_pathobject *p)
{
    if (!p || !paths_fsref_get(&p->p_ref))
        return 0;
    if (p->p_id)
        return p->p_id;
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    short id = lookup_locked(t, p);
    if (id) {
        p->p_id = id;
        return id;
    }
    return insert_locked(t, p);
}

short pathobject_fromfsref(t_pathobject *p, const t_fsref *ref)
{
    if (!p || !ref)
        return -1;
    clear_record(p);
    const paths_fsref *r = paths_fsref_get(ref);
    if (!r || !S_ISDIR(r->mode))
        return -1;
    p->p_ref = *ref;
    return 0;
}

short pathobject_fromstring(t_pathobject *p, const char *name)
{
    if (!p || !name)
        return -1;
    clear_record(p);
    if (strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS)
        return -1;
    char native[MAX_PATH_CHARS];
    if (path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH))
        return -1;
    t_fsref ref;
    if (paths_fsref_make(native, true, &ref) || pathobject_fromfsref(p, &ref))
        return -1;
    return fill_name(p) ? 0 : -1;
}

short pathobject_tostring(t_pathobject *p, char *out)
{
    if (!p || !out)
        return -1;
    *out = 0;
    if (!p->p_name[0] && !fill_name(p))
        return -1;
    return path_nameconform(p->p_name, out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE);
}

short pathobject_getname(t_pathobject *p, char *out)
{
    if (!p || !out)
        return -1;
    *out = 0;
    if (!p->p_name[0] && !fill_name(p))
        return -1;
    if (std::strcmp(p->p_name, "/") == 0) {
        std::strcpy(out, path_getbootname()); // the root folder is named after its volume
        return 0;
    }
    path_lastname(p->p_name, out);
    return 0;
}

short pathobject_getparent(t_pathobject *p, t_pathobject *out)
{
    if (!p || !out)
        return -1;
    const paths_fsref *r = paths_fsref_get(&p->p_ref);
    if (!r)
        return -1;
    std::string s = paths_fsref_native(&p->p_ref);
    if (s.empty() || s == "/")
        return -1;
    size_t slash = s.rfind('/');
    std::string parent = slash == 0 ? "/" : s.substr(0, slash);
    t_fsref ref;
    if (paths_fsref_make(parent.c_str(), true, &ref))
        return -1;
    return pathobject_fromfsref(out, &ref);
}

short pathobject_subfolder(t_pathobject *p, const char *name, t_pathobject *out)
{
    if (!p || !name || !out || !*name)
        return -1;
    t_fileref f;
    if (pathobject_getfileref_name_doit(p, &f, name, 1))
        return -1;
    return pathobject_fromfsref(out, &f.f_ref);
}

short pathobject_isroot(t_pathobject *p)
{
    if (!p)
        return -1;
    std::string s = paths_fsref_native(&p->p_ref);
    if (s.empty() || s == "/")
        return -1;
    const char *native = s.c_str();
    size_t slash = s.rfind('/');
    std::string parent = slash == 0 ? "/" : s.substr(0, slash);
    struct stat a, b;
    if (::stat(native, &a) != 0 || ::stat(parent.c_str(), &b) != 0)
        return -1;
    return a.st_dev != b.st_dev ? -1 : 0; // a mount point is the root of its volume
}

short pathobject_equal(t_pathobject *a, t_pathobject *b)
{
    if (!a || !b)
        return 0;
    if (a->p_id && b->p_id)
        return a->p_id == b->p_id;
    if (!a->p_key)
        fill_name(a);
    if (!b->p_key)
        fill_name(b);
    if (!a->p_key || !b->p_key || a->p_key != b->p_key)
        return 0;
    if (paths_fsref_same(&a->p_ref, &b->p_ref))
        return same_folder_now(a, b) ? 1 : 0;
    fill_name(a);
    fill_name(b);
    return 0;
}

short pathobject_topotentialname(t_pathobject *p, const char *name, char *out, short check)
{
    if (!p || !out)
        return -1;
    *out = 0;
    char folder[MAX_PATH_CHARS];
    if (pathobject_tostring(p, folder))
        return -1;
    if (!name || !*name) {
        std::memcpy(out, folder, std::strlen(folder) + 1);
        return 0;
    }
    if (strnlen(name, MAX_PATH_CHARS) + std::strlen(folder) + 1 >= MAX_PATH_CHARS)
        return -1;
    if (check) {
        t_fileref f;
        if (pathobject_getfileref_name_doit(p, &f, name, 1))
            return -1;
    }
    char joined[MAX_PATH_CHARS];
    path_concat(joined, folder, name, '/');
    return path_nameconform(joined, out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE);
}

/* ---- calls on ids ------------------------------------------------------------------------------------ */

short path_getpath(short path, const char *name, short *outpath)
{
    if (!outpath)
        return -1;
    t_pathobject p, sub;
    if (!name || !record_of(path, &p) || pathobject_subfolder(&p, name, &sub))
        return -1;
    short id = pathobject_genpath_dir(&sub);
    if (!id)
        return -1;
    *outpath = id;
    return 0;
}

short path_getpath_pack(short path, const char *name, short *outpath)
{
    return path_getpath(path, name, outpath);
}

short path_getname(short path, char *name, short *outpath)
{
    t_pathobject p, parent;
    if (!name || !record_of(path, &p))
        return -1;
    if (pathobject_getname(&p, name) || pathobject_getparent(&p, &parent))
        return -1;
    short id = pathobject_genpath_dir(&parent);
    if (!id)
        return -1;
    if (outpath)
        *outpath = id;
    return 0;
}

short path_frompathname(const char *name, short *path, char *filename)
{
    if (!name || !*name || !path)
        return -1;
    if (strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS) {
        cpost("path_frompathname: name too long (%d bytes or more)", MAX_PATH_CHARS);
        return -1;
    }
    return parse_name(name, path, filename);
}

short path_frompotentialpathname(const char *name, short *path, char *filename)
{
    if (!name || !*name || !path)
        return -1;
    if (!path_frompathname(name, path, filename))
        return 0;
    if (strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS)
        return -1;
    char folder[MAX_PATH_CHARS], file[MAX_PATH_CHARS];
    path_splitnames(name, folder, file);
    if (std::strlen(file) >= MAX_FILENAME_CHARS || std::strlen(file) > PLATFORM_FILES_MAXCOMPONENT)
        return -1;
    char inner[MAX_FILENAME_CHARS];
    short id = 0;
    if (parse_name(folder, &id, inner) || inner[0])
        return -1; // the folder part must be a folder
    *path = id;
    if (filename)
        std::memcpy(filename, file, std::strlen(file) + 1);
    return 0;
}

short path_topathname(short path, const char *name, char *out)
{
    return path_topotentialname(path, name, out, 1);
}

short path_topotentialname(short path, const char *name, char *out, short check)
{
    if (!out)
        return -1;
    *out = 0;
    char full = 0;
    if (path == 0 && name && *name && (path_namehasseparators(name, &full) && (full || name[0] == '/'))) {
        // With id 0 a full name stands for itself.
        if (strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS)
            return -1;
        if (check) {
            t_fileref f;
            if (fileref_fromstring(&f, name))
                return -1;
        }
        return path_nameconform(name, out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE);
    }
    t_pathobject p;
    if (!record_of(path, &p))
        return -1;
    return pathobject_topotentialname(&p, name, out, check);
}

short path_tofsref(short path, const char *name, t_fsref *ref)
{
    if (!ref)
        return -1;
    t_pathobject p;
    if (!record_of(path, &p))
        return -1;
    if (!name || !*name) {
        *ref = p.p_ref;
        return 0;
    }
    t_fileref f;
    if (pathobject_getfileref_name_doit(&p, &f, name, 1))
        return -1;
    *ref = f.f_ref;
    return 0;
}

short path_fromfsref(const t_fsref *ref)
{
    t_pathobject p;
    if (!ref || pathobject_fromfsref(&p, ref))
        return 0;
    return pathobject_genpath_dir(&p);
}

short pathname_fromfsref(short *path, char *name, const t_fsref *ref)
{
    if (!path || !ref)
        return -1;
    t_fileref f;
    if (fileref_fromfsref(&f, ref, 0))
        return -1;
    if ((f.f_flags & FILEREF_FOLDER) && !fileref_ispackage(&f)) {
        short id = path_fromfsref(ref);
        if (!id)
            return -1;
        *path = id;
        if (name)
            *name = 0;
        return 0;
    }
    short parent = fileref_getparentpath(&f);
    if (!parent)
        return -1;
    *path = parent;
    if (name)
        fileref_getname(&f, name);
    return 0;
}

short path_isroot(short path)
{
    t_pathobject p;
    if (!record_of(path, &p))
        return -1;
    return pathobject_isroot(&p);
}

short path_collpathnamefrompath(short vol, short *outpath, char *outname)
{
    if (vol <= 0)
        return -1;
    return xpcoll_collpathname(vol, outpath, outname) ? -1 : 0;
}

} // extern "C"

short paths_getrecord_ref(short path, t_pathobject *out)
{
    if (!out)
        return -1;
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (path == 0)
        path = t.defaultid;
    const long slot = -long(path);
    if (path >= 0 || slot >= long(t.slots.size()))
        return -1;
    const t_pathobject *e = t.slots[size_t(slot)];
    if (!e) {
        cpost("path_indexlookup: NULL pointer at %ld", slot);
        return -1;
    }
    out->p_id = e->p_id;
    out->p_ref = e->p_ref;
    out->p_name[0] = 0; // to be filled when needed, as in a record not named yet
    out->p_key = nullptr;
    return 0;
}

