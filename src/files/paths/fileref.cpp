/*
** File references: one file or folder with what is known of it (name, type, package state, dates,
** size), made from full names or from a folder and a name, with links (this system's aliases) resolved
** unless asked otherwise; file information and dates by folder id and name; and folder iteration that
** reads a folder once and hands out its entries sorted by name without regard to case.
** Within a batch (path_listings_begin/end, main thread only) plain listings are kept by folder id and
** answer the questions about names in their folders; a kept listing is used only while the platform's file
** change count has the value it had before the folder was read, and answers exactly what the disk would
** (a link, or a name the listing leaves out, is always read from the disk).
*/
#include "files/files.h"
#include "files/paths/paths_private.h"
#include "files/formats/fileformat.h"
#include "files/collectives/collectives.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_files.h"
#include "platform/platform_fileio.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <unistd.h>
#include <vector>

struct _pathfolder {
    t_pathobject folder;
    std::vector<t_fileref> entries;
    std::vector<uint32_t> order; // entries in name order
    size_t next = 0;
    long seen = 0;
    long folders = 0;
};

namespace {

const t_fourcc k_fold = PLIX_FOURCC('f', 'o', 'l', 'd');

bool has_suffix_nocase(const char *name, const char *suffix)
{
    size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && strcasecmp(name + n - s, suffix) == 0;
}

void fill_from_ref(t_fileref *f)
{
    const paths_fsref *r = paths_fsref_get(&f->f_ref);
    assert(r);
    f->f_flags &= ~uint64_t(FILEREF_FOLDER | FILEREF_TYPEKNOWN);
    if (S_ISDIR(r->mode)) {
        f->f_flags |= FILEREF_FOLDER;
        f->f_type = k_fold;
        f->f_creator = 0;
        f->f_package = 0;
    } else {
        f->f_type = 0; // no finder type on this system: the format table decides
        f->f_creator = 0;
        f->f_package = 2;
    }
    f->f_created = platform_files_to1904(r->ctime);
    f->f_modified = platform_files_to1904(r->mtime);
    f->f_accessed = platform_files_to1904(r->atime);
    f->f_size = r->size;
}

void clear_fileref(t_fileref *f)
{
    std::memset(f, 0, sizeof *f);
}

// The file reference of a native full name: the folder part resolved, the last component followed when
// resolve is set. The name symbol is the given last name. realfolder, when given, is the folder part
// already resolved (a folder's own reference): the entry is then read without resolving the folder again.
short fileref_native(t_fileref *f, const std::string &native, short resolve, const char *realfolder = nullptr,
                     const char *entry = nullptr)
{
    clear_fileref(f);
    t_fsref own;
    if (realfolder) {
        platform_fileid id;
        if (platform_files_identify_in(realfolder, entry, &id))
            return -1;
        assert(id.real == native);
        paths_fsref_set(&own, id.real.c_str(), &id.st);
    } else if (paths_fsref_make(native.c_str(), false, &own)) {
        return -1;
    }
    const paths_fsref *o = paths_fsref_get(&own);
    f->f_folder = o->folder;
    f->f_ref = own;
    if (resolve && S_ISLNK(o->mode) && paths_fsref_make(native.c_str(), true, &f->f_ref))
        return -1; // a link to nothing
    char last[MAX_PATH_CHARS];
    if (native == "/")
        std::strcpy(last, path_getbootname());
    else
        path_lastname(native.c_str(), last);
    f->f_name = gensym(last);
    fill_from_ref(f);
    return 0;
}


/* ---- kept listings ---- */

// One folder as listed with no flags: its entries in the system's order, which of them were links, and
// the entries by name.
struct KeptListing {
    uint64_t changes = 0; // the platform's change count before the folder was read
    std::vector<t_fileref> entries;
    std::vector<uint32_t> order;
    std::vector<uint8_t> links;
    std::unordered_map<std::string_view, uint32_t> byname; // views of the entries' name symbols
    long seen = 0;
    long folders = 0;
    size_t prefix = 0; // the length of the folder's full name with the slash that follows it
};

// A folder asked about this many times in a batch is listed, and answers the rest from its listing.
constexpr int k_asks_before_listing = 8;

// A folder is listed at most this many times in a batch: when changes keep making its listing stale (a file
// written over and over), its questions go to the disk, as outside a batch.
constexpr int k_listings_per_folder = 3;

struct Listings {
    int depth = 0;
    std::unordered_map<short, KeptListing> kept;
    std::unordered_map<short, int> asked;
    std::unordered_map<short, int> listed; // how many times each folder was listed in this batch
};

Listings &listings()
{
    static Listings *l = new Listings; // lives for the process: freed listings are only ever forgotten
    return *l;
}

bool listings_active()
{
    return listings().depth > 0 && systhread_ismainthread();
}

// The kept listing of a folder that still holds, or null (a stale one is forgotten).
KeptListing *kept_listing(short path)
{
    Listings &l = listings();
    auto it = l.kept.find(path);
    if (it == l.kept.end())
        return nullptr;
    if (it->second.changes != platform_files_changecount()) {
        l.kept.erase(it);
        return nullptr;
    }
    return &it->second;
}

t_pathfolder *list_folder(short path, long flags, std::vector<uint8_t> *links);

// Lists the folder and keeps its listing; null when it cannot be listed, or was listed too often.
KeptListing *keep_listing(short path)
{
    if (++listings().listed[path] > k_listings_per_folder)
        return nullptr;
    const uint64_t changes = platform_files_changecount();
    std::vector<uint8_t> links;
    t_pathfolder *pf = list_folder(path, 0, &links);
    if (!pf)
        return nullptr;
    KeptListing k;
    k.changes = changes;
    k.entries = std::move(pf->entries);
    k.order = std::move(pf->order);
    k.links = std::move(links);
    k.seen = pf->seen;
    k.folders = pf->folders;
    const std::string native = paths_fsref_native(&pf->folder.p_ref);
    k.prefix = native == "/" ? 1 : native.size() + 1;
    delete pf;
    assert(k.links.size() == k.entries.size() && k.order.size() == k.entries.size());
    k.byname.reserve(k.entries.size());
    for (uint32_t i = 0; i < k.entries.size(); i++)
        k.byname.emplace(std::string_view(k.entries[i].f_name->s_name), i);
    KeptListing &slot = listings().kept[path];
    slot = std::move(k);
    return &slot;
}

// Answers the reference of a plain entry name of a folder from its kept listing: 1 found (f filled as the
// disk would fill it), 0 no such entry, -1 not known here (read the disk). A listing leaves out links to
// nothing, which a reference that does not resolve links names: its misses are read from the disk.
int kept_entry(t_pathobject *p, const char *name, t_fileref *f, short resolve)
{
    if (!p->p_id || !listings_active() || !std::strcmp(name, ".DS_Store"))
        return -1;
    KeptListing *k = kept_listing(p->p_id);
    if (!k) {
        if (++listings().asked[p->p_id] < k_asks_before_listing)
            return -1;
        listings().asked.erase(p->p_id);
        k = keep_listing(p->p_id);
        if (!k)
            return -1;
    }
    const size_t n = strnlen(name, PLATFORM_FILES_MAXCOMPONENT + 1);
    if (n > PLATFORM_FILES_MAXCOMPONENT || k->prefix + n > PLATFORM_FILES_MAXPATH)
        return -1; // the disk's reading refuses the name, and says so
    auto it = k->byname.find(std::string_view(name, n));
    if (it == k->byname.end())
        return resolve ? 0 : -1;
    if (k->links[it->second])
        return -1; // the disk names a link's target by its own folder and name
    *f = k->entries[it->second];
    // What the listing learnt of the entry since (its package state and type) is learnt again, as a fresh
    // reference learns it.
    f->f_flags &= ~uint64_t(FILEREF_PACKAGE);
    fill_from_ref(f);
    return 1;
}

} // namespace

