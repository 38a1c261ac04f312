/*
** The magnifier: the kernel object "magnifier" (in "nobox"), one per run, that owns the round lens
** (PatcherMagnifierComponent) floating above every window and showing a second, working view of the patcher
** under the pointer at twice its size. Its attributes "patcherview" (the view magnified) and
** "floatingpatcherview" (the lens's own view) are listened to: their setters detach from the old view and
** attach to the new one, so the magnifier hears both views' notices. Invariants: the instance and its
** component live from the first toggle to the quit task; while a floating view exists both attributes are
** set, and both are null otherwise. Main thread only (asserted).
*/
#ifndef PLIX_UI_WINDOWS_MAGNIFIER_MAGNIFIER_H
#define PLIX_UI_WINDOWS_MAGNIFIER_MAGNIFIER_H

#include "kernel/types.h"

class PatcherMagnifierComponent;

typedef struct _magnifier {
    object m_ob;
    PatcherMagnifierComponent *m_component; /* owned */
    object *m_patcherview;                  /* the source view; not owned */
    object *m_floatingpatcherview;          /* the lens's view; owned by the component */
} t_magnifier;

PLIX_EXTERN_C_BEGIN

/* Shows the lens, or hides it when it is shown: the application object's "magnifier". The first call makes
   the class and the instance, resets the remembered lens position and installs the quit task that frees it. */
void magnifier_toggle(void);

/* The quit task's work: frees the instance and its lens (a later toggle makes them anew). */
void magnifier_quit(void);

/* Fills the application object's seam for "magnifier". */
void magnifier_fillseams(void);

PLIX_EXTERN_C_END

/* The run's lens (null before the first toggle and after the quit task). */
PatcherMagnifierComponent *magnifier_getcomponent(void);

/* The run's magnifier object (null before the first toggle and after the quit task). */
t_magnifier *magnifier_getinstance(void);

#endif
