/*
** File snapshots of a snapshot list: the update that asks the file database for the owner's snapshot files,
** adds those the list lacks and names the known ones as their files do; the clean-up of duplicates and of file
** snapshots whose files are gone or no longer the owner's; the database's change notices; the new origin of
** the stored snapshots when the owner is saved under a new name; the files a patcher depends on.
** Invariants: the update runs on the main thread only while file snapshots are not current and the list is not
** busy; the identities' values are null again after each update; the files the update reads are read once per
** change of their modification date.
*/
#include "params/snapshots/snapshot_file.h"
#include "params/snapshots/snapshotlist.h"
#include "params/snapshots/snapshots_private.h"

#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "files/files.h"
#include "files/usage/usage.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace snapshotlist_files {

using namespace snapshots_private;

// Its symbol goes into the same value slot of the identities table as snapshot names do and is
// told from them by pointer, so the text has to be one that no snapshot bears as its name.
const char *const DUPLICATE = "##DUPLICATEXXDETECTOR##";


// A null field sets no condition; a set field must equal the snapshot's own.
struct search_data {
    symbol *name = nullptr, *origin = nullptr, *type = nullptr, *subtype = nullptr;
};

// Without an owner, or with one that lacks the getsearchdata method, all four fields stay null.
search_data owner_search(t_snapshotlist *x)
{
    search_data s;
    if (x->owner && zgetfn(x->owner, gensym("getsearchdata")))
        object_method(x->owner, gensym("getsearchdata"), &s.name, &s.origin, &s.type, &s.subtype);
    return s;
}

/* What a snapshot file declares, without its payloads, read again only when its date changes. */
struct file_meta {
    // The date as the database gave it, compared as text for equality alone; an older date also
    // causes a new read.
    std::string modified;
    t_dictionary *meta = nullptr;
};

// Keyed by full path, so files of the same name in two folders have separate entries. There is no
// lock: the one path to it here is the deferred update, which asserts the main thread.
std::map<std::string, file_meta> &meta_cache()
{
    static auto *cache = new std::map<std::string, file_meta>;   // lives with the process
    return *cache;
}

// Works in place, so it may only be given a dictionary the caller owns, such as the clone made in
// declared(). It removes the payload of the file itself and that of each entry in its list; what
// is left is enough to match and name the snapshots.
void strip_payloads(t_dictionary *d)
{
    dictionary_deleteentry(d, gensym("snapshot"));
    object *list = nullptr;
    if (dictionary_getdictionary(d, gensym("snapshotlist"), &list) != 0 || !list)
        return;
    long n = 0;
    atom *av = nullptr;
    if (dictionary_getatoms((t_dictionary *)list, gensym("entries"), &n, &av) != 0)
        return;
    for (long i = 0; i < n; ++i)
        if (av[i].a_type == A_OBJ && av[i].a_w.w_obj && object_classname(av[i].a_w.w_obj) == gensym("dictionary"))
            dictionary_deleteentry((t_dictionary *)av[i].a_w.w_obj, gensym("snapshot"));
}

// The cache owns the returned dictionary. Callers must not free it, nor keep it past the next call
// for the same file, since a changed date frees it. Null means that the path could not be built or
// the file gave no dictionary; such a file is tried again on the next call.
t_dictionary *declared(const std::string &filename, short folder, const std::string &modified)
{
    char full[MAX_PATH_CHARS] = "";
    if (path_topotentialname(folder, filename.c_str(), full, 0) != 0)
        return nullptr;
    file_meta &m = meta_cache()[full];
    if (m.meta && m.modified == modified)
        return m.meta;
    if (m.meta)
        object_free(m.meta);
    m.meta = nullptr;
    m.modified = modified;
    if (t_snapshotreader *r = snapshotreader_from_filename(filename.c_str(), folder)) {
        // The reader is freed on the next line, so the cache needs a copy of its own.
        m.meta = dictionary_clone(r->dictionary);
        object_free(r);
    }
    if (m.meta)
        strip_payloads(m.meta);
    return m.meta;
}

// Symbols are unique per text, so comparing pointers compares the strings.
bool matches(symbol *wanted, symbol *have)
{
    return !wanted || wanted == have;
}