/* ---- references ---------------------------------------------------------------------------------------- */

short paths_fsref_make(const char *native, bool follow, t_fsref *ref)
{
    platform_fileid id;
    short err = platform_files_identify(native, follow, &id);
    if (err)
        return err;
    paths_fsref_set(ref, id.real.c_str(), &id.st);
    return 0;
}

void paths_fsref_setin(t_fsref *ref, symbol *folder, symbol *name, const struct stat *st)
{
    std::memset(ref, 0, sizeof *ref);
    paths_fsref r;
    std::memset(&r, 0, sizeof r);
    r.magic = PATHS_FSREF_MAGIC;
    r.mode = uint32_t(st->st_mode);
    r.dev = uint64_t(st->st_dev);
    r.ino = uint64_t(st->st_ino);
    r.atime = int64_t(st->st_atime);
    r.mtime = int64_t(st->st_mtime);
    r.ctime = int64_t(st->st_ctime);
    r.size = S_ISDIR(st->st_mode) ? 0 : uint64_t(st->st_size);
    r.folder = folder;
    r.name = name;
    std::memcpy(ref->hidden, &r, sizeof r);
}

void paths_fsref_set(t_fsref *ref, const char *real, const struct stat *st)
{
    std::string s(real);
    if (s == "/") {
        paths_fsref_setin(ref, csym_emptyname, csym_emptyname, st);
        return;
    }
    size_t slash = s.rfind('/');
    paths_fsref_setin(ref, gensym(slash == std::string::npos ? "" : s.substr(0, slash).c_str()),
                      gensym(slash == std::string::npos ? s.c_str() : s.c_str() + slash + 1), st);
}

