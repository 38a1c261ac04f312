/*
** The application runner: the process's life from the early start-up to the shutdown, around a message
** loop that is either the GUI library's (a display exists) or our own headless loop (none: no window, the
** GUI library never asked for one). The kernel object "plixapplication" owns the main-thread pump; its
** "run" and "quit" give nested loops and the end of the application. Everything here runs on the main
** thread except the trigger entry points and runner_loop's post, starttimer and quit.
*/
#ifndef PLIX_SHELL_RUNNER_RUNNER_H
#define PLIX_SHELL_RUNNER_RUNNER_H

#include "shell/runner/mainpump.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The message loop the pump and "run" use. */
typedef struct runner_loop {
    void (*post)(void);            /* any thread: plixapplication's pump runs soon on the main thread */
    void (*starttimer)(long ms);   /* any thread: the pump runs once after ms */
    void (*begincontext)(void);    /* a pump run starts / ends (null: nothing) */
    void (*endcontext)(void);
    long (*dispatch)(long ms);     /* main thread: serve events for up to ms; non-zero once quitting began */
    void (*quit)(void);            /* any thread: the loop ends (the GUI library's quit) */
} runner_loop;

void runner_setloop(const runner_loop *loop);   /* copied; null: none (requests then post nothing) */
const runner_loop *runner_getloop(void);

/* ---- The application kernel object "plixapplication" ("nobox", the thing of "plixapplication") ---- */

typedef struct _plixapplication {
    object ob;
    long runDepth;           /* nesting of "run"; 0 outside */
    mainpump *eventHandler;  /* the pump, owned */
} t_plixapplication;

void plixapplication_initclass(void);
/* Makes the instance and its pump, copies "eventinterval", installs the kernel's pump entry points and
** asks for a system-queue run and then a main-thread-queue run. 0, or -1 when it could not be made. */
long plixapplication_init(void);
/* The shutdown's first step: removes the kernel's pump entry points, frees the instance and its pump. */
void plixapplication_release(void);
t_plixapplication *plixapplication_get(void);   /* null before init and after release */
long plixapplication_run(t_plixapplication *x);
long plixapplication_quit(t_plixapplication *x, long flag);
/* The host the application's pump uses (the kernel's services, the loop's post and timer). */
void plixapplication_defaulthost(mainpump_host *host);
/* Whether the loop was asked to end (by "quit" 1 or a failed start-up). */
long runner_quitrequested(void);
void runner_requestquit(void);
struct _plix;
/* The application object's quit (its seam "quit"): every window is asked to close, then the application
** ends. Main thread, from the low-priority queue. */
void runner_quitapplication(struct _plix *x, symbol *s, long ac, atom *av);

/* ---- The process ---- */

/* Early start-up (list A) and, after the loop exists, the main start-up with what the process has
** (STARTUP_NEEDS_* bits: the loop always, a display for the GUI run), the pump and the command line.
** runner_initialise answers 0, or non-zero when the main start-up failed (the loop is then asked to quit). */
void runner_earlyinitialize(long have);
long runner_initialise(int argc, const char *const *argv, long have);
/* Frees the kernel object and runs the shutdown list when the main start-up ran. */
void runner_shutdown(void);
/* The whole life on the headless loop; the process's exit status. */
int runner_main_headless(int argc, const char *const *argv);
/* The whole life on the GUI library's loop (runner_juce.cpp); the process's exit status. */
int runner_main_gui(int argc, const char *const *argv);
/* Non-zero when the process has a display to open windows on (DISPLAY or WAYLAND_DISPLAY set). */
long runner_hasdisplay(void);

/* SIGINT and SIGTERM ask the application to quit, as the "quit" message does: both are blocked on every
** thread (runner_blocksignals, first thing in the process, so that every thread inherits it) and a watcher
** thread takes them with sigwait and queues the request. Installed by the early start-up; a request before
** the main start-up ended is kept and queued at its end. Removed by the shutdown, after which a request stays
** pending: the quit is under way. Children started by the process get an empty mask back. */
void runner_blocksignals(void);
void runner_installsignals(void);
void runner_removesignals(void);

PLIX_EXTERN_C_END

#endif
