/*
** The "colorwell" box class (colorwell.h).
** Invariants: the popup and the proxy are freed with the box; a closed popup is forgotten at once (its "free"
** or its "popuphiding"), and its close time stamped so the closing click cannot reopen it.
*/
#include "ui/windows/colours/colorwell.h"
#include "ui/windows/colours/ColorWellComponent.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/windows/colours/colorpanel.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace {

// Runs a box that shows a fill and lets the user edit it through a popup or the colour panel. The
// fill lives in w_fill and is pushed to the ColorWellComponent whenever it changes through a
// colour attribute or a stored "set". colorwell_popup opens and closes the popup, while
// colorwell_picker links the box to the panel through a proxy whose changes return through
// colorwell_changecallback. colorwell_notify watches the popup and the view and drops pointers to
// them when they go, so other code tests w_popup, w_view and w_proxy for null before use.
plixclass *s_colorwell_class;

// Null both when the holder is missing and when the view's component is gone, so callers need one
// test only.
ColorWellComponent *colorwell_component(t_colorwell *x)
{
    return x && x->w_component ? x->w_component->getComponent() : nullptr;
}

void colorwell_setshowing(t_colorwell *x, bool showing)
{
    if (ColorWellComponent *c = colorwell_component(x))
        c->setPopupShowing(showing);
}

// The field is cleared before the proxy is disabled and freed, so a call back into the box during
// either step finds no proxy to use. Does nothing when there is none.
void colorwell_closeproxy(t_colorwell *x)
{
    if (!x->w_proxy)
        return;
    t_colorproxy *p = x->w_proxy;
    x->w_proxy = nullptr;
    colorproxy_enable(p, nullptr, 0);
    object_free(p);
}

// Undoes the attachment made in colorwell_vis. The detach needs the pointer, so it comes before
// the field is cleared.
void colorwell_forgetview(t_colorwell *x)
{
    if (x->w_view)
        object_detach_byptr(x, x->w_view);
    x->w_view = nullptr;
}

/* The box's rectangle on the screen in the view: its rectangle there with the top-left made a screen point. */
bool colorwell_globalrect(t_colorwell *x, object *view, t_rect *out)
{
    if (!view || jbox_get_rect_for_view(&x->w_box, view, out) != PLIX_ERR_NONE)
        return false;
    t_pt pt{out->x, out->y};
    // Only the corner is converted; width and height stay as the view gave them. A box at (40, 30)
    // sized 200 x 20 whose corner maps to (540, 330) gives (540, 330, 200, 20).
    long sx = 0, sy = 0;
    object_method(view, gensym("canvastoscreen"), &pt, &sx, &sy);
    out->x = (double)sx;
    out->y = (double)sy;
    return true;
}