const paths_fsref *paths_fsref_get(const t_fsref *ref)
{
    if (!ref)
        return nullptr;
    const paths_fsref *r = reinterpret_cast<const paths_fsref *>(ref->hidden);
    return r->magic == PATHS_FSREF_MAGIC ? r : nullptr;
}

bool paths_fsref_same(const t_fsref *a, const t_fsref *b)
{
    const paths_fsref *x = paths_fsref_get(a), *y = paths_fsref_get(b);
    return x && y && x->dev == y->dev && x->ino == y->ino;
}

std::string paths_fsref_native(const t_fsref *ref)
{
    const paths_fsref *r = paths_fsref_get(ref);
    if (!r)
        return std::string();
    if (!r->name->s_name[0])
        return r->folder->s_name[0] ? r->folder->s_name : "/";
    return std::string(r->folder->s_name) + "/" + r->name->s_name;
}

short paths_fileref_at(short path, const char *name, t_fileref *f, short resolve)
{
    if (!f || path > 0)
        return -1;
    char full = 0;
    if (path == 0 && name && *name && path_namehasseparators(name, &full) && (full || name[0] == '/')) {
        if (resolve)
            return fileref_fromstring(f, name);
        if (strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS)
            return -1;
        char native[MAX_PATH_CHARS];
        if (path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH))
            return -1;
        return fileref_native(f, native, 0);
    }
    t_pathobject p;
    if (path_getrecord(path, &p))
        return -1;
    return pathobject_getfileref_name_doit(&p, f, name, resolve);
}

extern "C" {

short fileref_fromstring(t_fileref *f, const char *name)
{
    if (!f || !name || !*name)
        return -1;
    clear_fileref(f);
    if (strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS) {
        cpost("fileref_fromstring: name too long (%d bytes or more)", MAX_PATH_CHARS);
        return -1;
    }
    // This file system keeps names as the bytes they were made with: the name is tried as given, then
    // in composed and in decomposed form (names from other systems come in either).
    char native[MAX_PATH_CHARS];
    if (path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH) || native[0] != '/')
        return -1; // a name of a volume that is not mounted, or of no folder at all
    if (!fileref_native(f, native, 1))
        return 0;
    for (bool decomposed : {false, true}) {
        std::string other = platform_files_unicodeform(native, decomposed);
        if (!other.empty() && other != native && other.size() < MAX_PATH_CHARS && !fileref_native(f, other, 1))
            return 0;
    }
    return -1;
}

short fileref_frompath(t_fileref *f, short path, const char *name)
{
    if (!f)
        return -1;
    if (path == 0 && name && *name)
        return fileref_fromstring(f, name);
    return paths_fileref_at(path, name, f, 1);
}

short fileref_fromfsref(t_fileref *f, const t_fsref *ref, short resolve)
{
    if (!f || !paths_fsref_get(ref))
        return -1;
    return fileref_native(f, paths_fsref_native(ref), resolve);
}

