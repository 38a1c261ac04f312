/*
** File I/O on POSIX descriptors. Reads and writes loop until the whole count moved (or end of file), since
** the kernel's streams expect counts to mean what they say. A staged replacement never touches the
** target until rename, and rename within one folder is atomic, so a reader sees the old file or the new.
** A temporary file is locked by its writer while open, so a sweep never removes one that is being written.
*/
#include "platform/platform_fileio.h"
#include "platform/platform_files.h"
#include "platform/platform_seams.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

constexpr size_t kMaxOneCall = size_t(1) << 30; // what one system call is asked to move

// Raises the file layer's change count when the call that holds it returns (platform_files.h).
struct FileChange {
    ~FileChange() { platform_files_notechange(); }
};

short open_flags_code(long permission, int *flags)
{
    switch (permission) {
    case 1: *flags = O_RDONLY; return 0;
    case 2: *flags = O_WRONLY; return 0;
    case 3: *flags = O_RDWR; return 0;
    default: return PLATFORM_FILE_PARAM;
    }
}

void drop_cache(int fd, off_t start, off_t len)
{
#ifdef POSIX_FADV_DONTNEED
    posix_fadvise(fd, start, len, POSIX_FADV_DONTNEED);
#else
    (void)fd; (void)start; (void)len;
#endif
}


// Read from /proc: setting and restoring the mask would race with other threads creating files.
mode_t process_umask()
{
    mode_t mask = 022;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = mode_t(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(f);
    }
    return mask;
}

// A link is kept: what it points at is replaced.
std::string replace_destination(const char *target)
{
    struct stat lst;
    if (::lstat(target, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char *real = realpath(target, nullptr)) {
            std::string name(real);
            std::free(real);
            return name;
        }
    }
    return target;
}

constexpr const char *kTempMark = ".plixtmp-";
constexpr size_t kTempBaseMax = 200;   // of the target's name in a temporary name, so it stays one component
constexpr time_t kLeftoverAge = 60;    // seconds a temporary file may stand still before it counts as left

/* A write lock over the whole file, held by this open file description (not the process): answers whether
   it was taken. */
bool lock_whole(int fd)
{
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &l) == 0;
}

/* The process id a temporary name gives after its mark, or 0 (an older name without one). */
pid_t writer_of(const char *name)
{
    const char *mark = std::strstr(name, kTempMark);
    if (!mark)
        return 0;
    const char *p = mark + std::strlen(kTempMark);
    long long pid = 0;
    for (; *p >= '0' && *p <= '9' && pid < INT_MAX; p++)
        pid = pid * 10 + (*p - '0');
    return *p == '-' && pid > 0 && pid < INT_MAX ? pid_t(pid) : 0;
}

