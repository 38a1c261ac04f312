/*
** Opening, creating, copying, moving, renaming and deleting files and folders by folder id and name, and
** the temporary files of this process. Nothing here writes a file in place: a file opened for writing is
** staged beside its target and replaces it whole at close, and copies are flushed before they are renamed
** over an old file. Names that reach the file system are single components within the length limits.
*/
#include "files/files.h"
#include "files/paths/paths_private.h"
#include "files/collectives/collectives.h"
#include "kernel/memory/sysmem.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"
#include "platform/platform_fileio.h"
#include "platform/platform_foldercopy.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Guards the remembered file, the list of temporary files and the temporary folder's state. It is
// not recursive: code holding it must not call the functions here that take it, such as
// path_appendtempfile or path_tempfolder.
std::mutex g_lock;
std::string *g_existing = new std::string; // the remembered existing file; lives for the process
short g_existingpath = 0;

// One file noted by path_appendtempfile, kept as a name and a folder id so that
// path_deletetempfiles can hand it straight to path_deletefile.
struct TempEntry {
    std::string name;
    short path;
};
std::vector<TempEntry> *g_temps = nullptr;  // made on the first temporary file
short g_tempfolder = 0;
// True only while g_tempfolder holds a usable id; a failed attempt leaves it false, so the folder
// is tried for again.
bool g_tempdone = false;
std::string g_tempnative;  // the folder g_tempfolder names, while it exists

// A single component a folder may hold: not empty, no '/', not "." or "..", within the limits.
bool plain_name(const char *name)
{
    if (!name || !*name || std::strchr(name, '/') || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        return false;
    return platform_files_checkname(name, "file name") == 0;
}

std::string fileops_native_of(const t_pathobject &p)
{
    return paths_fsref_native(&p.p_ref);
}

// Adds the separator without doubling it at the root: "/" and "x" give "/x", "/a" and "x" give
// "/a/x".
std::string join(const std::string &folder, const char *name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

char *copy_text(const std::string &s)
{
    char *p = sysmem_newptr(s.size() + 1);
    if (p)
        std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Begins a replacement of target and returns it as a new handle, which takes over the temporary
// name and a copy of the target's name. keep is true when an existing file is edited and false
// when a created one has to start empty.
short open_staged(const std::string &target, bool keep, t_filehandle *fh)
{
    int32_t ref = -1;
    char *temp = nullptr;
    short err = platform_fileio_begin_replace(target.c_str(), keep ? 1 : 0, &ref, &temp);
    if (err)
        return err;
    t_filehandle x = reinterpret_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_sysfile)));
    char *targetcopy = copy_text(target);
    // The replacement has already begun, so a failed allocation must abandon it too, or the
    // temporary file would stay behind.
    if (!x || !targetcopy) {
        platform_fileio_abandon_replace(ref, temp);
        sysmem_freeptr(temp);
        sysmem_freeptr(targetcopy);
        sysmem_freeptr(x);
        return PLATFORM_FILE_IOERR;
    }
    x->f_refnum = ref;
    x->f_tempname = temp;
    x->f_target = targetcopy;
    *fh = x;
    return 0;
}

// Every permission other than plain reading goes through staging, so no handle made here writes
// straight into the file. The handle's zeroed block leaves f_tempname null for reading, which
// take_over_existing relies on to tell the two apart.
short open_plain(const std::string &name, short perm, t_filehandle *fh)
{
    if (perm != PATH_READ_PERM)
        return open_staged(name, true, fh);
    int32_t ref = -1;
    short err = platform_fileio_open(name.c_str(), perm, &ref);
    if (err)
        return err;
    t_filehandle x = reinterpret_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_sysfile)));
    if (!x) {
        platform_fileio_close(ref);
        return PLATFORM_FILE_IOERR;
    }
    x->f_refnum = ref;
    *fh = x;
    return 0;
}