/* Adds one snapshot the database found, or names the one of its identity as the file does. */
void add_file_snapshot(t_snapshotlist *x, symbol *filename, symbol *folder, long position, t_dictionary *meta)
{
    symbol *name = snapshot_getname(meta), *origin = snapshot_getorigin(meta);
    short folderid = 0;
    char nm[MAX_PATH_CHARS] = "";
    // A name part left over means that the path names more than a folder, so no identity can be
    // built from it.
    if (path_frompathname(folder->s_name, &folderid, nm) != 0 || nm[0])
        return;
    // File name, folder, origin and position together make the identity: the third entry of a list
    // file has position 2, a file that is itself one snapshot has -1.
    symbol *id = snapshot_createfileid(filename->s_name, folderid, origin, position);
    if (!named(id))
        return;
    t_hashtab_entry *e = nullptr;
    // A known identity gets no second container. The name is only left as its value here, and
    // snapshotlist_cleanup later writes it into the snapshot. The data flag keeps the table from
    // treating the symbol as an object it owns.
    if (hashtab_lookupentry(x->identities, id, &e) == 0 && e) {
        hashtab_storeflags(x->identities, id, (object *)name, OBJ_FLAG_DATA);
        return;
    }
    // The new snapshot carries the four descriptive fields and a reference to the file; the
    // payload was stripped from the cached dictionary and stays in the file.
    t_snapshotwriter *w = snapshotwriter_new(name, origin, snapshot_gettype(meta)->s_name,
                                             snapshot_getsubtype(meta)->s_name, 0);
    if (!w)
        return;
    snapshotwriter_addfileref(w, filename, folder, position);
    t_dictionary *snapshot = nullptr;
    snapshotwriter_buildtodictionary(w, &snapshot);
    object_free(w);
    if (t_dictionary *c = snapshotlist_newcontainer(snapshot))
        snapshotlist_appendcontainer(x, c, 0);
    // The value tells the clean-up that follows that the database has just confirmed this file, so
    // it needs no test for existence or fit.
    hashtab_storeflags(x->identities, id, (object *)name, OBJ_FLAG_DATA);
}

/* Asks the database for the snapshot files of the owner's search data. */
void merge_database(t_snapshotlist *x, const search_data &s)
{
    // With no condition at all, every snapshot file in the database would match and be added.
    if (!s.name && !s.origin && !s.type && !s.subtype)
        return;
    t_database *db = plixdb_getdb();
    if (!db)
        return;
    t_db_result *result = nullptr;
    const char *values[1] = {"plixsnapshot"};
    if (db_query_bound(db, &result, "SELECT _filename, _path, _modified FROM _things WHERE _kind = ? AND _status = ''",
                       1, values) != 0 ||
        !result) {
        // A failed query may still have handed back a result, which has to be freed here too.
        if (result)
            object_free(result);
        return;
    }
    const long n = db_result_numrecords(result);
    for (long i = 0; i < n; ++i) {
        const char *fname = db_result_string(result, i, 0), *fpath = db_result_string(result, i, 1);
        const char *modified = db_result_string(result, i, 2);
        if (!fname || !fpath || !fname[0] || !fpath[0])
            continue;
        short folder = 0;
        char nm[MAX_PATH_CHARS] = "";
        if (path_frompathname(fpath, &folder, nm) != 0 || nm[0])
            continue;
        // A record without a date counts as having an empty one, so its file is kept in the cache
        // while that stays so.
        t_dictionary *meta = declared(fname, folder, modified ? modified : "");
        if (!meta)
            continue;
        object *list = nullptr;
        std::vector<std::pair<long, t_dictionary *>> found;
        // A file with a list contributes its entries and not itself; an empty list therefore adds
        // nothing.
        if (dictionary_getdictionary(meta, gensym("snapshotlist"), &list) == 0 && list) {
            long en = 0;
            atom *ev = nullptr;
            // The position k counts all atoms of the array, also those skipped for not being
            // dictionaries, so it stays the true index into the file's entries.
            if (dictionary_getatoms((t_dictionary *)list, gensym("entries"), &en, &ev) == 0)
                for (long k = 0; k < en; ++k)
                    if (ev[k].a_type == A_OBJ && ev[k].a_w.w_obj &&
                        object_classname(ev[k].a_w.w_obj) == gensym("dictionary"))
                        found.emplace_back(k, (t_dictionary *)ev[k].a_w.w_obj);
        } else {
            found.emplace_back(-1, meta);
        }
        for (const auto &f : found) {
            if (!matches(s.name, snapshot_getname(f.second)) || !matches(s.origin, snapshot_getorigin(f.second)) ||
                !matches(s.type, snapshot_gettype(f.second)) || !matches(s.subtype, snapshot_getsubtype(f.second)))
                continue;
            add_file_snapshot(x, gensym(fname), gensym(fpath), f.first, f.second);
        }
    }
    object_free(result);
}

