/*
** Menus that list folders: each file that passes the filters becomes a generated entry of the command, each
** subfolder a submenu of its own (named "enumeratepath_<folder>_<suffix>_<parent path id>"), and a file table
** remembers which file an entry stands for. A walk never lists a folder twice (a symbolic link back to a
** folder already listed is passed over) and never goes deeper than kMaxDepth folders. Main thread only.
*/
#include "ui/interface/interface.h"
#include "ui/services/commands/commands_private.h"

#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/watch/filewatcher.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

using plix_interface::state;

// Folders nested deeper than this under the listed folder get no submenu: a menu nobody could reach anyway,
// and a bound on the work a deep or looping tree can cause.
constexpr int kMaxDepth = 8;

// The type that path_foldernextfile reports for a subfolder. No group in make_typelist holds it,
// so a walk with type flags gives a subfolder no plain entry of its own.
constexpr t_fourcc kFolder = PLIX_FOURCC('f', 'o', 'l', 'd');

// Both classes are made by the first call that needs them, jenum_new and jmenu_pathwatcher_new,
// and stay null until then.
plixclass *s_enumClass = nullptr;
plixclass *s_watcherClass = nullptr;

// The file types of the type-flag groups, always in this order of groups.
long make_typelist(long typeflags, t_fourcc *types, long capacity)
{
    // codes is a run of four-character types with no separator. Its length must be a multiple of
    // four, because the reading loop steps by four and looks for the terminator only at those
    // steps.
    struct Group {
        long flag;
        const char *codes;
    };
    static const Group groups[] = {
        {2, "iLaX"},
        {1, "JSONplxbTEXTKvoXmPrjmZipmLsnmPak"},
        {4, "qx@c"},
        {8, "tqxd"},
        {0x10, "qx@s"},
        {0x20, "gDSPgGMR"},
        {0x40, "mSnp"},
    };
    // With typeflags 3 the result is nine types: the one of flag 2 first, then the eight of flag
    // 1. All groups together give 15, which fits the 16 places enumerate_folder provides; a group
    // added here may need a larger array there.
    long n = 0;
    for (const Group &g : groups) {
        if (!(typeflags & g.flag))
            continue;
        for (const char *p = g.codes; *p && n < capacity; p += 4)
            types[n++] = PLIX_FOURCC(p[0], p[1], p[2], p[3]);
    }
    return n;
}

// The canonical name of a folder, or empty when it has none (then it is never taken for one already listed).
std::string real_folder(short path)
{
    // realpath resolves symbolic links, so two routes to one folder give the same text and can be
    // compared. It fails for a folder that does not exist, which gives the empty name.
    char name[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(path, "", name) || !name[0])
        return std::string();
    char real[PATH_MAX];
    return ::realpath(name, real) ? std::string(real) : std::string();
}

// One record serves all levels of a walk and is passed by reference. Names stay in the listed set
// when a level returns, so a folder met again in a sibling branch is passed over too. Both filters
// answer nonzero to leave a name out.
struct Walk {
    jmenu_filefilter filter;
    jmenu_filefilter folderfilter;
    long flags;
    long typeflags;
    t_hashtab *table;
    long database;
    const char *suffix;
    std::set<std::string> listed; // every folder this walk has listed
};

// The file table is keyed by symbols, so an id is stored as its decimal text: 42 becomes the
// symbol "42". jmenu_enumerate_getfilebyname turns the text back into the number.
symbol *id_key(t_atom_long id)
{
    char key[32];
    snprintf_zero(key, sizeof key, "%lld", (long long)id);
    return gensym(key);
}

