/*
** Start-up of the parameter windows' classes (param_windows.h): made on the first window, once; and the parts
** the three windows share (param_window_parts.h).
*/
#include "params/windows/param_windows.h"
#include "params/windows/param_window_parts.h"

#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

// Sets up the window classes and supplies the pieces a parameter window is built from: a locked
// patcher, a data view tied to its table box, and the size that box takes in its container. The
// helpers keep no state of their own, and a patcher or view they return passes to the caller, who
// must test it for null.
PLIX_EXTERN_C_BEGIN

void param_windows_init(void)
{
    param_hub_window_initclass();
    param_banks_window_initclass();
    parameter_map_window_initclass();
}

PLIX_EXTERN_C_END

t_jpatcher *param_window_newpatcher(t_dictionary *d)
{
    if (!d)
        return nullptr;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // Freed before the null test, so a failed construction does not leak it; the caller must not
    // use d after this call.
    object_free(d);
    if (!p)
        return nullptr;
    object_attr_setlong(p, csym_locked, 1);
    object_attr_setlong(p, csym_enablehscroll, 0);
    object_attr_setlong(p, csym_enablevscroll, 0);
    return p;
}

t_jdataview *param_window_newdataview(object *client, double rowheight)
{
    assert(client);
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    jdataview_setclient(dv, client);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    // The cast drops any fraction: 17.8 gives rows of 17.
    jdataview_setheight(dv, (long)rowheight);
    return dv;
}

void param_window_linkcolours(t_jdataview *dv)
{
    // Each pair holds the data view's attribute, then the theme colour it follows; the link call
    // takes them the other way round.
    const struct {
        const char *attr, *colour;
    } links[] = {{"selectcolor", "inspector_selectedrow"},
                 {"rowcolor1", "inspector_background"},
                 {"rowcolor2", "refbar_stripe2"},
                 {"headertextcolor", "plixwindow_posttext"},
                 {"headerbgcolor", "inspector_header_background"},
                 {"headerlinecolor", "inspector_headerline"}};
    for (const auto &l : links)
        jcolor_linkcolor((object *)dv, gensym(l.colour), gensym(l.attr));
}

void param_window_setfont(t_jdataview *dv, t_jbox *box)
{
    symbol *font = jbox_get_fontname(box);
    // A null or empty name leaves the view's font as it was, as a size of zero or less does below.
    if (font && font != csym_emptyname)
        jdataview_setfontname(dv, font);
    const double size = jbox_get_fontsize(box);
    if (size > 0)
        jdataview_setfontsize(dv, size);
}

void param_window_fitbox(t_jbox *box, double *newwidth, double *newheight, double width, double height)
{
    t_rect r = {0, 0, 0, 0};
    jbox_get_patching_rect(box, &r);
    // Only the box's position counts, not its old size: at (10, 20) in a 400 by 300 container it
    // becomes 390 by 280.
    const t_size size = {width - r.x, height - r.y};
    if (newwidth)
        *newwidth = size.width;
    if (newheight)
        *newheight = size.height;
    jbox_set_size(box, &size);
}
