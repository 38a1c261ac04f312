/*
** The application object's messages on the whole interface's display: the refresh of every window, the mouse
** cursor and pointer, the menu bars, and the retired repaint switches. Windows, cursor and menu bars are the
** window layer's, reached through the object's seams. Main thread ("refresh" is deferred there by the table).
** The cursor flag is a flag, not a count: however often "hidecursor" came, one "showcursor" shows it again.
*/
#include "app/appobject/display_messages.h"

#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/boxcolors.h"
#include "graphics/drawing/jdraw.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/system/jinput.h"

#include <cstdint>

namespace {

// Bit 0: the application hid the cursor.
long s_display_cursorflag = 0;

} // namespace

extern "C" {

char g_plix_nostatusitem = 0;
int32_t g_plix_defaultscrollbarwidth = 10;
char g_plix_showstylemap = 0;

long plix_cursorhidden(void) { return s_display_cursorflag & 1; }

void plix_refresh(t_plix *) { g_appobject_seams.windows_refreshall(); }

void plix_hidecursor(t_plix *)
{
    if (s_display_cursorflag & 1)
        return;
    s_display_cursorflag |= 1;
    g_appobject_seams.cursor_show(0);
}

void plix_showcursor(t_plix *)
{
    if (!(s_display_cursorflag & 1))
        return;
    s_display_cursorflag &= ~1L;
    g_appobject_seams.cursor_show(1);
}

void plix_pupdate(t_plix *, t_atom_long x, t_atom_long y) { jmouse_setposition_global((int)x, (int)y); }

/* "movecursor [x] [y]": the point travels packed, x in the upper and y in the lower 16 bits, both signed. */
void plix_movecursor(t_plix *, t_atom_long x, t_atom_long y)
{
    const uint32_t packed = ((uint32_t)(uint16_t)x << 16) | (uint16_t)y;
    jmouse_setposition_global((int16_t)(uint16_t)(packed >> 16), (int16_t)(uint16_t)(packed & 0xffff));
}

/* 8-bit components are stored shifted into the high byte, as the table's file gives them back. */
void plix_boxcolor(t_plix *, t_atom_long index, t_atom_long r, t_atom_long g, t_atom_long b, t_atom_long save)
{
    if (index < 1 || index > 15)
        return;
    const unsigned short rgb[3] = {static_cast<unsigned short>((r & 0xff) << 8),
                                   static_cast<unsigned short>((g & 0xff) << 8),
                                   static_cast<unsigned short>((b & 0xff) << 8)};
    boxcolor_setcolor(static_cast<long>(index), rgb, static_cast<long>(save));
}

void plix_getboxcolor(t_plix *, t_atom_long index, symbol *reply)
{
    if (index < 0 || index > 15)
        return;
    unsigned short rgb[3] = {0, 0, 0};
    if (box_getcolor(nullptr, static_cast<long>(index), rgb) != 0)
        return;
    atom av[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(&av[i], rgb[i] >> 8);
    plix_reply(reply, csym_list, 3, av);
}

void plix_hidemenubar(t_plix *) { g_appobject_seams.menubars_show(0); }
void plix_showmenubar(t_plix *) { g_appobject_seams.menubars_show(1); }

void plix_plixinwmenu(t_plix *, t_atom_long n) { g_plix_nostatusitem = n == 0 ? 1 : 0; }

void plix_updateclippings(t_plix *) { g_appobject_seams.menu_refreshcommand(csym_pastefrom); }

void plix_debugrepaints(t_plix *x, t_atom_long)
{
    object_error(&x->p_ob, "debugrepaints message is no longer supported!");
}

void plix_coalescerepaintrectangles(t_plix *x, t_atom_long)
{
    object_error(&x->p_ob, "coalescerepaintrectangles message is no longer supported!");
}

void plix_triggerrepaintsfrommainthread(t_plix *x, t_atom_long)
{
    object_error(&x->p_ob, "triggerrepaintsfrommainthread message is no longer supported!");
}

void plix_setscrollmultiplier(t_plix *, double f) { jgraphics_setscrollmultiplier(f); }

// Accepted for old documents; there is no edit-menu status to report here.
void plix_editmenustatus(t_plix *) {}

void plix_setdefaultscrollbarwidth(t_plix *, t_atom_long n) { g_plix_defaultscrollbarwidth = (int32_t)n; }

void plix_showstylemap(t_plix *, t_atom_long n) { g_plix_showstylemap = n != 0 ? 1 : 0; }

// The skins menu asks for its files; skins are listed elsewhere, so this answers nothing and changes nothing.
void *plix_listskinfiles(t_plix *, void *, void *) { return nullptr; }

} // extern "C"
