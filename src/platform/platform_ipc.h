/*
** The local-domain socket of the single-instance hand-over: one socket per user in a folder that only the
** user may enter (0700: "plix" in $XDG_RUNTIME_DIR, else the user's "plix-<uid>" in /tmp, where the
** temporary files live), the socket itself 0600, and every peer's user id checked (SO_PEERCRED) before a
** byte of it is read. Only the process holding the lock file beside the socket may replace or remove it.
** Messages are framed: a 4-byte big-endian length, then that many bytes, at most PLATFORM_IPC_MAXMESSAGE.
** Safe from any thread; descriptors are close-on-exec.
*/
#ifndef PLIX_PLATFORM_PLATFORM_IPC_H
#define PLIX_PLATFORM_PLATFORM_IPC_H

#include "platform/platform_types.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

#define PLATFORM_IPC_MAXMESSAGE 65536

/* The socket's full name for that runtime folder (null: $XDG_RUNTIME_DIR, or /tmp's "plix-<uid>" where it
** is not set) into out; its folder is made 0700 when missing. -1 when the folder is not a real folder owned
** by the user with no access for others, or the name does not fit. */
long platform_ipc_socketpath(const char *runtimedir, char *out, size_t outsize);
/* Takes the lock file beside the socket ("<path>.lock", 0600) without waiting: the descriptor that holds it,
** or -1 when another process (or descriptor) holds it or it cannot be made. */
int platform_ipc_lock(const char *path);
/* Removes the lock file and lets it go (the holder's last step, after the socket was removed). */
void platform_ipc_unlock(const char *path, int lockfd);
/* Listens at the name: a stale socket (nobody accepting) is replaced, so only the lock's holder may call
** it. The descriptor, or -1 (also when another process is listening there). */
int platform_ipc_listen(const char *path);
/* Connects to the name; the descriptor, or -1 when nobody listens or the listener's queue stayed full for
** PLATFORM_IPC_CONNECTMS (a stopped instance). The peer must be of the same user. */
int platform_ipc_connect(const char *path);
/* The same with a time limit of its own (ms, at least 1); *timedout (may be null) tells a full queue from
** nobody listening. */
int platform_ipc_connect_within(const char *path, long timeout_ms, int *timedout);
#define PLATFORM_IPC_CONNECTMS 2000
/* Accepts one connection from a peer of the same user; a peer of another user is closed unread and -1
** answered (as when nothing waits). */
int platform_ipc_accept(int listenfd);
/* 1 when the connected peer runs as this user. */
long platform_ipc_peerisuser(int fd);
/* Sends one framed message; 0 or -1. */
long platform_ipc_send(int fd, const void *data, size_t size);
/* Receives one framed message into a new block (free with std::free) within timeout_ms; its size, or -1
** (closed, timed out, or longer than PLATFORM_IPC_MAXMESSAGE: nothing of it is kept). */
long platform_ipc_receive(int fd, char **data, long timeout_ms);
void platform_ipc_close(int fd);

PLIX_EXTERN_C_END

#endif