// Drops the value but leaves the key, so the identity is still known in the next round.
long clear_value(t_hashtab_entry *e, void *)
{
    if (e)
        e->value = nullptr;
    return 0;
}

} // namespace snapshotlist_files

using namespace snapshotlist_files;

extern "C" {

// Returns 1 when no set condition fails, so a list without an owner accepts any snapshot.
long snapshotlist_clientfitssnapshot(t_snapshotlist *x, t_dictionary *snapshot)
{
    if (!x || !snapshot)
        return 0;
    search_data s = owner_search(x);
    return matches(s.origin, snapshot_getorigin(snapshot)) && matches(s.type, snapshot_gettype(snapshot)) &&
                   matches(s.name, snapshot_getname(snapshot)) && matches(s.subtype, snapshot_getsubtype(snapshot))
               ? 1
               : 0;
}

void snapshotlist_updatefilesnapshots(t_snapshotlist *x)
{
    if (!x || x->filesnapshots_current || x->busy)
        return;
    // Flags may change before the deferred call runs, which is why the deferred method repeats the
    // same tests.
    defer(x, PLIX_METHOD(snapshotlist_updatefilesnapshots_def), nullptr, 0, nullptr);
}

void snapshotlist_updatefilesnapshots_def(t_snapshotlist *x, symbol *, short, atom *)
{
    if (!x || x->filesnapshots_current || x->busy)
        return;
    assert(systhread_ismainthread());
    // Keeps a further update from starting while containers are being added and removed.
    x->busy = 1;
    merge_database(x, owner_search(x));
    // Has to follow the merge, because it uses up the names the merge left in the table and then
    // clears them.
    snapshotlist_cleanup(x);
    x->busy = 0;
    x->filesnapshots_current = 1;
    x->momentary_valid = 0;
}

// Each identity's value steers the walk: a name means the database found the file, null means it
// did not, the marker means an earlier container already took this identity. With two containers
// of one identity named "A", the first is renamed to "A" and sets the marker; the second meets the
// marker and goes unless it is embedded.
void snapshotlist_cleanup(t_snapshotlist *x)
{
    if (!x || !x->identities)
        return;
    symbol *marker = gensym(DUPLICATE);
    for (size_t i = 0; i < items(x).size();) {
        t_dictionary *s = snapshot_of(items(x)[i]);
        symbol *id = snapshot_getfileid(s);
        if (!s || !named(id)) {
            ++i;
            continue;
        }
        t_hashtab_entry *e = nullptr;
        hashtab_lookupentry(x->identities, id, &e);
        auto *value = e ? (symbol *)e->value : nullptr;
        bool keep = true;
        // Must be tested before the plain value test, or a duplicate would be given the marker's
        // text as its name.
        if (value == marker) {
            keep = snapshot_getembed(s) != 0;
        } else if (value) {
            snapshot_setname(s, value);
        } else {
            // Not reported by the database: an embedded snapshot stays regardless, any other needs
            // an existing file that still fits the owner.
            keep = snapshot_getembed(s) != 0 || (snapshot_fileexists(s) && snapshotlist_clientfitssnapshot(x, s));
        }
        if (!keep) {
            // Only the container goes: the file is someone else's or gone.
            const int64_t current = x->current;
            // The current container is remembered by pointer because erasing shifts the indexes.
            // With current 3 and item 1 removed, the search finds it at 2. If the current one
            // itself goes, the first takes its place, or -1 when the list is empty.
            t_dictionary *cur = current >= 0 && current < (int64_t)items(x).size() ? items(x)[(size_t)current] : nullptr;
            object_free(items(x)[i]);
            items(x).erase(items(x).begin() + (long)i);
            long found = -1;
            for (size_t k = 0; cur && k < items(x).size(); ++k)
                if (items(x)[k] == cur)
                    found = (long)k;
            if (cur && found < 0)
                x->current = items(x).empty() ? -1 : 0;
            else if (found >= 0)
                x->current = found;
            // The next container has moved into this index, so i must not advance.
            continue;
        }
        hashtab_storeflags(x->identities, id, (object *)marker, OBJ_FLAG_DATA);
        ++i;
    }
    // Names and markers hold for one pass; a leftover marker would make the next pass take the
    // first container of that identity for a duplicate.
    hashtab_funall(x->identities, PLIX_METHOD(clear_value), nullptr);
}

void snapshotlist_forceupdatefilesnapshots(t_snapshotlist *x)
{
    if (!x)
        return;
    // Must be cleared first, as the update returns at once while the flag is set.
    x->filesnapshots_current = 0;
    snapshotlist_updatefilesnapshots(x);
    snapshotlist_changed(x);
}

// Only marks the file snapshots as outdated and announces it; the database is asked again at the
// next call of snapshotlist_updatefilesnapshots.
void snapshotlist_devalidatefilesnapshots_tick(t_snapshotlist *x)
{
    if (!x)
        return;
    x->devalidation_set = 0;
    x->filesnapshots_current = 0;
    snapshotlist_changed(x);
}

static void devalidate_deferred(t_snapshotlist *x, symbol *, short, atom *)
{
    // A running clock is not restarted, so a burst of notices ends in one tick: notices at 0, 300
    // and 900 ms give a single tick at 1000 ms.
    if (!x || x->devalidation_set || !x->devalidation_clock)
        return;
    x->devalidation_set = 1;
    clock_fdelay(x->devalidation_clock, 1000);
}

void *snapshotlist_notify(t_snapshotlist *x, symbol *, symbol *msg, void *sender, void *)
{
    if (!x || !msg || !sender || sender != x->dblistener)
        return nullptr;
    if (msg == gensym("update")) {
        defer(x, PLIX_METHOD(devalidate_deferred), nullptr, 0, nullptr);
    } else if (msg == gensym("free")) {
        // The database object is going away, so the pointer is dropped and later notices no longer
        // pass the sender test.
        object_detach_byptr(x, x->dblistener);
        x->dblistener = nullptr;
    }
    return nullptr;
}

void snapshotlist_rewriteorigin(t_snapshotlist *x, symbol *origin)
{
    if (!x || !origin)
        return;
    symbol *prefix = g_jpatcher_notify_seams.untitledprefix();
    bool changed = false;
    for (size_t i = 0; i < items(x).size(); ++i) {
        t_dictionary *s = snapshot_of(items(x)[i]);
        // Skips snapshots that already have this origin, and those with neither embedded data nor
        // a file to rebuild from.
        if (!s || snapshot_getorigin(s) == origin || (!snapshot_getembed(s) && !snapshot_fileexists(s)))
            continue;
        const char *old = snapshot_getorigin(s)->s_name;
        const bool untitled = named(prefix) && std::strncmp(old, prefix->s_name, std::strlen(prefix->s_name)) == 0;
        t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
        if (!w)
            continue;
        snapshotwriter_setorigin(w, origin);
        // A snapshot whose old origin starts with the untitled prefix keeps its file name; the
        // others have theirs reset.
        if (!untitled)
            snapshotwriter_resetfilename(w);
        t_dictionary *snapshot = nullptr;
        snapshotwriter_buildtodictionary(w, &snapshot);
        object_free(w);
        t_dictionary *c = snapshotlist_newcontainer(snapshot);
        if (!c)
            continue;
        // The former value is put back rather than 0, so a caller that was already busy stays so.
        const long busy = x->busy;
        x->busy = 1;   // one notice for the whole walk
        snapshotlist_replacecontainer(x, snapshotlist_getcontainerid(x, items(x)[i]), c);
        x->busy = (char)busy;
        changed = true;
    }
    if (changed)
        snapshotlist_changed(x);
}

long snapshotlist_fileusage(t_snapshotlist *x, void *usage)
{
    if (!x || !usage)
        return 0;
    for (size_t i = 0; i < items(x).size(); ++i) {
        char name[MAX_PATH_CHARS] = "";
        short path = 0;
        // Snapshots for which no file name and folder can be obtained are passed over.
        if (snapshot_getfilenameandvol(snapshot_of(items(x)[i]), name, &path) == 0)
            fileusage_addfile((struct _binbuf *)usage, 0, name, path);
    }
    return 0;
}

} // extern "C"