// Adds the folder's files to m and calls itself for each subfolder with a new submenu. The top
// folder has depth 0. All entries, at every level, belong to the one command c.
void enumerate_folder(t_jmenu *m, t_jcommand *c, short path, Walk &w, int depth)
{
    t_fourcc types[16];
    long ntypes = 0;
    // Without type flags every type passes. In database mode no file is listed here, so the types
    // are not needed.
    const bool typed = w.typeflags && !w.database;
    if (typed)
        ntypes = make_typelist(w.typeflags, types, 16);
    t_pathfolder *folder = path_openfolder(path);
    if (!folder)
        return;
    // Recorded before the entries are read, so that a link inside this folder that leads back to
    // it is already recognised.
    const std::string real = real_folder(path);
    // An empty name must stay out of the set: it would match every later folder that has no
    // canonical name, and those would all be skipped.
    if (!real.empty())
        w.listed.insert(real);
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (path_foldernextfile(folder, &type, name, 0)) {
        // Names with a leading dot are passed over before the folder test, so such folders get no
        // submenu either.
        if (name[0] == '.')
            continue;
        bool listed = !w.database;
        if (listed && typed) {
            listed = false;
            for (long i = 0; i < ntypes; i++)
                if (types[i] == type)
                    listed = true;
        }
        // The filter is asked only about names that passed the type test, and it sees the full
        // file name, before any suffix is removed.
        if (listed && w.filter && w.filter(type, name, path))
            listed = false;
        if (listed) {
            // The menu text is a copy because name must stay whole: the record, the folder filter
            // and path_getpath below still need the real name.
            char text[512];
            snprintf_zero(text, sizeof text, "%s", name);
            if (w.flags & JMENU_ENUM_STRIPSUFFIX)
                fileformat_stripsuffix(text, &type, 1);
            // Added after the suffix step, so that "notes.txt" can become "notes..." and not
            // "notes.txt...". The write is bounded by the room left in text.
            if (w.flags & JMENU_ENUM_ELLIPSIS) {
                const size_t len = std::strlen(text);
                snprintf_zero(text + len, sizeof text - len, "...");
            }
            const t_atom_long id = jmenu_addenum2(m, c, text, nullptr);
            if (w.table && id)
                hashtab_store(w.table, id_key(id), &jenum_new(type, name, path, 0)->e_ob);
        }
        if (!(w.flags & JMENU_ENUM_SUBFOLDERS) || type != kFolder)
            continue;
        if (w.folderfilter && w.folderfilter(type, name, path))
            continue;
        // A folder whose path cannot be found is not skipped at once: its submenu from an earlier
        // walk is still removed below, and only then is it given up.
        short sub = 0;
        const bool reachable = path_getpath(path, name, &sub) == 0 && sub != 0;
        // A folder at depth 7 may still open one at depth 8, but there 8 + 1 exceeds the limit. A
        // subfolder without a canonical name is never found in the set, so for it the depth is the
        // only bound.
        if (reachable && (depth + 1 > kMaxDepth || w.listed.count(real_folder(sub)) != 0))
            continue;
        // Folder "Drums" in path 12 with suffix "ext" gives "enumeratepath_Drums_ext_12". The
        // parent id keeps folders of the same name apart, and the suffix does so for different
        // listings of one folder.
        char menuname[MAX_PATH_CHARS];
        snprintf_zero(menuname, sizeof menuname, "enumeratepath_%s_%s_%d", name, w.suffix ? w.suffix : "",
                      (int)path);
        symbol *subname = gensym(menuname);
        // A submenu left by an earlier walk goes first, so that the new listing does not start
        // with old entries.
        if (t_jmenu *old = jmenu_lookup(subname)) {
            jmenu_clearitems(old);
            object_free(old);
        }
        t_jmenu *submenu = jmenu_new(subname, gensym(name), csym_emptyname, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     0, JMENU_FLAG_GENERATED | JMENU_FLAG_FOLDER, 0, nullptr);
        if (!submenu || !reachable)
            continue;
        // Filled before it is attached, because only then is it known whether it holds anything. A
        // folder without files of its own still counts if one of its subfolders was attached. The
        // parent folder stays open meanwhile, so up to nine can be open at once.
        enumerate_folder(submenu, c, sub, w, depth + 1);
        if (plix_interface::item_count(submenu) == 0)
            continue;
        if (t_jmenuitem *it = jmenu_addsubmenu(m, submenu, nullptr))
            it->i_command = c; // clearing the command's entries takes the submenu with them
    }
    // The loop passes over entries with continue and never returns, so this close is always
    // reached. Keep it that way when adding a test.
    path_closefolder(folder);
}

} // namespace