// The folder and single name a file call acts on: with id 0 (or the default folder's id) a full name is
// split into its folder and name.
bool locate(short path, const char *name, t_pathobject *folder, std::string *file, bool mustexist)
{
    if (!name || !*name || path > 0)
        return false;
    char full = 0;
    // Only a name that counts as full is split. With id 0, "/a/b/c.txt" becomes the record of
    // "/a/b" and "c.txt", while "a/b" falls through to plain_name and is refused for its slash.
    if ((path == 0 || path == path_getdefault()) && path_namehasseparators(name, &full) &&
        (full || name[0] == '/')) {
        short id = 0;
        char last[MAX_FILENAME_CHARS];
        // mustexist picks the lookup: a source has to be there already, while a file about to be
        // created may not be. An empty last part means the name is a folder, which is no file to
        // act on.
        short err = mustexist ? path_frompathname(name, &id, last) : path_frompotentialpathname(name, &id, last);
        if (err || !last[0] || path_getrecord(id, folder))
            return false;
        *file = last;
        return true;
    }
    if (!plain_name(name) || path_getrecord(path, folder))
        return false;
    *file = name;
    return true;
}

// Looks at the entry itself and not through a link, so a link to a folder does not count as a
// folder and a link whose target is gone still counts as present.
bool entry_status(const std::string &native, struct stat *st)
{
    return ::lstat(native.c_str(), st) == 0;
}

// A new file takes over the permissions of the remembered existing file it stands in for (types,
// creators and finder information do not exist here).
void take_over_existing(t_filehandle fh)
{
    std::string name;
    short path;
    {
        // The name is copied out under the lock and looked up after it is released, so the lock is
        // not held during file system work.
        std::lock_guard<std::mutex> hold(g_lock);
        name = *g_existing;
        path = g_existingpath;
    }
    t_fileref f;
    if (name.empty() || !fh || !fh->f_tempname || paths_fileref_at(path, name.c_str(), &f, 1))
        return;
    struct stat st;
    // The mode is set on the temporary file, so the new file has it from the moment it takes its
    // place. The mask drops the file type: 0100644 becomes 0644. A failure is ignored, as the
    // file's content does not depend on it.
    if (::stat(paths_fsref_native(&f.f_ref).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::chmod(fh->f_tempname, st.st_mode & 07777);
}

} // namespace

extern "C" {

/* ---- opening and creating ----------------------------------------------------------------------------- */

short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    if (perm < PATH_READ_PERM || perm > PATH_RW_PERM)
        return -1;
    // Positive ids belong to collectives and are served from there. A handle that comes back along
    // with an error is closed here, so the caller gets either an open file or null.
    if (path > 0) {
        t_filehandle x = nullptr;
        if (xpcoll_openfile(name, path, &x, perm)) {
            if (x)
                sysfile_close(x);
            return -1;
        }
        *fh = x;
        return 0;
    }
    t_fileref f;
    if (paths_fileref_at(path, name, &f, 1) || (f.f_flags & FILEREF_FOLDER))
        return -1;
    return open_plain(paths_fsref_native(&f.f_ref), perm, fh) ? -1 : 0;
}

// Opens or creates one file in the folder p. With create 0 the file must exist and perm decides
// how it is opened; otherwise perm is not used and a staged, empty file is begun. Null arguments
// give -1, other failures a platform code.
short pathobject_createfile_imp(t_pathobject *p, const char *name, t_filehandle *fh, t_fourcc type,
                                short perm, short create)
{
    (void)type; // types are not stored with files on this system
    if (!p || !fh)
        return -1;
    *fh = nullptr;
    if (!plain_name(name))
        return PLATFORM_FILE_BADNAME;
    std::string folder = fileops_native_of(*p);
    if (folder.empty())
        return PLATFORM_FILE_NOTFOUND;
    std::string target = join(folder, name);
    if (!create) {
        t_fileref f;
        if (pathobject_getfileref_name_doit(p, &f, name, 1))
            return PLATFORM_FILE_NOTFOUND;
        if (f.f_flags & FILEREF_FOLDER)
            return PLATFORM_FILE_BADNAME;
        return open_plain(paths_fsref_native(&f.f_ref), perm, fh);
    }
    // A created file starts empty, whether or not one was there (through a link: its target), and
    // replaces the old one whole at close; the stream callers write it from the start.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return PLATFORM_FILE_BADNAME;
        // Staging beside the link's target keeps the link itself: if "/a/x" points to "/b/y", it
        // is "/b/y" that gets replaced and "/a/x" stays a link.
        char *real = realpath(target.c_str(), nullptr);
        if (real) {
            target = real;
            free(real);
        }
        return open_staged(target, false, fh);
    }
    short err = open_staged(target, false, fh);
    // Only a file that was not there before takes the remembered permissions; the branch above
    // returns before reaching this.
    if (!err)
        take_over_existing(*fh);
    return err;
}

