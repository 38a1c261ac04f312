/*
** Local-domain sockets for the hand-over. The folder is checked with lstat so a symbolic link planted in
** the runtime folder is never followed; the socket is bound under a umask that leaves it 0600 and chmod'ed
** again, so no other user can connect even where the folder's mode were widened later. The lock is an
** flock on a file that is only ever removed by its holder; a taker checks that the file it locked is still
** the one at the name, so a lock taken on a file removed meanwhile is never believed.
*/
#include "platform/platform_ipc.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool fill_address(const char *path, sockaddr_un *a)
{
    std::memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    const size_t n = std::strlen(path);
    if (n + 1 > sizeof a->sun_path)
        return false;
    std::memcpy(a->sun_path, path, n + 1);
    return true;
}

bool wait_fd(int fd, short events, long timeout_ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, (int)timeout_ms);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (p.revents & events);
    }
}

bool read_all(int fd, char *buf, size_t n, long timeout_ms)
{
    size_t got = 0;
    while (got < n) {
        if (!wait_fd(fd, POLLIN, timeout_ms))
            return false;
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += (size_t)r;
    }
    return true;
}

bool write_all(int fd, const char *buf, size_t n)
{
    size_t put = 0;
    while (put < n) {
        const ssize_t r = ::send(fd, buf + put, n - put, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        put += (size_t)r;
    }
    return true;
}

} // namespace

extern "C" {

long platform_ipc_socketpath(const char *runtimedir, char *out, size_t outsize)
{
    const char *base = runtimedir ? runtimedir : std::getenv("XDG_RUNTIME_DIR");
    if (base && base[0] && base[0] != '/')
        return -1;
    // Without a runtime folder, the user's own folder in /tmp that the temporary files use.
    const std::string folder = base && base[0] ? std::string(base) + "/plix"
                                               : "/tmp/plix-" + std::to_string((long)::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return -1;
    const std::string name = folder + "/handover.sock";
    sockaddr_un probe;
    if (name.size() + 1 > outsize || !fill_address(name.c_str(), &probe))
        return -1;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}

int platform_ipc_connect(const char *path)
{
    return platform_ipc_connect_within(path, PLATFORM_IPC_CONNECTMS, nullptr);
}

int platform_ipc_connect_within(const char *path, long timeout_ms, int *timedout)
{
    if (timedout)
        *timedout = 0;
    sockaddr_un a;
    if (!fill_address(path, &a))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A local socket's connect waits while the listener's queue is full, as long as the send time-out lets
    // it; without one, a stopped listener would hold the caller for ever.
    if (timeout_ms < 1)
        timeout_ms = 1;
    timeval limit{timeout_ms / 1000, (suseconds_t)((timeout_ms % 1000) * 1000)};
    int r = ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (r == 0) {
        do
            r = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        while (r != 0 && errno == EINTR);
    }
    if (r != 0 && timedout && errno == EAGAIN)
        *timedout = 1;
    if (r != 0 || !platform_ipc_peerisuser(fd)) {
        ::close(fd);
        return -1;
    }
    // Later sends are bounded by their own waits, not by the connect's limit.
    timeval none{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return fd;
}

int platform_ipc_lock(const char *path)
{
    if (!path)
        return -1;
    const std::string name = std::string(path) + ".lock";
    for (int tries = 0; tries < 8; tries++) {
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        // The holder before us may have removed the file between our open and our lock: then the lock
        // is on a file nobody else can find, and the name is taken afresh.
        struct stat mine, now;
        if (::fstat(fd, &mine) == 0 && ::lstat(name.c_str(), &now) == 0 && mine.st_dev == now.st_dev &&
            mine.st_ino == now.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

void platform_ipc_unlock(const char *path, int lockfd)
{
    if (lockfd < 0)
        return;
    if (path)
        ::unlink((std::string(path) + ".lock").c_str());
    ::close(lockfd);
}

int platform_ipc_listen(const char *path)
{
    sockaddr_un a;
    if (!fill_address(path, &a))
        return -1;
    struct stat st;
    if (::lstat(path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return -1;
        // Someone answers there: another instance runs. Nobody: a socket left by a process that ended.
        const int other = platform_ipc_connect(path);
        if (other >= 0) {
            ::close(other);
            return -1;
        }
        ::unlink(path);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::umask(old);
    if (bound != 0 || ::chmod(path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long platform_ipc_peerisuser(int fd)
{
    ucred cred;
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return 0;
    return cred.uid == ::getuid() ? 1 : 0;
}

int platform_ipc_accept(int listenfd)
{
    const int fd = ::accept4(listenfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!platform_ipc_peerisuser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long platform_ipc_send(int fd, const void *data, size_t size)
{
    if (size > PLATFORM_IPC_MAXMESSAGE)
        return -1;
    const unsigned char head[4] = {(unsigned char)(size >> 24), (unsigned char)(size >> 16),
                                   (unsigned char)(size >> 8), (unsigned char)size};
    return write_all(fd, reinterpret_cast<const char *>(head), 4) &&
                   write_all(fd, static_cast<const char *>(data), size)
               ? 0
               : -1;
}

long platform_ipc_receive(int fd, char **data, long timeout_ms)
{
    *data = nullptr;
    unsigned char head[4];
    if (!read_all(fd, reinterpret_cast<char *>(head), 4, timeout_ms))
        return -1;
    const uint32_t size = (uint32_t)head[0] << 24 | (uint32_t)head[1] << 16 | (uint32_t)head[2] << 8 | head[3];
    if (size > PLATFORM_IPC_MAXMESSAGE)
        return -1;
    char *buf = static_cast<char *>(std::malloc(size ? size : 1));
    if (!buf)
        return -1;
    if (!read_all(fd, buf, size, timeout_ms)) {
        std::free(buf);
        return -1;
    }
    *data = buf;
    return (long)size;
}

void platform_ipc_close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // extern "C"
