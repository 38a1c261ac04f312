/*
** The workspace store: one dictionary per name that patchers keep their window state in, for the life of
** the process, and a snapshot of that data taken while quitting may still be cancelled. One global
** instance of the "nobox" class "plixworkspace", held by reference on the application object under
** "workspace". The store owns the dictionaries handed to it. Main thread only.
*/
#ifndef PLIX_APP_WORKSPACE_WORKSPACE_H
#define PLIX_APP_WORKSPACE_WORKSPACE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _linklist;
struct _qelem;

typedef struct _plixworkspace {
    object w_ob;
    struct _dictionary *w_data;     /* name keys to the stored dictionaries */
    struct _linklist *w_clients;    /* never holds anything: clients are not recorded */
    struct _linklist *w_others;     /* likewise empty */
    struct _qelem *w_qelem;         /* set on every change; its task does nothing */
    int32_t w_restorecount;         /* nesting of restores in progress */
    char w_restore;                 /* never set: always 0 */
    char w_mightquit;               /* quitting may happen */
    struct _dictionary *w_snapshot; /* deep copy of w_data while quitting may happen, else null */
} t_plixworkspace;

/* What the store needs of the application's shut-down. Empty: no quit task is installed, and the store
   lives until the process ends. */
typedef struct plixworkspace_appseams {
    void (*quittask_install)(method fn, void *arg); /* quittask_install: run at quit, newest first */
} plixworkspace_appseams;
extern plixworkspace_appseams g_plixworkspace_appseams;

/* --- The global instance --- */
long plixworkspace_initclass(void);             /* the class once, and the quit task; 0 */
t_plixworkspace *plixworkspace_getglobal(void); /* made on first use; null only when memory runs out */
void plixworkspace_shutdown(void);              /* quit task: frees the global instance and forgets it */

/* --- Data: answers are 0, or -1 for a missing workspace, name or dictionary --- */
/* Stores the dictionary (the store takes it over) under the name, replacing and freeing an earlier one;
   storing the dictionary already held under the name changes nothing. -1 when it is not a dictionary. */
t_plixerr plixworkspace_adddata(t_plixworkspace *x, symbol *name, struct _dictionary *d);
/* *d becomes the stored dictionary (still the store's), or null with -1 when there is none. */
t_plixerr plixworkspace_getdata(t_plixworkspace *x, symbol *name, struct _dictionary **d);
t_plixerr plixworkspace_removedata(t_plixworkspace *x, symbol *name); /* frees the stored dictionary */

/* --- Restores in progress --- */
/* Non-zero: one restore more; 0: one fewer, never below none. */
void plixworkspace_set_inside_restore(t_plixworkspace *x, long flag);
long plixworkspace_inside_restore(t_plixworkspace *x, char *flag); /* 1 while a restore is nested */

/* --- Quit stages --- */
void plixworkspace_notifymightquit(t_plixworkspace *x);     /* keeps a fresh snapshot of the data */
void plixworkspace_notifywillquit(t_plixworkspace *x);      /* writes (nothing) and drops the snapshot */
void plixworkspace_notifyquitcancelled(t_plixworkspace *x); /* drops the snapshot */
t_plixerr plixworkspace_writetodisk(t_plixworkspace *x);    /* no workspace file exists: always -1 */

/* --- Clients: not recorded, so none is ever found --- */
long plixworkspace_hasclient(t_plixworkspace *x, object *client);
t_plixerr plixworkspace_addclient(t_plixworkspace *x, object *client);
void plixworkspace_removeclient(t_plixworkspace *x, object *client);
void plixworkspace_removeclient_sync(t_plixworkspace *x, object *client);
void plixworkspace_notifychange(t_plixworkspace *x, object *client);

PLIX_EXTERN_C_END

#endif
