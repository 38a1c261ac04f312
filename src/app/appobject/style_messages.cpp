/*
** The application's messages on the global style: handed to the style module through the application
** object's seams (styles live in the patcher module, above this layer). Main thread.
*/
#include "app/appobject/appobject.h"

#include "kernel/symbols/atom.h"

extern "C" {

/* "setdefaultstylecolor <attribute> <value...>". */
void plix_setdefaultstylecolor(t_plix *, symbol *, long ac, atom *av)
{
    if (ac < 2 || !av || atom_gettype(av) != A_SYM)
        return;
    g_appobject_seams.style_setdefaultvalue(atom_getsym(av), ac - 1, av + 1);
}

void plix_resetdefaultstyle(t_plix *, symbol *, long, atom *)
{
    g_appobject_seams.style_resetdefault();
}

} // extern "C"
