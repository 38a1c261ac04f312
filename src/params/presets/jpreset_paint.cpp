/*
** The preset box on screen: the slot grid, the slot colours by state, the highlight and number label of the
** slot under the pointer in a locked view, and the mouse (click recalls, shift-click stores on release,
** shift-option-click clears).
** Invariants: the grid has at least one column and one row; every point of the box maps to a drawn slot; the
** label's text holds at most 255 characters; painting changes no state of the box.
*/
#include "params/presets/jpreset.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace jpreset_paint_impl {

// A null view counts as unlocked, so the highlight and label are left out rather than the
// attribute being asked of nothing.
bool view_locked(object *view)
{
    return view && object_attr_getlong(view, csym_locked) != 0;
}

// The colour comes in by value, so fading it leaves the box's own colour fields as they were.
t_jrgba with_alpha(t_jrgba c, double factor)
{
    c.alpha *= factor;
    return c;
}

void fill_square(t_jgraphics *g, const t_rect &r, const t_jrgba &c)
{
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, r.x, r.y, r.width, r.height);
    jgraphics_fill(g);
}

// Draws the number or name of slot k over a half-clear patch. Three placements are tried in turn:
// inside the slot, beside it at slot size, and beside it at text size, cut with an ellipsis if
// need be.
void draw_label(t_jpreset *x, t_jgraphics *g, const t_rect &box, const t_rect &slot, long k)
{
    if (x->textcolor.alpha <= 0)
        return;
    char text[256];
    jpreset_labeltext(x, k, text, sizeof text);
    t_jbox *b = &x->j_box;
    symbol *family = b->b_fontname && b->b_fontname->s_name[0] ? b->b_fontname : gensym("Arial");
    t_jfont *font = jfont_create(family->s_name, (b->b_fontface & 2) ? 1 : 0, (b->b_fontface & 1) ? 1 : 0,
                                 b->b_fontsize > 0 ? b->b_fontsize : 12);
    if (!font)
        return;
    double tw = 0, th = 0;
    jfont_text_measure(font, text, &tw, &th);
    const double W = box.width, H = box.height, s = slot.width, px = slot.x, py = slot.y;
    const double spacing = x->spacing;
    t_rect at{};
    long flags = 0;
    // The text goes inside when it leaves a little air: in a slot of 20, text of 12 by 14 passes
    // both tests (20 > 13 and 20 > 16).
    if (s > tw + 1 && s > th + 2) {
        at = {px, py, s, s};
    } else {
        const bool right = px + s + tw + 5 <= W - 2;
        // A label that would run past the bottom edge is pulled up: with py 90, th 14 and H 100 it
        // starts at 86.
        const double y2 = py + th > H ? H - th : py;
        if (tw < s && th < s) {
            at = {right ? px + s + spacing : px - s - spacing, y2, s, s};
        } else {
            double x2 = right ? px + s + spacing : px - tw - spacing, w2 = tw;
            // Too close to the left edge, the label moves to the wider side and is narrowed to it.
            // With W 100, px 40, s 14, tw 60 and spacing 4, x2 is first -24; 46 is free on the
            // right against 40 on the left, so x2 becomes 58 and w2 40.
            if (x2 < 5) {
                if (W - (px + s) > px) {
                    x2 = px + s + spacing;
                    w2 = W - 2 - x2;
                } else {
                    w2 = px - 2 - spacing;
                    x2 = 2;
                }
            }
            at = {x2, y2, w2, std::max(th, s)};
            flags = JGRAPHICS_TEXTLAYOUT_USEELLIPSIS;
        }
    }
    // The patch fades along with the text: a text alpha of 0.5 gives it 0.2.
    t_jrgba back = jgraphics_jrgba_contrasting(&x->textcolor, 1.0);
    back.alpha = x->textcolor.alpha * 0.4;
    jgraphics_set_source_jrgba(g, &back);
    jgraphics_rectangle_rounded(g, at.x - 2, at.y - 2, at.width + 4, at.height + 4, 4, 4);
    jgraphics_fill(g);
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &x->bgcolor);
    if (layout) {
        jtextlayout_set(layout, text, font, at.x, at.y, at.width, at.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                        flags);
        jtextlayout_settextcolor(layout, &x->textcolor);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    jfont_destroy(font);
}

} // namespace jpreset_paint_impl

