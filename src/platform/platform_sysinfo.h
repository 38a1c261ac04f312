/*
** System queries of the platform layer on Linux: host, process, arguments, environment, processors,
** memory, the system's version and the locale's first weekday. Answers come from uname, sysconf, /proc and ICU; none of these
** calls fails (each has a stated fallback).
*/
#ifndef PLIX_PLATFORM_SYSINFO_H
#define PLIX_PLATFORM_SYSINFO_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _atomarray;
struct _dictionary;

/* A new atom array owning one string object per command-line argument, in order; null when none. */
struct _atomarray *cocoa_utils_get_arguments(void);
/* A new dictionary: per environment variable, its name as key and the atoms read from its value;
   null when the environment is empty. */
struct _dictionary *cocoa_utils_get_environment(void);
symbol *cocoa_utils_get_hostname(void);
int64_t cocoa_utils_get_physicalmemory(void);          /* bytes */
long cocoa_utils_get_pid(void);
symbol *cocoa_utils_get_processname(void);
long cocoa_utils_get_processorcount(void);             /* processors this process may be scheduled on */
symbol *cocoa_utils_get_systemversion(void);           /* "Linux <release>" */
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
