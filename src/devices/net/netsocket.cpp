/*
** The stream sockets of the remote object protocol (netsocket.h): loopback TCP and local-domain sockets in
** the user's socket folder, with the same-user check of every peer.
** Invariants: a descriptor is never read before its peer passed the check; the socket folder is used only
** when it is a real folder owned by this user with no access for others.
*/
#include "devices/net/netsocket.h"

#include "platform/platform_ipc.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plixnet {

namespace {

// A hang-up or an error on the descriptor also counts as ready, so that the caller's next recv or
// getsockopt reports it instead of the wait running out. A time-out, a failed poll or an invalid
// descriptor gives false.
bool wait_for(int fd, short events, long timeout_ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeout_ms < 0 ? -1 : static_cast<int>(timeout_ms));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool fill_local(const std::string &path, sockaddr_un *a)
{
    // The copy below includes the closing null: the longest path, 103 bytes, takes 104 of the 108
    // that Linux has in sun_path.
    if (path.empty() || path.size() > MAXSOCKETPATH)
        return false;
    std::memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    std::memcpy(a->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The folder of a socket path must be this user's alone.
bool folder_is_private(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    // A path without a slash names no folder to check, and one directly under the root would leave
    // an empty folder name; both are refused.
    if (slash == std::string::npos || slash == 0)
        return false;
    struct stat st;
    const std::string folder = path.substr(0, slash);
    // lstat does not follow a symbolic link, so a link to a good folder fails S_ISDIR. Any
    // permission bit for group or others refuses the folder: 0700 & 0077 is 0, while 0750 & 0077
    // is 0050.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
}

// A non-blocking connect finished within the time limit; the socket is left blocking.
bool finish_connect(int fd, const sockaddr *a, socklen_t len, long timeout_ms)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, a, len);
    if (r != 0 && (errno == EINPROGRESS || errno == EAGAIN)) {
        if (!wait_for(fd, POLLOUT, timeout_ms))
            return false;
        // A refused connection wakes the wait as well, so being writable proves nothing; SO_ERROR
        // tells how the connect ended.
        int err = 0;
        socklen_t el = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) != 0 || err != 0)
            return false;
        r = 0;
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Blocking mode is back by now because write_all counts EAGAIN as a failure. The early returns
    // above leave the socket non-blocking, which does no harm as the callers close it.
    return r == 0;
}