short path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    t_pathobject folder;
    std::string file;
    if (!locate(path, name, &folder, &file, false))
        return -1;
    // The file's own code (a full disk, a write-protected folder), so that the writer can say why.
    return pathobject_createfile_imp(&folder, file.c_str(), fh, type, PATH_RW_PERM, 1);
}

// Sets the file whose permissions take_over_existing copies; null or an empty name clears it.
// Creating a file does not clear it, so it holds for each later new file until it is set again.
void path_setexistingfile(const char *name, short path)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!name || !*name) {
        g_existing->clear();
        g_existingpath = 0;
        return;
    }
    g_existing->assign(name, strnlen(name, MAX_PATH_CHARS - 1));
    g_existingpath = path;
}

short path_openressysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    short err = path_opensysfile(name, path, fh, perm);
    if (!err)
        (*fh)->f_flags |= SYSFILE_RESFILE;
    return err;
}

short path_openresfile(const char *name, short path, short *ref, short perm)
{
    (void)name;
    (void)path;
    (void)perm;
    if (ref)
        *ref = -1;
    return -1; // files have no separate resource part here
}

short path_createressysfile(const char *name, short path, t_fourcc type, t_filehandle *fh)
{
    (void)name;
    (void)path;
    (void)type;
    if (fh)
        *fh = nullptr;
    return -1;
}

/* ---- folders ------------------------------------------------------------------------------------------ */

short pathobject_createfolder(t_pathobject *parent, const char *name, t_pathobject *out, short recreate)
{
    // Makes sure a folder of that name exists. One already there counts as success and keeps its
    // content, unless recreate asks for it to be emptied by removing and remaking it.
    if (!parent || !plain_name(name))
        return PLATFORM_FILE_BADNAME;
    std::string folder = fileops_native_of(*parent);
    if (folder.empty())
        return PLATFORM_FILE_NOTFOUND;
    std::string target = join(folder, name);
    struct stat st;
    if (entry_status(target, &st)) {
        if (!S_ISDIR(st.st_mode))
            return PLATFORM_FILE_BADNAME; // a file (or link) of that name is in the way
        if (recreate) {
            if (short err = platform_files_removetree(target.c_str()))
                return err;
        }
    }
    // Asked a second time because the tree may just have been removed; a folder that was kept
    // skips the making.
    if (!entry_status(target, &st)) {
        if (short err = platform_files_makefolder(target.c_str(), 0777))
            return err;
    }
    if (out) {
        t_fsref ref;
        if (paths_fsref_make(target.c_str(), false, &ref) || pathobject_fromfsref(out, &ref))
            return PLATFORM_FILE_IOERR;
    }
    return 0;
}

static short create_folder(short path, const char *name, short *newpath, short recreate)
{
    t_pathobject parent, made;
    if (path > 0 || path_getrecord(path, &parent))
        return -1;
    if (pathobject_createfolder(&parent, name, &made, recreate))
        return -1;
    // 0 is no valid folder id, so it stands for failure here.
    short id = pathobject_genpath_dir(&made);
    if (!id)
        return -1;
    if (newpath)
        *newpath = id;
    return 0;
}

short path_createfolder(short path, const char *name, short *newpath)
{
    return create_folder(path, name, newpath, 0);
}

short path_createnewfolder(short path, const char *name, short *newpath)
{
    return create_folder(path, name, newpath, 1);
}