namespace {

// pathobject_getfileref_name_doit; *listed (when given) says whether the answer came from the folder's kept
// listing, which never answers for a link.
short name_ref(t_pathobject *p, t_fileref *f, const char *name, short resolve, bool *listed)
{
    if (listed)
        *listed = false;
    if (!p || !f)
        return -1;
    clear_fileref(f);
    if (!name || !*name) {
        if (!paths_fsref_get(&p->p_ref))
            return -1;
        short err = fileref_native(f, paths_fsref_native(&p->p_ref), 0);
        if (!err)
            f->f_parent = 0;
        return err;
    }
    // A folder's reference names it by its real name; when it is a folder itself (not a link to one), a plain
    // entry of it is read with one lstat instead of resolving the folder's name again, or from the folder's
    // kept listing.
    const paths_fsref *pr = paths_fsref_get(&p->p_ref);
    bool entry = !std::strchr(name, '/') && std::strcmp(name, ".") && std::strcmp(name, "..");
    bool realfolder = entry && pr && S_ISDIR(pr->mode);
    if (realfolder) {
        const int known = kept_entry(p, name, f, resolve);
        if (known == 0)
            return -1;
        if (known == 1) {
            f->f_parent = pathobject_genpath_dir(p);
            if (listed)
                *listed = true;
            return 0;
        }
    }
    std::string folder = paths_fsref_native(&p->p_ref);
    if (folder.empty())
        return -1;
    std::string full = (folder == "/" ? std::string() : folder) + "/" + name;
    if (platform_files_checkname(full.c_str(), "file name"))
        return -1;
    if (fileref_native(f, full, resolve, realfolder ? folder.c_str() : nullptr, realfolder ? name : nullptr))
        return -1;
    char last[MAX_PATH_CHARS];
    path_lastname(name, last);
    f->f_name = gensym(last);
    if (!std::strchr(name, '/')) {
        short id = pathobject_genpath_dir(p);
        f->f_parent = id;
    }
    return 0;
}

} // namespace

short pathobject_getfileref_name_doit(t_pathobject *p, t_fileref *f, const char *name, short resolve)
{
    return name_ref(p, f, name, resolve, nullptr);
}

short fileref_resolvealias(t_fileref *f, short chains, short *isfolder, short *wasalias)
{
    (void)chains; // links are followed to the end
    if (isfolder)
        *isfolder = 0;
    if (wasalias)
        *wasalias = 0;
    const paths_fsref *r = f ? paths_fsref_get(&f->f_ref) : nullptr;
    if (!r)
        return -1;
    if (!S_ISLNK(r->mode))
        return 0;
    t_fsref target;
    if (paths_fsref_make(paths_fsref_native(&f->f_ref).c_str(), true, &target))
        return -1;
    f->f_ref = target;
    fill_from_ref(f);
    if (isfolder)
        *isfolder = (f->f_flags & FILEREF_FOLDER) && !fileref_ispackage(f) ? 1 : 0;
    if (wasalias)
        *wasalias = 1;
    return 0;
}

short fileref_getname(t_fileref *f, char *out)
{
    if (!f || !out)
        return -1;
    *out = 0;
    if (!f->f_name) {
        std::string native = paths_fsref_native(&f->f_ref);
        if (native.empty())
            return -1;
        char last[MAX_PATH_CHARS];
        path_lastname(native.c_str(), last);
        f->f_name = gensym(last);
    }
    size_t n = strnlen(f->f_name->s_name, MAX_PATH_CHARS - 1);
    std::memcpy(out, f->f_name->s_name, n);
    out[n] = 0;
    return 0;
}

short fileref_getparent(t_fileref *f, t_pathobject *out)
{
    if (!f || !out)
        return -1;
    if (f->f_parent && !path_getrecord(f->f_parent, out))
        return 0;
    std::string folder;
    if (f->f_folder)
        folder = f->f_folder->s_name[0] ? f->f_folder->s_name : "/";
    else if (const paths_fsref *r = paths_fsref_get(&f->f_ref))
        folder = r->folder->s_name[0] ? r->folder->s_name : "/";
    else
        return -1;
    t_fsref ref;
    if (paths_fsref_make(folder.c_str(), true, &ref))
        return -1;
    return pathobject_fromfsref(out, &ref);
}

