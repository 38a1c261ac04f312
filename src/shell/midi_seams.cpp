/*
** The shell's half of the system MIDI seams: the quit task that frees the MIDI object, and the port menu,
** a legacy popup menu (id 19378) at the mouse, both of the window layer the devices layer lies below.
*/
#include "plix_startup.h"

#include "devices/midi/sysmidi.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/menus/sysmenu.h"
#include "ui/windows/quit/quit.h"

#include <cstring>

namespace {

long portmenu_popup(long count, symbol **items, long checked)
{
    t_jm *menu = sysmenu_new(19378, "");
    if (!menu)
        return 0;
    sysmenu_deleteallitems(menu);
    for (long i = 0; i < count; i++) {
        if (std::strcmp(items[i]->s_name, "-") == 0) {
            sysmenu_appendseparator(menu);
            continue;
        }
        sysmenu_appendrawitem(menu, items[i]->s_name);
        sysmenu_cmdid_set(menu, sysmenu_itemcount(menu), sysmenu_itemcount(menu));
    }
    sysmenu_checkitem(menu, checked, 1);
    const long chosen = sysmenu_cmdid_popup(menu, 0, 0, 0);
    sysmenu_dispose(menu);
    return chosen & 0x7fff;
}

} // namespace

extern "C" void shell_fill_midiseams(void)
{
    sysmidi_seams &s = g_sysmidi_seams;
    const sysmidi_seams &d = g_sysmidi_seams_defaults;
    if (s.quittask_install == d.quittask_install)
        s.quittask_install = [](method fn, void *arg) { (void)quittask_install(fn, arg); };
    if (s.portmenu_popup == d.portmenu_popup)
        s.portmenu_popup = portmenu_popup;
}