using namespace jpreset_paint_impl;

extern "C" {

// Only the leading margin is taken off before dividing. With width 100, margin 4, bubblesize 14
// and spacing 2, the pitch is 16 and 96 / 16 gives 6 columns. The pitch must be above zero; a box
// smaller than one slot still gets one column and one row.
t_jpreset_grid jpreset_grid(const t_jpreset *x, double width, double height)
{
    t_jpreset_grid g;
    g.pitch = (double)x->bubblesize + x->spacing;
    g.columns = std::max(1L, (long)std::floor((width - x->margin) / g.pitch));
    g.rows = std::max(1L, (long)std::floor((height - x->margin) / g.pitch));
    return g;
}

// Slots count from 1, row by row. With 6 columns, pitch 16 and margin 4, slot 8 has column 1 and
// row 1, so its corner is at 20, 20.
t_rect jpreset_slotrect(const t_jpreset *x, const t_jpreset_grid *g, long k)
{
    const long column = (k - 1) % g->columns, row = (k - 1) / g->columns;
    return {(double)column * g->pitch + x->margin, (double)row * g->pitch + x->margin, (double)x->bubblesize,
            (double)x->bubblesize};
}

// The inverse of jpreset_slotrect, built on the same grid so that the mouse and the painting
// agree. The gap after a slot belongs to that slot. With 6 columns, pitch 16 and margin 4, the
// point 50, 25 gives column 3 and row 1, hence slot 9.
long jpreset_pt2index(const t_jpreset *x, double width, double height, t_pt pt)
{
    const t_jpreset_grid g = jpreset_grid(x, width, height);
    const double cx = (pt.x - x->margin) / g.pitch, cy = (pt.y - x->margin) / g.pitch;
    // The clamp is done in double before the cast, because converting a value outside long's range
    // is undefined. Points past the last column land in it: cx 7.3 with 6 columns gives 6.
    const long column = cx <= 0 ? 1 : (long)std::min(cx, (double)(g.columns - 1)) + 1;
    const long row = cy <= 0 ? 0 : (long)std::min(cy, (double)(g.rows - 1));
    return row * g.columns + column;
}

void jpreset_labeltext(t_jpreset *x, long slot, char *text, long size)
{
    if (!text || size <= 0)
        return;
    const long limit = std::min(size, 256L);
    // The bare number is written first, so the text is already valid on each early way out below.
    std::snprintf(text, (size_t)limit, "%ld", slot);
    object *storage = jpreset_storage(x);
    if (!storage || !zgetfn(storage, gensym("slotname_get")))
        return;
    auto *name = (symbol *)object_method(storage, gensym("slotname_get"), (void *)(t_ptr_int)slot);
    if (name && name->s_name[0])
        std::snprintf(text, (size_t)limit, "%ld: %s", slot, name->s_name);
}

// Fills the background, then each slot by its state, and highlights the hovered slot in a locked
// view. It must only read the box's fields, since the mouse methods own them.
void jpreset_paint(t_jpreset *x, object *view)
{
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!x || !g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->j_box, view, &r);
    const t_rect box = {0, 0, r.width, r.height};
    fill_square(g, box, x->bgcolor);
    const t_jrgba pressed = jgraphics_jrgba_brighter(&x->active1, 0.4);
    const t_jpreset_grid grid = jpreset_grid(x, r.width, r.height);
    const bool locked = view_locked(view);
    long label = 0;
    t_rect labelrect{};
    for (long k = 1; k <= grid.columns * grid.rows; ++k) {
        const t_rect sq = jpreset_slotrect(x, &grid, k);
        const long state = jpreset_getstate(x, k);
        // Any state other than the three named ones gets the brighter pressed colour.
        const t_jrgba colour = state == JPRESET_STORED    ? x->stored1
                               : state == JPRESET_CURRENT ? x->active1
                               : state == JPRESET_EMPTY   ? x->emptycolor
                                                          : pressed;
        // Slots start at 1, so a hover_slot of 0 matches none of them and nothing is highlighted.
        if (!locked || k != x->hover_slot) {
            fill_square(g, sq, colour);
            continue;
        }
        const bool shift = (x->hover_modifiers & JPRESET_SHIFT) != 0;
        const bool option = (x->hover_modifiers & JPRESET_OPTION) != 0;
        // The fill previews what a click would do with the keys held: a faint empty colour for a
        // clear, a faint active colour for a store.
        const t_jrgba fill = shift && option ? with_alpha(x->emptycolor, 0.4)
                             : shift         ? with_alpha(x->active1, 0.4)
                                             : colour;
        fill_square(g, sq, fill);
        const t_jrgba edge = jgraphics_jrgba_contrasting(&colour, 0.4);
        jgraphics_set_source_jrgba(g, &edge);
        jgraphics_set_line_width(g, 1);
        // The half-pixel inset puts a line of width 1 on whole pixels and keeps it inside the
        // slot.
        jgraphics_rectangle(g, sq.x + 0.5, sq.y + 0.5, sq.width - 1, sq.height - 1);
        jgraphics_stroke(g);
        label = k;
        labelrect = sq;
    }
    // The label waits until the loop is over; drawn earlier, it would be covered by the slots
    // painted after it.
    if (label)
        draw_label(x, g, box, labelrect, label);
}