short fileref_getparentpath(t_fileref *f)
{
    if (!f)
        return 0;
    if (f->f_parent)
        return f->f_parent;
    t_pathobject p;
    if (fileref_getparent(f, &p))
        return 0;
    f->f_parent = pathobject_genpath_dir(&p);
    return f->f_parent;
}

short fileref_ispackage(t_fileref *f)
{
    if (!f)
        return 0;
    if ((f->f_flags & FILEREF_PACKAGE) || f->f_package == 1)
        return 1;
    if (f->f_package == 2)
        return 0;
    char name[MAX_PATH_CHARS];
    if (fileref_getname(f, name))
        return 0;
    bool package = false;
    t_fourcc type = 0;
    if (has_suffix_nocase(name, ".qxo")) {
        package = true;
        type = PLIX_FOURCC('i', 'L', 'a', 'X');
    } else if (has_suffix_nocase(name, ".component")) {
        package = true;
        type = PLIX_FOURCC('A', 'U', 'p', 'i');
    } else {
        package = fileformat_packagetype(f, &type) != 0;
    }
    f->f_package = package ? 1 : 2;
    if (package && type)
        f->f_type = type;
    return package ? 1 : 0;
}

t_fourcc fileref_getfiletype(t_fileref *f, short sniff)
{
    if (!f)
        return 0;
    if (f->f_flags & FILEREF_TYPEKNOWN)
        return f->f_type;
    t_fourcc type = 0;
    if (f->f_flags & FILEREF_FOLDER) {
        type = fileref_ispackage(f) ? f->f_type : k_fold;
    } else {
        char name[MAX_PATH_CHARS];
        short parent = fileref_getparentpath(f);
        if (!fileref_getname(f, name) &&
            !fileformat_filetype_foldertest(name, parent, &type, nullptr, 0, sniff, 0))
            type = 0;
    }
    f->f_type = type;
    f->f_flags |= FILEREF_TYPEKNOWN;
    return type;
}

short fileref_getdatesandsize(t_fileref *f, uint64_t *mod, uint64_t *acc, uint64_t *cre, uint64_t *size)
{
    if (mod)
        *mod = 0;
    if (acc)
        *acc = 0;
    if (cre)
        *cre = 0;
    if (size)
        *size = 0;
    if (!f || !paths_fsref_get(&f->f_ref))
        return -1;
    if (!f->f_created)
        fill_from_ref(f);
    if (mod)
        *mod = f->f_modified;
    if (acc)
        *acc = f->f_accessed;
    if (cre)
        *cre = f->f_created;
    if (size)
        *size = f->f_size;
    return 0;
}

/* ---- file information --------------------------------------------------------------------------------- */

short pathobject_getfileinfo(t_pathobject *p, const char *name, t_fileinfo *info, const t_fourcc *typelist,
                             short numtypes, short sniff)
{
    if (!p || !info)
        return -1;
    t_fileref f, own;
    bool listed = false;
    if (name_ref(p, &f, name, 1, &listed))
        return -1;
    // An entry the kept listing answered is no link (links are read from the disk): no second reading.
    bool link = false;
    if (!listed && name && *name && !pathobject_getfileref_name_doit(p, &own, name, 0)) {
        const paths_fsref *r = paths_fsref_get(&own.f_ref);
        link = r && S_ISLNK(r->mode);
    }
    info->type = 0;
    info->creator = 0;
    info->flags = 0;
    if (f.f_flags & FILEREF_FOLDER) {
        info->flags = PATH_FILEINFO_FOLDER;
        if (fileref_ispackage(&f)) {
            info->flags |= PATH_FILEINFO_PACKAGE;
            info->type = f.f_type;
        }
        return 0;
    }
    if (link)
        info->flags |= PATH_FILEINFO_ALIAS;
    if (typelist && numtypes > 0) {
        t_fourcc type = 0;
        char fname[MAX_PATH_CHARS];
        fileref_getname(&f, fname);
        if (fileformat_filetype(fname, fileref_getparentpath(&f), &type, typelist, numtypes, sniff))
            info->type = type;
    } else {
        info->type = fileref_getfiletype(&f, sniff);
    }
    return 0;
}

