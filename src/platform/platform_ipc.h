/*
** The local-domain socket of the single-instance hand-over: one socket per user in a folder of
** $XDG_RUNTIME_DIR that only the user may enter (0700), the socket itself 0600, and every peer's user id
** checked (SO_PEERCRED) before a byte of it is read. Messages are framed: a 4-byte big-endian length, then
** that many bytes, at most PLATFORM_IPC_MAXMESSAGE. Safe from any thread; descriptors are close-on-exec.
*/
#ifndef PLIX_PLATFORM_PLATFORM_IPC_H
#define PLIX_PLATFORM_PLATFORM_IPC_H

#include "kernel/types.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

#define PLATFORM_IPC_MAXMESSAGE 65536

/* The socket's full name for that folder (null: $XDG_RUNTIME_DIR) into out; its folder is made 0700 when
** missing. -1 when there is no runtime folder, the folder is not a real folder owned by the user with no
** access for others, or the name does not fit. */
long platform_ipc_socketpath(const char *runtimedir, char *out, size_t outsize);
/* Listens at the name: a stale socket (nobody accepting) is replaced. The descriptor, or -1 (also when
** another process is listening there). */
int platform_ipc_listen(const char *path);
/* Connects to the name; the descriptor, or -1 when nobody listens. The peer must be of the same user. */
int platform_ipc_connect(const char *path);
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
