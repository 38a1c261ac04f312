/*
** The system's facts as kernel values: command-line arguments, environment, host, process and system
** names, made from the platform layer's plain answers (platform/platform_sysinfo.h). None of these fails
** for want of a fact: each has the platform's stated fallback; the new containers are the caller's.
*/
#ifndef PLIX_KERNEL_SYSTEMFACTS_H
#define PLIX_KERNEL_SYSTEMFACTS_H

#include "kernel/types.h"
#include "platform/platform_sysinfo.h"

PLIX_EXTERN_C_BEGIN

struct _atomarray;
struct _dictionary;

/* A new atom array owning one string object per command-line argument, in order; null when none. */
struct _atomarray *cocoa_utils_get_arguments(void);
/* A new dictionary: per environment variable, its name as key and the atoms read from its value;
   null when the environment is empty. */
struct _dictionary *cocoa_utils_get_environment(void);
symbol *cocoa_utils_get_hostname(void);
symbol *cocoa_utils_get_processname(void);
symbol *cocoa_utils_get_systemversion(void);           /* "Linux <release>" */

PLIX_EXTERN_C_END

#endif
