/*
** The step description panel (see lessondesc.h) and its title bar `lessondescui`. The intro picture's size is
** read once from "lessonintro.svg" along the search path; while the file is not found it stays 0 and the next
** panel looks again.
*/
#include "browser/lessons/lessondesc.h"

#include "browser/lessons/lessonwindow.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/svg/jsvg.h"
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
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/text/strutils.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds the panel as a small patcher of boxes made from box text and shows it in a popup view
// beside the owner view. lessondesc_new fills the fields, make_patcher sizes the panel and makes
// its boxes, and make_view places it and opens the view. The panel is a client of its close box
// and buttons, so their mouse downs reach lessondesc_notify, which queues the action; a queued
// button action then calls into the lesson window. Dragging the title bar moves the view and
// rewrites the static origin, from which the next step or completed panel takes its place.
typedef struct _lessondesc {
    object d_ob;
    object *patcher;
    object *view;
    object *ownerview;
    // Distance from the owner view's left edge to the vertical line the panel is hung from: the
    // intro is centred on that line, the other forms put their right edge s_originx beyond it.
    long xoffset;
    object *markup;
    object *title;
    long step;
    symbol *text;
    // Made for the completed form alone and null otherwise, so a notice's sender must be known to
    // be non-null before it is compared with these.
    object *save, *close, *replay;
    object *closebox;
    // The lesson window the buttons act on. It is a plain pointer, neither attached nor freed
    // here; the window frees its panel as part of its own freeing.
    object *window;
} t_lessondesc;

// Covers the whole panel, not just the strip at the top: it paints the background too, and a drag
// can start wherever no other box lies above it.
typedef struct _lessondescui {
    t_jbox u_box;
    // Set through the attribute after the box exists, so it may still be null; read it through
    // parent_of, which checks the class too.
    object *parent;
    long stepnumber;
    // The global mouse position and the view's rect at mouse down. A drag is reckoned from these
    // and not from the drag event before it.
    long dragx, dragy;
    double dragrect[4];
} t_lessondescui;

plixclass *s_class = nullptr;
plixclass *s_uiclass = nullptr;
double s_introw = 0, s_introh = 0;
// Offset of a step panel's top right corner from the point (owner left + xoffset, owner top). One
// pair serves all panels, and ui_mousedrag rewrites it.
double s_originx = 20, s_originy = 10;

symbol *sym(const char *s) { return gensym(s); }

// Turns a string into one value for box text. An empty result becomes a pair of quotes, since an
// attribute name followed by nothing would have no value to take.
std::string quoted(const char *s)
{
    const char *q = quotestring(s ? s : "");
    std::string out = q ? q : "";
    return out.empty() ? "\"\"" : out;
}

std::string font()
{
    const char *f = systemfontname();
    return quoted(f && *f ? f : "Arial");
}

void intro_size()
{
    if (s_introw != 0)
        return;
    char name[MAX_PATH_CHARS] = "lessonintro.svg";
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
        jsvg_get_size(svg, &s_introw, &s_introh);
        jsvg_destroy(svg);
    }
}

// Makes a box in the panel's patcher, or gives null when there is no patcher. With attached set
// the panel becomes a client of the box and hears its mouse down in lessondesc_notify; boxes that
// need no answer are left unattached.
object *make_box(t_lessondesc *x, const std::string &text, bool attached)
{
    object *b = x->patcher ? newobject_sprintf(x->patcher, "%s", text.c_str()) : nullptr;
    if (b && attached)
        object_attach_byptr_register(x, b, csym_nobox);
    return b;
}

// Counts the lines the step text wraps to and gives the height of one line, which lessondesc_size
// turns into the panel's height. Without a font it answers one line of 15. The count is never
// below 1, so an empty text still leaves room for a line.
long text_lines(const char *text, double *lineheight)
{
    t_jfont *f = jfont_create(systemfontname(), 0, 0, 12);
    if (!f) {
        *lineheight = 15;
        return 1;
    }
    double w = 0, h = 0;
    long n = 1;
    // The wrap width of 204 is the step panel's 220 less the markup box's border of 8 on both
    // sides, and the font size is the markup's 12. Change one of these and the count no longer
    // matches what the markup box shows.
    jfont_text_measuretext_wrapped(f, text && *text ? text : " ", 204, 1, &w, &h, &n);
    // One line's height comes from a sample word and is rounded half up: 14.6 gives 15, 14.4 gives
    // 14.
    double fw = 0, fh = 0;
    jfont_text_measure(f, "foo", &fw, &fh);
    jfont_destroy(f);
    *lineheight = std::floor(fh + 0.5);
    return n > 0 ? n : 1;
}

