/*
** The single-instance hand-over: a second launch sends its command line to the running instance over the
** user's local-domain socket (platform_ipc.h) and ends; with no instance answering it starts as usual and
** becomes the one that listens. The running instance's listener thread reads one message per connection,
** checks it (handover_parse), and queues the arguments on the main-thread queue, where they are processed
** as the command line is.
*/
#ifndef PLIX_APP_CMDLINE_HANDOVER_H
#define PLIX_APP_CMDLINE_HANDOVER_H

#include "kernel/types.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

#define HANDOVER_MAXARGS 1024

/* The message: "PLX1", then each argument ended by a zero byte. *out gets a new block (std::free); its
** size, or -1 when the arguments do not fit a message. */
long handover_encode(const char *const *args, long count, char **out);
/* Checks a received message: the prefix, every argument ended by a zero byte, at most HANDOVER_MAXARGS of
** them, no empty one and the whole within PLATFORM_IPC_MAXMESSAGE. The count and, when args is given, a
** block of pointers into data (std::free the block, not the strings); -1 when malformed. */
long handover_parse(const char *data, size_t size, const char ***args);

/* The second launch: when an instance listens at the socket (null: the user's), sends the arguments
** (relative names made full from the current folder) and answers 1 once it accepted them; else 0. */
long handover_send(const char *socketpath, const char *const *args, long count);
/* The running instance: listens at the socket (null: the user's) on a thread of its own; 0, or -1 when
** it cannot (another instance listens, or there is no runtime folder), which is not an error. */
long handover_startserver(const char *socketpath);
void handover_stopserver(void);
/* Where accepted arguments go (the main-thread queue's processing of the command line by default);
** called on the listener thread. */
typedef void (*handover_sink)(const char *const *args, long count);
void handover_setsink(handover_sink sink);

PLIX_EXTERN_C_END

#endif