// Copies the folder srcpath into dstpath under name. Without merge an old folder there is replaced
// whole; with merge the entries are added to it one by one. Names in excluded are left out, and
// null entries in that list are passed over.
short path_do_copyfolder(short srcpath, short dstpath, const char *name, long recurse, short *newpath,
                         long merge, const char *const *excluded, long nexcluded)
{
    if (newpath)
        *newpath = 0;
    t_pathobject src, dst;
    if (srcpath > 0 || dstpath > 0 || path_getrecord(srcpath, &src) || path_getrecord(dstpath, &dst) ||
        !plain_name(name))
        return -1;
    std::vector<std::string> skip;
    for (long i = 0; excluded && i < nexcluded; i++)
        if (excluded[i])
            skip.push_back(excluded[i]);
    std::string from = fileops_native_of(src), to = join(fileops_native_of(dst), name);
    // A copy into itself would grow without end (and, replacing, would take the source with it).
    if (platform_folder_within(to.c_str(), from.c_str())) {
        error("%s: can't copy a folder into itself (%s)", name, from.c_str());
        return -1;
    }
    if (!merge) {
        // The copy is made beside the destination and swapped in whole, so a failure leaves the old one.
        // Without recursion the top level's folders are left out (each name there is unique to its entry).
        if (!recurse) {
            // Listing the source's own folders and adding their names to skip is how a copy
            // without recursion keeps to the files of the top level.
            std::vector<platform_direntry> entries;
            if (platform_files_listfolder(from.c_str(), &entries))
                return -1;
            for (const platform_direntry &e : entries)
                if (S_ISDIR(e.st.st_mode))
                    skip.push_back(e.name);
        }
        if (short err = platform_foldercopy(from.c_str(), to.c_str(), skip)) {
            error("%s: error %d copying folder", name, err);
            return -1;
        }
        t_pathobject made;
        if (pathobject_fromstring(&made, to.c_str()))
            return -1;
        short id = pathobject_genpath_dir(&made);
        if (newpath)
            *newpath = id;
        return id ? 0 : -1;
    }
    short destid = 0;
    // recreate is 0, so a folder already there keeps the files that the source does not have.
    if (create_folder(dstpath, name, &destid, 0))
        return -1;
    t_pathfolder *pf = path_openfolder_flags(srcpath, PATH_REPORTPACKAGEASFOLDER | PATH_NOALIASRESOLUTION);
    if (!pf)
        return -1;
    short err = 0;
    t_fileref f;
    while (path_foldernextfileref(pf, &f)) {
        const char *entry = f.f_name->s_name;
        bool skipped = false;
        for (const std::string &x : skip)
            skipped = skipped || x == entry;
        if (skipped)
            continue;
        if (f.f_flags & FILEREF_FOLDER) {
            if (!recurse)
                continue;
            short sub = 0, made = 0;
            // Each subfolder is merged by the same function, with destid as its parent. The
            // exclusion list is passed on, so an excluded name is left out at every depth.
            if (path_getpath(srcpath, entry, &sub) ||
                path_do_copyfolder(sub, destid, entry, recurse, &made, merge, excluded, nexcluded))
                err = -1;
        } else if (path_copyfile(srcpath, entry, destid, entry)) {
            // A failed entry is noted and the loop goes on, so the rest is still merged and the
            // folder listing is still closed below.
            err = -1;
        }
    }
    path_closefolder(pf);
    // Reported even when some entries failed, since the folder exists and holds what could be
    // copied.
    if (newpath)
        *newpath = destid;
    return err;
}

short path_copyfolder(short srcpath, short dstpath, const char *name, long recurse, short *newpath)
{
    return path_do_copyfolder(srcpath, dstpath, name, recurse, newpath, 0, nullptr, 0);
}

short path_mergefolder(short srcpath, short dstpath, const char *name, long recurse, short *newpath)
{
    return path_do_copyfolder(srcpath, dstpath, name, recurse, newpath, 1, nullptr, 0);
}

short path_deletefolder(short path, const char *name)
{
    t_pathobject parent;
    if (path > 0 || !plain_name(name) || path_getrecord(path, &parent))
        return -1;
    std::string target = join(fileops_native_of(parent), name);
    struct stat st;
    if (!entry_status(target, &st) || !S_ISDIR(st.st_mode))
        return -1; // nothing there, or a file or link: never followed into its target
    return platform_files_removetree(target.c_str()) ? -1 : 0;
}

/* ---- files -------------------------------------------------------------------------------------------- */

short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname)
{
    // srcname may be a full name when srcpath is 0, but dstname must be a single component. A null
    // or empty dstname keeps the source's own name.
    t_pathobject sfolder, dfolder;
    std::string sfile;
    if (!locate(srcpath, srcname, &sfolder, &sfile, true))
        return -1;
    if (!dstname || !*dstname)
        dstname = sfile.c_str();
    if (dstpath > 0 || !plain_name(dstname) || path_getrecord(dstpath, &dfolder))
        return -1;
    std::string from = join(fileops_native_of(sfolder), sfile.c_str()), to = join(fileops_native_of(dfolder), dstname);
    // Copying a file onto itself counts as done; the test keeps the source from also being opened
    // as the destination.
    if (from == to)
        return 0;
    return platform_files_copyfile(from.c_str(), to.c_str()) ? -1 : 0;
}