short path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const t_fourcc *typelist,
                            short numtypes, short sniff)
{
    if (!info)
        return -1;
    if (path > 0) {
        t_fourcc type = 0;
        if (xpcoll_gettype(name, path, nullptr, 0, &type))
            return -1;
        info->type = type;
        info->creator = 0;
        info->flags = 0;
        return 0;
    }
    char full = 0;
    if (path == 0 && name && path_namehasseparators(name, &full) && (full || name[0] == '/')) {
        short id = 0;
        char file[MAX_FILENAME_CHARS];
        if (path_frompathname(name, &id, file))
            return -1;
        t_pathobject p;
        if (path_getrecord(id, &p))
            return -1;
        return pathobject_getfileinfo(&p, file, info, typelist, numtypes, sniff);
    }
    t_pathobject p;
    if (paths_getrecord_ref(path, &p))
        return -1;
    return pathobject_getfileinfo(&p, name, info, typelist, numtypes, sniff);
}

short path_fileinfo(const char *name, short path, t_fileinfo *info)
{
    return path_extendedfileinfo(name, path, info, nullptr, 0, 0);
}

short path_setfileinfo(const char *name, short path, const t_fileinfo *info)
{
    // Types and creators are not stored with files on this system; the file must exist.
    t_fileref f;
    if (!info || paths_fileref_at(path, name, &f, 0))
        return -1;
    return 0;
}

short path_getplixfiletype(const char *name, short path, t_fourcc *type)
{
    static const t_fourcc list[3] = {PLIX_FOURCC('p', 'l', 'x', 'b'), PLIX_FOURCC('T', 'E', 'X', 'T'),
                                     PLIX_FOURCC('K', 'v', 'o', 'X')};
    if (!type)
        return -1;
    *type = 0;
    t_fileinfo info;
    if (path_extendedfileinfo(name, path, &info, list, 3, 1))
        return -1;
    *type = info.type;
    return 0;
}

short path_fileisresource(const char *ignored, short path)
{
    (void)ignored;
    if (path <= 0)
        return 0;
    return short(xpcoll_sourcetype(nullptr, path));
}

short path_exists(short path, const char *name)
{
    t_fileref f;
    if (path > 0) {
        t_fourcc type;
        return !xpcoll_gettype(name, path, nullptr, 0, &type) ? 1 : 0;
    }
    return fileref_frompath(&f, path, name) == 0 ? 1 : 0;
}

short path_namesfolder(short path, const char *name, short notpackage)
{
    t_fileref f;
    if (fileref_frompath(&f, path, name) || !(f.f_flags & FILEREF_FOLDER))
        return 0;
    if (notpackage && fileref_ispackage(&f))
        return 0;
    return 1;
}

short path_infoforopensysfile(t_filehandle fh, char *name, short *path)
{
    if (!fh || !name || !path)
        return -1;
    std::string full;
    if (fh->f_target) {
        full = fh->f_target;
    } else {
        if (fh->f_refnum < 0 || (fh->f_flags & (SYSFILE_EXTERNALPTR | SYSFILE_RESHANDLE)) || fh->f_memory)
            return -1;
        char link[64], target[MAX_PATH_CHARS];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", int(fh->f_refnum));
        ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0 || target[0] != '/')
            return -1;
        target[n] = 0;
        full = target;
    }
    char file[MAX_FILENAME_CHARS];
    short id = 0;
    if (path_frompotentialpathname(full.c_str(), &id, file) || !file[0])
        return -1;
    std::memcpy(name, file, std::strlen(file) + 1);
    *path = id;
    return 0;
}

/* ---- dates and sizes ---------------------------------------------------------------------------------- */

short pathobject_getfiledatesandsize(t_pathobject *p, const char *name, uint64_t *cre, uint64_t *mod,
                                     uint64_t *acc, uint64_t *size)
{
    t_fileref f;
    if (cre)
        *cre = 0;
    if (mod)
        *mod = 0;
    if (acc)
        *acc = 0;
    if (size)
        *size = 0;
    if (!p || pathobject_getfileref_name_doit(p, &f, name, 1))
        return -1;
    return fileref_getdatesandsize(&f, mod, acc, cre, size);
}