/* The colour attributes: four numbers each; "color", "color1", "color2", "bgcolor" and "pickercolor" redraw. */
t_plixerr colorwell_setcolour(t_colorwell *x, object *attr, long argc, atom *argv)
{
    // One setter serves five attributes, so the attribute object is asked for its name. A missing
    // name, fewer than four numbers or an unknown name changes nothing and still returns no error.
    symbol *name = attr ? (symbol *)object_method(attr, csym_getname) : nullptr;
    if (!name || argc < 4 || !argv)
        return PLIX_ERR_NONE;
    const t_jrgba c{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
    if (name == csym_color)
        x->w_fill.f_color = c;
    else if (name == gensym("color1"))
        x->w_fill.f_color1 = c;
    else if (name == gensym("color2"))
        x->w_fill.f_color2 = c;
    else if (name == gensym("bgcolor"))
        x->w_bgcolor = c;
    else if (name == gensym("pickercolor"))
        x->w_pickercolor = c;
    else
        return PLIX_ERR_NONE;
    // The component is handed the fill through setFill, so a change in w_fill does not show until
    // it is passed again. This also runs for bgcolor and pickercolor, which are not part of the
    // fill.
    if (ColorWellComponent *comp = colorwell_component(x)) {
        comp->setFill(x->w_fill);
        comp->repaint();
    }
    jbox_redraw(&x->w_box);
    return PLIX_ERR_NONE;
}

// Receives the panel's changes through the proxy; client is the box given to colorproxy_new. Codes
// 1 and 3 bracket a transaction, 4 ends the session and ignores the colour, and other codes just
// deliver a colour.
void colorwell_changecallback(void *client, long code, const t_jrgba *colour)
{
    auto *x = static_cast<t_colorwell *>(client);
    if (code == 4) {
        object_notify(x, gensym("colorwell_stop"), nullptr);
        colorwell_setshowing(x, false);
        // The panel let the proxy go and is still calling through it: the box keeps it, detached, for the
        // next "picker" (it is freed with the box or when the popup closes).
        return;
    }
    // For code 1 the begin notice goes out before the colour is set, so the first change already
    // falls inside the transaction.
    if (code == 1)
        object_notify(x, gensym("colorwell_begintransaction"), nullptr);
    else if (code == 3)
        object_notify(x, gensym("colorwell_endtransaction"), nullptr);
    if (colour) {
        atom av[4];
        atom_setfloat(&av[0], colour->red);
        atom_setfloat(&av[1], colour->green);
        atom_setfloat(&av[2], colour->blue);
        atom_setfloat(&av[3], colour->alpha);
        // The picked colour goes through colorwell_setcolour into w_pickercolor and leaves w_fill
        // as it is; whoever watches the attribute decides what to do with it.
        object_attr_setvalueof(x, gensym("pickercolor"), 4, av);
    }
}

void colorwell_picker(t_colorwell *x, long mode, const t_jrgba *colour)
{
    // The proxy is made at the first use and then kept, so a later "picker" enables the same one
    // again, also after the panel has let it go with code 4.
    if (!x->w_proxy)
        x->w_proxy = colorproxy_new(colorwell_changecallback, x);
    if (!x->w_proxy)
        return;
    // Without a colour the panel starts from the fill's main colour.
    const t_jrgba c = colour ? *colour : x->w_fill.f_color;
    colorproxy_enable(x->w_proxy, &c, mode);
    colorwell_setshowing(x, true);
}

// Does not change w_fill itself: it shows the stored fill again, tells listeners with a pointer to
// it, and then enables the proxy with the given colour and mode 0. A null colour falls back to the
// fill's own in colorwell_picker.
void colorwell_updatecolor(t_colorwell *x, const t_jrgba *colour)
{
    if (ColorWellComponent *c = colorwell_component(x)) {
        c->setFill(x->w_fill);
        c->repaint();
    }
    object_notify(x, gensym("colorchange"), &x->w_fill);
    colorwell_picker(x, 0, colour);
}

// store and notify are independent. With store 0 the component shows f as a preview while w_fill
// keeps the old value, so the next colour attribute change or "updatecolor" puts the stored fill
// back on show.
void colorwell_set(t_colorwell *x, const t_fillspec *f, long store, long notify)
{
    if (!f)
        return;
    if (ColorWellComponent *c = colorwell_component(x)) {
        c->setFill(*f);
        c->repaint();
    }
    if (store) {
        x->w_fill = *f;
        jbox_redraw(&x->w_box);
    }
    if (notify)
        object_notify(x, gensym("colorchanged"), nullptr);
}

void colorwell_get(t_colorwell *x, t_fillspec *out)
{
    if (out)
        *out = x->w_fill;
}

void colorwell_colornotify(t_colorwell *x, symbol *name)
{
    if (name)
        object_notify(x, name, nullptr);
}

// Shows nothing when the caption text is empty or there is no view; a view set in w_captionview
// wins over the visible one.
void colorwell_showcaption(t_colorwell *x)
{
    if (!x->w_caption || !x->w_captiontext || !x->w_captiontext->s_name[0])
        return;
    object *view = x->w_captionview ? x->w_captionview : x->w_view;
    if (!view)
        return;
    t_rect box{}, vr{};
    // The four values are written from &box.x onwards, so t_rect must stay four consecutive
    // doubles in the order x, y, width, height.
    object_attr_getdouble_array(x, gensym("patching_rect"), 4, &box.x);
    object_attr_getdouble_array(view, csym_rect, 4, &vr.x);
    // The rectangle runs from the box's top to the view's bottom. A box at (20, 50) and 200 wide
    // in a view at (100, 80) and 400 high gives (120, 130, 200, 350).
    const t_rect r{box.x + vr.x, box.y + vr.y, box.width, vr.height - box.y};
    t_jrgba text{0, 0, 0, 1}, bg{1, 1, 1, 1};
    jcolor_getcolor(gensym("formatpalette_background"), &bg, nullptr);
    caption_show(x->w_caption, view, &r, x->w_captiontext->s_name, &text, &bg, 1, 1);
}

void colorwell_hidecaption(t_colorwell *x)
{
    if (x->w_caption)
        caption_hide(x->w_caption);
}

// Called when the popup is going by itself, so the pointer is dropped without freeing it. The
// proxy is closed along with it.
void colorwell_popupgone(t_colorwell *x)
{
    x->w_popup = nullptr;
    x->w_popupclosetime = systimer_gettime();
    colorwell_closeproxy(x);
}

void *colorwell_notify(t_colorwell *x, symbol *s, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        if (ColorWellComponent *c = colorwell_component(x); c && c->isPopupShowing())
            c->setPopupShowing(false);
        // A freed popup needs no further handling, so its notice ends here. A freed view only has
        // its pointer dropped: it is already going, and detaching from it is not needed.
        if (sender && sender == x->w_popup) {
            colorwell_popupgone(x);
            return nullptr;
        }
        if (sender && sender == x->w_view)
            x->w_view = nullptr;
    } else if (msg == gensym("popuphiding")) {
        colorwell_popupgone(x);
        colorwell_setshowing(x, false);
        jbox_redraw(&x->w_box);
    } else if (msg == csym_attr_modified && x->w_popup && data) {
        // Reached only while a popup is open. zgetfn checks that data answers "getname" before it
        // is asked.
        symbol *attr = zgetfn((object *)data, csym_getname) ? (symbol *)object_method(data, csym_getname) : nullptr;
        if (sender && sender == x->w_view && (attr == csym_rect || attr == gensym("visiblecanvasrect"))) {
            t_rect r{};
            if (colorwell_globalrect(x, x->w_view, &r) && r.x != x->w_rect[0]) {
                // w_rect keeps the screen rectangle last sent to the popup; colorwell_popup fills
                // it first. With 540 stored, a new x of 500 is sent on, and a further notice that
                // still gives 500 sends nothing.
                x->w_rect[0] = r.x;
                x->w_rect[1] = r.y;
                x->w_rect[2] = r.width;
                x->w_rect[3] = r.height;
                object_method(x->w_popup, gensym("updateviewrect"), &r);
            }
        } else if (sender == x && attr == csym_color) {
            // While the popup is open, a change of the box's own "color" is passed on to its
            // listeners under this name.
            object_notify(x, gensym("colorchanged"), nullptr);
        }
    }
    return jbox_notify(&x->w_box, s, msg, sender, data);
}