// Makes the patcher and the boxes of the panel's form, then gives the patcher its size. Needs
// step, text and, for the intro, the picture size to be set beforehand. On failure x->patcher
// stays null, which make_view takes as nothing to show.
void make_patcher(t_lessondesc *x)
{
    t_dictionary *d = dictionary_sprintf("@defrect 0 0 1000 1000 @bgcolor 1. 1. 1. 0. @presentation 0 @boxfadetime 0 "
                                         "@noedit 1 @toolbarid \"\"");
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    x->patcher = (object *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary was just the argument of the creation and is freed here whether or not a
    // patcher came of it.
    object_free(d);
    if (!x->patcher)
        return;
    object_method(x->patcher, sym("enablehscroll"), (void *)0);
    object_method(x->patcher, sym("enablevscroll"), (void *)0);
    const std::string f = font();
    double w = 0, h = 0;
    char text[512];
    if (x->step == LESSONDESC_COMPLETED) {
        const char *labels[3] = {"Save", "Close", "Replay"};
        const double bx[3] = {26, 146, 266};
        // Addresses of the fields, so that the loop stores each button where lessondesc_notify
        // will look for it.
        object **buttons[3] = {&x->save, &x->close, &x->replay};
        for (int i = 0; i < 3; i++) {
            std::snprintf(text, sizeof text, "@plixclass textbutton @fontsize 13 @fontname %s @text %s "
                          "@patching_rect %.0f 42 99 26", f.c_str(), labels[i], bx[i]);
            *buttons[i] = make_box(x, text, true);
        }
        // Phrases with spaces, hence quoted before they go into the box text; the button labels
        // above are single words and go in as they are.
        const char *notes[3] = {"your work in a new file", "without saving your patcher", "the lesson video"};
        const double nx[3] = {27, 146, 281}, nw[3] = {97, 99, 90};
        for (int i = 0; i < 3; i++) {
            std::snprintf(text, sizeof text, "@plixclass comment @textjustification 1 @linecount 2 @fontsize 13 "
                          "@fontname %s @textcolor 1. 1. 1. 1. @text %s @patching_rect %.0f 75 %.0f 38", f.c_str(),
                          quoted(str_tr(notes[i])).c_str(), nx[i], nw[i]);
            make_box(x, text, false);
        }
        lessondesc_size(x->step, 0, 0, 0, 0, &w, &h);
    } else if (x->step == LESSONDESC_INTRO) {
        lessondesc_size(x->step, s_introw, s_introh, 0, 0, &w, &h);
        std::snprintf(text, sizeof text, "@plixclass svgcolor @filename lessonintro.svg @draggable 0 "
                      "@patching_rect 10 36 %.2f %.2f", s_introw, s_introh);
        if (object *pic = make_box(x, text, false))
            jbox_bringtofront((t_jbox *)pic);
    } else {
        double lh = 15;
        // The text is measured before any box is made, because the height of the panel, the bar
        // and the markup box all follow from the line count.
        const long n = text_lines(x->text->s_name, &lh);
        lessondesc_size(x->step, 0, 0, n, lh, &w, &h);
    }
    // Only the size matters here; position() later replaces the two zeros and keeps the width and
    // height.
    double r[4] = {0, 0, w, h};
    object_attr_setdouble_array(x->patcher, csym_rect, 4, r);
    // The close box keeps to the right edge of every form: at width 220 it starts at 201 and ends
    // at 214, 6 short of the edge.
    std::snprintf(text, sizeof text, "@plixclass closebutton @patching_rect %.2f 5 13 13", w - 19);
    x->closebox = make_box(x, text, true);
    std::snprintf(text, sizeof text, "@plixclass lessondescui @patching_rect 0 0 %.2f %.2f @stepnumber %ld", w, h,
                  x->step);
    x->title = make_box(x, text, false);
    if (x->title) {
        // Gives the bar its way back to the panel; without it ui_mousedown and ui_mousedrag find
        // no view to move.
        object_attr_setobj(x->title, sym("parent"), (object *)x);
        if (x->closebox)
            jbox_bringtofront((t_jbox *)x->closebox); // the bar is made after it and would cover it
    }
    if (x->step != LESSONDESC_COMPLETED && x->step != LESSONDESC_INTRO) {
        std::snprintf(text, sizeof text, "@plixclass markup @border 8 @fontname %s @fontsize 12 @textcolor 1 1 1 1 "
                      "@patching_rect 0 24 %.2f %.2f", f.c_str(), w, h - 16);
        x->markup = make_box(x, text, false);
        if (x->markup) {
            // The bar spans the whole panel, so the text has to be raised above it to be seen.
            jbox_bringtofront((t_jbox *)x->markup);
            object_method(x->markup, sym("prepend2"), x->text->s_name);
        }
    }
    // Makes the panel a client of its patcher, so that lessondesc_notify hears when the patcher is
    // freed from elsewhere.
    object_attach_byptr_register(x, x->patcher, csym_nobox);
}

// Moves the patcher's rect to its place beside the owner view, keeping its size. Without an owner
// view the owner's corner counts as 0, 0.
void position(t_lessondesc *x)
{
    double o[4] = {0, 0, 0, 0}, p[4] = {0, 0, 0, 0};
    if (x->ownerview)
        object_attr_getdouble_array(x->ownerview, csym_rect, 4, o);
    object_attr_getdouble_array(x->patcher, csym_rect, 4, p);
    lessondesc_position(x->step, o[0], o[1], x->xoffset, p[2], s_originx, s_originy, &p[0], &p[1]);
    object_attr_setdouble_array(x->patcher, csym_rect, 4, p);
}

void make_view(t_lessondesc *x)
{
    if (!x->patcher)
        return;
    t_dictionary *d = dictionary_sprintf("@autodismiss 0 @followownerview 1 @borderthickness 0. @bordercornersize 2. "
                                         "@candragbackground 1");
    if (!d)
        return;
    dictionary_appendobject_flags(d, sym("ownerview"), x->ownerview, 1); // a reference, not owned
    // Done before the view is made, so that the view opens from a rect that is already in place.
    position(x);
    atom a[3];
    atom_setobj(a, x->patcher);
    atom_setsym(a + 1, sym("jpopupholder"));
    atom_setobj(a + 2, d);
    x->view = (object *)object_new_typed(csym_nobox, csym_patcherview, 3, a);
    object_free(d);
    if (x->view)
        object_attr_setobj(x->view, csym_owner, (object *)x);
}

void free_later(t_lessondesc *x, symbol *, long, atom *)
{
    object_free(x);
}

// Runs a button's action from the queue, chosen by the symbol that lessondesc_notify passed.
void call_later(t_lessondesc *x, symbol *s, long, atom *)
{
    // Nothing of x may be used after the window call. Closing the work patcher can free the
    // window, which frees this panel; a replay can put another panel in its place.
    object *w = x->window;
    if (!w)
        return;
    if (s == sym("save"))
        lessonwindow_saveworkpatcher(w);
    else if (s == sym("close"))
        lessonwindow_closeworkpatcher(w);
    else if (s == sym("replay"))
        lessonwindow_replaylessonvideo(w);
}

// Handles two notices: the patcher being freed, which ends the panel, and a mouse down on an
// attached box, which queues an action.
void *lessondesc_notify(t_lessondesc *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        // Cleared before the panel is freed, so that lessondesc_free does not free a patcher that
        // is already going; the view goes with the patcher and is forgotten too.
        x->patcher = nullptr;
        x->view = nullptr;
        object_free(x);
        return nullptr;
    }
    if (msg != csym_mousedown || !sender)
        return nullptr;
    if (sender == x->closebox)
        defer_low(x, PLIX_METHOD(free_later), nullptr, 0, nullptr);
    else if (sender == x->save)
        defer_low(x, PLIX_METHOD(call_later), sym("save"), 0, nullptr);
    else if (sender == x->close)
        defer_low(x, PLIX_METHOD(call_later), sym("close"), 0, nullptr);
    else if (sender == x->replay)
        defer_low(x, PLIX_METHOD(call_later), sym("replay"), 0, nullptr);
    return nullptr;
}

