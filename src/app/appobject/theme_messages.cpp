/*
** The application's messages on the named interface colours and their theme files, and the start-up of the
** themes. Theme files live in the "themes" folder inside the "interfaces" folder; without one the default
** folder is used. Main thread only (the colour table is touched there alone; "loadtheme" is deferred).
*/
#include "app/app_startup.h"
#include "app/appobject/appobject.h"

#include "files/files.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

const char *const k_default_theme = "default.plixtheme";

// The file name a theme message names: its first argument's symbol, the default for none or the empty one.
const char *theme_filename(long ac, const atom *av)
{
    symbol *s = ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
    return s && s->s_name[0] ? s->s_name : k_default_theme;
}

} // namespace

extern "C" {

short app_interfaces_folder(void)
{
    short interfaces = 0;
    return path_sysnameinpath("interfaces", &interfaces) == 0 ? interfaces : 0;
}

short app_themes_folder(void)
{
    short interfaces = app_interfaces_folder(), themes = 0;
    return interfaces && path_getpath(interfaces, "themes", &themes) == 0 ? themes : 0;
}

void app_interface_colours(void)
{
    assert(systhread_ismainthread());
    jcolor_initthemes(app_interfaces_folder());
}

/* "setcolor <id> <red> <green> <blue> <alpha>": exactly five arguments, the first a symbol. */
void plix_setcolor(t_plix *, symbol *, long ac, atom *av)
{
    if (ac != 5 || !av || atom_gettype(av) != A_SYM)
        return;
    t_jrgba c = {0, 0, 0, 1};
    atoms_to_jrgba(4, av + 1, &c);
    jcolor_setcolor(atom_getsym(av), &c, nullptr);
}

/* "savetheme [name]": the colours and the box styles' defaults. */
void plix_savetheme(t_plix *x, symbol *, long ac, atom *av)
{
    const char *name = theme_filename(ac, av);
    if (t_plixerr err = jcolor_savetheme(name, app_themes_folder(), JCOLOR_THEME_STYLES))
        object_error(&x->p_ob, "savetheme: can't write %s (error %ld)", name, (long)err);
}

/* "loadtheme [name]": then every window is refreshed, whether the file was read or not. */
void plix_loadtheme(t_plix *x, symbol *, long ac, atom *av)
{
    const char *name = theme_filename(ac, av);
    if (t_plixerr err = jcolor_loadtheme(name, app_themes_folder(), JCOLOR_THEME_STYLES))
        object_error(&x->p_ob, "loadtheme: can't read %s (error %ld)", name, (long)err);
    object_method(x, csym_refresh);
}

} // extern "C"