// A plain click recalls at once, while a shift-click only marks the slot and leaves the store to
// jpreset_mouseup. A plain click on an empty slot changes no slot.
long jpreset_mousedown(t_jpreset *x, object *view, t_pt pt, long modifiers)
{
    if (!x)
        return 0;
    t_rect r;
    jbox_get_rect_for_view(&x->j_box, view, &r);
    const long slot = jpreset_pt2index(x, r.width, r.height, pt);
    // What an earlier press left behind is dropped first, so a store still pending from it cannot
    // fire on this press's release.
    x->store_pending = 0;
    x->pressed_slot = 0;
    x->hover_modifiers = modifiers;
    const bool shift = (modifiers & JPRESET_SHIFT) != 0, option = (modifiers & JPRESET_OPTION) != 0;
    // Both keys are tested before shift alone, or the store branch would take the clear gesture.
    if (shift && option) {
        jpreset_clear(x, slot);
    } else if (shift) {
        x->pressed_slot = slot;
        x->store_pending = 1;
        jbox_redraw(&x->j_box);
    } else if (jpreset_getstate(x, slot) != JPRESET_EMPTY) {
        jpreset_recall(x, slot);
        outlet_int(x->recalled_outlet, slot);
        x->pressed_slot = slot;
        jbox_redraw(&x->j_box);
    }
    return 1;
}

// The store goes to the slot that was pressed, not the one under the pointer now, so dragging away
// neither cancels nor redirects it.
long jpreset_mouseup(t_jpreset *x, object *, t_pt, long)
{
    if (!x)
        return 0;
    x->hover_modifiers = 0;
    if (x->store_pending && x->pressed_slot) {
        const long slot = x->pressed_slot;
        jpreset_store(x, slot);
        outlet_int(x->stored_outlet, slot);
        x->store_pending = 0;
    }
    if (x->pressed_slot) {
        x->pressed_slot = 0;
        jbox_redraw(&x->j_box);
    }
    return 1;
}

long jpreset_mousemove(t_jpreset *x, object *view, t_pt pt, long modifiers)
{
    if (!x)
        return 0;
    t_rect r;
    jbox_get_rect_for_view(&x->j_box, view, &r);
    const long slot = jpreset_pt2index(x, r.width, r.height, pt);
    // Movement within one slot with the same keys changes nothing on screen, so no redraw is asked
    // for.
    if (slot == x->hover_slot && modifiers == x->hover_modifiers)
        return 1;
    x->hover_slot = slot;
    x->hover_modifiers = modifiers;
    jbox_redraw(&x->j_box);
    return 1;
}

long jpreset_mouseleave(t_jpreset *x, object *, t_pt, long)
{
    if (!x)
        return 0;
    x->hover_modifiers = 0;
    if (x->hover_slot) {
        x->hover_slot = 0;
        jbox_redraw(&x->j_box);
    }
    return 1;
}

} // extern "C"
