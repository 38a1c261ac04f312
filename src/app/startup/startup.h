/*
** The application's start-up and shutdown lists. Three lists name every step in its order: the early
** start-up (before the message loop exists), the main start-up, and the shutdown. A step of a subsystem
** that is not built yet is a named seam: one member of startup_seams, filled by its owner later; an empty
** seam is a step that does nothing. Steps run on the main thread. A step that fails stops the start-up: it
** is reported with its name, and the shutdown steps of what had started run, so the process is never left
** half started.
*/
#ifndef PLIX_APP_STARTUP_STARTUP_H
#define PLIX_APP_STARTUP_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* ---- Steps and lists ---- */

typedef struct startup_step {
    const char *name;     /* the call's name, as reports and traces show it */
    long (*fn)(void);     /* 0 when done; non-zero: failed */
    const char *needs;    /* shutdown steps only: the start-up step whose work this undoes (null: always) */
} startup_step;

enum { STARTUP_LIST_EARLY = 0, STARTUP_LIST_MAIN = 1, STARTUP_LIST_SHUTDOWN = 2 };

const startup_step *startup_list(long which, long *count);

/* Runs steps in order until one fails; each name is added to `ran` (a set kept by the caller, may be null)
** before it runs. Answers the failed step's index, or -1 when all ran. */
typedef struct startup_ran startup_ran;
startup_ran *startup_ran_new(void);
void startup_ran_free(startup_ran *r);
long startup_ran_has(const startup_ran *r, const char *name);
long startup_runsteps(const startup_step *steps, long count, startup_ran *ran);
/* Runs the shutdown steps whose `needs` step is in `ran` (all when ran is null), in order. */
void startup_runshutdown(const startup_step *steps, long count, const startup_ran *ran);

/* Observer of every step run (list, name), for traces and tests; null: none. */
typedef void (*startup_observer)(long list, const char *name);
void startup_setobserver(startup_observer fn);

/* ---- The lists as the application runs them ---- */

void plix_early_startup(void);    /* list A; a failure is reported and remembered */
long plix_mainstartup(void);      /* list B: 0, or -1 when a step (or list A) failed; the shutdown of what
                                     started has then run already */
void plix_startup_phase2(void);   /* queued once with defer_low when start-up is complete */
void plix_shutdown(void);         /* list C for what started */

/* ---- Globals of the start-up ---- */

extern char g_plix_safemode;      /* Shift, Option and Control held at launch: packages skipped */
extern char g_plix_singleplay;    /* a standalone carrying its own collective */
extern long g_plug_audiooptions, g_plug_midioptions;
extern void *g_plug_extraoptions;

void detect_safemode(void);       /* reads the modifier keys through the kernel's input state */
/* The locale: "en_US.UTF-8" when installed, else "C.UTF-8" (said once); LANG removed first. The name set. */
const char *startup_setlocale(void);
short get_plixversion(void);      /* packs the project's version (fields added) into g_plix_version */

/* ---- The start-up folder loader ---- */
void startup_load(const char *foldername);
void startup_load_from_packages(const char *foldername);
void startup_doload(short path);
long startup_load_one(t_fourcc type, const char *name, short path);
/* The same walks handing each entry to fn instead of startup_load_one. */
typedef long (*startup_loadfn)(t_fourcc type, const char *name, short path);
void startup_doload_with(short path, startup_loadfn fn);
void startup_load_from_packages_with(const char *foldername, startup_loadfn fn);
void ad_load(void);               /* the audio library: absent on this system, which is posted */

/* ---- Seams: steps of subsystems that are not built yet (all in this one record) ---- */

typedef struct startup_seams {
    /* early start-up */
    void (*machoglue_init)(void);            /* the stub library's interface tables */
    void (*filepreferences_initclass)(void); /* the file-preferences window classes */
    void (*msg_stack_init)(void);            /* the debugger's message-stack classes */
    void (*translation_init)(void);          /* installed translations, current language */
    void (*translation_initpaths)(void);     /* localised folders of the search path */
    /* main start-up */
    void (*xpcoll_init)(void);               /* collectives */
    void (*fontinfo_init)(void);
    void (*fontmap_init)(void);
    void (*plixpcre_init)(void);             /* the regular-expression class */
    void (*plixprivatefonts_init)(void);
    void (*fileutils_init)(void);            /* remembered dialog folders */
    void (*boxcolor_init)(void);             /* legacy box colours */
    void (*key_initclass)(void);
    void (*keyup_initclass)(void);
    void (*packages_startup)(void);          /* pending installs, package roots */
    void (*db_init)(void);                   /* the database client */
    void (*interface_init)(void);            /* the command interface and menus */
    void (*bitwrap_init)(void);              /* image-resampling kernels */
    void (*translation_getpreferredlanguage)(char **code, char **name); /* texts the caller frees */
    void (*ui_startup)(void);                /* the window layer: the menu objects' class */
    /* the sub-folders of that name of every enabled package, in package order, as path ids in a block the
    ** caller frees (std::free); answers their count. Empty: no packages. */
    long (*packages_subfolders)(const char *name, short **paths);
    /* pump */
    void (*jmenu_startup)(void);             /* the menu bar, at the first pump run */
    void (*fontpanel_refresh)(void);
    /* shutdown */
    void (*unibrowser_communicator_shutdown)(void);
    void (*swatches_shutdown)(void);
    void (*fontpanel_shutdown)(void);
    void (*fileutils_saveprefs)(void);
    void (*userhistory_save)(void);
    void (*jwind_close_temporaries)(void);
    void (*quittask_exec)(void);
    void (*plixwindow_shutdown)(void);       /* the console */
    void (*patcherview_uninitjuce)(void);
    void (*bitwrap_quit)(void);
    void (*machoglue_close)(void);           /* unloads the stub library */
    /* the process came to the front (1) or went behind (0) */
    void (*jwind_notifyprocessactive)(long active);
    /* quit: every window is asked to close; 0 when all agreed (empty: no windows, all agree) */
    long (*wind_closeall)(void);
} startup_seams;
extern startup_seams g_startup_seams;

/* The seam table: each seam's name and whether its owner has filled it, for reports and tests. */
typedef struct startup_seamentry {
    const char *name;
    long (*filled)(void);
} startup_seamentry;
const startup_seamentry *startup_seamtable(long *count);

PLIX_EXTERN_C_END

#endif
