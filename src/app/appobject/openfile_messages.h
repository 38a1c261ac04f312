/*
** The application object's scripting face of documents: "openfile" binds an opened document to a symbol of
** the caller's choosing, "openfilefront" opens once and fronts on later calls, "notify" hears those patchers
** go, and the URL, reference-bar and file-manager messages. A binding or an open-front entry never outlives
** its patcher: the application object watches each one and forgets it as it is freed. Main thread.
*/
#ifndef PLIX_APP_APPOBJECT_OPENFILE_MESSAGES_H
#define PLIX_APP_APPOBJECT_OPENFILE_MESSAGES_H

#include "app/appobject/appobject.h"

PLIX_EXTERN_C_BEGIN

void plix_openfile(t_plix *x, symbol *bind, symbol *name, t_atom_long path);
void plix_openfilefront(t_plix *x, symbol *bind, symbol *name, t_atom_long path);
void *plix_notify(t_plix *x, symbol *s, symbol *msg, void *sender, void *data);
void plix_launchbrowser(t_plix *x, symbol *s, long ac, atom *av);
void plix_openrefbar(t_plix *x, symbol *topic);
void plix_reveal_file(t_plix *x, symbol *name);
void plix_reveal_resources(t_plix *x, symbol *s, long ac, atom *av);
/* "tinge" and "showtinge" (open-front name, box names ...): the boxes of those scripting names in the patcher
   opened under that name are shown, "showtinge" opening its window when needed, "tinge" only where it is
   already shown. Unknown names are skipped; nothing without the name or a box. */
void plix_tinge(t_plix *x, symbol *s, long ac, atom *av);

/* The patcher opened under an open-front name, or null. */
object *plix_openfront_lookup(symbol *name);

PLIX_EXTERN_C_END

#endif
