/*
** The "calendargrid" box (see calendargrid.h). The current month and today come from the activity calendar's
** clock, so tests pin them there.
*/
#include "ui/windows/calendar/calendargrid.h"

#include "browser/calendar/calendar.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/calendar/CalendarMonth.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Draws one month as a box and leaves the meaning of its days to a model object, which it asks by
// message. calendargrid_cellstate is the common way from a cell to its date and state, for
// painting as well as for a mouse press. A press on an active day opens the model's menu and
// reports the choice back; a release, through calendargrid_release, steps the month. Painting
// records where the arrows stand and whether they are enabled, and the release tests against that
// record. The class has to be registered before a box can be made.
plixclass *s_calendargrid_class;

// What the asserts in the constructor, the paint and the mouse press rely on. The weekday may only
// be 1 or 2, because firstCell knows no other week start.
bool calendar_grid_valid(const t_calendargrid *x)
{
    return x->month >= 1 && x->month <= 12 && x->pressed >= -1 && x->pressed < calendar_month::cells
           && (x->year > calendar_month::firstYear - 1) && (x->firstweekday == 1 || x->firstweekday == 2);
}

void today_of(long *y, long *m, long *d)
{
    // The clock is read at each call, so the frame around today moves on with the date, while
    // curyear and curmonth stay as they were when the box was made.
    t_datetime t{};
    systime_secondstodate((unsigned long)calendar_clock(), &t);
    *y = (long)t.datetime_year;
    *m = (long)t.datetime_month;
    *d = (long)t.datetime_day;
}

