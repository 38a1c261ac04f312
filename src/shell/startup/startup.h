/*
** The whole system's start-up and shutdown lists, which the application, the tests and the benchmarks all
** run. Three lists name every step in its order: the early start-up (before the message loop exists), the
** main start-up, and the shutdown. A start-up step calls the functions of the layers directly; only a step
** of a subsystem that is not built yet goes through its member of startup_seams, which does nothing (or
** says so) until that subsystem exists. A column marks the steps that need a display or the application's
** message loop: a run without them (a test, a benchmark, the application without a display) skips those
** steps. Steps run on the main thread. A step that fails stops the start-up: it is reported with its name,
** and the shutdown steps of what had started run, so the process is never left half started. Every shutdown
** step undoes one start-up step and runs only when that step ran, so shutting down twice, or without a
** start, does nothing.
*/
#ifndef PLIX_SHELL_STARTUP_STARTUP_H
#define PLIX_SHELL_STARTUP_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* ---- Steps and lists ---- */

typedef struct startup_step {
    const char *name;     /* the call's name, as reports and traces show it */
    long (*fn)(void);     /* 0 when done; non-zero: failed */
    const char *needs;    /* shutdown steps only: the start-up step whose work this undoes */
    long requires;        /* start-up steps only: STARTUP_NEEDS_* bits; a run without them skips the step */
} startup_step;

enum { STARTUP_LIST_EARLY = 0, STARTUP_LIST_MAIN = 1, STARTUP_LIST_SHUTDOWN = 2 };
/* What a start-up step may need beyond the process itself: a display (the GUI library's desktop), or the
** application's message loop, whose pump serves what the step starts (the scheduler's timer thread). */
enum { STARTUP_NEEDS_DISPLAY = 1, STARTUP_NEEDS_LOOP = 2 };

const startup_step *startup_list(long which, long *count);

/* Runs steps in order until one fails, skipping those whose `requires` bits are not all in `have`; each
** name run is added to `ran` (a set kept by the caller, may be null) before it runs. Answers the failed
** step's index, or -1 when all ran. */
typedef struct startup_ran startup_ran;
startup_ran *startup_ran_new(void);
void startup_ran_free(startup_ran *r);
long startup_ran_has(const startup_ran *r, const char *name);
long startup_runsteps(const startup_step *steps, long count, startup_ran *ran, long have);
/* Runs the shutdown steps whose `needs` step is in `ran` (all when ran is null), in order; each runs once
** (it leaves `ran`'s step behind it). */
void startup_runshutdown(const startup_step *steps, long count, startup_ran *ran);

/* Observer of every step run (list, name), for traces and tests; null: none. */
typedef void (*startup_observer)(long list, const char *name);
void startup_setobserver(startup_observer fn);

/* ---- The lists as the application runs them ---- */

void plix_early_startup(void);    /* list A; a failure is reported and remembered */
void plix_early_startup_having(long have);   /* the same, with what the process has (STARTUP_NEEDS_* bits) */
/* List B with what the process has (STARTUP_NEEDS_* bits): 0, or -1 when a step (or list A) failed; the
** shutdown of what started has then run already. In debug and sanitized builds its last step stops the
** process when a linked provider left a seam slot at its default (plix_check_seams). */
long plix_mainstartup(long have);
void plix_startup_phase2(void);   /* queued once with defer_low when start-up is complete */
/* The function the second phase calls once what a crash left is restored (or refused), so that a window
** opened for want of any other comes after the restored ones; called at once when the phase ran already. */
void plix_startup_afterrecovery(void (*fn)(void));
void plix_shutdown(void);         /* list C for what started; nothing when nothing started or it ran */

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

/* ---- Seams: the steps of subsystems that are not built yet (all in this one record) ---- */

/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct startup_seams {
    /* the sub-folders of that name of every enabled package, in package order, as path ids in a block the caller
       frees (std::free); answers their count. Empty: no packages. (tests may replace it) */
    long (*packages_subfolders)(const char *name, short **paths);
} startup_seams;
extern const startup_seams g_startup_seams_defaults;
extern startup_seams g_startup_seams;

/* The sub-folders of that name of every enabled package, in package order, as path ids in a block the caller
** frees (std::free); answers their count. The package start-up folders load through it (a hook). */
long startup_packagesubfolders(const char *name, short **paths);

PLIX_EXTERN_C_END

#endif