// Shows the panel through a fresh view. Since make_view places the panel again, it opens at the
// origin as it stands now, not where the old view was.
void lessondesc_vis(t_lessondesc *x)
{
    if (x->view) {
        object *v = x->view;
        x->view = nullptr;
        object_free(v);
    }
    make_view(x);
    if (x->view)
        object_method(x->view, csym_vis);
}

void lessondesc_invis(t_lessondesc *x)
{
    defer_low(x, PLIX_METHOD(free_later), nullptr, 0, nullptr);
}

long lessondesc_isvisible(t_lessondesc *x)
{
    return x->view ? object_attr_getlong(x->view, csym_visible) : 0;
}

void *lessondesc_alloc(symbol *, long, atom *)
{
    return object_alloc(s_class);
}

void lessondesc_free(t_lessondesc *x)
{
    if (object *p = x->patcher) {
        // Cleared and detached first, so that the patcher's free notice does not come back to a
        // panel already being freed.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p); // its view goes with it
    }
    object_unregister(x);
}

/* ---- the title bar ---- */

void label_of(long step, char *out, size_t size)
{
    if (step == LESSONDESC_COMPLETED)
        std::snprintf(out, size, "%s", str_tr("Lesson Completed"));
    else if (step == LESSONDESC_INTRO)
        std::snprintf(out, size, "%s", str_tr("How to Use Lessons"));
    else
        std::snprintf(out, size, "%s %ld", str_tr("Step"), step);
}

