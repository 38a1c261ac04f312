/*
** The tab box (tabbox.h): equal segments across the box, the active one filled with "htabcolor" and the others
** with "tabcolor", each labelled with its name in the box's font. The active number is kept within the tabs
** whenever the tab list changes; a choice of a tab that does not exist is refused with an error naming it and
** changes nothing.
*/
#include "objects/inspector/tabbox.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

// The box's whole state. Entries of tabs from count upward are stale and must not be read, so
// every reader here bounds its index by count or uses active, which check ties to count. pressed
// links the three mouse methods: a press on a tab sets it, and without it drags and releases are
// turned away.
typedef struct _tabbox {
    t_jbox j_box;
    symbol *tabs[tabbox_maxtabs];
    long count;
    long active;
    t_jrgba tabcolor;
    t_jrgba htabcolor;
    t_jrgba textcolor;
    t_jrgba htextcolor;
    long mode;
    long valign;
    long segmented;
    long colorselectedtext;
    tabbox_dragfn dragfn;
    void *dragarg;
    char pressed;
} t_tabbox;

plixclass *s_tabbox_class = nullptr;

// Null for a null object, for an object of another class and before the class is made, so the
// exported queries answer -1, null or 0 instead of reading a foreign struct. The class pointer
// must match exactly.
t_tabbox *as_tabbox(object *o)
{
    return o && s_tabbox_class && object_class(o) == s_tabbox_class ? (t_tabbox *)o : nullptr;
}

// Called after each change of count or active. Under NDEBUG the asserts vanish, and the cast to
// void keeps the parameter from being reported as unused.
void check(const t_tabbox *x)
{
    (void)x;
    assert(x->count >= 0 && x->count <= tabbox_maxtabs);
    assert(x->count ? (x->active >= 0 && x->active < x->count) : x->active == -1);
}

/* The one way the active tab changes: the box redraws and both attributes notify. */
void choose(t_tabbox *x, long n)
{
    if (n == x->active)
        return;
    x->active = n;
    check(x);
    jbox_redraw(&x->j_box);
    object_attr_touch(x, gensym("activetab"));
    object_attr_touch(x, gensym("activetabname"));
}

t_plixerr tabbox_settabs(t_tabbox *x, void *, long ac, atom *av)
{
    if (ac < 0 || (ac && !av))
        return PLIX_ERR_GENERIC;
    // Both refusals come before the loop writes anything, so a refused list leaves the old tabs
    // whole.
    if (ac > tabbox_maxtabs) {
        object_error((object *)x, "tabs: %ld tabs refused, at most %d", ac, (int)tabbox_maxtabs);
        return PLIX_ERR_GENERIC;
    }
    char text[64];
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) == A_SYM) {
            x->tabs[i] = atom_getsym(av + i);
        } else {
            // A number names its tab by its text, as typed.
            if (atom_gettype(av + i) == A_FLOAT)
                std::snprintf(text, sizeof text, "%g", atom_getfloat(av + i));
            else
                std::snprintf(text, sizeof text, "%lld", (long long)atom_getlong(av + i));
            x->tabs[i] = gensym(text);
        }
    }
    x->count = ac;
    long was = x->active;
    // The number is kept, not the name. With tab 4 of five active, a list of three moves the
    // choice to 2; a first list moves -1 to 0; an empty list gives -1.
    x->active = ac ? (was < 0 ? 0 : (was >= ac ? ac - 1 : was)) : -1;
    check(x);
    jbox_redraw(&x->j_box);
    if (x->active != was) {
        object_attr_touch(x, gensym("activetab"));
        object_attr_touch(x, gensym("activetabname"));
    }
    return PLIX_ERR_NONE;
}

t_plixerr tabbox_setactive(t_tabbox *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    t_atom_long n = atom_getlong(av);
    // The test runs on the wide integer, before the cast to long, so a huge value cannot wrap
    // round into a valid tab number.
    if (n < 0 || n >= x->count) {
        object_error((object *)x, "activetab: no tab %lld", (long long)n);
        return PLIX_ERR_GENERIC;
    }
    // Set through the attribute: the attribute call notifies "activetab" itself, so only the name follows.
    if ((long)n != x->active) {
        x->active = (long)n;
        check(x);
        jbox_redraw(&x->j_box);
        object_attr_touch(x, gensym("activetabname"));
    }
    return PLIX_ERR_NONE;
}

t_plixerr tabbox_getactivename(t_tabbox *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    // Without tabs the attribute still yields one atom, holding csym_emptyname, where
    // tabbox_activename returns null.
    atom_setsym(*av, x->active >= 0 ? x->tabs[x->active] : csym_emptyname);
    *ac = 1;
    return PLIX_ERR_NONE;
}

t_plixerr tabbox_setactivename(t_tabbox *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;   // read only: "symbol" chooses a tab by name
}

