/*
** Merging a collective's entries into folders on disk, and unfreezing a device into its project folder.
** Invariants: a merge writes nothing unless every name it would write is a plain file name; a replaced
** file, on either side, is first copied into the merge's dated "discarded" folder; every file is written
** through a temporary file, so a failed copy leaves the disk copy as it was.
*/
#include "files/files.h"
#include "files/files_private.h"

#include "files/collectives/collmerge.h"
#include "files/paths/seams.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>


namespace {

using files_private::TYPE_FOLDER;
using files_private::TYPE_PLUGIN;
using files_private::TYPE_JSON;

// The suffix marks a folder stored as a zip inside the collective. Its text is cut off by
// written_name before a name reaches the disk.
const char k_zipfolder[] = "/zipfolder";

xpcoll_mergeseams &seams()
{
    return g_xpcoll_mergeseams;
}

// One merge run: the folders it makes are made once, when first needed.
struct Merge {
    t_xpcoll *coll;
    object *patcher;
    long flags;
    short target;
    symbol *devname;
    // Both this and discarded stay 0 until device_folder or discarded_folder succeeds. A failed
    // attempt leaves the 0, so the next entry that needs the folder tries again.
    short devfolder;
    short discarded;
};

using files_private::current_project;

// An entry without a file name reads as an empty string, so callers can use strlen or *name
// without a null test.
const char *filename_of(t_xpcentry *e)
{
    return e->e_filename ? e->e_filename->s_name : "";
}

bool is_main(t_xpcentry *e)
{
    return (e->e_flags & XPCOLL_FLAG_MAINPATCHER) != 0;
}

bool is_zipfolder(t_xpcentry *e)
{
    const char *n = filename_of(e);
    // sizeof counts the terminating zero, so k is 10. The test is len > k and not >=, so an entry
    // named just "/zipfolder" does not qualify and written_name cannot cut a name down to nothing.
    size_t len = std::strlen(n), k = sizeof k_zipfolder - 1;
    return e->e_type == TYPE_FOLDER && len > k && !std::strcmp(n + len - k, k_zipfolder);
}

// The name a merge writes for the entry: a zipped folder's folder name, else the file name.
std::string written_name(t_xpcentry *e)
{
    std::string n = filename_of(e);
    if (is_zipfolder(e))
        n.erase(n.size() - (sizeof k_zipfolder - 1));
    // For a zipped folder "samples/zipfolder" the length is 17, erase starts at 17 - 10 = 7 and
    // "samples" remains. The slash has to go, since the result is what xpcoll_merge tests as a
    // plain name.
    return n;
}

// Serves the posted messages alone. When no full path can be built the bare name is returned, so a
// message still says which file it is about.
std::string potential(short path, const std::string &name)
{
    char out[MAX_PATH_CHARS];
    if (path_topotentialname(path, name.c_str(), out, 0) != 0)
        return name;
    return out;
}

// Gives an empty string for path 0 or a failed look-up. Trailing slashes are dropped so that
// use_collective can compare folders by text; the size test keeps a lone "/" intact.
std::string pathname(short path)
{
    char out[MAX_PATH_CHARS];
    if (!path || path_topathname(path, "", out) != 0)
        return std::string();
    std::string s(out);
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Answers 0 when the merge names no device folder or the folder can't be made. Callers must test
// for 0 before using it as a destination.
short device_folder(Merge &m)
{
    if (!m.devfolder && m.devname && *m.devname->s_name) {
        short made = 0;
        if (path_createfolder(m.target, m.devname->s_name, &made) == 0)
            m.devfolder = made;
    }
    return m.devfolder;
}

short discarded_folder(Merge &m)
{
    // The cached path is what keeps one merge's backups together: without it, a merge running past
    // a second would spread them over several time-stamped folders. Without a device folder there
    // is no place for backups and the answer is 0.
    if (m.discarded || !device_folder(m))
        return m.discarded;
    short outer = 0, inner = 0;
    if (path_createfolder(m.devfolder, "discarded", &outer) != 0)
        return 0;
    t_datetime d;
    systime_secondstodate(systime_seconds(), &d);
    char name[64];
    // The fields run from year to second and are zero-padded (month 3 becomes "03"), so sorting
    // the folders by name also sorts them by time.
    std::snprintf(name, sizeof name, "discarded_%.4u-%.2u-%.2u_%.2u-%.2u-%.2u", unsigned(d.datetime_year),
                  unsigned(d.datetime_month), unsigned(d.datetime_day), unsigned(d.datetime_hour),
                  unsigned(d.datetime_minute), unsigned(d.datetime_second));
    if (path_createfolder(outer, name, &inner) == 0)
        m.discarded = inner;
    return m.discarded;
}

// Copies the entry's bytes into a new file in the folder; the file replaces an old one only when whole.
long write_entry_file(t_xpcoll *x, t_xpcentry *e, const std::string &name, short folder)
{
    // Holds because xpcoll_merge tests the same written_name of the entries it will write before
    // the first write. A new caller has to make that test itself, as assert vanishes when NDEBUG
    // is defined.
    assert(xpcoll_plainname(name.c_str()));
    t_filehandle in = nullptr, out = nullptr;
    if (xpcoll_openentry(x, e, &in) != 0)
        return -1;
    if (path_createsysfile(name.c_str(), folder, e->e_type, &out) != 0) {
        sysfile_close(in);
        return -1;
    }
    char buf[8192];
    // Counts the bytes still to copy. An entry of 20000 bytes goes in blocks of 8192, 8192 and
    // 3616; an empty entry skips the loop and yields an empty file. Anything left above 0
    // afterwards means the copy broke off.
    int64_t left = e->e_size;
    while (left > 0) {
        t_ptr_size n = t_ptr_size(left < int64_t(sizeof buf) ? left : int64_t(sizeof buf));
        t_ptr_size want = n;
        if (sysfile_read(in, &n, buf) != 0 || n != want) {
            out->f_writeerror = -1; // a short read must not replace the disk copy
            break;
        }
        if (sysfile_write(out, &n, buf) != 0)
            break;
        left -= int64_t(n);
    }
    sysfile_close(in);
    // The close stands first in the condition so that out is closed even when the loop broke off
    // early; with the operands swapped, a failed copy would leak the handle.
    if (sysfile_close(out) != 0 || left > 0)
        return -1;
    // Done after the close, when the file stands under its final name. Carrying over the entry's
    // date lets a later xpcentry_initmerge that finds this file see equal date and size and choose
    // to do nothing. An entry date of 0 leaves the file's own date.
    if (e->e_moddate)
        path_setfilemoddate(name.c_str(), folder, e->e_moddate);
    return 0;
}

void backup_disk_copy(Merge &m, t_xpcentry *e)
{
    // A backup is made only for a negative e_diskpath; 0 means that xpcentry_initmerge found no
    // disk copy.
    if (e->e_diskpath >= 0 || !discarded_folder(m))
        return;
    std::string name = written_name(e);
    std::string from = potential(e->e_diskpath, name), to = potential(m.discarded, name);
    short err;
    // Plug-ins and folders are copied as whole folders here, so the name must first be resolved to
    // a path of its own. Other types are copied as single files.
    if (e->e_type == TYPE_PLUGIN || e->e_type == TYPE_FOLDER) {
        short sub = 0, made = 0;
        err = path_getpath(e->e_diskpath, name.c_str(), &sub);
        if (!err)
            err = path_copyfolder(sub, m.discarded, name.c_str(), 1, &made);
    } else {
        err = path_copyfile(e->e_diskpath, name.c_str(), m.discarded, name.c_str());
    }
    if (err)
        post("error copying original disk file from %s to %s\n", from.c_str(), to.c_str());
    else
        post("copied original disk file from %s to %s\n", from.c_str(), to.c_str());
}

void use_collective(Merge &m, t_xpcentry *e)
{
    // Must come before the write, which may replace the very file being saved. It also runs before
    // dest is settled, so the disk copy is backed up even when the entry then goes to the device
    // folder instead.
    backup_disk_copy(m, e);
    short dev = device_folder(m);
    short dest = dev;
    if (e->e_diskpath) {
        dest = e->e_diskpath;
        if (m.flags & XPCOLL_MERGE_INSIDEDEVICEFOLDER) {
            // Inside means below the folder, not merely sharing the first letters of its name.
            std::string inner = pathname(e->e_diskpath), outer = pathname(dev);
            // With outer "/p/Synth", inner "/p/Synth/media" passes because a slash follows the
            // shared part, while "/p/Synth2" fails on the "2". An unknown device folder gives an
            // empty outer, which would match everything, so it counts as not inside.
            bool inside = !outer.empty() && inner.compare(0, outer.size(), outer) == 0 &&
                          (inner.size() == outer.size() || inner[outer.size()] == '/');
            if (!inside)
                dest = dev;
        }
    }
    std::string name = written_name(e);
    std::string where = potential(dest, name);
    // No bytes are copied for a zipped folder at this point. The branch looks for a folder of that
    // name in dest and posts the outcome; the unpacking belongs to xpcoll_unzipfolders, which
    // xpcoll_unfreezedevice calls before it merges.
    if (is_zipfolder(e)) {
        short sub = 0;
        if (dest && path_getpath(dest, name.c_str(), &sub) == 0)
            post("folder written to %s\n", where.c_str());
        else
            post("error writing folder to %s\n", where.c_str());
    } else if (e->e_type == TYPE_PLUGIN) {
        if (dest && xpcoll_writemergedextern(m.coll, e, dest) == 0)
            post("file written to %s\n", where.c_str());
        else
            post("error writing file to %s\n", where.c_str());
    } else if (dest && write_entry_file(m.coll, e, name, dest) == 0) {
        post("file written to %s\n", where.c_str());
        if (e->e_type == TYPE_JSON)
            seams().dopupdate(name.c_str());
    } else {
        post("error writing file to %s\n", where.c_str());
    }
    if (object *project = current_project())
        seams().setfilewantsglobal(project, gensym(name.c_str()));
}

// The disk copy wins and stays untouched. The patcher is told about a JSON file, and the
// collective's copy, being the losing side, is written to the discarded folder.
void use_disk(Merge &m, t_xpcentry *e)
{
    if (e->e_type == TYPE_JSON && m.patcher) {
        long was = m.coll->c_flags;
        // Bit 1 is set just for the duration of the classupdate call; the saved value is then put
        // back whole.
        m.coll->c_flags |= 1;
        seams().classupdate(m.patcher, e->e_filename);
        m.coll->c_flags = was;
    }
    if (!discarded_folder(m))
        return;
    std::string name = written_name(e);
    std::string where = potential(m.discarded, name);
    post("backing up file: %s\n", where.c_str());
    if (e->e_type == TYPE_PLUGIN) {
        if (xpcoll_writemergedextern(m.coll, e, m.discarded) != 0)
            error("unable to open file for writing: %s\n", where.c_str());
    } else if (write_entry_file(m.coll, e, name, m.discarded) != 0) {
        error("unable to open file for writing: %s\n", where.c_str());
    }
}

// Decides for both passes of xpcoll_merge, so that the names tested are those of the entries
// written. The first pass sets report to false, which keeps the message about an unpacked file
// from appearing twice.
bool skipped(Merge &m, t_xpcentry *e, bool report)
{
    if (is_main(e) && !(m.flags & XPCOLL_MERGE_MAINPATCHER))
        return true;
    if (seams().unpackedintemp(m.coll, filename_of(e))) {
        if (report)
            cpost("xpcentry_merge: %s will be skipped, already resolved in the device's project folder\n",
                  filename_of(e));
        return true;
    }
    return xpcentry_ismachosubfile(e) != 0;
}

void merge_entry(Merge &m, t_xpcentry *e)
{
    if (skipped(m, e, true))
        return;
    // Opening the entry first proves that it can be read before a backup or folder is made for it.
    // The handle is not read from; write_entry_file opens its own.
    t_filehandle probe = nullptr;
    if (xpcoll_openentry(m.coll, e, &probe) != 0) {
        error("xpcentry_merge: can't open entry %s\n", filename_of(e));
        return;
    }
    switch (e->e_mergeaction) {
    case XPCENTRY_MERGE_UNDECIDED:
        bug("xpcentry_merge: mergeaction is unknown\n");
        break;
    case XPCENTRY_MERGE_USECOLLECTIVE:
        use_collective(m, e);
        break;
    case XPCENTRY_MERGE_USEDISK:
        use_disk(m, e);
        break;
    default:
        break;
    }
    sysfile_close(probe);
}

// Messages arrive with raw arguments the width of a pointer.
long msg_initmerge(t_xpcoll *x, long flags)
{
    return xpcoll_initmerge(x, flags);
}

// The target comes in as a long and is narrowed here, because an A_CANT method gets its arguments
// without conversion and xpcoll_merge takes a short.
long msg_merge(t_xpcoll *x, object *patcher, long target, symbol *devicefolder, long flags)
{
    if (xpcoll_merge(x, patcher, short(target), devicefolder, flags) != 0)
        return -1;
    return 0;
}

} // namespace

extern "C" {

void xpcoll_merge_addmethods(plixclass *c)
{
    class_addmethod(c, PLIX_METHOD(msg_initmerge), "initmerge", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_numconflicts), "numconflicts", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_numunresolvedconflicts), "numunresolvedconflicts", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_nummergeaction), "nummergeaction", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_nummergeactionusedisk), "nummergeactionusedisk", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_nummergeactionusecollective), "nummergeactionusecollective", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(msg_merge), "merge", A_CANT, 0);
}

