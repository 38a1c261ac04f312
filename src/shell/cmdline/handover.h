/*
** The single-instance hand-over: a second launch sends its command line to the running instance over the
** user's local-domain socket (platform_ipc.h) and ends; with no instance answering it starts as usual and
** becomes the one that listens. The running instance's listener thread reads one message per connection,
** checks it (handover_parse), and queues the arguments on the main-thread queue, where they are processed
** as the command line is. It answers "ok" at once, then the outcome once the main thread opened them:
** "PLR1", the counts "<opened> <refused>\n", and one line per name that opened nothing. Only the launch
** holding the socket's lock listens, so two launches never remove each other's socket.
*/
#ifndef PLIX_SHELL_CMDLINE_HANDOVER_H
#define PLIX_SHELL_CMDLINE_HANDOVER_H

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
** (relative names made full from the current folder) and answers 1 once it accepted them; 0 when nobody
** listens; -1 when an instance is there but did not take them within the time limit. */
long handover_send(const char *socketpath, const char *const *args, long count);

/* What the running instance made of handed-over arguments. */
typedef struct handover_outcome {
    long known;     /* 0: it said nothing of the outcome (a listener without one, or none in time) */
    long opened;    /* names that opened something */
    long refused;   /* names that opened nothing */
    char *lines;    /* its console lines about them, each ended by a newline; null or std::free */
} handover_outcome;
/* Reads an outcome message ("PLR1<opened> <refused>\n<lines>"): 0 with *out filled (known 1, lines a new
** block), or -1 with *out empty when malformed. */
long handover_parseoutcome(const char *data, size_t size, handover_outcome *out);
/* handover_send, then the outcome (out may be null: not waited for). */
long handover_send_outcome(const char *socketpath, const char *const *args, long count, handover_outcome *out);
/* The time limits, in ms: connecting, the acceptance and the outcome; 0 keeps a limit as it is. */
void handover_setlimits(long connect_ms, long reply_ms, long outcome_ms);
/* The running instance: takes the socket's lock and listens at the socket (null: the user's) on a thread of
** its own; 0, or -1 when it cannot (another launch holds the lock or listens, or the folder is not the
** user's alone), which is not an error. */
long handover_startserver(const char *socketpath);
/* Stops listening; removes the socket, its lock file and their folder when that is left empty. */
void handover_stopserver(void);
/* Where accepted arguments go (the main-thread queue's processing of the command line by default, whose
** outcome is answered); called on the listener thread. A sink of its own answers no outcome. */
typedef void (*handover_sink)(const char *const *args, long count);
void handover_setsink(handover_sink sink);

PLIX_EXTERN_C_END

#endif
