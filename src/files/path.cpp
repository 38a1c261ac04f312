/*
** Plain-folder paths: a table of registered folder names (slot i is id -(i + 1)), filled by
** path_frompathname and never shrunk, so an id keeps its folder for the run. Files are opened through
** the platform file layer; anything opened for writing is staged beside its target (see sysfile_close).
*/
#include "files/path.h"
#include "kernel/services/post.h"
#include "kernel/system/sysfile.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_fileio.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Guards the folder table and the remembered file. The mutex is not recursive and full_name takes
// it itself, so no caller may hold it across a call to full_name.
std::mutex g_lock;
std::vector<std::string> *g_folders = new std::vector<std::string>; // lives for the process
std::string *g_existing = new std::string; // the file the next creation replaces; lives for the process
short g_existingpath = 0;

// The full name of a file in a folder; false for an unknown id or an unusable name.
bool full_name(const char *name, short path, std::string *out)
{
    if (!name || !*name)
        return false;
    // Id 0 passes the name through as it stands, so it may be a full name or one relative to the
    // working directory.
    if (path == 0) {
        *out = name;
        return true;
    }
    if (path > 0)
        return false; // collectives are served by the full path layer
    std::lock_guard<std::mutex> hold(g_lock);
    // The reverse of the id rule: id -1 gives slot 0 and id -3 gives slot 2.
    size_t slot = size_t(-(long(path) + 1));
    if (slot >= g_folders->size())
        return false;
    *out = (*g_folders)[slot] + "/" + name;
    return true;
}

char *copy_text(const std::string &s)
{
    char *p = sysmem_newptr(s.size() + 1);
    if (p)
        std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Begins a replacement of target and wraps it in a new handle. keep is true when an existing file
// is edited, false when one is created. On failure *fh is untouched and a platform code comes
// back.
short open_staged(const std::string &target, bool keep, t_filehandle *fh)
{
    int32_t ref = -1;
    char *temp = nullptr;
    short err = platform_fileio_begin_replace(target.c_str(), keep ? 1 : 0, &ref, &temp);
    if (err)
        return err;
    t_filehandle x = reinterpret_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_sysfile)));
    char *targetcopy = copy_text(target);
    // The replacement is already under way here, so running out of memory has to abandon it as
    // well as free the blocks.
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

// Opens an existing file; the platform's code on failure. Writing goes through a staged copy.
short open_existing(const char *name, short path, t_filehandle *fh, short perm)
{
    std::string full;
    if (!full_name(name, path, &full) || perm < PATH_READ_PERM || perm > PATH_RW_PERM)
        return PLATFORM_FILE_PARAM;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0)
        return platform_fileio_code(errno);
    // Folders are turned away by hand, since POSIX lets a folder be opened for reading.
    if (S_ISDIR(st.st_mode))
        return PLATFORM_FILE_BADNAME;
    if (perm != PATH_READ_PERM)
        return open_staged(full, true, fh);
    int32_t ref = -1;
    short err = platform_fileio_open(full.c_str(), perm, &ref);
    if (err)
        return err;
    // The block is zeroed, so a handle opened for reading has a null f_tempname and f_target,
    // unlike a staged one.
    t_filehandle x = reinterpret_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_sysfile)));
    if (!x) {
        platform_fileio_close(ref);
        return PLATFORM_FILE_IOERR;
    }
    x->f_refnum = ref;
    *fh = x;
    return 0;
}

} // namespace

extern "C" {

short path_getdefault(void)
{
    return 0;
}

// Registers the folder of an existing file or folder and returns its id. filename gets the file's
// own name, or an empty text for a folder; it may be null, otherwise it needs room for
// MAX_FILENAME_CHARS.
short path_frompathname(const char *name, short *path, char *filename)
{
    if (!name || !*name || !path)
        return -1;
    struct stat st;
    if (::stat(name, &st) != 0)
        return -1;
    std::string folder(name), file;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!S_ISDIR(st.st_mode)) {
        size_t slash = folder.rfind('/');
        file = slash == std::string::npos ? folder : folder.substr(slash + 1);
        // "/a/b/c.txt" gives "/a/b" and "c.txt", "/c.txt" gives "/" and "c.txt", and a bare
        // "c.txt" gives ".", which realpath then makes absolute.
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        if (file.size() >= MAX_FILENAME_CHARS)
            return -1;
    }
    // Resolving links and relative parts lets one folder reached by several names share one id. If
    // realpath fails, the name is used as given.
    if (char *real = realpath(folder.c_str(), nullptr)) {
        folder = real;
        free(real);
    }
    std::lock_guard<std::mutex> hold(g_lock);
    size_t slot = 0;
    while (slot < g_folders->size() && (*g_folders)[slot] != folder)
        slot++;
    if (slot == g_folders->size()) {
        // The last slot is 32767, whose id -32768 is the lowest a short holds. A full table
        // refuses new folders but still finds the known ones.
        if (slot >= size_t(-SHRT_MIN))
            return -1;
        g_folders->push_back(folder);
    }
    *path = short(-long(slot) - 1);
    if (filename)
        std::memcpy(filename, file.c_str(), file.size() + 1);
    return 0;
}

