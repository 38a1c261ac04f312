/*
** The scrubber box (see scrubber.h): a white dot 7 pixels wide on the bar, its left edge at (width - 7) x value.
*/
#include "browser/lessons/scrubber.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/subclass.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The box header must stay the first member: as_scrubber casts a plain object pointer straight to
// this type, so both have to share one address.
typedef struct _scrubber {
    t_jbox s_box;
    double value;
} t_scrubber;

plixclass *s_class = nullptr;

double clamp01(double v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0; // a NaN reads as 0
}

// Gives null for a null object, for an object of another class, and for any object before the
// class is registered, so the public getter and setter can take any live object and treat a
// foreign one as having no value.
t_scrubber *as_scrubber(object *o)
{
    return o && s_class && object_class(o) == s_class ? (t_scrubber *)o : nullptr;
}

// Without a view the width comes from the patching rectangle, so a mouse message still maps to a
// value.
double width_in(t_scrubber *x, object *view)
{
    t_rect r = {0, 0, 0, 0};
    if (view)
        jbox_get_rect_for_view(&x->s_box, view, &r);
    else
        jbox_get_patching_rect(&x->s_box, &r);
    return r.width;
}

// Shared by press, drag and release. The value is stored before the notification goes out, so a
// client that reads it while handling the message gets the new position.
void mouse(t_scrubber *x, object *view, t_pt pt, symbol *msg)
{
    x->value = scrubber_valueat(pt.x, width_in(x, view));
    object_notify(x, msg, nullptr);
    jbox_redraw(&x->s_box);
}

void scrubber_mousedown(t_scrubber *x, object *view, t_pt pt, long) { mouse(x, view, pt, csym_mousedown); }
void scrubber_mousedrag(t_scrubber *x, object *view, t_pt pt, long) { mouse(x, view, pt, gensym("mousedrag")); }
void scrubber_mouseup(t_scrubber *x, object *view, t_pt pt, long) { mouse(x, view, pt, csym_mouseup); }

void scrubber_paint(t_scrubber *x, object *view)
{
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->s_box, view, &r);
    const t_jrgba white = {1, 1, 1, 1};
    jgraphics_set_source_jrgba(g, &white);
    // The dot travels width - 7 pixels, so it stays whole inside the box at both ends. At width
    // 200 and value 0.5 its left edge is 96.5 and its centre 100, and a press at x = 100 gives 0.5
    // back.
    jgraphics_ellipse(g, (r.width - 7) * x->value, r.height * 0.5 - 3.5, 7, 7);
    jgraphics_fill(g);
}

void scrubber_getvalue_method(t_scrubber *x, double *out)
{
    if (out)
        *out = x->value;
}

void scrubber_set(t_scrubber *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return;
    x->value = clamp01(atom_getfloat(av));
    jbox_redraw(&x->s_box);
}

void *scrubber_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_class)
        return nullptr;
    auto *x = static_cast<t_scrubber *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->value = 0;
    // The value is set before this call, so the box already has a valid position if anything
    // paints it during setup.
    if (jbox_new(&x->s_box, 79, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->s_box.b_firstin = &x->s_box.b_ob;
    // Saved attributes are applied before jbox_ready, which must come last, once the box is fully
    // set up.
    attr_dictionary_process(x, d);
    jbox_ready(&x->s_box);
    return x;
}

void scrubber_free(t_scrubber *x)
{
    jbox_free(&x->s_box);
}

} // namespace

PLIX_EXTERN_C_BEGIN

double scrubber_valueat(double x, double width)
{
    // A box no wider than the dot leaves it no travel, and the division below would be by zero or
    // a negative number. The press snaps to an end instead: x = 3 gives 0, x = 5 gives 1. The
    // negated test also catches a NaN width.
    if (!(width > 7))
        return x > 3.5 ? 1 : 0;
    // Taking off half the dot's width puts its centre under the pointer: at width 200, x = 51.75
    // gives 48.25 / 193 = 0.25. Presses in the outer 3.5 pixels clamp to 0 or 1.
    return clamp01((x - 3.5) / (width - 7));
}

double scrubber_getvalue(object *box)
{
    t_scrubber *x = as_scrubber(box);
    return x ? x->value : 0;
}

void scrubber_setvalue(object *box, double value)
{
    if (t_scrubber *x = as_scrubber(box)) {
        x->value = clamp01(value);
        jbox_redraw(&x->s_box);
    }
}

void scrubber_initclass(void)
{
    if (s_class)
        return;
    plixclass *c = class_new("scrubber", PLIX_METHOD(scrubber_new), PLIX_METHOD(scrubber_free),
                             (long)sizeof(t_scrubber), nullptr, A_GIMME, 0);
    // s_class stays null here, so scrubber_new keeps returning null and a later call tries to
    // register again.
    if (!c)
        return;
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(scrubber_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(scrubber_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(scrubber_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(scrubber_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(scrubber_getvalue_method), "getvalue", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(scrubber_set), "set", A_GIMME, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 10.");
    class_register(csym_box, c);
    s_class = c;
}

PLIX_EXTERN_C_END