long xpcentry_mergeaction(t_xpcentry *e)
{
    // A null entry answers 0, the same value as XPCENTRY_MERGE_UNDECIDED.
    return e ? e->e_mergeaction : 0;
}

void xpcentry_setmergeaction(t_xpcentry *e, long action)
{
    if (!e)
        return;
    e->e_mergeaction = action;
    if (e->e_coll)
        e->e_coll->c_countsstale = 1;
}

// A disk date of 0 stands for no disk copy and so no conflict. Equal dates with sizes 100 and 120
// do conflict, except for a plug-in, which is compared by date alone. xpcentry_initmerge uses the
// same rule to choose NOTHING; keep the two in step.
long xpcentry_isconflict(t_xpcentry *e)
{
    if (!e || e->e_diskmoddate == 0)
        return 0;
    return e->e_diskmoddate != e->e_moddate || (e->e_type != TYPE_PLUGIN && e->e_disksize != e->e_size);
}

long xpcentry_isunresolvedconflict(t_xpcentry *e)
{
    return xpcentry_isconflict(e) && e->e_mergeaction == XPCENTRY_MERGE_UNDECIDED;
}

long xpcentry_islowpriority(t_xpcentry *e)
{
    return e && (e->e_flags & XPCOLL_FLAG_LOWPRIORITY) ? 1 : 0;
}

