/*
** System queries of the platform layer on Linux: host, process, arguments, environment, processors,
** memory, the system's version and the locale's first weekday. Answers come from uname, sysconf, /proc and ICU; none of these
** calls fails (each has a stated fallback). Answers are plain values and text: the kernel's forms of them
** (symbols, atom arrays, dictionaries) are made in kernel/system/systemfacts.h.
*/
#ifndef PLIX_PLATFORM_SYSINFO_H
#define PLIX_PLATFORM_SYSINFO_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

typedef int (*platform_text_fn)(void *ctx, const char *text);  /* non-zero: go on */
typedef void (*platform_pair_fn)(void *ctx, const char *name, const char *value);

/* Hands each command-line argument to fn, in order, until fn answers 0. */
void platform_arguments(platform_text_fn fn, void *ctx);
/* Hands each environment variable with a non-empty name to fn: its name and its value. Answers how many
   entries the environment holds (0: it is empty). */
long platform_environment(platform_pair_fn fn, void *ctx);
/* The host's name ("" when unknown), bounded to size bytes. */
void platform_hostname(char *buf, long size);
/* The short name this process was started with ("" when unknown). */
const char *platform_processname(void);
/* "<system name> <release>" ("Linux" when unknown), bounded to size bytes. */
void platform_systemversion(char *buf, long size);

int64_t cocoa_utils_get_physicalmemory(void);          /* bytes */
long cocoa_utils_get_pid(void);
long cocoa_utils_get_processorcount(void);             /* processors this process may be scheduled on */
long cocoa_utils_get_sysv(void);                       /* two decimal digits per byte: major, minor, patch */
void cocoa_utils_get_sysvers(int64_t *major, int64_t *minor, int64_t *patch); /* 0,0,0 when unknown */
long cocoa_utils_getfirstweekday(void);                /* 1 Sunday .. 7 Saturday */

/* The kernel's machine name (uname's machine, e.g. "x86_64"), bounded to size bytes. */
void platform_machine_name(char *buf, long size);
/* The user's locale for ICU from LC_ALL, LC_TIME or LANG ("" when none is set), bounded to size. */
void platform_locale_id(char *buf, long size);
/* The system tick count: sixtieths of a second since the system started, wrapping at 32 bits. */
uint32_t platform_tickcount(void);

PLIX_EXTERN_C_END

#endif