short pathobject_getfilemoddate(t_pathobject *p, const char *name, uint64_t *date)
{
    return pathobject_getfiledatesandsize(p, name, nullptr, date, nullptr, nullptr);
}

short pathobject_getfilecreationdate(t_pathobject *p, const char *name, uint64_t *date)
{
    return pathobject_getfiledatesandsize(p, name, date, nullptr, nullptr, nullptr);
}

short pathobject_getfilesize(t_pathobject *p, const char *name, uint64_t *size)
{
    return pathobject_getfiledatesandsize(p, name, nullptr, nullptr, nullptr, size);
}

short pathobject_getmoddate(t_pathobject *p, uint64_t *date)
{
    return pathobject_getfiledatesandsize(p, "", nullptr, date, nullptr, nullptr);
}

short pathobject_setfilemoddate(t_pathobject *p, const char *name, uint64_t date)
{
    t_fileref f;
    if (!p || pathobject_getfileref_name_doit(p, &f, name, 1))
        return -1;
    std::string native = paths_fsref_native(&f.f_ref);
    return platform_files_setmodtime(native.c_str(), platform_files_from1904(date)) ? -1 : 0;
}

short path_getfiledatesandsize(const char *name, short path, uint64_t *cre, uint64_t *mod, uint64_t *acc,
                               uint64_t *size)
{
    t_fileref f;
    if (cre)
        *cre = 0;
    if (mod)
        *mod = 0;
    if (acc)
        *acc = 0;
    if (size)
        *size = 0;
    if (paths_fileref_at(path, name, &f, 1))
        return -1;
    return fileref_getdatesandsize(&f, mod, acc, cre, size);
}

short path_getfilemoddate(const char *name, short path, uint64_t *date)
{
    return path_getfiledatesandsize(name, path, nullptr, date, nullptr, nullptr);
}

short path_getfilecreationdate(const char *name, short path, uint64_t *date)
{
    return path_getfiledatesandsize(name, path, date, nullptr, nullptr, nullptr);
}

short path_getfilesize(const char *name, short path, uint64_t *size)
{
    return path_getfiledatesandsize(name, path, nullptr, nullptr, nullptr, size);
}

short path_getmoddate(short path, uint64_t *date)
{
    if (date)
        *date = 0;
    t_pathobject p;
    if (path_getrecord(path, &p))
        return -1;
    return pathobject_getmoddate(&p, date);
}

short path_setfilemoddate(const char *name, short path, uint64_t date)
{
    t_fileref f;
    if (paths_fileref_at(path, name, &f, 1))
        return -1;
    std::string native = paths_fsref_native(&f.f_ref);
    return platform_files_setmodtime(native.c_str(), platform_files_from1904(date)) ? -1 : 0;
}

/* ---- folder iteration --------------------------------------------------------------------------------- */

t_pathfolder *path_openfolder(short path)
{
    return path_openfolder_flags(path, 0);
}

namespace {

struct FolderWalk {
    t_pathfolder *pf;
    long flags;
    short id;
    symbol *where;
    const std::string *prefix;
    std::vector<uint8_t> *links; // when given, whether each entry kept was a link
};

void add_entry(void *arg, const char *entry, const struct stat *st)
{
    FolderWalk &w = *static_cast<FolderWalk *>(arg);
    if (!std::strcmp(entry, ".DS_Store"))
        return;
    t_fileref f;
    clear_fileref(&f);
    symbol *name = gensym(entry);
    if (S_ISLNK(st->st_mode) && !(w.flags & PATH_NOALIASRESOLUTION)) {
        struct stat target;
        if (::stat((*w.prefix + entry).c_str(), &target) != 0)
            return; // a link to nothing names no entry
        paths_fsref_setin(&f.f_ref, w.where, name, &target);
    } else {
        paths_fsref_setin(&f.f_ref, w.where, name, st);
    }
    f.f_name = name;
    f.f_folder = w.where;
    f.f_parent = w.id;
    fill_from_ref(&f);
    w.pf->seen++;
    if (f.f_flags & FILEREF_FOLDER) {
        if (!(w.flags & PATH_REPORTPACKAGEASFOLDER) && fileref_ispackage(&f))
            f.f_flags |= FILEREF_PACKAGE;
        else
            w.pf->folders++;
    }
    w.pf->entries.push_back(f);
    if (w.links)
        w.links->push_back(S_ISLNK(st->st_mode) ? 1 : 0);
}

} // namespace
} // extern "C"

