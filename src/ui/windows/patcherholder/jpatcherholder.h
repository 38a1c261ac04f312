/*
** The patcher holder: the kernel object "jpatcherholder" (in "nobox") that a patcher view made with that
** holder class is shown in, a small modal popup on behalf of an owner view and a client object (a plug-in
** class) that decides what clicks and keys in it mean. The view makes it with the atoms (view, owner view,
** client) and talks to it only through the holder messages. Invariants: view, owner view and client are all
** objects; the window component lives from making to freeing. Main thread only (asserted).
*/
#ifndef PLIX_UI_WINDOWS_PATCHERHOLDER_JPATCHERHOLDER_H
#define PLIX_UI_WINDOWS_PATCHERHOLDER_JPATCHERHOLDER_H

#include "kernel/types.h"

class JPatcherHolderComponent;

typedef struct _jpatcherholder {
    object ph_ob;
    void *ph_obex;
    object *ph_view;                        /* the popup's patcher view; not owned */
    object *ph_ownerview;                   /* not owned */
    JPatcherHolderComponent *ph_component;  /* owned */
} t_jpatcherholder;

PLIX_EXTERN_C_BEGIN

/* Makes the class "jpatcherholder" in "nobox"; needs the kernel running. Later calls do nothing. */
void jpatcherholder_initclass(void);

PLIX_EXTERN_C_END

/* The holder's window (null for null). */
JPatcherHolderComponent *jpatcherholder_getcomponent(t_jpatcherholder *x);

#endif