// The box follows one view at a time: a newly visible one replaces the former. The early return
// for the same view avoids attaching to it twice.
void colorwell_vis(t_colorwell *x, object *view)
{
    if (!view || view == x->w_view)
        return;
    colorwell_forgetview(x);
    object_attach_byptr_register(x, view, csym_nobox);
    x->w_view = view;
}

void colorwell_invis(t_colorwell *x, object *view)
{
    if (view && view == x->w_view)
        colorwell_forgetview(x);
}

void colorwell_newpatcherview(t_colorwell *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new ColorWellComponent(x);
    c->setVisible(true);
    // The view takes a plain address here, so the pointer is first cast to the Component base,
    // whose address can differ from c's own.
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c; // the view took nothing: nobody else would delete it
        return;
    }
    *x->w_component = c;
    // The popup can be open already when a view gets its component, so the new one is told the
    // current state.
    c->setPopupShowing(x->w_popup != nullptr);
}

// Only forgets the component and does not delete it, since the view holds it as its child.
void colorwell_freepatcherview(t_colorwell *x, object *)
{
    *x->w_component = nullptr;
}

void colorwell_showpopup(t_colorwell *x)
{
    colorwell_popup(x);
}

void *colorwell_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_colorwell_class)
        return nullptr;
    auto *x = static_cast<t_colorwell *>(object_alloc(s_colorwell_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->w_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->w_box.b_firstin = &x->w_box.b_ob;
    // The box is raw memory from object_alloc, so the safe pointer is made with new and deleted in
    // colorwell_free.
    x->w_component = new juce::Component::SafePointer<ColorWellComponent>();
    x->w_view = nullptr;
    x->w_colorattrname = csym_color;
    x->w_proxy = nullptr;
    x->w_popupoffset = 4;
    x->w_preview = csym_emptyname;
    x->w_bgcolor = t_jrgba{1, 1, 1, 1};
    x->w_pickercolor = t_jrgba{0, 0, 0, 1};
    // Clears the whole fill, including f_gradient, which "filltype" exposes; the lines below then
    // set the fields whose default is not zero.
    std::memset(&x->w_fill, 0, sizeof x->w_fill);
    x->w_fill.f_angle = 270;
    x->w_fill.f_proportion = 0.5;
    x->w_fill.f_color = x->w_fill.f_color1 = t_jrgba{0, 0, 0, 1};
    x->w_fill.f_color2 = t_jrgba{1, 1, 1, 1};
    x->w_dragrole = csym_emptyname;
    x->w_draggable = 0;
    x->w_isfillattr = 0;
    x->w_captiontext = csym_emptyname;
    x->w_caption = caption_new();
    x->w_captionview = nullptr;
    x->w_popup = nullptr;
    x->w_stylemapname = csym_emptyname;
    x->w_popupclosetime = 0;
    std::memset(x->w_rect, 0, sizeof x->w_rect);
    // Runs after the defaults so that saved attributes replace them. No component exists yet, so
    // colorwell_setcolour just stores the colours and asks for a redraw.
    attr_dictionary_process(x, d);
    jbox_ready(&x->w_box);
    return x;
}

// The proxy goes first because its callback holds this box as client. The holder w_component goes
// after jbox_free, because colorwell_freepatcherview writes through it without a null test.
void colorwell_free(t_colorwell *x)
{
    colorwell_closeproxy(x);
    colorwell_forgetview(x);
    if (object *p = x->w_popup) {
        // Cleared before the free, so that a "free" notice from the popup does not match w_popup
        // and start colorwell_popupgone on a box that is being destroyed.
        x->w_popup = nullptr;
        object_free(p);
    }
    if (x->w_caption) {
        object_free(x->w_caption);
        x->w_caption = nullptr;
    }
    jbox_free(&x->w_box);
    delete x->w_component;
    x->w_component = nullptr;
}

// The class owns an attribute once it accepts it; a refused one is freed here, and null is passed
// over.
void colorwell_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

// The shared setter picks the field by attribute name, not by offset, so a new colour attribute
// also needs its own branch in colorwell_setcolour.
void colorwell_colourattr(plixclass *c, const char *name, long offset)
{
    colorwell_addattr(
        c, attr_offset_array_new(name, csym_float64, 4, 0, nullptr, PLIX_METHOD(colorwell_setcolour), 0, offset));
}

} // namespace

