/*
** The application object's reference-page messages: "invalidaterefcache" empties the class-information
** cache; "setrefgensourcepath", "setrefgendestinationpath" and "setrefgentestpath" store the folders of
** reference generation (a folder name; none clears). A folder that is not found is refused with an error
** naming it, and the stored folder stays as it was. Main thread.
*/
#ifndef PLIX_APP_APPOBJECT_REFPAGE_MESSAGES_H
#define PLIX_APP_APPOBJECT_REFPAGE_MESSAGES_H

#include "app/appobject/appobject.h"

void plix_invalidaterefcache(t_plix *x);
void plix_setrefgensourcepath(t_plix *x, symbol *folder);
void plix_setrefgendestinationpath(t_plix *x, symbol *folder);
void plix_setrefgentestpath(t_plix *x, symbol *folder);

#endif