// Recounts only when c_countsstale is set, so code that changes an entry's action or disk data
// must set that flag or the old totals are returned.
static void count_conflicts(t_xpcoll *x)
{
    if (!x->c_countsstale)
        return;
    x->c_conflicts = x->c_unresolved = 0;
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next) {
        x->c_conflicts += xpcentry_isconflict(e);
        x->c_unresolved += xpcentry_isunresolvedconflict(e);
    }
    x->c_countsstale = 0;
}

long xpcoll_numconflicts(t_xpcoll *x)
{
    if (!x)
        return 0;
    count_conflicts(x);
    return x->c_conflicts;
}

long xpcoll_numunresolvedconflicts(t_xpcoll *x)
{
    if (!x)
        return 0;
    count_conflicts(x);
    return x->c_unresolved;
}

// Walks the list on each call and is not cached, so it is right even while the conflict counts are
// stale. A null collective counts as 0.
long xpcoll_nummergeaction(t_xpcoll *x, long action)
{
    long n = 0;
    for (t_xpcentry *e = x ? x->c_entries : nullptr; e; e = e->e_next)
        n += e->e_mergeaction == action;
    return n;
}

long xpcoll_nummergeactionusedisk(t_xpcoll *x)
{
    return xpcoll_nummergeaction(x, XPCENTRY_MERGE_USEDISK);
}