// With a name, the file must exist; without one, the folder's own name is given from the table and
// not checked on disk. out needs room for MAX_PATH_CHARS.
short path_topathname(short path, const char *name, char *out)
{
    if (!out)
        return -1;
    std::string full;
    if (name && *name) {
        struct stat st;
        if (!full_name(name, path, &full) || ::stat(full.c_str(), &st) != 0)
            return -1;
    } else {
        std::lock_guard<std::mutex> hold(g_lock);
        size_t slot = size_t(-(long(path) + 1));
        if (path >= 0 || slot >= g_folders->size())
            return -1;
        full = (*g_folders)[slot];
    }
    if (full.size() >= MAX_PATH_CHARS)
        return -1;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return 0;
}

// Narrows every failure to -1. path_overwritefile calls open_existing directly instead, because it
// reports the platform's code.
short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    return open_existing(name, path, fh, perm) ? -1 : 0;
}

short path_openressysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    short err = path_opensysfile(name, path, fh, perm);
    if (!err)
        (*fh)->f_flags |= SYSFILE_RESFILE;
    return err;
}

short path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh)
{
    (void)type;
    if (!fh)
        return -1;
    *fh = nullptr;
    std::string full;
    if (!full_name(name, path, &full))
        return -1;
    return open_staged(full, false, fh);
}

short path_deletefile(const char *name, short path)
{
    std::string full;
    if (!full_name(name, path, &full))
        return -1;
    return platform_fileio_delete(full.c_str()) ? -1 : 0;
}

short path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type)
{
    if (!srcname || !dstname)
        return -1;
    if (std::strcmp(srcname, dstname) == 0)
        return 0;
    t_filehandle src = nullptr, dst = nullptr;
    // The source is opened first, so a missing one fails before any replacement of the destination
    // has begun.
    short err = open_existing(srcname, path, &src, PATH_READ_PERM);
    if (err) {
        error("%s: error %d renaming file", srcname, err);
        return err;
    }
    std::string full;
    err = full_name(dstname, path, &full) ? open_staged(full, false, &dst) : short(-1);
    if (err) {
        sysfile_close(src);
        if (err == PLATFORM_FILE_ACCESS) {
            error("%s: file is read-only", dstname);
            return err;
        }
        error("%s: error %d creating file", dstname, err);
        return err;
    }
    (void)type; // plain folders keep no file types
    t_plixerr copyerr = sysfile_spoolcopy_64(src, dst, 0);
    // Has to be set before the close, which is where the staged file takes the target's place. An
    // error the handle already carries is kept.
    if (copyerr && !dst->f_writeerror)
        dst->f_writeerror = copyerr; // a short copy must not replace the target
    sysfile_close(src);
    t_plixerr closeerr = sysfile_close(dst);
    if (copyerr || closeerr) {
        error("%s: error %d renaming file", srcname, -1);
        return -1;
    }
    return 0;
}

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

// Returns whether the name has any separator; *fullpath tells whether it looks like a full name,
// judged mainly by the first one. "/a/b", "./x" and "Disk:a" set it to 1, "a/b" and "../x" to 0.
short path_namehasseparators(const char *name, char *fullpath)
{
    if (fullpath)
        *fullpath = 0;
    if (!name)
        return 0;
    const char *sep = std::strpbrk(name, "/:\\");
    if (!sep)
        return 0;
    if (fullpath) {
        bool dotslash = name[0] == '.' && (name[1] == '/' || name[1] == '\\');
        *fullpath = (name[0] == ':' || dotslash || sep == name || *sep == ':' || *sep == '\\') ? 1 : 0;
    }
    return 1;
}

} // extern "C"
