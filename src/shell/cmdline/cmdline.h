/*
** The command line and the file-open requests: each argument is trimmed and unquoted; "/sms" or an
** argument of the form "xvt_<number>" stops the processing; arguments beginning with "-" are skipped; every
** other one is opened as a full path name by the drop loader (a relative name is taken from the current
** folder), and one that names no file is written to the system log. Every name that opens nothing also gets
** one console line naming it and the reason. Requests of a second launch (handover.h) take the same road.
** Main thread.
*/
#ifndef PLIX_SHELL_CMDLINE_CMDLINE_H
#define PLIX_SHELL_CMDLINE_CMDLINE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* What processing needs; the application's is cmdline_defaulthost(). */
typedef struct cmdline_host {
    void *ctx;
    short (*frompathname)(void *ctx, const char *name, short *path, char *filename); /* 0 when found */
    short (*dropload)(void *ctx, const char *name, short path);    /* non-zero: something opened */
    void (*cancelwelcome)(void *ctx);                               /* may be null */
    void (*log)(void *ctx, const char *line);                       /* the system log */
    /* Why a full name cannot be opened before the loader is asked (not found, unreadable, not a regular
    ** file, empty), or null when it may be tried; may be null (every name is tried). */
    const char *(*refusal)(void *ctx, const char *name);
    /* The console line for a name that opened nothing, with the reason; may be null. */
    void (*report)(void *ctx, const char *name, const char *reason);
} cmdline_host;

const cmdline_host *cmdline_defaulthost(void);

/* Processes the arguments in order; answers how many were opened. */
long cmdline_process(const char *const *args, long count, const cmdline_host *host);
/* One argument as processing sees it: trimmed and one pair of enclosing quotes removed (out holds at least
** strlen(arg) + 1 bytes). */
void cmdline_unquote(const char *arg, char *out);

/* Splits a file-open request's text at white space, a double-quoted stretch counting as one token (quotes
** kept). *tokens gets a block of count strings; free it with cmdline_freetokens. Answers the count. */
long cmdline_split(const char *text, char ***tokens);
void cmdline_freetokens(char **tokens, long count);

/* The arguments joined with single blanks, kept for the life of the process; null when there were none. */
extern char *g_plixapp_commandline;
void cmdline_keep(const char *const *args, long count);

/* The usage the launch prints for -h, --help and an option it does not know. */
extern const char *const g_cmdline_usage;
/* The launch's options (argv[1..]): 0 when every option is known; 1 when help was asked for; -1 when one is
** not known (*bad gets it). Options after a stop rule belong to whoever reads them. */
long cmdline_checkoptions(const char *const *args, long count, const char **bad);

/* Why the default host refuses a full name before the loader is asked, or null (see cmdline_host). */
const char *cmdline_refusal(const char *name);

/* The running application's entry points (main thread): the launch's arguments and a later request. */
void plixapp_processcommandline(const char *const *args, long count);
/* As plixapp_processcommandline, handing each console line about a name that opened nothing to collect as
** well (may be null); answers how many opened. */
long plixapp_opencommandline(const char *const *args, long count, void (*collect)(void *ctx, const char *line),
                             void *ctx);
void plixapp_anotherinstancestarted(const char *text);
void plix_cancelwelcome(void);  /* would cancel a welcome window: there is none */

PLIX_EXTERN_C_END

#endif