bool process_runs(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

/* Removes the leftover at folder/name when it is one; answers whether it went. */
bool sweep_one(int dirfd, const char *name, time_t now)
{
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (now - st.st_mtime <= kLeftoverAge)
        return false;   // its writer may be at work still
    int fd = S_ISREG(st.st_mode) ? ::openat(dirfd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    bool gone;
    if (fd >= 0) {
        gone = lock_whole(fd);   // a writer at work holds it; the lock dies with its process
    } else {
        pid_t pid = writer_of(name);
        gone = pid > 0 && !process_runs(pid);
    }
    bool removed = gone && ::unlinkat(dirfd, name, 0) == 0;
    if (fd >= 0)
        ::close(fd);
    return removed;
}

bool is_temp_name(const char *name)
{
    return name[0] == '.' && std::strstr(name + 1, kTempMark) != nullptr;
}

long sweep_dir(int dirfd, int depth, const char *prefix, time_t now)
{
    DIR *dir = fdopendir(dirfd);
    if (!dir) {
        ::close(dirfd);
        return 0;
    }
    long count = 0;
    std::vector<std::string> subfolders;
    while (struct dirent *e = readdir(dir)) {
        const char *name = e->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
            continue;
        if (prefix ? std::strncmp(name, prefix, std::strlen(prefix)) == 0 : is_temp_name(name)) {
            count += sweep_one(::dirfd(dir), name, now) ? 1 : 0;
            continue;
        }
        if (depth > 0 && !prefix && (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN))
            subfolders.push_back(name);
    }
    for (const std::string &sub : subfolders) {
        int fd = ::openat(::dirfd(dir), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            count += sweep_dir(fd, depth - 1, nullptr, now);
    }
    closedir(dir);
    return count;
}

/* The target's folder (with its slash, or empty) and its name cut for a temporary name. */
void split_target(const std::string &target, std::string *folder, std::string *base)
{
    size_t slash = target.rfind('/');
    *folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    *base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base->size() > kTempBaseMax)
        base->resize(kTempBaseMax);
}

} // namespace

short platform_fileio_stage(const std::string &target, int *fd, std::string *name)
{
    FileChange noted;
    std::string folder, base;
    split_target(target, &folder, &base);
    std::string buf = folder + "." + base + kTempMark + std::to_string(long(::getpid())) + "-XXXXXX";
    int out = mkostemp(&buf[0], O_CLOEXEC);   // rewrites the X's in place
    if (out < 0)
        return platform_fileio_code(errno);
    if (!lock_whole(out)) {
        short code = platform_fileio_code(errno);
        ::close(out);
        ::unlink(buf.c_str());
        return code ? code : short(PLATFORM_FILE_IOERR);
    }
    *fd = out;
    *name = buf;
    return 0;
}

extern "C" {

long platform_fileio_sweepfolder(const char *folder, int depth)
{
    FileChange noted;
    if (!folder || !*folder)
        return 0;
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : sweep_dir(fd, depth, nullptr, std::time(nullptr));
}

long platform_fileio_sweeptarget(const char *target)
{
    FileChange noted;
    if (!target || !*target)
        return 0;
    std::string folder, base;
    split_target(target, &folder, &base);
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string prefix = "." + base + kTempMark;
    return fd < 0 ? 0 : sweep_dir(fd, 0, prefix.c_str(), std::time(nullptr));
}

const char *platform_fileio_reason(long code)
{
    switch (code) {
    case PLATFORM_FILE_DISKFULL: return "disk full";
    case PLATFORM_FILE_IOERR: return "input/output error";
    case PLATFORM_FILE_BADNAME: return "bad name, or a folder is in the way";
    case PLATFORM_FILE_EOF: return "end of file";
    case PLATFORM_FILE_POSITION: return "bad position";
    case PLATFORM_FILE_TOOMANY: return "too many files open";
    case PLATFORM_FILE_NOTFOUND: return "no such file or folder";
    case PLATFORM_FILE_WRITEPROTECTED: return "write-protected";
    case PLATFORM_FILE_PARAM: return "bad argument";
    case PLATFORM_FILE_BADREF: return "file not open";
    case PLATFORM_FILE_ACCESS: return "permission denied";
    default: return "error";
    }
}

short platform_fileio_code(int err)
{
    switch (err) {
    case 0: return PLATFORM_FILE_NOERR;
    case ENOENT: case ENOTDIR: return PLATFORM_FILE_NOTFOUND;
    case EACCES: case EPERM: return PLATFORM_FILE_ACCESS;
    case EROFS: case ETXTBSY: return PLATFORM_FILE_WRITEPROTECTED;
    case ENOSPC: case EDQUOT: case EFBIG: return PLATFORM_FILE_DISKFULL;
    case EMFILE: case ENFILE: return PLATFORM_FILE_TOOMANY;
    case ENAMETOOLONG: case EISDIR: return PLATFORM_FILE_BADNAME;
    case EBADF: return PLATFORM_FILE_BADREF;
    case EINVAL: case EOVERFLOW: return PLATFORM_FILE_PARAM;
    default: return PLATFORM_FILE_IOERR;
    }
}

short platform_fileio_copyfd(int from, int to)
{
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return platform_fileio_code(errno);
        }
        if (n == 0)
            return 0;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return platform_fileio_code(errno);
            }
            done += w;
        }
    }
}

short platform_fileio_open(const char *name, long permission, int32_t *ref)
{
    int flags = 0;
    if (!name || !ref || open_flags_code(permission, &flags) != 0)
        return PLATFORM_FILE_PARAM;
    int fd = ::open(name, flags | O_CLOEXEC);
    if (flags != O_RDONLY)
        platform_files_notechange(); // its writes change the file's size and dates
    if (fd < 0)
        return platform_fileio_code(errno);
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return PLATFORM_FILE_BADNAME;
    }
    *ref = fd;
    return 0;
}

short platform_fileio_close(int32_t ref)
{
    return ::close(ref) == 0 ? 0 : platform_fileio_code(errno);
}

short platform_fileio_read(int32_t ref, void *dst, uint64_t *count, int nocache)
{
    uint64_t want = *count, got = 0;
    off_t start = nocache ? lseek(ref, 0, SEEK_CUR) : 0;
    short code = 0;
    while (got < want) {
        size_t ask = size_t(want - got < kMaxOneCall ? want - got : kMaxOneCall);
        ssize_t n = ::read(ref, static_cast<char *>(dst) + got, ask);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            code = platform_fileio_code(errno);
            break;
        }
        if (n == 0) {
            code = PLATFORM_FILE_EOF;
            break;
        }
        got += uint64_t(n);
    }
    if (nocache && start >= 0)
        drop_cache(ref, start, off_t(got));
    *count = got;
    return code;
}

