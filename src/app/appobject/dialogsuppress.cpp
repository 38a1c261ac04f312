/*
** The dialog-suppression switch (see dialogsuppress.h). It lives with the application object, below the
** windows that read it, so that the message setting it needs nothing above this layer.
*/
#include "app/appobject/dialogsuppress.h"

t_atom_long g_plix_testing_dialogsuppress = 0;

void plix_testing_dialogsuppress(struct _plix *, t_atom_long n)
{
    g_plix_testing_dialogsuppress = n;
}