void tabbox_int(t_tabbox *x, t_atom_long n)
{
    if (n < 0 || n >= x->count) {
        object_error((object *)x, "tab: no tab %lld", (long long)n);
        return;
    }
    choose(x, (long)n);
}

// The number is converted by way of an atom because a plain C cast of a float beyond the integer
// range is undefined. The range test is left to tabbox_int.
void tabbox_float(t_tabbox *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    tabbox_int(x, atom_getlong(&a));   // saturated: any float names some number
}

void tabbox_symbol(t_tabbox *x, symbol *s)
{
    for (long i = 0; i < x->count; i++)
        if (x->tabs[i] == s) {
            choose(x, i);
            return;
        }
    object_error((object *)x, "tab: no tab named \"%s\"", s ? s->s_name : "");
}

void tabbox_setdragcallback(t_tabbox *x, tabbox_dragfn fn, void *arg)
{
    x->dragfn = fn;
    x->dragarg = arg;
}

/* The tab under a horizontal position of a box that wide, and that tab's left edge; -1 outside every tab. */
long tab_at(const t_tabbox *x, double width, double px, double *left)
{
    // Written as !(px >= 0) so that a NaN position is refused too. The right edge itself is
    // outside: in a box 300 wide, 300 is no tab. On -1, left is not written.
    if (x->count <= 0 || width <= 0 || !(px >= 0) || px >= width)
        return -1;
    const double w = width / (double)x->count;
    // With three tabs over 300 each is 100 wide, so a position of 150 gives tab 1 with left edge
    // 100. Rounding in the division may reach count just short of the right edge, hence the clamp
    // below.
    long n = (long)std::floor(px / w);
    if (n >= x->count)
        n = x->count - 1;
    if (left)
        *left = (double)n * w;
    return n;
}

double box_width(t_tabbox *x, object *view)
{
    // Starts at zero so that a rectangle left unfilled gives width 0, which tab_at answers with
    // -1.
    t_rect r = {0, 0, 0, 0};
    if (view)
        jbox_get_rect_for_view(&x->j_box, view, &r);
    else
        jbox_get_patching_rect(&x->j_box, &r);
    return r.width;
}

long tabbox_mousedown(t_tabbox *x, object *view, t_pt pt, long)
{
    double left = 0;
    long n = tab_at(x, box_width(x, view), pt.x, &left);
    if (n < 0)
        return 0;
    // Pressing the active tab changes nothing here, yet pressed is still set below, so that tab
    // can be dragged as well.
    choose(x, n);
    x->pressed = 1;   // a press only chooses: the drag callback hears of it once the mouse moves
    return 1;
}

long tabbox_mousedrag(t_tabbox *x, object *view, t_pt pt, long)
{
    if (!x->pressed)
        return 0;
    double left = 0;
    long n = tab_at(x, box_width(x, view), pt.x, &left);
    // Outside the tabs the callback is skipped but the drag still counts as handled, and the calls
    // resume when the mouse comes back over a tab.
    if (n >= 0 && x->dragfn)
        x->dragfn(x->dragarg, (object *)x, x->tabs[n], left);
    return 1;
}

long tabbox_mouseup(t_tabbox *x, object *, t_pt, long)
{
    if (!x->pressed)
        return 0;
    // Cleared before the callback runs, so code called from there already finds the press over.
    // The closing call comes even when no drag call went before it, so a callback must accept an
    // end without a start.
    x->pressed = 0;
    if (x->dragfn)
        x->dragfn(x->dragarg, (object *)x, nullptr, 0);
    return 1;
}

