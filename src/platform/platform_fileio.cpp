/*
** File I/O on POSIX descriptors. Reads and writes loop until the whole count moved (or end of file), since
** the kernel's streams expect counts to mean what they say. A staged replacement never touches the
** target until rename, and rename within one folder is atomic, so a reader sees the old file or the new.
*/
#include "platform/platform_fileio.h"
#include "platform/platform_seams.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxOneCall = size_t(1) << 30; // what one system call is asked to move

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

} // namespace

extern "C" {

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
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string pattern = folder + "." + base + ".plixtmp-XXXXXX";
    std::string buf = pattern; // mkstemp rewrites the X's in place
    int fd = mkostemp(&buf[0], O_CLOEXEC);
    if (fd < 0) {
        short code = platform_fileio_code(errno);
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
    ::close(ref);
    ::unlink(tempname);
}

short platform_fileio_delete(const char *name)
{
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