long xpcoll_nummergeactionusecollective(t_xpcoll *x)
{
    return xpcoll_nummergeaction(x, XPCENTRY_MERGE_USECOLLECTIVE);
}

long xpcentry_initmerge(t_xpcentry *e, long flags)
{
    if (!e)
        return 0;
    // Must agree with the main-patcher test in skipped, so the same flag has to be passed to
    // xpcoll_initmerge and xpcoll_merge.
    if (is_main(e) && !(flags & XPCOLL_MERGE_MAINPATCHER)) {
        e->e_mergeaction = XPCENTRY_MERGE_NOTHING;
        return 0;
    }
    long answer = xpcentry_islowpriority(e) ? 1 : 0;
    if (e->e_type == TYPE_FOLDER) {
        e->e_mergeaction = XPCENTRY_MERGE_USECOLLECTIVE;
        return answer;
    }
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", filename_of(e));
    short folder = 0;
    t_fourcc type = 0;
    // The search is limited to the entry's own type and leaves collectives out, since a hit inside
    // a collective would not be a disk copy.
    if (!*name || locatefile_extended_flags(name, &folder, &type, &e->e_type, 1, LOCATEFILE_NOCOLLECTIVES) != 0) {
        e->e_diskmoddate = 0;
        e->e_diskpath = 0;
        e->e_mergeaction = XPCENTRY_MERGE_USECOLLECTIVE;
        // A low-priority entry without a disk copy answers 1 | 2 = 3; an ordinary one answers 0.
        return answer | (xpcentry_islowpriority(e) ? 2 : 0);
    }
    uint64_t mod = 0, size = 0;
    if (path_getfiledatesandsize(name, folder, nullptr, &mod, nullptr, &size) != 0)
        mod = size = 0;
    long preferred = XPCENTRY_MERGE_USECOLLECTIVE;
    object *project = current_project();
    if (project && seams().filewantsglobal(project, gensym(name)))
        preferred = XPCENTRY_MERGE_USEDISK;
    // Low-priority entries are left alone by default. Others take the collective's copy, unless
    // the project wants the global file.
    long setto = xpcentry_islowpriority(e) ? long(XPCENTRY_MERGE_NOTHING) : preferred;
    bool changed = mod != e->e_diskmoddate;
    if (changed)
        e->e_diskmoddate = uint32_t(mod);
    // With size and date both unchanged since the last comparison, the action is kept, so a choice
    // made through xpcentry_setmergeaction survives another initmerge. A new date or size resets
    // it to setto.
    if (long(size) == e->e_disksize) {
        e->e_diskpath = folder;
        if (changed)
            e->e_mergeaction = setto;
    } else {
        e->e_disksize = long(size);
        e->e_diskpath = folder;
        e->e_mergeaction = setto;
    }
    // These two cases overrule what was set above and so must come last. No readable date means
    // the collective's copy is used, even for a low-priority entry; a disk copy that matches the
    // entry needs no work.
    if (mod == 0)
        e->e_mergeaction = XPCENTRY_MERGE_USECOLLECTIVE;
    else if (uint32_t(mod) == e->e_moddate && (e->e_type == TYPE_PLUGIN || long(size) == e->e_size))
        e->e_mergeaction = XPCENTRY_MERGE_NOTHING;
    return answer;
}