void set_buffers(int fd)
{
    const int size = 65536;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// A peer that stops reading cannot hold a writer (the main thread, answering) for ever.
void set_send_limit(int fd)
{
    // The limit holds for each send. When it passes with nothing sent, send fails with EAGAIN and
    // write_all returns -1.
    timeval tv;
    tv.tv_sec = 30;
    tv.tv_usec = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

std::string socketfolder()
{
    char path[256];
    if (platform_ipc_socketpath(nullptr, path, sizeof path) != 0)
        return std::string();
    std::string p(path);
    // Cuts the file name off the platform's own socket path, so "/d/s" gives "/d". A file directly
    // under the root gives an empty string, which callers read as a refusal.
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string socketpath(const std::string &name, bool prefixed)
{
    if (!prefixed)
        return name;
    // A name that leaves the folder is refused.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::string();
    const std::string folder = socketfolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

// Asks the kernel through netlink who owns the socket with exactly these two ends. Every failure
// on the way, from no netlink socket to no answer within a second, leaves the result at -1.
long loopback_socket_owner(unsigned short localport, unsigned short remoteport)
{
    const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0)
        return -1;
    struct {
        nlmsghdr nlh;
        inet_diag_req_v2 r;
    } req;
    std::memset(&req, 0, sizeof req);
    req.nlh.nlmsg_len = sizeof req;
    req.nlh.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without a dump flag this asks for one socket by its full address, so addresses and ports
    // must all be filled in, in network byte order. The two "no cookie" values say that the
    // socket's cookie is not known.
    req.nlh.nlmsg_flags = NLM_F_REQUEST;
    req.r.sdiag_family = AF_INET;
    req.r.sdiag_protocol = IPPROTO_TCP;
    req.r.idiag_states = ~0u;
    req.r.id.idiag_sport = htons(localport);
    req.r.id.idiag_dport = htons(remoteport);
    req.r.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
    req.r.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
    req.r.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    req.r.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl sa;
    std::memset(&sa, 0, sizeof sa);
    sa.nl_family = AF_NETLINK;
    long uid = -1;
    if (::sendto(nl, &req, sizeof req, 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == sizeof req &&
        wait_for(nl, POLLIN, 1000)) {
        alignas(nlmsghdr) char buf[8192];
        const ssize_t n = ::recv(nl, buf, sizeof buf, 0);
        // The answer to the exact look-up is one message: the socket's record, or an error.
        const nlmsghdr *h = reinterpret_cast<const nlmsghdr *>(buf);
        // The lengths are checked before the record is read: the header must have arrived whole,
        // its stated length must lie within the bytes received, and there must be room for the
        // record. An error answer has another message type and falls through.
        if (n >= static_cast<ssize_t>(sizeof(nlmsghdr)) && h->nlmsg_len <= static_cast<std::size_t>(n) &&
            h->nlmsg_type == SOCK_DIAG_BY_FAMILY && h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const inet_diag_msg *m = static_cast<const inet_diag_msg *>(NLMSG_DATA(h));
            if (ntohs(m->id.idiag_sport) == localport && ntohs(m->id.idiag_dport) == remoteport)
                uid = static_cast<long>(m->idiag_uid);
        }
    }
    ::close(nl);
    return uid;
}

long peer_is_user(int fd)
{
    sockaddr_storage local, peer;
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &ll) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &pl) != 0)
        return 0;
    // On a local socket the kernel itself holds the peer's credentials, so no look-up by address
    // is needed.
    if (local.ss_family == AF_UNIX) {
        ucred cred;
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
            return 0;
        return cred.uid == ::geteuid() ? 1 : 0;
    }
    if (local.ss_family != AF_INET || peer.ss_family != AF_INET)
        return 0;
    const sockaddr_in *l = reinterpret_cast<const sockaddr_in *>(&local);
    const sockaddr_in *p = reinterpret_cast<const sockaddr_in *>(&peer);
    if (l->sin_addr.s_addr != htonl(INADDR_LOOPBACK) || p->sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        return 0;
    // The peer's socket has the two ends the other way round.
    const long uid = loopback_socket_owner(ntohs(p->sin_port), ntohs(l->sin_port));
    // The sign is tested before the cast, since -1 turned into uid_t would become a large user id
    // instead of "unknown".
    return uid >= 0 && static_cast<uid_t>(uid) == ::geteuid() ? 1 : 0;
}

NetSocket::~NetSocket()
{
    close();
}

bool NetSocket::connect_tcp(const std::string &host, long port, long timeout_ms)
{
    close();
    // "localhost" is compared as text and not resolved; the address used below is the loopback
    // constant for both spellings.
    if ((host != "127.0.0.1" && host != "localhost") || port <= 0 || port > 65535)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<unsigned short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The peer check comes before any field is set, so after a failure the object is still in the
    // closed state that close() left.
    if (!finish_connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a, timeout_ms) || peer_is_user(fd) != 1) {
        ::close(fd);
        return false;
    }
    // Sends small messages at once instead of holding them back to be joined with later ones.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    set_buffers(fd);
    set_send_limit(fd);
    family_ = FAMILY_INET;
    port_ = port;
    fd_ = fd;
    return true;
}

bool NetSocket::connect_local(const std::string &path, long timeout_ms)
{
    close();
    sockaddr_un a;
    if (!fill_local(path, &a))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A local connection gets the same peer check as TCP, before the descriptor can be used
    // through this object.
    if (!finish_connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a, timeout_ms) || peer_is_user(fd) != 1) {
        ::close(fd);
        return false;
    }
    set_buffers(fd);
    set_send_limit(fd);
    family_ = FAMILY_LOCAL;
    path_ = path;
    fd_ = fd;
    return true;
}

