/*
** The console preferences (category "Console"): the standalone window's place, the console font, the drain's
** chunk and the queue's size. Each is an attribute of the application object whose accessors read and set
** the console's process-wide settings (console/consolesettings.h); a refused value answers -1.
*/
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/console/plixwindowcontroller_private.h"

#include "app/prefs/prefs.h"
#include "console/consolesettings.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

// Starts from the saved place and, when a standalone window with a patcher and a view is open,
// overwrites it with the view's own rect, so the live position wins over the stored one. With no
// such window the saved four numbers are the answer.
t_plixerr prefs_getrect(void *, void *, long *ac, atom **av)
{
    double r[4];
    consolesettings_getrect(r);
    t_plixwindowcontroller *s = plixwindowcontroller_standalone();
    if (s && s->c_patcher && s->c_windowview)
        object_attr_getdouble_array(s->c_windowview, csym_rect, 4, r);
    return atom_answer_floats(ac, av, 4, r);
}

// Stores the place in the settings and leaves an open window where it is. Fewer than four atoms
// are refused before any is read; atoms past the fourth are ignored.
t_plixerr prefs_setrect(void *, void *, long ac, atom *av)
{
    if (ac < 4 || !av)
        return PLIX_ERR_GENERIC;
    double r[4];
    for (int i = 0; i < 4; i++)
        r[i] = atom_getfloat(av + i);
    consolesettings_setrect(r);
    return PLIX_ERR_NONE;
}

t_plixerr get_fontname(void *, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, consolesettings_fontname());
}

t_plixerr set_fontname(void *, void *, long ac, atom *av)
{
    // The type is tested before atom_getsym, so only a symbol atom reaches the settings.
    if (ac > 0 && av && atom_gettype(av) == A_SYM)
        consolesettings_setfontname(atom_getsym(av));
    return PLIX_ERR_NONE;
}

t_plixerr get_fontsize(void *, void *, long *ac, atom **av)
{
    // The answer is a whole number, although set_fontsize hands the settings a float: a held size
    // of 12.5 would read as 12.
    return atom_answer_long(ac, av, (t_atom_long)consolesettings_fontsize());
}

t_plixerr set_fontsize(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // The settings' own result is passed back, so whether a size is accepted is decided there;
    // here only a missing argument is refused. The two size setters below work the same way.
    return consolesettings_setfontsize(atom_getfloat(av));
}

t_plixerr get_dequeuesize(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, consolesettings_chunksize());
}

t_plixerr set_dequeuesize(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    return consolesettings_setchunksize((long)atom_getlong(av));
}

t_plixerr get_queuesize(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, consolesettings_queuesize());
}

t_plixerr set_queuesize(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    return consolesettings_setqueuesize((long)atom_getlong(av));
}

} // namespace

// Ties each preference name to its getter and setter above. The type given here should agree with
// what the getter answers.
void plixwindowcontroller_defineprefs(void)
{
    // The place is the one preference defined with the invisible flag; the other four pass 0.
    preferences_define("plixwindow_rect", "atom", "Plix Console Location", "rect", "Console", 0,
                       PLIX_METHOD(prefs_getrect), PLIX_METHOD(prefs_setrect), PREFERENCES_FLAG_INVISIBLE);
    preferences_define("plixwindow_fontname", "symbol", "Plix Console Font Name", "font", "Console", 0,
                       PLIX_METHOD(get_fontname), PLIX_METHOD(set_fontname), 0);
    preferences_define("plixwindow_fontsize", "long", "Plix Console Font Size", nullptr, "Console", 0,
                       PLIX_METHOD(get_fontsize), PLIX_METHOD(set_fontsize), 0);
    preferences_define("plixwindow_dequeuesize", "long", "Plix Console Dequeue Chunk Size", nullptr, "Console", 0,
                       PLIX_METHOD(get_dequeuesize), PLIX_METHOD(set_dequeuesize), 0);
    preferences_define("plixwindow_queuesize", "long", "Plix Console Queue Size", nullptr, "Console", 0,
                       PLIX_METHOD(get_queuesize), PLIX_METHOD(set_queuesize), 0);
}
