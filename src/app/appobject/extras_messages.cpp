/*
** The application object's Extras messages: the two Extras commands list their folders into menus and open
** the chosen patcher, by menu id or by file name, and "refreshmenu" regenerates one command's entries. The
** menus themselves live in the window layer, reached through the object's seams.
*/
#include "app/appobject/appobject.h"

#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"

extern "C" {

t_plixerr plix_extra(t_plix *x, symbol *s, long ac, atom *av, atom *rv)
{
    // From a menu: (item text, menu id, ...); typed by hand: the menu id alone.
    const atom *id = ac >= 2 && atom_gettype(av) == A_SYM ? av + 1 : ac >= 1 ? av : nullptr;
    if (!id || (atom_gettype(id) != A_LONG && atom_gettype(id) != A_FLOAT)) {
        object_error(reinterpret_cast<object *>(x), "%s: needs the menu id of an Extras entry", s->s_name);
        return PLIX_ERR_GENERIC;
    }
    g_appobject_seams.extras_open((long)atom_getlong(id), s == psym_extrapackage ? 1 : 0);
    if (rv)
        atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

void plix_extrabyname(t_plix *, symbol *, long ac, atom *av)
{
    if (ac >= 1 && atom_gettype(av) == A_SYM)
        g_appobject_seams.extras_fromname(atom_getsym(av));
}

void *plix_listextras(t_plix *, void *menu, void *command)
{
    g_appobject_seams.extras_enumerate(menu, command, 0);
    return nullptr;
}

void *plix_listextras_packages(t_plix *, void *menu, void *command)
{
    g_appobject_seams.extras_enumerate(menu, command, 1);
    return nullptr;
}

void *plix_refreshmenu(t_plix *, symbol *command)
{
    if (command)
        g_appobject_seams.menu_refreshcommand(command);
    return nullptr;
}

} // extern "C"