bool NetSocket::listen_tcp(long port)
{
    close();
    if (port < 0 || port > 65535)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Lets a restarted listener bind while old connections on the port are still in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<unsigned short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        ::close(fd);
        return false;
    }
    family_ = FAMILY_INET;
    listener_ = true;
    // Read back through getsockname, so a request for port 0 reports the port that the system
    // picked.
    port_ = ntohs(a.sin_port);
    fd_ = fd;
    return true;
}

bool NetSocket::listen_local(const std::string &path)
{
    close();
    sockaddr_un a;
    if (!fill_local(path, &a) || !folder_is_private(path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only a socket file is replaced, never another kind of file.
    struct stat st;
    // A socket file left by an earlier run would make bind fail, so it is removed first. A path
    // that lstat cannot find needs no removal.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || ::unlink(path.c_str()) != 0) {
            ::close(fd);
            return false;
        }
    }
    // The mask makes bind create the file as 0777 & ~0177 = 0600, so it is at no moment open to
    // others. It belongs to the whole process and is therefore put back straight after bind.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::umask(old);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        // The file is removed only if this bind made it; after a failed bind, whatever stands at
        // the path is not ours.
        if (bound == 0)
            ::unlink(path.c_str());
        return false;
    }
    family_ = FAMILY_LOCAL;
    listener_ = true;
    path_ = path;
    port_ = -1;
    fd_ = fd;
    return true;
}

// Blocks in accept4 until a connection comes or close or shutdown_both on another thread wakes it.
// Null does not tell a refused peer from a closed listener; the caller can ask listener() or
// refused().
NetSocket *NetSocket::accept_next()
{
    const int lfd = fd_.load();
    if (lfd < 0 || !listener_)
        return nullptr;
    const int fd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (peer_is_user(fd) != 1) {
        ++refused_;
        ::close(fd);
        return nullptr;
    }
    set_send_limit(fd);
    // The new socket belongs to the caller. It copies the listener's path, but its listener_ stays
    // false, so closing it does not remove the listener's socket file.
    NetSocket *s = new NetSocket;
    s->family_ = family_;
    s->path_ = path_;
    s->port_ = port_;
    s->fd_ = fd;
    if (family_ == FAMILY_INET) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return s;
}

long NetSocket::write_all(const void *buf, std::size_t n)
{
    const int fd = fd_.load();
    if (fd < 0 || listener_)
        return -1;
    const char *p = static_cast<const char *>(buf);
    std::size_t put = 0;
    while (put < n) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. send may
        // take part of the data, so the loop goes on from put; a failure after some bytes still
        // gives -1, and the stream is then cut at an unknown point.
        const ssize_t r = ::send(fd, p + put, n - put, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return -1;
        put += static_cast<std::size_t>(r);
    }
    return static_cast<long>(put);
}

long NetSocket::read_some(void *buf, std::size_t n, long timeout_ms)
{
    const int fd = fd_.load();
    if (fd < 0 || listener_ || !buf)
        return -1;
    // Returns before waiting. This 0 looks the same as the end of the stream, so a caller that
    // tests for the end must ask for at least one byte.
    if (n == 0)
        return 0;
    if (!wait_for(fd, POLLIN, timeout_ms))
        return -1;
    for (;;) {
        // One successful recv is enough: with n 100 and 10 bytes waiting the result is 10. A
        // caller that needs an exact count has to loop.
        const ssize_t r = ::recv(fd, buf, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        return r < 0 ? -1 : static_cast<long>(r);
    }
}

void NetSocket::shutdown_both()
{
    // The descriptor stays open, so its number cannot be reused while another thread is still
    // blocked on it; close() releases it later.
    const int fd = fd_.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void NetSocket::close()
{
    // The exchange lets one caller alone get the descriptor, so two calls to close cannot close
    // the same number twice. Later calls find -1 and merely reset the fields.
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        // Only a listener made the socket file, so a connected socket with the same path leaves it
        // in place. The test needs listener_, family_ and path_, which is why they are reset
        // afterwards.
        if (listener_ && family_ == FAMILY_LOCAL && !path_.empty())
            ::unlink(path_.c_str());
    }
    listener_ = false;
    family_ = FAMILY_NONE;
    port_ = 0;
    path_.clear();
}

} // namespace plixnet