namespace {

// A folder's listing, read from the disk; links, when given, says which entries were links.
t_pathfolder *list_folder(short path, long flags, std::vector<uint8_t> *links)
{
    if (path > 0)
        return nullptr;
    t_pathobject p;
    if (path_getrecord(path, &p))
        return nullptr;
    std::string folder = paths_fsref_native(&p.p_ref);
    if (folder.empty())
        return nullptr;
    t_pathfolder *pf = new (std::nothrow) t_pathfolder;
    if (!pf)
        return nullptr;
    pf->folder = p;
    std::string prefix = folder == "/" ? "/" : folder + "/";
    FolderWalk w = {pf, flags, p.p_id, gensym(folder == "/" ? "" : folder.c_str()), &prefix, links};
    pf->entries.reserve(64);
    if (platform_files_eachentry(folder.c_str(), add_entry, &w)) {
        delete pf;
        return nullptr;
    }
    pf->order.resize(pf->entries.size());
    for (size_t i = 0; i < pf->order.size(); i++)
        pf->order[i] = uint32_t(i);
    const std::vector<t_fileref> &v = pf->entries;
    std::sort(pf->order.begin(), pf->order.end(), [&v](uint32_t a, uint32_t b) {
        const char *x = v[a].f_name->s_name, *y = v[b].f_name->s_name;
        int c = strcasecmp(x, y);
        return c ? c < 0 : std::strcmp(x, y) < 0;
    });
    return pf;
}

} // namespace

extern "C" {

t_pathfolder *path_openfolder_flags(short path, long flags)
{
    if (flags == 0 && path < 0 && listings_active()) {
        KeptListing *k = kept_listing(path);
        if (!k)
            k = keep_listing(path);
        t_pathobject p;
        if (k && !path_getrecord(path, &p)) {
            t_pathfolder *pf = new (std::nothrow) t_pathfolder;
            if (!pf)
                return nullptr;
            pf->folder = p;
            pf->entries = k->entries;
            pf->order = k->order;
            pf->seen = k->seen;
            pf->folders = k->folders;
            return pf;
        }
    }
    return list_folder(path, flags, nullptr);
}

void path_listings_begin(void)
{
    if (systhread_ismainthread())
        listings().depth++;
}

void path_listings_end(void)
{
    if (!systhread_ismainthread())
        return;
    Listings &l = listings();
    assert(l.depth > 0);
    if (l.depth > 0 && --l.depth == 0) {
        l.kept.clear();
        l.asked.clear();
        l.listed.clear();
    }
}

long path_listings_kept(void)
{
    return systhread_ismainthread() ? long(listings().kept.size()) : 0;
}

short path_foldernextfile(t_pathfolder *pf, t_fourcc *type, char *name, short flags)
{
    if (!pf || pf->next >= pf->entries.size())
        return 0;
    t_fileref &f = pf->entries[pf->order[pf->next++]];
    t_fourcc t = fileref_getfiletype(&f, (flags & PATH_FOLDER_SNIFF) ? 1 : 0);
    if ((flags & PATH_REPORTPACKAGEASFOLDER) && (f.f_flags & FILEREF_FOLDER))
        t = k_fold;
    if (type)
        *type = t;
    if (name) {
        size_t n = strnlen(f.f_name->s_name, MAX_FILENAME_CHARS - 1);
        std::memcpy(name, f.f_name->s_name, n);
        name[n] = 0;
    }
    return 1;
}

short path_foldernextfileref(t_pathfolder *pf, t_fileref *out)
{
    if (!pf || !out || pf->next >= pf->entries.size())
        return 0;
    *out = pf->entries[pf->order[pf->next++]];
    return 1;
}

void path_closefolder(t_pathfolder *pf)
{
    delete pf;
}

void path_rewindfolder(t_pathfolder *pf)
{
    if (pf)
        pf->next = 0;
}

} // extern "C"
