/*
** The plug-in calls for mouse, displays and keyboard (see jinput.h): argument checks here, the answers from
** the user interface through g_input_seams. Invariant: an out rectangle is cleared before any slot sees it,
** and a display slot only ever sees an index in range.
*/
#include "kernel/system/jinput.h"

#include "kernel/services/post.h"

#include <cstring>

namespace {

void clear_rect(struct _rect *rect)
{
    if (rect)
        std::memset(rect, 0, PLIX_RECT_BYTES);
}

/* Whether index names a display; otherwise the refusal is posted, naming the call and the index. */
bool display_in_range(const char *call, long index)
{
    const long count = g_input_seams.numdisplays();
    if (index >= 0 && index < count)
        return true;
    object_error(nullptr, "%s: no display %ld (there %s %ld)", call, index, count == 1 ? "is" : "are", count);
    return false;
}

} // namespace

extern "C" {

long jkeyboard_getcurrentmodifiers(void)
{
    return g_input_seams.getcurrentmodifiers() & ~(long)PLIX_MOD_ADDED;
}

void jmouse_getposition_global(int *x, int *y)
{
    int px = 0, py = 0;
    g_input_seams.getmouseposition(&px, &py);
    if (x)
        *x = px;
    if (y)
        *y = py;
}

void jmouse_setposition_global(int x, int y)
{
    g_input_seams.setmouseposition(x, y);
}

void jmouse_setposition_view(struct object *patcherview, double cx, double cy)
{
    if (patcherview)
        g_input_seams.setmouseposition_view(patcherview, cx, cy);
}

void jmouse_setposition_box(struct object *patcherview, struct object *box, double bx, double by)
{
    if (patcherview && box)
        g_input_seams.setmouseposition_box(patcherview, box, bx, by);
}

void jmouse_setcursor(struct object *patcherview, struct object *box, t_jmouse_cursortype type)
{
    if (patcherview || box)
        g_input_seams.setcursor(patcherview, box, (long)type);
}

void jmouse_setcursor_surface(struct object *patcherview, struct object *box, struct _jsurface *surface,
                              int xhotspot, int yhotspot)
{
    if ((patcherview || box) && surface)
        g_input_seams.setcursor_surface(patcherview, box, surface, xhotspot, yhotspot);
}

long jmonitor_getnumdisplays(void)
{
    return g_input_seams.numdisplays();
}

void jmonitor_getdisplayrect(long userarea, long displayindex, struct _rect *rect)
{
    if (!rect)
        return;
    clear_rect(rect);
    if (display_in_range("jmonitor_getdisplayrect", displayindex))
        g_input_seams.displayrect(userarea, displayindex, rect);
}

void jmonitor_getdisplayrect_forpoint(long userarea, struct _rect *rect, double x, double y)
{
    if (!rect)
        return;
    clear_rect(rect);
    g_input_seams.displayrect_forpoint(userarea, rect, x, y);
}

void jmonitor_getdisplayrect_foralldisplays(long userarea, struct _rect *rect)
{
    if (!rect)
        return;
    clear_rect(rect);
    g_input_seams.displayrect_all(userarea, rect);
}

double jmonitor_getdisplayscalefactor(long displayindex)
{
    if (!display_in_range("jmonitor_getdisplayscalefactor", displayindex))
        return 1.0;
    return g_input_seams.scalefactor(displayindex);
}

double jmonitor_getdisplayscalefactor_forpoint(double x, double y)
{
    return g_input_seams.scalefactor_forpoint(x, y);
}

} // extern "C"