extern "C" {

/* ---- The record of one generated entry ---- */

static void *jenum_classnew(void)
{
    // Records are made with object_alloc, not through the constructor. The path watcher class uses
    // this function as well.
    return nullptr;
}

t_jenum *jenum_new(t_fourcc type, const char *name, short path, int64_t extra)
{
    if (!s_enumClass) {
        s_enumClass = class_new(psym_jenum->s_name, PLIX_METHOD(jenum_classnew), nullptr, (long)sizeof(t_jenum),
                                nullptr, A_CANT, 0);
        class_register(csym_nobox, s_enumClass);
    }
    auto *e = static_cast<t_jenum *>(object_alloc(s_enumClass));
    if (!e)
        return nullptr;
    // Names are interned symbols, so jmenu_enumerate_getfilebyname can compare pointers. A null
    // name becomes the empty symbol.
    e->e_name = gensym(name ? name : "");
    e->e_path = path;
    e->e_type = type;
    e->e_extra = extra;
    return e;
}

/* ---- Enumerating ---- */

void jmenu_enumerate_path(t_jmenu *m, t_jcommand *c, short path, long flags, jmenu_filefilter filter,
                          long typeflags, t_hashtab *table, const char *suffix)
{
    // Only this call clears the command's earlier entries; jmenu_enumerate_path_ext always adds.
    // Neither empties the file table, which is left to the caller.
    if (!(flags & JMENU_ENUM_APPEND))
        jmenu_clearenums(m, c);
    jmenu_enumerate_path_ext(m, c, path, flags, filter, nullptr, typeflags, table, 0, suffix);
}

void jmenu_enumerate_path_ext(t_jmenu *m, t_jcommand *c, short path, long flags, jmenu_filefilter filter,
                              jmenu_filefilter folderfilter, long typeflags, t_hashtab *table, long database,
                              const char *suffix)
{
    assert(systhread_ismainthread());
    if (!m || !c)
        return;
    // The set of listed folders starts empty for each call, so two calls for the same folder list
    // it twice.
    Walk w{filter, folderfilter, flags, typeflags, table, database, suffix, {}};
    enumerate_folder(m, c, path, w, 0);
    // The file database lists its own entries in database mode; it is not built, and that is said rather than
    // leaving the menu silently short of them.
    if (database)
        object_notavailable(nullptr, "jmenu_enumerate_path_ext (database)");
}

// Each output may be null. On failure the outputs are left untouched and the result is nonzero; a
// null table counts as a failure.
long jmenu_enumerate_getfile(t_hashtab *table, t_atom_long id, t_fourcc *type, char *name, long namesize,
                             short *path, int64_t *extra)
{
    object *found = nullptr;
    const t_plixerr err = table ? hashtab_lookup(table, id_key(id), &found) : (t_plixerr)PLIX_ERR_GENERIC;
    if (err || !found)
        return err ? (long)err : (long)PLIX_ERR_GENERIC;
    // The cast is unchecked: the table must hold records of jenum_new. A table filled by
    // jmenu_enumerate_data holds the data function's own objects and must not be passed here.
    auto *e = reinterpret_cast<t_jenum *>(found);
    if (type)
        *type = e->e_type;
    if (name && namesize > 0)
        snprintf_zero(name, (size_t)namesize, "%s", e->e_name->s_name);
    if (path)
        *path = e->e_path;
    if (extra)
        *extra = e->e_extra;
    return 0;
}

// If files in several folders share the name, the first match in the order of the table's keys is
// taken. The result is -1 when nothing matches.
long jmenu_enumerate_getfilebyname(t_hashtab *table, symbol *filename, t_fourcc *type, char *name, long namesize,
                                   short *path, int64_t *extra)
{
    if (!table || !filename)
        return -1;
    long count = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(table, &count, &keys) || !keys)
        return -1;
    long result = -1;
    for (long i = 0; i < count && result; i++) {
        object *found = nullptr;
        if (hashtab_lookup(table, keys[i], &found) == 0 && found &&
            reinterpret_cast<t_jenum *>(found)->e_name == filename) {
            // The key "42" gives 42, from which the call below makes the same key again.
            t_atom_long id = std::atoll(keys[i]->s_name);
            result = jmenu_enumerate_getfile(table, id, type, name, namesize, path, extra);
        }
    }
    // The array of keys is ours to free; the symbols in it are not.
    sysmem_freeptr(keys);
    return result;
}