t_jrgba colour(const char *name, double r, double g, double b)
{
    // The fallback goes in first and is what comes back if the lookup leaves c untouched.
    t_jrgba c = {r, g, b, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return c;
}

const char *font_name(t_calendargrid *x)
{
    symbol *f = jbox_get_fontname(&x->box);
    // A missing or empty font name falls back to a fixed family, so jfont_create gets a usable
    // name.
    return f && f != csym_emptyname && f->s_name[0] ? f->s_name : "DejaVu Sans";
}

/* Draws text centred in a rectangle; its height out (may be null). */
void draw_text(t_jgraphics *g, const char *text, const char *family, double size, bool bold, const t_jrgba &c,
               double x, double y, double w, double h, double *height)
{
    t_jfont *font = jfont_create(family, 0, bold ? 1 : 0, size);
    t_jtextlayout *layout = jtextlayout_create();
    // If either object could not be made, nothing is drawn and height is not written, so a caller
    // must set it beforehand, as the paint does with 0. Whichever one was made is still destroyed
    // below.
    if (font && layout) {
        jtextlayout_set(layout, text, font, x, y, w, h, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP);
        jtextlayout_settextcolor(layout, &c);
        // Measured only after jtextlayout_set, since the layout has no text or font before it.
        if (height)
            jtextlayout_measuretext(layout, 0, -1, 1, nullptr, height, nullptr);
        jtextlayout_draw(layout, g);
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void fill_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    jgraphics_move_to(g, x1, y1);
    jgraphics_line_to(g, x2, y2);
    jgraphics_line_to(g, x3, y3);
    jgraphics_close_path(g);
    jgraphics_fill(g);
}

void *calendargrid_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    // A box is made only from a dictionary argument and only once calendargrid_initclass has run.
    if (!d || !s_calendargrid_class)
        return nullptr;
    auto *x = static_cast<t_calendargrid *>(object_alloc(s_calendargrid_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    long day = 0;
    today_of(&x->curyear, &x->curmonth, &day);
    // A clock before the calendar's first month still shows a month the arrows can reach.
    if (x->curyear < calendar_month::firstYear) {
        // A clock in 1970, for example, gives January 2009 as both the shown and the current
        // month, and both arrows are then disabled.
        x->curyear = calendar_month::firstYear;
        x->curmonth = 1;
    }
    x->year = x->curyear;
    x->month = x->curmonth;
    // Any other first weekday, such as 7 for Saturday, is treated as Sunday.
    x->firstweekday = sysdateformat_getfirstweekday() == 2 ? 2 : 1;
    x->pressed = -1;
    x->model = nullptr;
    jrgba_set(&x->bgcolor, 1, 1, 1, 1);
    jrgba_set(&x->color, 0.5, 0.7, 0.9, 1);
    jrgba_set(&x->elementcolor, 0.4, 0.75, 0.45, 1);
    // Runs after the defaults above, so that values from the dictionary replace them and not the
    // other way round.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    assert(calendar_grid_valid(x));
    return x;
}

void calendargrid_free(t_calendargrid *x)
{
    // Only the box part is released; the model is a borrowed pointer that is not freed here.
    jbox_free(&x->box);
}

void calendargrid_notify(t_calendargrid *, symbol *, symbol *, void *, void *)
{
}

void calendargrid_paint(t_calendargrid *x, object *view)
{
    assert(calendar_grid_valid(x));
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{};
    if (!g || jbox_get_rect_for_view(&x->box, view, &r) != PLIX_ERR_NONE)
        return;
    // These are the same sevenths that cellAt divides by, so a click finds the cell drawn under
    // it. A box of 200 by 200 has cells of about 28.57 each way.
    const double W = r.width, H = r.height, cw = W / 7, ch = H / 7;
    const char *family = font_name(x);
    const t_jrgba off = colour("toolbar_enabled_off", 0.35, 0.35, 0.35);
    const t_jrgba disabled = colour("toolbar_disabled_active", 0.75, 0.75, 0.75);
    const t_jrgba text = colour("plixwindow_posttext", 0.12, 0.12, 0.12);
    // 1.
    t_jrgba c = colour("browser_background", 0.97, 0.97, 0.97);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle_fill_fast(g, 0, 0, W, H);
    // 2.
    jgraphics_set_source_jrgba(g, &off);
    jgraphics_set_line_width(g, 1);
    // Both loops stop at 6, which leaves the right and bottom edges of the box without a line. The
    // segments gather in one path that a single stroke draws.
    for (int i = 0; i <= 6; i++) {
        jgraphics_move_to(g, i * cw, ch);
        jgraphics_line_to(g, i * cw, H);
    }
    for (int j = 0; j <= 6; j++) {
        jgraphics_move_to(g, 0, j * ch);
        jgraphics_line_to(g, W, j * ch);
    }
    jgraphics_stroke(g);
    // 3.
    c = colour("inspector_header_background", 0.9, 0.9, 0.9);
    jgraphics_set_source_jrgba(g, &c);
    // Filled after the grid lines, so the header covers the line drawn along y 0.
    jgraphics_rectangle_fill_fast(g, 0, 0, W, ch);
    c = colour("inspector_headerline", 0.8, 0.8, 0.8);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle_fill_fast(g, 0, 0, W, 1);
    // 4.
    char title[64];
    std::snprintf(title, sizeof title, "%s %ld", str_tr(calendar_month::monthName(x->month)), x->year);
    double th = 0;
    draw_text(g, title, family, 14, false, text, 0, 0, W, ch, &th);
    // th is still 0 if the text could not be laid out. The arrows are th - 6 high, so a height of
    // 6 or less, or a NaN, is replaced.
    if (!(th > 6))
        th = 17;
    // 5.
    const double x0 = W / 2 - 105.0 / 2, y0 = ch / 2 - th / 2;
    // The arrows are placed around a fixed width of 105 centred in the box, not around the
    // measured title, so they stay put when the month's name gets longer or shorter. With W = 200,
    // x0 is 47.5, this arrow spans x 25.5 to 31.5 and the next one 166.5 to 172.5.
    x->prevrect[0] = x0 - 22;
    x->prevrect[1] = y0 + 3;
    x->prevrect[2] = 6;
    x->prevrect[3] = th - 6;
    // Stored for calendargrid_release, so an arrow drawn as disabled is also one that does not
    // react.
    x->prevenabled = calendar_month::canStepBack(x->year, x->month) ? 1 : 0;
    jgraphics_set_source_jrgba(g, x->prevenabled ? &off : &disabled);
    fill_triangle(g, x0 - 22, y0 + 3 + (th - 6) / 2, x0 - 16, y0 + 3, x0 - 16, y0 + th - 3);
    x->nextrect[0] = x0 + 119;
    x->nextrect[1] = y0 + 3;
    x->nextrect[2] = 6;
    x->nextrect[3] = th - 6;
    x->nextenabled = calendar_month::canStepForward(x->year, x->month, x->curyear, x->curmonth) ? 1 : 0;
    jgraphics_set_source_jrgba(g, x->nextenabled ? &off : &disabled);
    const double *n = x->nextrect;
    fill_triangle(g, n[0], n[1], n[0] + 6, n[1] + n[3] / 2, n[0], n[1] + n[3]);
    // 6.
    long ty = 0, tm = 0, td = 0;
    today_of(&ty, &tm, &td);
    const t_jrgba pressed = colour("inspector_selectedrow", 0.75, 0.85, 0.95);
    const t_jrgba success = colour("calendar_success", 0.4, 0.75, 0.45);
    const t_jrgba activity = colour("calendar_activity", 0.55, 0.75, 0.95);
    for (long cell = 0; cell < calendar_month::cells; cell++) {
        const double cx = (double)(cell % 7) * cw, cy = ch + (double)(cell / 7) * ch;
        long y = 0, m = 0, d = 0, inmonth = 0;
        // Sends the model one "getdaystate" for each day of the shown month at every paint, so the
        // model's answer should be quick. Cells of the neighbouring months get 0 without a
        // message.
        const long state = calendargrid_cellstate(x, cell, &y, &m, &d, &inmonth);
        const t_jrgba &tc = inmonth ? text : disabled;
        if (state) {
            // The cell with the open menu takes its colour first, then state 2; any other state
            // but 0 counts as plain activity.
            const t_jrgba &fc = cell == x->pressed ? pressed : state == 2 ? success : activity;
            jgraphics_set_source_jrgba(g, &fc);
            jgraphics_rectangle_fill_fast(g, cx + 0.5, cy + 0.5, cw - 1, cw - 1);
            // The small triangle pointing down marks a day that has a state and so may offer a
            // menu.
            jgraphics_set_source_jrgba(g, &off);
            fill_triangle(g, cx + 0.4 * cw, cy + 0.75 * cw, cx + 0.6 * cw, cy + 0.75 * cw, cx + 0.5 * cw,
                          cy + 0.85 * cw);
        }
        char num[24];
        std::snprintf(num, sizeof num, "%ld", d);
        draw_text(g, num, family, 12, state != 0, tc, cx, cy, cw, cw, nullptr);
        // The whole date is compared, not the cell's month, so today is framed even when it
        // appears among the greyed days of a neighbouring month.
        if (y == ty && m == tm && d == td) {
            jgraphics_set_source_jrgba(g, &off);
            jgraphics_set_line_width(g, 2);
            jgraphics_rectangle(g, cx + 1, cy + 1, cw - 2, cw - 2);
            jgraphics_stroke(g);
            jgraphics_set_line_width(g, 1);
        }
    }
}

void calendargrid_mousedown(t_calendargrid *x, object *view, t_pt pt, long)
{
    assert(calendar_grid_valid(x));
    t_rect r{};
    if (!view || jbox_get_rect_for_view(&x->box, view, &r) != PLIX_ERR_NONE)
        return;
    // 1.
    const long cell = calendar_month::cellAt(pt.x, pt.y, r.width, r.height);
    // The header row gives -1, so a press on an arrow ends here and takes effect on release.
    if (cell < 0)
        return;
    // 2.
    long y = 0, m = 0, d = 0, inmonth = 0;
    const long state = calendargrid_cellstate(x, cell, &y, &m, &d, &inmonth);
    // Days of neighbouring months are drawn but open nothing.
    if (!x->model || state == 0 || !inmonth)
        return;
    // 3.
    t_calendargrid_date date = {(int)y, (int)m, (int)d};
    // Starts as null, so a model that lacks the method or offers no menu leads to the return
    // below, before pressed has been changed.
    t_jpopupmenu *menu = nullptr;
    symbol *s = gensym("calendarmenu");
    if (zgetfn(x->model, s))
        object_method(x->model, s, &date, &menu);
    if (!menu)
        return;
    // 4.
    const double cw = r.width / 7, ch = r.height / 7;
    // The row counts the header, the column does not need to: cell 9 gives row 2 and column 2.
    const long row = cell / 7 + 1, column = cell % 7;
    t_rect box{};
    jbox_get_rect_for_view(&x->box, view, &box);
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, box.x, box.y, &sx, &sy);
    // The cell in screen coordinates, which the popup is placed below. Cell 9 in a box of 200 by
    // 200 starts about 57.14 right of and 57.14 below the box's corner.
    const t_rect target = {(double)sx + (double)column * cw, (double)sy + (double)row * ch, cw, ch};
    // Set before the popup opens, so that a paint while the menu is up shows the cell as pressed.
    x->pressed = cell;
    jbox_redraw(&x->box);
    // 5.
    object *model = x->model;
    const long chosen = jpopupmenu_popup_belowrect(menu, 0, target);
    symbol *result = gensym("menuresult");
    // 0 means that nothing was chosen. The model may have been changed while the menu was open,
    // and an item id means something only to the model that built the menu, so the result goes out
    // only if it is still the same one.
    if (chosen != 0 && x->model == model && x->model && zgetfn(x->model, result))
        object_method(x->model, result, (void *)(t_atom_long)chosen);
    // 6.
    jpopupmenu_destroy(menu);
    // From here no menu is open, which the invariant on pressed requires. needsredraw leaves one
    // more redraw for a later release.
    x->pressed = -1;
    x->needsredraw = 1;
    jbox_redraw(&x->box);
}

void calendargrid_mouseup(t_calendargrid *x, object *, t_pt pt, long)
{
    calendargrid_release(x, pt.x, pt.y);
}

bool in_grown(const double *r, double px, double py)
{
    // Widens the target by 4 on each side, edges included: an arrow 6 wide from x 25.5 reacts from
    // 21.5 to 35.5.
    return px >= r[0] - 4 && px <= r[0] + r[2] + 4 && py >= r[1] - 4 && py <= r[1] + r[3] + 4;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void calendargrid_initclass(void)
{
    assert(systhread_ismainthread());
    // A second class of the same name is never registered; later calls end here.
    if (s_calendargrid_class)
        return;
    plixclass *c = class_new("calendargrid", PLIX_METHOD(calendargrid_new), PLIX_METHOD(calendargrid_free),
                             (long)sizeof(t_calendargrid), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    struct Colour {
        const char *name, *label;
        long offset;
    };
    // Each colour attribute is four float64 values written at the field's offset, so these fields
    // must stay t_jrgba.
    for (const Colour &k : {Colour{"bgcolor", "Background Color", (long)offsetof(t_calendargrid, bgcolor)},
                            Colour{"color", "Event 1 Color", (long)offsetof(t_calendargrid, color)},
                            Colour{"elementcolor", "Event 2 Color", (long)offsetof(t_calendargrid, elementcolor)}}) {
        object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba),
                                          0, k.offset);
        if (a && class_addattr(c, a) == PLIX_ERR_NONE) {
            class_attr_addattr_parse(c, k.name, "paint", gensym("long"), 0, "1");
            class_attr_addattr_parse(c, k.name, "style", gensym("symbol"), 0, "rgba");
            class_attr_addattr_format(c, k.name, "label", gensym("symbol"), 0, "s", gensym_tr(k.label));
        }
    }
    // The attribute is tied straight to the field without accessors of its own, so the model can
    // change at any time between messages.
    if (object *a = attr_offset_new("model", csym_object, 0, nullptr, nullptr, (long)offsetof(t_calendargrid, model)))
        class_addattr(c, a);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(c, PLIX_METHOD(calendargrid_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendargrid_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendargrid_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendargrid_notify), "notify", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, so calendargrid_new refuses to make boxes until the class is complete and
    // registered.
    s_calendargrid_class = c;
}

long calendargrid_cellstate(t_calendargrid *x, long cell, long *year, long *month, long *day, long *inmonth)
{
    // The date is worked out before the model is considered, so a caller gets year, month and day
    // even where the state is 0. Any of the out pointers may be null.
    const calendar_month::Day d = calendar_month::cellDay(x->year, x->month, (int)cell, x->firstweekday);
    if (year)
        *year = d.year;
    if (month)
        *month = d.month;
    if (day)
        *day = d.day;
    if (inmonth)
        *inmonth = d.inMonth ? 1 : 0;
    if (!d.inMonth || !x->model)
        return 0;
    // Stays 0 if the model has no "getdaystate" or does not write to it, and the day is then drawn
    // without activity.
    long state = 0;
    symbol *s = gensym("getdaystate");
    if (zgetfn(x->model, s))
        object_method(x->model, s, (void *)(t_atom_long)d.year, (void *)(t_atom_long)d.month,
                      (void *)(t_atom_long)d.day, &state);
    return state;
}

void calendargrid_release(t_calendargrid *x, double px, double py)
{
    // step itself knows no limits; the flag from the last paint is what keeps the month in range
    // here.
    if (x->prevenabled && in_grown(x->prevrect, px, py)) {
        calendar_month::step(x->year, x->month, -1);
        jbox_redraw(&x->box);
    }
    if (x->nextenabled && in_grown(x->nextrect, px, py)) {
        calendar_month::step(x->year, x->month, 1);
        jbox_redraw(&x->box);
        return;
    }
    // Reached after a menu has closed: the flag is cleared first, so the extra redraw happens
    // once.
    if (x->needsredraw) {
        x->needsredraw = 0;
        jbox_redraw(&x->box);
    }
}

PLIX_EXTERN_C_END