short path_movefile(short srcpath, const char *srcname, short dstpath, const char *dstname)
{
    t_pathobject sfolder, dfolder;
    std::string sfile;
    if (!locate(srcpath, srcname, &sfolder, &sfile, true))
        return -1;
    if (!dstname || !*dstname)
        dstname = sfile.c_str();
    if (dstpath > 0 || !plain_name(dstname) || path_getrecord(dstpath, &dfolder))
        return -1;
    std::string from = join(fileops_native_of(sfolder), sfile.c_str()), to = join(fileops_native_of(dfolder), dstname);
    struct stat st;
    // Folders are refused, but a link to a folder passes, because entry_status reports the link
    // and not what it points to.
    if (!entry_status(from, &st) || S_ISDIR(st.st_mode))
        return -1;
    return platform_files_movefile(from.c_str(), to.c_str()) ? -1 : 0;
}

short path_renamefile(const char *name, short path, const char *newname)
{
    t_pathobject folder;
    std::string file;
    // Both names end up in the same folder, so this cannot move a file elsewhere; newname must be
    // a single component even when name is a full one.
    if (!locate(path, name, &folder, &file, true) || !plain_name(newname))
        return -1;
    std::string from = join(fileops_native_of(folder), file.c_str()), to = join(fileops_native_of(folder), newname);
    if (from == to)
        return 0;
    return platform_files_renamefile(from.c_str(), to.c_str()) ? -1 : 0;
}

short path_deletefile(const char *name, short path)
{
    t_pathobject folder;
    std::string file;
    // Existence is not asked for here but settled by entry_status below, so a link whose target is
    // gone, given by folder id and name, can still be deleted.
    if (!locate(path, name, &folder, &file, false))
        return -1;
    std::string target = join(fileops_native_of(folder), file.c_str());
    struct stat st;
    if (!entry_status(target, &st) || S_ISDIR(st.st_mode))
        return -1;
    return platform_files_removefile(target.c_str()) ? -1 : 0; // a link goes, its target stays
}

short path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type)
{
    if (!srcname || !dstname)
        return -1;
    // Both names are taken in the same folder, so equal names mean the same file and nothing needs
    // copying.
    if (std::strcmp(srcname, dstname) == 0)
        return 0;
    t_filehandle src = nullptr, dst = nullptr;
    short err = 0;
    t_fileref f;
    // The source is opened before the destination is created, so a missing source ends the call
    // with the old destination untouched.
    if (paths_fileref_at(path, srcname, &f, 1) || (f.f_flags & FILEREF_FOLDER))
        err = PLATFORM_FILE_NOTFOUND;
    else
        err = open_plain(paths_fsref_native(&f.f_ref), PATH_READ_PERM, &src);
    if (err) {
        error("%s: error %d renaming file", srcname, err);
        return err;
    }
    t_pathobject folder;
    std::string file;
    if (!locate(path, dstname, &folder, &file, false))
        err = PLATFORM_FILE_BADNAME;
    else
        err = pathobject_createfile_imp(&folder, file.c_str(), &dst, type, PATH_RW_PERM, 1);
    if (err) {
        // The source is already open by now and has to be closed on each way out.
        sysfile_close(src);
        if (err == PLATFORM_FILE_ACCESS) {
            error("%s: file is read-only", dstname);
            return err;
        }
        error("%s: error %d creating file", dstname, err);
        return err;
    }
    sysfile_seteof(dst, 0);
    t_plixerr copyerr = sysfile_spoolcopy_64(src, dst, 0);
    // Must come before the close below, which would otherwise put the incomplete file in place. An
    // error already recorded on the handle is kept as the first cause.
    if (copyerr && !dst->f_writeerror)
        dst->f_writeerror = copyerr; // a short copy must not replace the target
    sysfile_close(src);
    t_plixerr closeerr = sysfile_close(dst);
    // The replacement itself happens in the close, so a copy without errors can still fail there.
    if (copyerr || closeerr) {
        error("%s: error %d renaming file", srcname, -1);
        return -1;
    }
    return 0;
}