long xpcoll_initmerge(t_xpcoll *x, long flags)
{
    if (!x)
        return 0;
    // xpcentry_initmerge stores actions directly and not through xpcentry_setmergeaction, so the
    // counts are marked stale here.
    x->c_countsstale = 1;
    long answer = 0;
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        answer |= xpcentry_initmerge(e, flags);
    return answer;
}

long xpcoll_merge(t_xpcoll *x, object *patcher, short target, symbol *devicefolder, long flags)
{
    if (!x)
        return -1;
    Merge m = {x, patcher, flags, target, devicefolder, 0, 0};
    // Names come from the file: refuse the whole merge before writing anything when one would leave its
    // folder.
    if (devicefolder && *devicefolder->s_name && !xpcoll_plainname(devicefolder->s_name)) {
        error("xpcoll_merge: %s is not a plain folder name; nothing merged", devicefolder->s_name);
        return -1;
    }
    // A separate pass over the whole list, because testing names inside the writing loop would
    // leave earlier entries already on disk when a later one is refused.
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next) {
        if (skipped(m, e, false) || (e->e_mergeaction != XPCENTRY_MERGE_USECOLLECTIVE &&
                                     e->e_mergeaction != XPCENTRY_MERGE_USEDISK))
            continue;
        std::string name = written_name(e);
        if (!xpcoll_plainname(name.c_str())) {
            error("xpcoll_merge: the entry %s is not a plain file name; nothing merged", filename_of(e));
            return -1;
        }
    }
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        merge_entry(m, e);
    // Reports that the merge ran. Trouble with a single entry is posted to the console and does
    // not change this answer.
    return 0;
}

