/*
** The inspector's window-layer slots (inspector_seams.h).
** Invariants: a popup made here is destroyed before the call returns; main thread only (asserted).
*/
#include "ui/windows/inspector_seams.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "objects/inspector/jinspector.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/fonts/fontpanel.h"

#include <algorithm>
#include <cassert>

namespace {

// Returns the chosen category counted from 1, or 0 when the box is not live, its patcher has no
// view, there are no texts or nothing is chosen.
long categorymenu(long count, const char *const *texts, t_jsurface *const *icons, object *tabbox, double offset)
{
    assert(systhread_ismainthread());
    t_jpatcher *p = tabbox && jbox_islive(tabbox) ? jbox_get_patcher((t_jbox *)tabbox) : nullptr;
    object *view = p ? jpatcher_get_firstview(p) : nullptr;
    if (!view || count <= 0 || !texts)
        return 0;
    t_rect r = {0, 0, 0, 0};
    jbox_get_rect_for_view((t_jbox *)tabbox, view, &r);
    t_pt canvas = {r.x, r.y};
    long sx = 0, sy = 0;
    // Only the corner is mapped to the screen; width and height are carried over as the view gave
    // them.
    object_method(view, csym_canvastoscreen, &canvas, &sx, &sy);
    // The offset moves the left edge and shortens the width by as much: a 200 wide box with offset
    // 60 gives 140. A larger offset than the width still leaves 1.
    const t_rect below = {(double)sx + offset, (double)sy, std::max(1.0, r.width - offset), r.height};
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return 0;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Ids start at 1 so that 0 can mean no choice. A null text still adds an item, which keeps ids
    // and positions in step.
    for (long i = 0; i < count; i++)
        jpopupmenu_additem(menu, i + 1, texts[i] ? texts[i] : "", nullptr, 0, 0, icons ? icons[i] : nullptr);
    const long chosen = jpopupmenu_popup_belowrect(menu, 0, below);
    jpopupmenu_destroy(menu);
    return chosen >= 1 && chosen <= count ? chosen : 0;
}

// A null class is refused with 0; 1 tells that the font client was added.
long fontclient_initclass(plixclass *c)
{
    if (!c)
        return 0;
    fontpanel_clientwindow_initclass(c);
    return 1;
}

} // namespace

void inspector_fillseams(void)
{
    g_jinspector_seams.categorymenu = categorymenu;
    g_jinspector_seams.fontclient_initclass = fontclient_initclass;
    g_jinspector_seams.fontclient_setfontinfo = fontpanel_clientwindow_setfontinfo;
}