// Compares the class itself, not its name. Returns null for null, for other objects, and until
// colorwell_initclass has finished.
t_colorwell *colorwell_cast(object *o)
{
    return o && s_colorwell_class && object_class(o) == s_colorwell_class ? reinterpret_cast<t_colorwell *>(o)
                                                                          : nullptr;
}

void colorwell_popup(t_colorwell *x)
{
    if (!x)
        return;
    // Acts as a toggle: with a popup open the call closes it and returns without making another.
    if (object *p = x->w_popup) {
        x->w_popup = nullptr;
        object_free(p);
        return;
    }
    if (!class_findbyname(csym_nobox, gensym("colorpopup"))) {
        object_notavailable(x, "showpopup");
        return;
    }
    // The popup takes its owner, vertical offset and flags as typed atoms.
    atom args[3];
    atom_setobj(&args[0], x);
    atom_setlong(&args[1], x->w_popupoffset);
    // 11 is 3 with the bit of value 8 added, so a fill attribute differs from a plain colour in
    // that one flag.
    atom_setlong(&args[2], x->w_isfillattr ? 11L : 3L);
    object *popup = (object *)object_new_typed(csym_nobox, gensym("colorpopup"), 3, args);
    if (!popup)
        return;
    object *view = jpatcher_get_firstview(jbox_get_patcher(&x->w_box));
    t_rect r{};
    // Without a view, or if its rectangle cannot be had, w_rect keeps its old values and the popup
    // is still shown.
    if (view && colorwell_globalrect(x, view, &r)) {
        x->w_rect[0] = r.x;
        x->w_rect[1] = r.y;
        x->w_rect[2] = r.width;
        x->w_rect[3] = r.height;
    }
    object_method(popup, gensym("show"), view, x->w_captionview, &r);
    object_notify(x, gensym("popupshowing"), nullptr);
    colorwell_setshowing(x, true);
    // Set last, so while the popup is being shown colorwell_notify still sees none and does not
    // act on attribute changes.
    x->w_popup = popup;
}