// Calls fn with 0, 1, 2 and so on until it returns zero, and makes an entry from the text it
// writes. fn must return zero at some point, as nothing else ends the loop.
void jmenu_enumerate_data(t_jmenu *m, t_jcommand *c, void *, jmenu_datafn fn, void *arg, t_hashtab *table)
{
    if (!m || !c || !fn)
        return;
    jmenu_clearenums(m, c);
    for (long n = 0;; n++) {
        char text[512] = {};
        object *data = nullptr;
        if (!fn(n, arg, text, &data))
            break;
        // Ends the text even if fn filled all 512 bytes.
        text[sizeof text - 1] = 0;
        const t_atom_long id = jmenu_addenum2(m, c, text, nullptr);
        // An entry for which fn gave no data is shown in the menu but has nothing in the table.
        if (table && data && id)
            hashtab_store(table, id_key(id), data);
    }
}

/* ---- Watching folders ---- */

static void jmenu_pathwatcher_filechanged(t_jmenu_pathwatcher *x)
{
    // The message does not say which file changed, so the command as a whole is invalidated, by
    // name.
    if (x->w_command)
        jmenu_command_invalidate(x->w_command->c_name, nullptr, nullptr);
}

void jmenu_pathwatcher_free(t_jmenu_pathwatcher *x)
{
    // Null when jmenu_pathwatcher_new could not make the watcher and frees the half-built object.
    if (x->w_watcher)
        object_free(&x->w_watcher->ob);
    x->w_watcher = nullptr;
}

t_jmenu_pathwatcher *jmenu_pathwatcher_new(t_jcommand *c, short path, int64_t flags)
{
    if (!s_watcherClass) {
        s_watcherClass = class_new(psym_jmenu_pathwatcher->s_name, PLIX_METHOD(jenum_classnew),
                                   PLIX_METHOD(jmenu_pathwatcher_free), (long)sizeof(t_jmenu_pathwatcher), nullptr,
                                   A_CANT, 0);
        // The file watcher reports to its owner by message name, so this name is what connects it
        // to the handler.
        class_addmethod(s_watcherClass, PLIX_METHOD(jmenu_pathwatcher_filechanged), psym_filechanged->s_name,
                        A_CANT, 0);
        class_register(csym_nobox, s_watcherClass);
    }
    auto *x = static_cast<t_jmenu_pathwatcher *>(object_alloc(s_watcherClass));
    if (!x)
        return nullptr;
    // Set before the watcher starts, since the handler reads it. The pointer is plain, so the
    // command must outlive this object.
    x->w_command = c;
    x->w_path = path;
    x->w_flags = flags;
    x->w_watcher = filewatcher_new(&x->w_ob, path, "");
    if (!x->w_watcher) {
        object_free(&x->w_ob);
        return nullptr;
    }
    filewatcher_start(x->w_watcher);
    return x;
}

void jcommand_addpathwatcher(t_jcommand *c, t_jmenu_pathwatcher *w)
{
    // A null watcher is accepted, so jcommand_watchpath can pass on a failed jmenu_pathwatcher_new
    // unchecked. Duplicates are not looked for; jcommand_iswatchingpath tells a caller whether the
    // path is already watched.
    if (!c || !w)
        return;
    if (!c->c_pathwatchers)
        c->c_pathwatchers = linklist_new();
    if (c->c_pathwatchers)
        linklist_append(c->c_pathwatchers, w);
}

void jcommand_watchpath(t_jcommand *c, short path, int64_t flags)
{
    if (c)
        jcommand_addpathwatcher(c, jmenu_pathwatcher_new(c, path, flags));
}

long jcommand_iswatchingpath(t_jcommand *c, short path)
{
    const long n = c && c->c_pathwatchers ? (long)linklist_getsize(c->c_pathwatchers) : 0;
    for (long i = 0; i < n; i++) {
        auto *w = static_cast<t_jmenu_pathwatcher *>(linklist_getindex(c->c_pathwatchers, i));
        // Both ids are cut to 16 bits, so the width of the stored field cannot make equal ids
        // differ.
        if (w && (int16_t)w->w_path == (int16_t)path)
            return 1;
    }
    return 0;
}

} // extern "C"