void tabbox_paint(t_tabbox *x, object *view)
{
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->j_box, view, &r);
    // The whole box is filled with the inactive colour first; only the active segment is then
    // painted over it.
    jgraphics_set_source_jrgba(g, &x->tabcolor);
    jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);
    // Also keeps the division below from having a zero count.
    if (x->count <= 0)
        return;
    const double w = r.width / (double)x->count;
    symbol *family = jbox_get_fontname(&x->j_box);
    double size = jbox_get_fontsize(&x->j_box);
    // Falls back to a default family and to 11.6 when the box names no font or has no positive
    // size. Only the lowest bit of the font face is used.
    t_jfont *font = jfont_create(family && family != csym_emptyname ? family->s_name : "DejaVu Sans", 0,
                                 x->j_box.b_fontface & 1, size > 0 ? size : 11.6);
    t_jtextlayout *layout = jtextlayout_create();
    for (long i = 0; i < x->count; i++) {
        const bool on = i == x->active;
        if (on) {
            jgraphics_set_source_jrgba(g, &x->htabcolor);
            jgraphics_rectangle_fill_fast(g, (double)i * w, 0, w, r.height);
        }
        // If the font or the layout could not be made, the segments are still painted, without
        // labels. Labels keep 2 units free on each side: with segments 100 wide, tab 1's text
        // starts at 102 and is 96 wide.
        if (font && layout) {
            jtextlayout_set(layout, x->tabs[i]->s_name, font, (double)i * w + 2, 0, w - 4, r.height,
                            JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
            jtextlayout_settextcolor(layout, on && x->colorselectedtext ? &x->htextcolor : &x->textcolor);
            jtextlayout_draw(layout, g);
        }
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void *tabbox_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_tabbox_class)
        return nullptr;
    auto *x = static_cast<t_tabbox *>(object_alloc(s_tabbox_class));
    if (!x)
        return nullptr;
    // These values must stand before the dictionary is processed: tabbox_settabs reads active, and
    // an attribute the dictionary leaves out keeps what is set here.
    x->count = 0;
    x->active = -1;
    x->tabcolor = {0.82, 0.82, 0.82, 1};
    x->htabcolor = {0.45, 0.62, 0.82, 1};
    x->textcolor = {0.1, 0.1, 0.1, 1};
    x->htextcolor = {1, 1, 1, 1};
    x->mode = 0;
    x->valign = 0;
    x->segmented = 0;
    x->colorselectedtext = 0;
    x->dragfn = nullptr;
    x->dragarg = nullptr;
    x->pressed = 0;
    if (jbox_new(&x->j_box, 0, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = &x->j_box.b_ob;
    // Runs the attribute setters on the saved values, so a saved tab list passes the same limit
    // and clamping as one set later. The box is declared ready only afterwards, with its state
    // complete.
    attr_dictionary_process(x, d);
    check(x);
    jbox_ready(&x->j_box);
    return x;
}

void tabbox_free(t_tabbox *x)
{
    jbox_free(&x->j_box);
}

} // namespace

extern "C" {

long tabbox_active(object *o)
{
    t_tabbox *x = as_tabbox(o);
    return x ? x->active : -1;
}

symbol *tabbox_activename(object *o)
{
    t_tabbox *x = as_tabbox(o);
    return x && x->active >= 0 ? x->tabs[x->active] : nullptr;
}

long tabbox_count(object *o)
{
    t_tabbox *x = as_tabbox(o);
    return x ? x->count : 0;
}

void tabbox_initclass(void)
{
    // A second call does nothing. If class_new fails the pointer stays null, so a later call tries
    // again.
    if (s_tabbox_class)
        return;
    plixclass *c = class_new("tab", PLIX_METHOD(tabbox_new), PLIX_METHOD(tabbox_free), (long)sizeof(t_tabbox),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, PLIX_METHOD(tabbox_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_setdragcallback), "setdragcallback", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(tabbox_symbol), "symbol", A_SYM, 0);
    // The setter is custom because a new list may have to move the active tab. The two offsets
    // tell the attribute where the count and the symbols lie.
    if (object *a = attr_offset_array_new("tabs", csym_symbol, tabbox_maxtabs, 0, nullptr,
                                          PLIX_METHOD(tabbox_settabs), (long)offsetof(t_tabbox, count),
                                          (long)offsetof(t_tabbox, tabs)))
        class_addattr(c, a);
    if (object *a = attr_offset_new("activetab", csym_long, 0, nullptr, PLIX_METHOD(tabbox_setactive),
                                    (long)offsetof(t_tabbox, active)))
        class_addattr(c, a);
    // No field holds the name; the getter derives it from active on each read, so it cannot drift
    // from the number.
    if (object *a = attribute_new("activetabname", csym_symbol, 0, PLIX_METHOD(tabbox_getactivename),
                                  PLIX_METHOD(tabbox_setactivename)))
        class_addattr(c, a);
    const struct {
        const char *name;
        long offset;
    } colours[] = {{"tabcolor", (long)offsetof(t_tabbox, tabcolor)},
                   {"htabcolor", (long)offsetof(t_tabbox, htabcolor)},
                   {"textcolor", (long)offsetof(t_tabbox, textcolor)},
                   {"htextcolor", (long)offsetof(t_tabbox, htextcolor)}};
    for (const auto &k : colours)
        if (object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, nullptr, 0, k.offset)) {
            class_addattr(c, a);
            class_attr_addattr_parse(c, k.name, "style", csym_symbol, 0, "rgba");
        }
    const struct {
        const char *name;
        long offset;
    } flags[] = {{"mode", (long)offsetof(t_tabbox, mode)},
                 {"valign", (long)offsetof(t_tabbox, valign)},
                 {"segmented", (long)offsetof(t_tabbox, segmented)},
                 {"colorselectedtext", (long)offsetof(t_tabbox, colorselectedtext)}};
    for (const auto &k : flags)
        if (object *a = attr_offset_new(k.name, csym_long, 0, nullptr, nullptr, k.offset))
            class_addattr(c, a);
    class_attr_addattr_parse(c, "patching_rect", "default", csym_float64, 0, "0. 0. 300. 30.");
    class_register(csym_box, c);
    // Stored last, so tabbox_new and as_tabbox accept the class only once its methods and
    // attributes are in place and it is registered.
    s_tabbox_class = c;
}

} // extern "C"