// Starts from the given default, lets the named colour replace it, and forces full opacity
// whatever alpha the named colour has.
t_jrgba colour(const char *name, double r, double g, double b)
{
    t_jrgba c = {r, g, b, 1};
    jcolor_getcolor(sym(name), &c, nullptr);
    c.alpha = 1;
    return c;
}

// Paints the panel in one rounded shape, the bar's colour above and a gradient below, then the tab
// with the label over the top left corner.
void ui_paint(t_lessondescui *x, object *view)
{
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->u_box, view, &r);
    t_jfont *f = jfont_create(systemfontname(), 0, 1, 12);
    char label[256];
    label_of(x->stepnumber, label, sizeof label);
    double tw = 0, th = 0;
    if (f)
        jfont_text_measure(f, label, &tw, &th);
    // The bar's share of the height, as a gradient offset: text 14 high in a panel of 92 gives 22
    // / 92, about 0.24. A height of 0 gives 0 and avoids the division.
    const double split = r.height > 0 ? (th + 8) / r.height : 0;
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, r.height);
    const t_jrgba bar = colour("lesson_step_titlebar", 0.85, 0.55, 0.2), top = colour("lesson_step_topgradient", 0.3, 0.3, 0.3),
                  bottom = colour("lesson_step_bottomgradient", 0.2, 0.2, 0.2);
    if (p) {
        jgraphics_pattern_add_color_stop_rgba(p, 0, bar.red, bar.green, bar.blue, 1);
        // Two stops at the same offset make a hard edge: the bar's colour ends where the body's
        // gradient begins.
        jgraphics_pattern_add_color_stop_rgba(p, split, bar.red, bar.green, bar.blue, 1);
        jgraphics_pattern_add_color_stop_rgba(p, split, top.red, top.green, top.blue, 1);
        jgraphics_pattern_add_color_stop_rgba(p, 1, bottom.red, bottom.green, bottom.blue, 1);
        jgraphics_set_source(g, p);
    }
    jgraphics_rectangle_rounded(g, 0, 0, r.width, r.height, 20, 20);
    // Keeps the path, which the border's stroke below uses again.
    jgraphics_fill_preserve(g);
    const t_jrgba border = colour("lesson_step_border", 0.1, 0.1, 0.1);
    jgraphics_set_source_jrgba(g, &border);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);
    if (p)
        jgraphics_pattern_destroy(p);
    const t_jrgba tab = colour("lesson_step_circle", 0.88, 0.63, 0.19);
    jgraphics_set_source_jrgba(g, &tab);
    // The tab leaves 8 on both sides of the label, which is why the text starts at x 8.
    jgraphics_rectangle_rounded(g, 0, 0, tw + 16, th + 8, 20, 20);
    jgraphics_fill(g);
    if (f) {
        const t_jrgba white = {1, 1, 1, 1};
        jgraphics_set_source_jrgba(g, &white);
        jgraphics_select_jfont(g, f);
        jgraphics_move_to(g, 8, th + 2);
        jgraphics_show_text(g, label);
        jfont_destroy(f);
    }
}