long xpcoll_unfreezedevice(t_xpcoll *x, object *patcher, object *project)
{
    if (!x)
        return -1;
    // Keeps the collective alive for the whole run, as setcoll below takes it away from the
    // patcher. Each return after this point needs its own xpcoll_dereference.
    xpcoll_reference(x);
    post("unfreezing device...");
    short folder = project ? seams().getprojectpath(project) : 0;
    if (folder) {
        // The project folder stands in as the temporary folder only while the zipped folders are
        // unpacked. This happens before the merge, which expects to find them in place.
        short was = x->c_tempfolder;
        x->c_tempfolder = folder;
        xpcoll_unzipfolders(x, folder);
        x->c_tempfolder = was;
    }
    // Compares afresh, so that the test below sees the disk as it is now. Flags of 0 leave the
    // main patcher entry out, as does the merge call further down.
    xpcoll_initmerge(x, 0);
    if (xpcoll_numunresolvedconflicts(x) > 0) {
        symbol *name = patcher ? seams().patchername(patcher) : nullptr;
        error("%s has new unresolved conflicts and cannot be unfrozen", name ? name->s_name : "device");
        xpcoll_dereference(x);
        return -1;
    }
    if (patcher)
        seams().setcoll(patcher, nullptr);
    char pname[MAX_PATH_CHARS];
    short parent = 0;
    long err = 0;
    // The project folder is split into parent and name because xpcoll_merge takes the device
    // folder as a named sub-folder of its target: for "/p/Synth" the target is "/p" and the name
    // "Synth".
    if (folder && path_getname(folder, pname, &parent) == 0)
        err = xpcoll_merge(x, patcher, parent, gensym(pname), XPCOLL_MERGE_INSIDEDEVICEFOLDER);
    else {
        error("unfreezing: the device's project has no folder");
        err = -1;
    }
    xpcoll_dereference(x);
    if (err)
        return -1;
    post("unfreeze complete");
    return 0;
}

} // extern "C"
