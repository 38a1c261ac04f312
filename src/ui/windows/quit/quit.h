/*
** Quitting: the quit tasks (callbacks run once at shutdown, newest first), the quit request that closes
** every window first and asks for each dirty document, and marking every document clean. Invariants: the
** task list is a singly linked list headed by the newest record and empty after quittask_exec; a quit never
** nests (a second request while one is being decided answers 0, never a success it cannot know). Main thread.
*/
#ifndef PLIX_UI_WINDOWS_QUIT_QUIT_H
#define PLIX_UI_WINDOWS_QUIT_QUIT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _quittask {
    struct _quittask *next;
    method fn;   /* called with arg */
    void *arg;
} t_quittask;

/* Set once quitting goes ahead. */
extern char g_plix_quit;

t_quittask *quittask_install(method fn, void *arg);   /* at the head; null when memory runs out */
void quittask_remove(method fn);                       /* the newest record with fn */
void quittask_remove2(method fn, void *arg);           /* the newest record with fn and arg */
void quittask_exec(void);                              /* runs and frees every task, newest first */
/* Makes head the list and answers the list it replaces (tests run their own tasks apart from the
   system's, then put those back). */
t_quittask *quittask_swap(t_quittask *head);

/* Asks to quit: every window is closed (a dirty document asks first); non-zero when quitting goes ahead,
   0 when a window refused, the user cancelled, the debugger holds execution, or a quit is already being
   decided (its own caller learns the outcome). */
long wind_quit(void);
/* Marks the patcher of every window's owner clean. */
void wind_allclean(void);
/* Marks the owner's patcher clean; nothing for a null owner or one without a patcher. */
void wind_clean(object *owner);

PLIX_EXTERN_C_END

#endif
