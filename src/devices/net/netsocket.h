/*
** The stream sockets under the remote object protocol's connections: TCP on the loopback address and
** local-domain sockets in the user's own socket folder (the hand-over socket's, 0700 and checked), each
** socket file 0600. Every connection, accepted or made, is checked to have a peer of this same user
** (SO_PEERCRED on local sockets, the owner of the peer's socket through sock_diag on loopback TCP); a peer
** of another user is closed before a byte of it is read. Reads wait at most a time limit; nothing here
** raises SIGPIPE. Descriptors are close-on-exec.
** Invariants: a socket is a listener, a connected socket or closed; close may be called from another
** thread than the one blocked in accept or read, and wakes it.
*/
#ifndef PLIX_DEVICES_NET_NETSOCKET_H
#define PLIX_DEVICES_NET_NETSOCKET_H

#include <atomic>
#include <cstddef>
#include <string>

namespace plixnet {

enum { FAMILY_NONE = 0, FAMILY_LOCAL = 1, FAMILY_INET = 2 };

/* The room in a local-domain socket address: a path of at most this many bytes. */
constexpr std::size_t MAXSOCKETPATH = 103;

/* The user's socket folder (no trailing slash): made 0700 when missing; empty when it is not a real folder
** of this user's with no access for others. */
std::string socketfolder();
/* A local socket name as a path: in the socket folder when prefixed, else the name itself; empty when the
** folder is refused. */
std::string socketpath(const std::string &name, bool prefixed);

/* 1 when the socket's peer runs as this user, 0 when not or unknown. Local sockets: SO_PEERCRED; TCP: the
** peer must be on the loopback address and its socket this user's. */
long peer_is_user(int fd);
/* The owner of the loopback TCP socket whose local end is (localport) and remote end (remoteport), both on
** 127.0.0.1: its user id, or -1 when there is none. */
long loopback_socket_owner(unsigned short localport, unsigned short remoteport);

class NetSocket
{
public:
    NetSocket() = default;
    ~NetSocket();
    NetSocket(const NetSocket &) = delete;
    NetSocket &operator=(const NetSocket &) = delete;

    /* Connects to 127.0.0.1 (host "127.0.0.1" or "localhost" only) within timeout_ms. */
    bool connect_tcp(const std::string &host, long port, long timeout_ms);
    bool connect_local(const std::string &path, long timeout_ms);
    /* Listens on 127.0.0.1 at the port (0: one the system picks; see port()). */
    bool listen_tcp(long port);
    /* Listens at the path, whose folder must be this user's alone; a stale socket there is replaced. */
    bool listen_local(const std::string &path);
    /* Waits for the next connection of a same-user peer: a new connected socket, or null when the listener
    ** was closed, the wait failed, or the peer was refused (refused() then counts it). */
    NetSocket *accept_next();

    /* Writes all of it; the count written, or -1. */
    long write_all(const void *buf, std::size_t n);
    /* Waits at most timeout_ms (negative: without limit) for bytes, then reads what is there, at most n:
    ** the count (0 at the end of the stream), or -1 on failure or time-out. */
    long read_some(void *buf, std::size_t n, long timeout_ms);
    /* Shuts the socket down both ways: a blocked read or accept returns. Safe from any thread. */
    void shutdown_both();
    void close();

    bool connected() const { return fd_ >= 0 && !listener_; }
    bool listener() const { return fd_ >= 0 && listener_; }
    int family() const { return family_; }
    long port() const { return port_; }
    const std::string &path() const { return path_; }
    int fd() const { return fd_; }
    long refused() const { return refused_.load(); }

private:
    std::atomic<int> fd_{-1};
    int family_ = FAMILY_NONE;
    bool listener_ = false;
    long port_ = 0;
    std::string path_;
    std::atomic<long> refused_{0};
};

} // namespace plixnet

#endif
