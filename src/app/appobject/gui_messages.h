/*
** The application object's messages that set the GUI library's process-wide settings. They reach the
** interface through the application object's seams, so a process without the interface changes nothing.
*/
#ifndef PLIX_APP_APPOBJECT_GUI_MESSAGES_H
#define PLIX_APP_APPOBJECT_GUI_MESSAGES_H

#include "app/appobject/appobject.h"

PLIX_EXTERN_C_BEGIN

/* "setmaxdeferredpaintrects" n: posts the new limit and hands it to the interface. */
void plix_set_maxdeferredpaintrects(t_plix *x, t_atom_long count);

/* "about": shows the about box. */
void plix_about(t_plix *x, symbol *s, long ac, atom *av);

PLIX_EXTERN_C_END

#endif