/* ---- temporary files ---------------------------------------------------------------------------------- */

short path_tempfolder(void)
{
    // Held while the folder is made, so two threads asking at once cannot make two folders. Later
    // calls return the remembered id.
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_tempdone)
        return g_tempfolder;
    std::string folder = platform_files_maketempfolder();
    t_pathobject p;
    if (folder.empty() || pathobject_fromstring(&p, folder.c_str()))
        return 0; // tried again on the next call
    g_tempfolder = pathobject_genpath_dir(&p);
    g_tempdone = g_tempfolder != 0;
    if (g_tempdone)
        g_tempnative = folder;
    return g_tempfolder;
}

void path_removetempfolder(void)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The swap takes the name and empties g_tempnative in one step, so a second call finds
        // nothing to remove. With the state reset as well, the next path_tempfolder makes a new
        // folder.
        folder.swap(g_tempnative);
        g_tempdone = false;
        g_tempfolder = 0;
    }
    if (folder.empty())
        return;
    platform_files_removetree(folder.c_str());
    // Only an empty folder goes: other running instances keep theirs in it.
    const size_t slash = folder.rfind('/');
    // rmdir refuses a folder that still has entries. For "/t/p/7" this tries "/t/p"; a folder
    // directly below the root has slash at 0, so the root is not tried.
    if (slash != std::string::npos && slash > 0)
        ::rmdir(folder.substr(0, slash).c_str());
}

// Makes up a unique name in the temporary folder without creating the file or noting it for
// deletion. name needs room for PLATFORM_FILES_MAXCOMPONENT characters and the terminator, and is
// left empty on failure.
short path_tempfilename(const char *suffix, char *name, short *path)
{
    if (!name)
        return -1;
    *name = 0;
    short folder = path_tempfolder();
    if (!folder)
        return -1;
    const char *s = suffix ? suffix : "";
    // The dot is added below, so "wav" and ".wav" both end in ".wav". With no suffix the name ends
    // in a bare dot.
    while (*s == '.')
        s++;
    symbol *u = symbol_unique();
    if (!u)
        return -1;
    std::string n = std::string(u->s_name) + "." + s;
    if (n.size() > PLATFORM_FILES_MAXCOMPONENT || std::strchr(s, '/'))
        return -1; // no file can have such a name
    std::memcpy(name, n.c_str(), n.size() + 1);
    if (path)
        *path = folder;
    return 0;
}

short path_copytotempfile(short path, const char *name, short *outpath, char *outname)
{
    if (!name || !outpath || !outname)
        return -1;
    const char *dot = std::strrchr(name, '.');
    const char *slash = std::strrchr(name, '/');
    // A dot counts only within the last component: "/x/take.aif" gives "aif", "a.b/c" gives none,
    // and "x.tar.gz" gives "gz".
    const char *suffix = dot && (!slash || dot > slash) ? dot + 1 : "";
    char temp[MAX_FILENAME_CHARS];
    short tpath = 0;
    if (path_tempfilename(suffix, temp, &tpath))
        return -1;
    if (path_copyfile(path, name, tpath, temp))
        return -1;
    // Noted only once the copy exists, and the outputs are written after that, so a failed call
    // leaves neither a list entry nor a changed result.
    path_appendtempfile(tpath, temp);
    *outpath = tpath;
    std::memcpy(outname, temp, std::strlen(temp) + 1);
    return 0;
}

void path_appendtempfile(short path, const char *name)
{
    if (!name || !*name)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_temps)
        g_temps = new std::vector<TempEntry>;
    g_temps->push_back({std::string(name, strnlen(name, PLATFORM_FILES_MAXCOMPONENT)), path});
}

void path_deletetempfiles(void)
{
    std::vector<TempEntry> *list;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The list is detached under the lock and worked through without it. A file noted in the
        // meantime starts a new list and waits for the next call.
        list = g_temps;
        g_temps = nullptr;
    }
    if (!list)
        return;
    for (const TempEntry &e : *list)
        path_deletefile(e.name.c_str(), e.path);
    delete list;
}

} // extern "C"
