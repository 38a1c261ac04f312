/*
** The plug-in calls for desktop UI windows (see jdesktopui.h): null windows and rectangles stop here, the
** rest goes to the user interface through g_desktopui_seams. Invariant: no slot sees a null window or a
** null rectangle, and jdesktopui_getrect's out rectangle is cleared before the slot fills it.
*/
#include "kernel/system/jdesktopui.h"

#include "kernel/system/jinput.h"

#include <cstring>

extern "C" {

t_jdesktopui *jdesktopui_new(struct object *owner, long flags, const struct _rect *rect)
{
    if (!rect)
        return nullptr;
    return g_desktopui_seams.make(owner, flags, rect);
}

void jdesktopui_destroy(t_jdesktopui *x)
{
    if (x)
        g_desktopui_seams.destroy(x);
}

void jdesktopui_setvisible(t_jdesktopui *x, long visible)
{
    if (x)
        g_desktopui_seams.setvisible(x, visible);
}

void jdesktopui_setalwaysontop(t_jdesktopui *x, long ontop)
{
    if (x)
        g_desktopui_seams.setalwaysontop(x, ontop);
}

void jdesktopui_setrect(t_jdesktopui *x, const struct _rect *rect)
{
    if (x && rect)
        g_desktopui_seams.setrect(x, rect);
}

void jdesktopui_setposition(t_jdesktopui *x, double left, double top)
{
    if (x)
        g_desktopui_seams.setposition(x, left, top);
}

void jdesktopui_getrect(t_jdesktopui *x, struct _rect *rect)
{
    if (!rect)
        return;
    std::memset(rect, 0, PLIX_RECT_BYTES);
    if (x)
        g_desktopui_seams.getrect(x, rect);
}

void jdesktopui_setfadetimes(t_jdesktopui *x, long fadein, long fadeout)
{
    if (x)
        g_desktopui_seams.setfadetimes(x, fadein, fadeout);
}

struct _jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *x)
{
    return x ? g_desktopui_seams.get_jgraphics(x) : nullptr;
}

void jdesktopui_redraw(t_jdesktopui *x)
{
    if (x)
        g_desktopui_seams.redraw(x);
}

void jdesktopui_redrawrect(t_jdesktopui *x, const struct _rect *rect)
{
    if (x && rect)
        g_desktopui_seams.redrawrect(x, rect);
}

} // extern "C"