t_lessondesc *parent_of(t_lessondescui *x)
{
    // Null unless the attribute holds an object of the panel's own class, so a wrong value is
    // never cast.
    return x->parent && s_class && object_class(x->parent) == s_class ? (t_lessondesc *)x->parent : nullptr;
}

void ui_mousedown(t_lessondescui *x, object *, t_pt, long)
{
    t_lessondesc *d = parent_of(x);
    int mx = 0, my = 0;
    jmouse_getposition_global(&mx, &my);
    x->dragx = mx;
    x->dragy = my;
    if (d && d->view)
        object_attr_getdouble_array(d->view, csym_rect, 4, x->dragrect);
}

// Moves the view by the mouse's whole travel since mouse down, then stores the place for later
// panels. With the view at x 400 and the mouse gone from 300 to 330, the view goes to 430. Global
// mouse positions are needed because the box moves along with the view.
void ui_mousedrag(t_lessondescui *x, object *, t_pt, long)
{
    t_lessondesc *d = parent_of(x);
    if (!d || !d->view)
        return;
    int mx = 0, my = 0;
    jmouse_getposition_global(&mx, &my);
    double r[4] = {x->dragrect[0] + (double)(mx - x->dragx), x->dragrect[1] + (double)(my - x->dragy), x->dragrect[2],
                   x->dragrect[3]};
    object_attr_setdouble_array(d->view, csym_rect, 4, r);
    double o[4] = {0, 0, 0, 0};
    if (d->ownerview)
        object_attr_getdouble_array(d->ownerview, csym_rect, 4, o);
    lessondesc_draggedorigin(r[0], r[1], r[2], o[0], o[1], o[2], &s_originx, &s_originy);
}

