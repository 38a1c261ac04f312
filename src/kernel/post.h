/*
** Posting: every line of the system reaches the console through these calls, from any thread. Each call
** formats into a 2,048-byte buffer, so a line holds at most 2,047 characters.
*/
#ifndef PLIX_KERNEL_POST_H
#define PLIX_KERNEL_POST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define POST_BUFSIZE 2048

void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2))); /* system log only */
void warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void bug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void object_post(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void object_error(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void object_warn(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void object_bug(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

PLIX_EXTERN_C_END

#endif
