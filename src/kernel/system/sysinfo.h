/*
** System information and input state: the application's names, the system's version, process facts,
** which modifier keys and mouse button are held down at the moment of the call, and a tick count that
** never repeats. The name buffers are filled once at start-up (sysinfo_acquire) on the main thread.
*/
#ifndef PLIX_KERNEL_SYSINFO_H
#define PLIX_KERNEL_SYSINFO_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Modifier bits of CurrentOptionKeysDown. */
enum {
    SYSINFO_MOD_COMMAND = 0x100,
    SYSINFO_MOD_SHIFT = 0x200,
    SYSINFO_MOD_CAPSLOCK = 0x400,
    SYSINFO_MOD_OPTION = 0x800,
    SYSINFO_MOD_CONTROL = 0x1000
};

extern char g_plix_appname[256];     /* the executable's name, or "Plix" */
extern char g_plix_appfilename[512]; /* the file name under which the application is stored */

/* Names. */
long sysinfo_acquire(void);            /* 0 the first time (names filled), then 1 */
void sysinfo_copyappname(void);
void sysinfo_getappname(void);         /* stores &g_plix_appname in the value of "__#appname#__" */

/* The system. The version text lives in one static buffer rewritten by each call. */
const char *sysinfo_getosversionstring(void);   /* "<system version> <machine>" */
void sysinfo_getosversion(long *major, long *minor, long *patch);
void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *patch);
long sysinfo_gestalt_get_sysv(void);            /* e.g. 10.14.6 gives 0x101406 */
symbol *sysinfo_gestalt_get_systemversion(void);
long sysinfo_gestalt_get_pid(void);
symbol *sysinfo_gestalt_get_processname(void);
long sysinfo_gestalt_get_processorcount(void);
int64_t sysinfo_gestalt_get_physicalmemory(void);
symbol *sysinfo_gestalt_get_hostname(void);
struct _atomarray;
struct _dictionary;
/* A new atom array (flag 1: it owns its objects) of one string object per command-line argument;
   null when none. The caller frees it. */
struct _atomarray *sysinfo_gestalt_get_arguments(void);
/* A new dictionary: per environment variable, its name as key and the atoms read from its value;
   null when the environment is empty. The caller frees it. */
struct _dictionary *sysinfo_gestalt_get_environment(void);

/* Input state at the moment of the call (16-bit answers, 1 held / 0 not). */
short OptionKeyDown(void);
short ShiftKeyDown(void);
short CmdKeyDown(void);                /* the Ctrl key on Linux */
short CtrlKeyDown(void);
short CmdPeriodDown(void);             /* also needs this application in front */
short IsKeyDown(short keycode);        /* a kernel virtual key code */
short IsLeftMouseButtonDown(void);
short AnyKeyDown(void);                /* always 0 */
long CurrentOptionKeysDown(void);      /* SYSINFO_MOD_ bits ORed */

/* Strictly increasing ticks (sixtieths of a second); main thread only. */
int64_t UniqueTickCount(void);

PLIX_EXTERN_C_END

#endif