short platform_fileio_write(int32_t ref, const void *src, uint64_t *count, int nocache)
{
    FileChange noted;
    uint64_t want = *count, put = 0;
    off_t start = nocache ? lseek(ref, 0, SEEK_CUR) : 0;
    short code = 0;
    while (put < want) {
        size_t ask = size_t(want - put < kMaxOneCall ? want - put : kMaxOneCall);
        ssize_t n = ::write(ref, static_cast<const char *>(src) + put, ask);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            code = platform_fileio_code(errno);
            break;
        }
        put += uint64_t(n);
    }
    if (nocache && start >= 0) {
        fdatasync(ref); // dirty pages are only dropped once written
        drop_cache(ref, start, off_t(put));
    }
    *count = put;
    return code;
}

short platform_fileio_getpos(int32_t ref, uint64_t *pos)
{
    off_t p = lseek(ref, 0, SEEK_CUR);
    if (p < 0)
        return platform_fileio_code(errno);
    *pos = uint64_t(p);
    return 0;
}

short platform_fileio_setpos(int32_t ref, long mode, int64_t offset)
{
    int whence = mode == PLATFORM_FILE_FROMEND ? SEEK_END : mode == PLATFORM_FILE_FROMMARK ? SEEK_CUR : SEEK_SET;
    if (lseek(ref, off_t(offset), whence) < 0)
        return errno == EINVAL ? short(PLATFORM_FILE_POSITION) : platform_fileio_code(errno);
    return 0;
}

short platform_fileio_geteof(int32_t ref, uint64_t *size)
{
    struct stat st;
    if (fstat(ref, &st) != 0)
        return platform_fileio_code(errno);
    *size = uint64_t(st.st_size);
    return 0;
}

short platform_fileio_seteof(int32_t ref, uint64_t size)
{
    FileChange noted;
    if (size > uint64_t(INT64_MAX))
        return PLATFORM_FILE_PARAM;
    while (ftruncate(ref, off_t(size)) != 0) {
        if (errno != EINTR)
            return platform_fileio_code(errno);
    }
    return 0;
}

short platform_fileio_begin_replace(const char *target, int keep, int32_t *ref, char **tempname)
{
    FileChange noted;
    if (!target || !*target || !ref || !tempname)
        return PLATFORM_FILE_PARAM;
    *tempname = nullptr;
    struct stat st;
    bool exists = ::stat(target, &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return PLATFORM_FILE_BADNAME;
    // Renaming over a file needs only the folder's permission; a read-only file must stay read-only.
    if (exists && ::access(target, W_OK) != 0)
        return platform_fileio_code(errno);
    int source = -1;
    if (exists && keep) {
        source = ::open(target, O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return platform_fileio_code(errno);
    }
    std::string name = replace_destination(target);
    // What an earlier write of this target left when its process was killed goes first.
    platform_fileio_sweeptarget(name.c_str());
    std::string buf;
    int fd = -1;
    if (short code = platform_fileio_stage(name, &fd, &buf)) {
        if (source >= 0)
            ::close(source);
        return code;
    }
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode = 0666 & ~process_umask();
    }
    fchmod(fd, mode);
    if (source >= 0) {
        short code = platform_fileio_copyfd(source, fd);
        ::close(source);
        if (code != 0 || lseek(fd, 0, SEEK_SET) < 0) {
            ::close(fd);
            ::unlink(buf.c_str());
            return code ? code : short(PLATFORM_FILE_IOERR);
        }
    }
    char *keepname = g_platform_seams.newptr(t_ptr_size(buf.size() + 1));
    if (!keepname) {
        ::close(fd);
        ::unlink(buf.c_str());
        return PLATFORM_FILE_IOERR;
    }
    std::memcpy(keepname, buf.c_str(), buf.size() + 1);
    *ref = fd;
    *tempname = keepname;
    return 0;
}

short platform_fileio_commit_replace(int32_t ref, const char *tempname, const char *target)
{
    FileChange noted;
    short code = 0;
    if (fsync(ref) != 0)
        code = platform_fileio_code(errno);
    if (::close(ref) != 0 && code == 0)
        code = platform_fileio_code(errno);
    if (code == 0 && ::rename(tempname, replace_destination(target).c_str()) != 0)
        code = platform_fileio_code(errno);
    if (code != 0)
        ::unlink(tempname);
    return code;
}

void platform_fileio_abandon_replace(int32_t ref, const char *tempname)
{
    FileChange noted;
    ::close(ref);
    ::unlink(tempname);
}

short platform_fileio_delete(const char *name)
{
    FileChange noted;
    if (!name)
        return PLATFORM_FILE_PARAM;
    struct stat st;
    if (::lstat(name, &st) != 0)
        return platform_fileio_code(errno);
    if (S_ISDIR(st.st_mode))
        return PLATFORM_FILE_BADNAME;
    return ::unlink(name) == 0 ? 0 : platform_fileio_code(errno);
}

} // extern "C"