void colorwell_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_colorwell_class)
        return;
    // Needed before any box is made, because colorwell_new calls caption_new.
    caption_initclass();
    plixclass *c = class_new("colorwell", PLIX_METHOD(colorwell_new), PLIX_METHOD(colorwell_free),
                             (long)sizeof(t_colorwell), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    symbol *sym = csym_symbol, *chr = csym_char;
    colorwell_addattr(
        c, attr_offset_new("colorattrname", sym, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_colorattrname)));
    // "label" and "colorattrname" share one field, so setting either changes what both answer.
    colorwell_addattr(c,
                      attr_offset_new("label", sym, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_colorattrname)));
    colorwell_addattr(
        c, attr_offset_new("popupoffset", csym_long, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_popupoffset)));
    colorwell_addattr(c, attr_offset_new("preview", sym, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_preview)));
    colorwell_colourattr(c, "bgcolor", (long)offsetof(t_colorwell, w_bgcolor));
    colorwell_colourattr(c, "pickercolor", (long)offsetof(t_colorwell, w_pickercolor));
    // The fill is a struct inside the box, so the offset is that of w_fill plus that of the field
    // within t_fillspec; the other fill attributes are built the same way.
    colorwell_addattr(c, attr_offset_new("filltype", chr, 0, nullptr, nullptr,
                                         (long)(offsetof(t_colorwell, w_fill) + offsetof(t_fillspec, f_gradient))));
    colorwell_addattr(c, attr_offset_new("angle", csym_float64, 0, nullptr, nullptr,
                                         (long)(offsetof(t_colorwell, w_fill) + offsetof(t_fillspec, f_angle))));
    colorwell_addattr(c, attr_offset_new("proportion", csym_float64, 0, nullptr, nullptr,
                                         (long)(offsetof(t_colorwell, w_fill) + offsetof(t_fillspec, f_proportion))));
    colorwell_colourattr(c, "color", (long)(offsetof(t_colorwell, w_fill) + offsetof(t_fillspec, f_color)));
    colorwell_colourattr(c, "color1", (long)(offsetof(t_colorwell, w_fill) + offsetof(t_fillspec, f_color1)));
    colorwell_colourattr(c, "color2", (long)(offsetof(t_colorwell, w_fill) + offsetof(t_fillspec, f_color2)));
    colorwell_addattr(c,
                      attr_offset_new("dragrole", sym, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_dragrole)));
    colorwell_addattr(c,
                      attr_offset_new("draggable", chr, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_draggable)));
    colorwell_addattr(
        c, attr_offset_new("isfillattr", chr, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_isfillattr)));
    colorwell_addattr(
        c, attr_offset_new("captiontext", sym, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_captiontext)));
    colorwell_addattr(c, attr_offset_new("captionview", csym_object, 0, nullptr, nullptr,
                                         (long)offsetof(t_colorwell, w_captionview)));
    colorwell_addattr(c,
                      attr_offset_new("popup", csym_object, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_popup)));
    colorwell_addattr(
        c, attr_offset_new("stylemapname", sym, 0, nullptr, nullptr, (long)offsetof(t_colorwell, w_stylemapname)));
    colorwell_addattr(c, attr_offset_new("popupclosetime", csym_float64, 0, nullptr, nullptr,
                                         (long)offsetof(t_colorwell, w_popupclosetime)));
    class_addmethod(c, PLIX_METHOD(colorwell_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_showpopup), "showpopup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_picker), "picker", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_updatecolor), "updatecolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_set), "set", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_get), "get", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_colornotify), "colornotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_showcaption), "showcaption", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorwell_hidecaption), "hidecaption", A_CANT, 0);
    class_register(csym_box, c);
    // Set after registration; until then colorwell_new returns null, and a later call to this
    // function stops at the test at the top.
    s_colorwell_class = c;
}