void *ui_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_uiclass)
        return nullptr;
    auto *x = static_cast<t_lessondescui *>(object_alloc(s_uiclass));
    if (!x)
        return nullptr;
    if (jbox_new(&x->u_box, 558, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->u_box.b_firstin = &x->u_box.b_ob;
    // Reads stepnumber and the other attributes before the box is declared ready.
    attr_dictionary_process(x, d);
    jbox_ready(&x->u_box);
    return x;
}

void ui_free(t_lessondescui *x)
{
    jbox_free(&x->u_box);
}

t_lessondesc *as_panel(object *o)
{
    return o && s_class && object_class(o) == s_class ? (t_lessondesc *)o : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void lessondesc_size(long step, double introwidth, double introheight, long lines, double lineheight, double *w,
                     double *h)
{
    double pw = 220, ph = 0;
    if (step == LESSONDESC_COMPLETED) {
        pw = 385;
        ph = 142;
    } else if (step == LESSONDESC_INTRO) {
        // The picture sits 10 from the left and 36 from the top, so 10 is left at the right and at
        // the bottom: 200 by 150 gives 220 by 196.
        pw = introwidth + 20;
        ph = introheight + 46;
    } else {
        // One line more than the text takes, and 32 besides: 3 lines of 15 give 4 * 15 + 32 = 92.
        ph = (double)(lines + 1) * lineheight + 32;
    }
    if (w)
        *w = pw;
    if (h)
        *h = ph;
}

void lessondesc_position(long step, double ox, double oy, long xoffset, double pw, double ux, double uy, double *x,
                         double *y)
{
    // With ox 100, xoffset 500 and ux 20, a panel 220 wide goes to x 400, its right edge at 620.
    // An intro 300 wide goes to 450, centred on 600, and ignores the user origin.
    const double base = ox + (double)xoffset;
    const bool intro = step == LESSONDESC_INTRO;
    if (x)
        *x = intro ? base - pw / 2 : base + ux - pw;
    if (y)
        *y = intro ? oy + 30 : oy + uy;
}

void lessondesc_draggedorigin(double nx, double ny, double nw, double ox, double oy, double ow, double *ux,
                              double *uy)
{
    // Measured from right edge to right edge, so the panel's width drops out and panels of other
    // widths line up on the right. A panel at 400, 220 wide, beside an owner at 100, 500 wide,
    // gives 620 - 600 = 20.
    if (ux)
        *ux = (nx + nw) - (ox + ow);
    if (uy)
        *uy = ny - oy;
}

void lessondesc_getorigin(double *x, double *y)
{
    if (x)
        *x = s_originx;
    if (y)
        *y = s_originy;
}

void lessondesc_setorigin(double x, double y)
{
    s_originx = x;
    s_originy = y;
}

// Registers both classes once; later calls return at once. as_panel and parent_of answer null
// until it has run.
void lessondesc_initclass(void)
{
    if (s_class)
        return;
    plixclass *c = class_new("lessondesc", PLIX_METHOD(lessondesc_alloc), PLIX_METHOD(lessondesc_free),
                             (long)sizeof(t_lessondesc), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lessondesc_vis), "vis", 0);
    class_addmethod(c, PLIX_METHOD(lessondesc_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lessondesc_isvisible), "isvisible", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lessondesc_notify), "notify", A_CANT, 0);
    // The lesson window reads this attribute to tell whether the panel it has already shows the
    // wanted step.
    class_addattr(c, attr_offset_new("step", csym_long, 0, nullptr, nullptr, (long)offsetof(t_lessondesc, step)));
    class_register(csym_nobox, c);
    s_class = c;

    plixclass *u = class_new("lessondescui", PLIX_METHOD(ui_new), PLIX_METHOD(ui_free), (long)sizeof(t_lessondescui),
                             nullptr, A_GIMME, 0);
    // ui_new takes its arguments as a dictionary and returns null without one.
    u->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(u, 0);
    class_addmethod(u, PLIX_METHOD(ui_paint), "paint", A_CANT, 0);
    class_addmethod(u, PLIX_METHOD(ui_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(u, PLIX_METHOD(ui_mousedrag), "mousedrag", A_CANT, 0);
    // The release is handled as a last drag, so the final mouse position counts.
    class_addmethod(u, PLIX_METHOD(ui_mousedrag), "mouseup", A_CANT, 0);
    class_addattr(u, attr_offset_new("stepnumber", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_lessondescui, stepnumber)));
    class_addattr(u, attr_offset_new("parent", csym_object, 0, nullptr, nullptr, (long)offsetof(t_lessondescui, parent)));
    class_register(csym_box, u);
    s_uiclass = u;
}

// Makes and shows a panel. The fields are set before make_patcher because the form, size and text
// all come from them; an object is returned even when no patcher or view could be made, in which
// case lessondesc_patcher or isvisible tells.
object *lessondesc_new(object *ownerview, object *window, long step, const char *text, long xoffset)
{
    lessondesc_initclass();
    auto *x = (t_lessondesc *)object_new(csym_nobox, sym("lessondesc"));
    if (!x)
        return nullptr;
    object_register(csym_nobox, symbol_unique(), x);
    x->ownerview = ownerview;
    x->window = window;
    x->step = step;
    x->text = gensym(text ? text : "");
    x->xoffset = xoffset;
    if (s_introw == 0)
        intro_size();
    make_patcher(x);
    make_view(x);
    if (x->view)
        object_method(x->view, csym_vis);
    return (object *)x;
}

object *lessondesc_patcher(object *panel)
{
    t_lessondesc *x = as_panel(panel);
    return x ? x->patcher : nullptr;
}

PLIX_EXTERN_C_END
