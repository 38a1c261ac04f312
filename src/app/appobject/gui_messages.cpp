/*
** The application object's GUI-library settings and the about box (see gui_messages.h). Main thread: the table defers them.
*/
#include "app/appobject/gui_messages.h"

#include "kernel/services/post.h"

PLIX_EXTERN_C_BEGIN

void plix_set_maxdeferredpaintrects(t_plix *, t_atom_long count)
{
    post("Zod of %d paint rectangles will be deferred", (int)count);
    g_appobject_seams.set_maxdeferredpaintrects((long)count);
}

void plix_about(t_plix *, symbol *, long, atom *)
{
    g_appobject_seams.about_show();
}

PLIX_EXTERN_C_END
