/*
** The colour picker popup (colorpopup.h). The popup patcher's boxes are made from creation texts; the widget
** classes the system does not define ("sw2", "sw3", "sw4", "comment", "slider") are whatever the patcher makes
** of an unknown class, and every box field is checked before it is used.
** Closing on a click outside or on Escape goes through "clickinscreen", queued, since the click or key arrives
** inside the GUI library's handling of a window the popup's freeing takes down.
*/
#include "ui/windows/colours/colorpopup.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/patterns/jfill.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/colours/colorpalettes.h"
#include "ui/windows/colours/colorpaste.h"
#include "ui/windows/colours/colorpopupgrid.h"
#include "ui/windows/console/SearchRowStandIns.h"
#include "ui/windows/dialogs/filedialogs.h"
#include "ui/windows/popupholder/jpopupholder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows a small patcher window of colour widgets under an owner object and carries colours both
// ways between them. colorpopup_new ties the popup to its owner, colorpopup_show builds the
// patcher, its view and boxes, and colorpopup_free takes them down again. What the user does
// arrives in colorpopup_notify or the click screen methods; a chosen colour goes through
// colorpopup_updatecolor to the owner, and show_color then brings the widgets into line. The busy
// and applyingfill flags keep the echoes of the popup's own writes from being handled as new
// input. For an owner with fill editing, edittarget says whether the widgets edit color1, color2
// or the gradient's settings.
plixclass *s_colorpopup_class = nullptr;
// The popup on screen, or null. colorpopup_show sets it as its last step and colorpopup_free
// clears it, so at most one popup is recorded here.
t_colorpopup *s_current = nullptr;
const char *const k_triangle = "  \xe2\x96\xbe";   // "  ▾"

t_jpatcher *popup_patcher(t_colorpopup *x)
{
    return x ? x->patcher : nullptr;
}

object *make_box(t_colorpopup *x, const std::string &text)
{
    t_jpatcher *p = popup_patcher(x);
    // The text is passed through "%s", so a percent sign in a caption or label is not read as a
    // format.
    return p ? newobject_sprintf((object *)p, "%s", text.c_str()) : nullptr;
}

std::string rect_text(double l, double t, double w, double h)
{
    char b[128];
    std::snprintf(b, sizeof b, "%.2f %.2f %.2f %.2f", l, t, w, h);
    return b;
}

// The font name as it can stand in a creation text: a name with a space is quoted so that it stays
// one value, and a missing name becomes Arial.
std::string colour_font_of()
{
    const char *f = systemfontname();
    if (!f || !*f)
        return "Arial";
    if (!std::strchr(f, ' '))
        return f;
    const char *q = quotestring(f);   // a per-thread buffer
    return q ? q : f;
}

// Returns a copy, because one creation text can need two quoted strings (the text and the font
// name in make_comment) and both come from the same buffer.
std::string colour_quoted(const std::string &s)
{
    const char *q = quotestring(s.c_str());   // a per-thread buffer
    return q ? std::string(q) : s;
}

object *make_comment(t_colorpopup *x, const std::string &text, double l, double t, double w, double h,
                     const char *size = "12")
{
    object *b = make_box(x, "@plixclass comment @patching_rect " + rect_text(l, t, w, h) + " @text "
                                + colour_quoted(text) + " @fontname " + colour_font_of() + " @fontsize " + size);
    if (b) {
        jcolor_linkcolor(b, gensym("toolbar_enabled_off"), csym_textcolor);
        object_attr_setlong(b, gensym("ignoreclick"), 1);   // its click screen takes the clicks
    }
    return b;
}

object *make_clickscreen(t_colorpopup *x, double l, double t, double w, double h)
{
    object *b = make_box(x, "@plixclass clickscreen @patching_rect " + rect_text(l, t, w, h));
    // The popup is set as the listener; the clicks then arrive in colorpopup_clickscreen_mousedown
    // and colorpopup_clickscreen_mouseup, which tell the screens apart by comparing box pointers.
    if (b)
        object_attr_setobj(b, gensym("listener"), (object *)x);
    return b;
}

// Lets the notices of the box reach colorpopup_notify. Used for the widgets and buttons; the click
// screens report through their listener attribute instead.
void listen_to(t_colorpopup *x, object *b)
{
    if (b)
        object_attach_byptr_register(x, b, csym_box);
}

void set_text(object *b, const std::string &text)
{
    if (!b)
        return;
    atom a;
    atom_setsym(&a, gensym(text.c_str()));
    object_attr_setvalueof(b, csym_text, 1, &a);
}

/* The invariants of the header's comment that can be checked. */
bool popup_valid(const t_colorpopup *x)
{
    // edittarget is 0 for color1, 1 for color2 and 2 for the gradient settings; filltype is 0 for
    // a flat colour and 1 for a gradient.
    if (x->edittarget < 0 || x->edittarget > 2 || (x->filltype != 0 && x->filltype != 1))
        return false;
    if (x->view && !x->patcher)
        return false;
    // Without a view no box pointer may remain, since the boxes belong to the patcher. The places
    // that clear x->view call forget_boxes for this reason.
    if (!x->view)
        for (const object *b : {x->grid, x->hue, x->legend, x->namelabel, x->hexclick, x->filldemo, x->color1button})
            if (b)
                return false;
    return x->busy == 0 || x->busy == 1;
}

/* The colour the popup edits now. */
t_jrgba edited(const t_colorpopup *x)
{
    // A gradient with edittarget 2 gives color1, so callers that must not show or send a colour
    // while the settings are open test for that themselves. Without fill editing the plain colour
    // is used, whatever filltype says.
    if (x->filltype != 0 && x->fillediting)
        return x->edittarget == 1 ? x->color2 : x->color1;
    return x->color;
}

// The name of the variation the widget uses now. A missing box or an empty name falls back to "mix
// with black", the same text the label is built with, so the result is never null.
symbol *transform_of(t_colorpopup *x)
{
    symbol *s = x->variations ? object_attr_getsym(x->variations, gensym("transform")) : nullptr;
    return s && s != csym_emptyname ? s : gensym("mix with black");
}

// Fills the argument list of the "colorinfo" message; info must have room for 11 atoms. The colour
// goes in twice, at 0 to 3 and 4 to 7, then the transform's name at 8 and two zeros. For red 1,
// green 0.5, blue 0 and alpha 1 the list begins 1 0.5 0 1 1 0.5 0 1.
void colorinfo_atoms(t_colorpopup *x, const t_jrgba &c, atom *info)
{
    const double v[4] = {c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 4; i++) {
        atom_setfloat(info + i, v[i]);
        atom_setfloat(info + 4 + i, v[i]);
    }
    atom_setsym(info + 8, transform_of(x));
    atom_setlong(info + 9, 0);
    atom_setfloat(info + 10, 0.0);
}

void show_alpha(t_colorpopup *x, double alpha)
{
    // The percentage is clamped and then cut, not rounded: alpha 0.505 shows as 50%, and alpha 1.2
    // as 100%.
    const long percent = (long)(std::clamp(alpha, 0.0, 1.0) * 100.0);
    // The slider may be whatever the patcher made of an unknown class, so it is asked for the
    // method first. The number beside it is set in either case.
    if (x->opslider && zgetfn(x->opslider, csym_set)) {
        atom a;
        atom_setlong(&a, percent);
        object_method_typed(x->opslider, csym_set, 1, &a, nullptr);
    }
    char b[32];
    std::snprintf(b, sizeof b, "%ld%%", percent);
    set_text(x->opvalue, b);
}

/* Shows the edited colour in the widgets, the popup's echoes ignored. */
void show_color(t_colorpopup *x)
{
    // A call made while the popup is already writing would start the round again, and the settings
    // page has no colour to show. Both leave before busy is set, so the flag is not cleared under
    // an outer call.
    if (x->busy || (x->fillediting && x->filltype != 0 && x->edittarget == 2))
        return;
    // While this is set, colorpopup_notify drops "colorchanged" and the colours the grid reports,
    // which the messages below may bring about.
    x->busy = 1;
    const t_jrgba c = edited(x);
    atom info[11];
    colorinfo_atoms(x, c, info);
    for (object *w : {x->hue, x->satbright, x->variations})
        if (w && zgetfn(w, gensym("colorinfo")))
            object_method_typed(w, gensym("colorinfo"), 11, info, nullptr);
    show_alpha(x, c.alpha);
    if (x->grid) {
        atom a;
        // The grid takes opacity as a percentage: alpha 0.5 is sent as 50.
        atom_setfloat(&a, c.alpha * 100.0);
        object_method_typed(x->grid, csym_float, 1, &a, nullptr);
        object_method_typed(x->grid, gensym("colorinfo"), 11, info, nullptr);
    }
    x->busy = 0;
}

// Hands the edited colour to the owner's "picker" method. show is 1 when the legend was clicked,
// and 0 when the popup opens or another colour is chosen for editing. The owner gets the address
// of a local, good only for the length of the call.
void send_picker(t_colorpopup *x, long show)
{
    if (!x->owner || !zgetfn(x->owner, gensym("picker")))
        return;
    t_jrgba c = edited(x);
    object_method(x->owner, gensym("picker"), (void *)(t_atom_long)show, &c);
}

// Refreshes the popup's copies from the owner. filltype is reduced to 0 or 1, as popup_valid
// requires, and the two gradient colours are read only with fill editing, so without it they keep
// their starting value.
void read_owner(t_colorpopup *x)
{
    if (!x->owner)
        return;
    x->filltype = object_attr_getchar(x->owner, gensym("filltype")) ? 1 : 0;
    object_attr_getjrgba(x->owner, csym_color, &x->color);
    if (x->fillediting) {
        object_attr_getjrgba(x->owner, gensym("color1"), &x->color1);
        object_attr_getjrgba(x->owner, gensym("color2"), &x->color2);
    }
}

} // namespace

/* ---------------------------------------------------------------- closing on a click outside or Escape */

namespace {
void colorpopup_queueclose(t_colorpopup *x);
}

namespace {

// Runs from the queue. The message frees x and with it the queue element that made this call, so
// nothing here may touch x afterwards.
void colorpopup_closenow(t_colorpopup *x)
{
    object_method(x, gensym("clickinscreen"));
}

/* Frees the popup from the main queue: never from inside the notice or event that asks for it. */
void colorpopup_queueclose(t_colorpopup *x)
{
    // The element is made at the first request and kept in x->closer, so later requests set the
    // same one again. colorpopup_free releases it.
    if (!x->closer)
        x->closer = qelem_new(x, PLIX_METHOD(colorpopup_closenow));
    if (x->closer)
        qelem_set((t_qelem *)x->closer);
}

} // namespace

// Watches the mouse over the whole desktop and the keys of two windows for as long as the popup is
// shown. It holds a plain pointer to the popup, so it must be gone before the popup is:
// release_view deletes it as its first step. Both ways of closing go through the queue.
class ColourPopupDismisser : public juce::MouseListener, public juce::KeyListener {
public:
    // Remembers when the mouse last went down, since that press, the one that opened the popup,
    // may still be delivered to the global listener added here.
    explicit ColourPopupDismisser(t_colorpopup *p)
        : popup(p), openedBy(juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime())
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    }
    ~ColourPopupDismisser() override
    {
        // Both registrations must be undone, or JUCE would go on calling a deleted listener. A
        // window that has already been deleted has left a null in the list and is passed over.
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        for (auto &c : listened)
            if (c != nullptr)
                c->removeKeyListener(this);
    }
    /* Escape pressed in c (or a child of it) closes the popup. */
    void listenForKeys(juce::Component *c)
    {
        if (!c)
            return;
        c->addKeyListener(this);
        listened.emplace_back();
        listened.back() = c;
    }
    // Kept as a safe pointer: once the holder has been deleted, mouseDown sees null and no longer
    // takes any click as being inside it.
    void setHolder(juce::Component *c) { holder = c; }
    // Closes the popup for a press that passes three tests in turn: it is newer than the opening
    // click, no modal component is up, and it did not land on the holder or one of its children.
    // The press itself is not swallowed, so the component under it still gets it.
    void mouseDown(const juce::MouseEvent &e) override
    {
        juce::Component *h = holder.getComponent();
        juce::Component *hit = e.eventComponent;
        if (e.eventTime <= openedBy)   // the click that opened the popup
            return;
        // A menu or dialog the popup opened is modal: its clicks are not outside the popup.
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
            return;
        if (h && hit && (hit == h || h->isParentOf(hit)))
            return;
        close();
    }
    bool keyPressed(const juce::KeyPress &key, juce::Component *) override
    {
        // False passes the key on to the window's other handlers; Escape is answered with true and
        // goes no further.
        if (key != juce::KeyPress::escapeKey)
            return false;
        close();
        return true;
    }

private:
    void close() { colorpopup_queueclose(popup); }

    t_colorpopup *popup;
    const juce::Time openedBy;
    juce::Component::SafePointer<juce::Component> holder;
    std::vector<juce::Component::SafePointer<juce::Component>> listened;
};

namespace {

// Asks a view for its JUCE component, which the view writes through the pointer. Null for no view
// or for an object without the method.
juce::Component *component_of(object *view)
{
    juce::Component *c = nullptr;
    if (view && zgetfn(view, csym_getcomponent))
        object_method(view, csym_getcomponent, &c);
    return c;
}

// The outermost component around the view, which is its window. Clicks and keys have to be judged
// against this and not against the view, as the window can have other children.
juce::Component *holder_component_of(object *view)
{
    juce::Component *c = component_of(view);
    return c ? c->getTopLevelComponent() : nullptr;
}

/* ---------------------------------------------------------------- building */

void make_toolbar_objects(t_colorpopup *x);
void make_settings_objects(t_colorpopup *x);
void update_toolbar(t_colorpopup *x);
void update_palette_objects(t_colorpopup *x);

// Builds the colour widgets from top to bottom. F is the height of the fill toolbar and C that of
// the caption, and each box is moved down by both: with the two present the hue strip starts at 26
// + 39 + 4 = 69 and the grid at 229. A label that acts as a button gets a click screen on the same
// rectangle, so the two must be moved together.
void make_palette_objects(t_colorpopup *x)
{
    const double F = x->fillediting ? 26 : 0, C = x->withcaption ? 39 : 0;
    char text[256];
    // With a caption the legend icon sits beside it and the hue strip can use the full 198;
    // without one the icon is at 7 to 23 on the strip's own row, so the strip starts at 30 and is
    // 171 wide.
    if (x->withcaption)
        std::snprintf(text, sizeof text, "@plixclass sw2 @patching_rect %s @brightness %.2f",
                      rect_text(3, F + C + 4, 198, 32).c_str(), 0.9);
    else
        std::snprintf(text, sizeof text, "@plixclass sw2 @patching_rect %s @brightness %.2f",
                      rect_text(30, F + 4, 171, 32).c_str(), 0.9);
    x->hue = make_box(x, text);
    x->satbright = make_box(x, "@plixclass sw3 @patching_rect " + rect_text(3, F + C + 38, 198, 54) + " @linewidth 1");
    x->varlabel = make_comment(x, std::string("mix with black ") + k_triangle, 3, F + C + 94, 122, 14);
    x->varclick = make_clickscreen(x, 3, F + C + 94, 122, 14);
    x->variations = make_box(x, "@plixclass sw4 @patching_rect " + rect_text(3, F + C + 114, 198, 30)
                                    + " @count 5 @zod 0.6 @min 0.0");
    x->oplabel = make_comment(x, "opacity", 3, F + C + 143, 38, 14);
    x->opslider = make_box(x, "@plixclass slider @patching_rect " + rect_text(50, F + C + 148, 105, 12)
                                  + " @thickness 25 @size 101 @knobshape 3 @bgcolor 0 0 0 0 @knobcolor 0.6 0.6 0.6 1.");
    x->opvalue = make_comment(x, "1", 159, F + C + 143, 41, 14);
    x->hexlabel = make_comment(x, std::string("#") + k_triangle, 172, F + C + 92, 26, 14);
    x->hexclick = make_clickscreen(x, 172, F + C + 92, 26, 14);
    x->grid = make_box(x, "@plixclass sw5 @patching_rect " + rect_text(3, F + C + 164, 198, 58) + " @rows 3 @columns 10");
    x->nextlabel = make_comment(x, "\xe2\x96\xbc", 20, F + C + 224, 16, 14);
    x->nextclick = make_clickscreen(x, 20, F + C + 224, 16, 14);
    x->prevlabel = make_comment(x, "\xe2\x96\xb2", 3, F + C + 224, 16, 14, "12.5");
    x->prevclick = make_clickscreen(x, 3, F + C + 224, 16, 14);
    x->namelabel = make_comment(x, "menu", 45, F + C + 224, 118, 14);
    x->nameclick = make_clickscreen(x, 45, F + C + 224, 118, 14);
    // These report what the user does in them and so must be listened to before the popup is
    // shown. A box that could not be made is null and is skipped by listen_to.
    for (object *b : {x->hue, x->satbright, x->variations, x->opslider, x->grid})
        listen_to(x, b);
}

// Makes the legend icon, whose release asks the owner for the picker with show set, and, for a
// popup with a caption, one or two lines of text about what is being coloured.
void make_legend_objects(t_colorpopup *x)
{
    const double F = x->fillediting ? 26 : 0;
    const std::string r = x->withcaption ? rect_text(7, 16, 16, 16) : rect_text(7, F + 14, 16, 16);
    x->legend = make_box(x, "@plixclass svgcolor @patching_rect " + r + " @filename rainbow.svg @draggable 0 @togglemode 1");
    // The eight numbers are a source colour and its replacement, laid out as in remap: opaque
    // black becomes opaque mid grey.
    if (x->legend && zgetfn(x->legend, gensym("remap_on"))) {
        atom m[8];
        const double v[8] = {0, 0, 0, 1, 0.5, 0.5, 0.5, 1};
        for (int i = 0; i < 8; i++)
            atom_setfloat(m + i, v[i]);
        object_method_typed(x->legend, gensym("remap_on"), 8, m, nullptr);
    }
    listen_to(x, x->legend);
    if (!x->withcaption || !x->owner)
        return;
    const std::string head = "@plixclass comment @patching_rect ";
    const std::string tail = " @fontname " + colour_font_of() + " @fontface 1 @fontsize 11 @textjustification 1";
    x->caption = make_box(x, head + rect_text(35, 2, 165, 18) + tail);
    if (x->caption) {
        jcolor_linkcolor(x->caption, gensym("toolbar_enabled_off"), csym_textcolor);
        symbol *s = object_attr_getsym(x->owner, gensym("captiontext"));
        set_text(x->caption, s ? s->s_name : "");
    }
    symbol *stylemap = object_attr_getsym(x->owner, gensym("stylemapname"));
    // The second line is made only when the owner names a style map entry.
    if (stylemap && stylemap != csym_emptyname) {
        x->attrname = make_box(x, head + rect_text(35, 20, 165, 18) + tail);
        if (x->attrname) {
            jcolor_linkcolor(x->attrname, gensym("toolbar_enabled_off"), csym_textcolor);
            symbol *an = object_attr_getsym(x->owner, gensym("colorattrname"));
            std::string t = an ? an->s_name : "";
            // Symbols are unique, so comparing pointers compares names. Attribute "bgcolor" with
            // style entry "color" shows as "bgcolor (color)"; when the two are the same symbol the
            // name stands alone.
            if (an != stylemap)
                t += std::string(" (") + stylemap->s_name + ")";
            set_text(x->attrname, t);
        }
    }
}

// Clears the pointers without freeing anything, as the boxes go with the patcher. A new box field
// has to be added to this list, or it would be left pointing at a freed box after the view has
// gone.
void forget_boxes(t_colorpopup *x)
{
    for (object **b : {&x->legend, &x->hue, &x->satbright, &x->variations, &x->grid, &x->varlabel, &x->varclick,
                       &x->oplabel, &x->opslider, &x->opvalue, &x->nextlabel, &x->nextclick, &x->prevlabel,
                       &x->prevclick, &x->namelabel, &x->nameclick, &x->hexlabel, &x->hexclick, &x->caption,
                       &x->attrname, &x->modeclick, &x->modelabel, &x->color1button, &x->color2button,
                       &x->settingsbutton, &x->filldemo, &x->anglelabel, &x->blendlabel})
        *b = nullptr;
}

/* ---------------------------------------------------------------- the class */

void *colorpopup_new(symbol *, long argc, atom *argv)
{
    // Takes the owner, an optional offset below the owner's rectangle and optional flags: 1 for
    // the caption and 8 for fill editing, so 9 asks for both. Without an owner object nothing is
    // made. No window appears yet; that is left to colorpopup_show.
    assert(systhread_ismainthread());
    object *owner = argc >= 1 && atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    if (!owner) {
        object_error(nullptr, "colorpopup: no owner given");
        return nullptr;
    }
    auto *x = (t_colorpopup *)object_alloc(s_colorpopup_class);
    if (!x)
        return nullptr;
    const long flags = argc >= 3 ? (long)atom_getlong(argv + 2) : 0;
    x->owner = owner;
    x->offset = argc >= 2 && (atom_gettype(argv + 1) == A_LONG || atom_gettype(argv + 1) == A_FLOAT)
                    ? (long)atom_getlong(argv + 1)
                    : 0;
    x->withcaption = (flags & 1) ? 1 : 0;
    x->fillediting = (flags & 8) ? 1 : 0;
    x->edittarget = 0;
    // The colours are set before the owner is read, because read_owner leaves color1 and color2
    // alone when there is no fill editing.
    jrgba_set(&x->color, 0, 0, 0, 1);
    x->color1 = x->color2 = x->color;
    read_owner(x);
    // The popup is registered under a unique name before the owner is attached to it below, as
    // attaching by pointer works on registered objects.
    object_register(csym_nobox, symbol_unique(), x);
    object_attach_byptr_register(x, owner, csym_box);
    object_attach_byptr(owner, x);   // fails quietly for an owner that hears nothing
    // Done here and not with the class, since the preferences the palettes are read from are not
    // there yet at that time.
    colorpopup_initpalettes();
    return x;
}

// Takes down whatever colorpopup_show has built, including a half built popup whose view failed.
// The order matters: the dismisser goes first so that no click or key comes in, then the popup
// stops listening to the view, so that the view's end is not reported back, and last the patcher
// is freed.
void release_view(t_colorpopup *x)
{
    delete x->dismisser;
    x->dismisser = nullptr;
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = nullptr;
    forget_boxes(x);
    if (t_jpatcher *p = x->patcher) {
        // Cleared before the free, so anything that reaches the popup during it finds no patcher.
        x->patcher = nullptr;
        object_free(p);   // its views go with it
    }
}

void colorpopup_free(t_colorpopup *x)
{
    assert(popup_valid(x));
    // User palettes are written once, when the popup goes, and only if store_slot has changed one.
    if (x->userpaletteschanged)
        colorpopup_saveuserpalettes();
    // The queue element goes early, so that a close still waiting in the queue does not run on a
    // freed popup.
    if (x->closer) {
        qelem_free((t_qelem *)x->closer);
        x->closer = nullptr;
    }
    release_view(x);
    if (x->owner) {
        // The owner is told while both sides are still attached and x is still whole. The owner is
        // null here when it was freed before the popup, and then there is nobody to tell or
        // detach.
        object_notify(x->owner, gensym("popuphiding"), x);
        object_detach_byptr(x, x->owner);
        object_detach_byptr(x->owner, x);
    }
    // Tested because a popup that was never shown can be freed while another one is the current
    // one.
    if (s_current == x)
        s_current = nullptr;
    object_unregister(x);
}

// Puts the view in its place under the owner, whose rectangle is given as left, top, width and
// height in screen coordinates. Called at the end of colorpopup_show and as a message when the
// owner has moved.
void colorpopup_updateviewrect(t_colorpopup *x, const double *owner)
{
    if (!x->view || !owner)
        return;
    const juce::Point<int> topleft((int)owner[0], (int)owner[1]);
    const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topleft);
    // When no display is found a very large one starting at 0 0 stands in, so the place is
    // corrected only for a negative left edge.
    const juce::Rectangle<int> display = d ? d->totalArea : juce::Rectangle<int>(0, 0, 1 << 16, 1 << 16);
    const juce::Rectangle<double> r = colorpopup_rect(owner, x->offset, x->withcaption, x->fillediting, display);
    const double v[4] = {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
    object_attr_setdouble_array(x->view, csym_rect, 4, (double *)v);
}

// Builds and shows the window. A different popup that is open is freed first; a popup that already
// has a view, or a call without a rectangle, changes nothing more. The boxes are made while the
// view is still hidden, then filled with the palette and the colour, then placed, and only then is
// the view made visible.
void colorpopup_show(t_colorpopup *x, object *, object *ownerview, const double *owner)
{
    assert(systhread_ismainthread());
    if (s_current && s_current != x)
        object_free(s_current);
    if (x->view || !owner)
        return;
    // This rectangle is for the patcher's creation text. Its display spans about a million units
    // to either side, so the place is not shifted yet; colorpopup_updateviewrect fits it to the
    // real display later.
    const juce::Rectangle<double> r = colorpopup_rect(owner, x->offset, x->withcaption, x->fillediting,
                                                      juce::Rectangle<int>(-(1 << 20), 0, 1 << 21, 1 << 20));
    t_jrgba bg = {0.9, 0.9, 0.9, 1};
    // bg keeps the light grey it starts with if the lookup writes nothing.
    jcolor_getcolor(gensym("formatpalette_background"), &bg, nullptr);
    const std::string title = colour_quoted(str_tr("Palette"));
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @toolbarvisible 0 @noedit 1",
                                         r.getX(), r.getY(), r.getWidth(), r.getHeight(), title.c_str(), bg.red,
                                         bg.green, bg.blue, bg.alpha);
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    x->patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary is needed only to make the patcher, and is released whether or not that
    // worked.
    object_free(d);
    if (!x->patcher)
        return;
    // Locked, the boxes act as widgets and cannot be edited; the scroll bars are turned off
    // because the window is made to the size of its contents.
    object_attr_setlong(x->patcher, csym_locked, 1);
    object_attr_setlong(x->patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->patcher, csym_enablevscroll, 0);

    x->view = jpopupholder_newview(x->patcher,
                                   "@autodismiss 0 @followownerview 1 @borderthickness 0. @bordercolor 0.85 0.85 0.85 "
                                   "0.0 @animationtime 0 @animationgrowpos 1 @bordercornersize 0. @candragbackground 0 ",
                                   ownerview);
    if (!x->view) {
        release_view(x);
        return;
    }
    object_attr_setobj(x->view, csym_owner, (object *)x);
    x->ownerview = ownerview;

    make_palette_objects(x);
    make_legend_objects(x);
    if (x->fillediting) {
        make_toolbar_objects(x);
        make_settings_objects(x);
    }
    // The three updates need the boxes made above. update_palette_objects ends in show_color,
    // which gives the widgets their first colour.
    colorpopup_showpalette(x);
    update_toolbar(x);
    update_palette_objects(x);
    // Attached after the boxes have been made and filled, and before the view is shown, so that
    // hiding or freeing it is heard from the start.
    object_attach_byptr_register(x, x->view, csym_nobox);
    colorpopup_updateviewrect(x, owner);
    object_method(x->view, csym_vis);

    // Made after the view is visible, when its component can be asked for its window.
    x->dismisser = new ColourPopupDismisser(x);
    juce::Component *holder = holder_component_of(x->view);
    x->dismisser->setHolder(holder);
    x->dismisser->listenForKeys(holder);
    // Escape is listened for in the owner's window as well, since the keyboard focus may have
    // stayed there.
    x->dismisser->listenForKeys(holder_component_of(ownerview));
    send_picker(x, 0);
    s_current = x;
    assert(popup_valid(x));
}

void colorpopup_clickinscreen(t_colorpopup *x)
{
    // Frees at once, and so is not to be called from inside a notice or an event of the popup's
    // own window; colorpopup_queueclose is for those.
    object_free(x);
}

void queue_free(t_colorpopup *x)
{
    colorpopup_queueclose(x);
}

/* The box's rectangle on the screen. */
t_rect screen_rect_of(t_colorpopup *x, object *box)
{
    t_rect r = {0, 0, 0, 0}, v = {0, 0, 0, 0};
    // Without a box or a view the result is an empty rectangle at 0 0.
    if (!box || !x->view || jbox_get_rect_for_view((t_jbox *)box, x->view, &r) != PLIX_ERR_NONE)
        return r;
    if (juce::Component *c = component_of(x->view)) {
        const juce::Point<int> o = c->getScreenPosition();
        v.x = o.x;
        v.y = o.y;
    }
    // The box's place in the view plus the view's place on the screen: a box at 3, 94 in a view at
    // 400, 300 is at 403, 394.
    return {r.x + v.x, r.y + v.y, r.width, r.height};
}

// Opens the menu under the box and returns the chosen item's number. It also destroys the menu, so
// a caller must not use m afterwards, and must not call this with a null menu.
long popup_menu(t_colorpopup *x, object *box, t_jpopupmenu *m)
{
    jpopupmenu_setstandardstyle(m, 1, 0, 0);
    const long chosen = jpopupmenu_popup_belowrect(m, 0, screen_rect_of(x, box));
    jpopupmenu_destroy(m);
    return chosen;
}

void variation_menu(t_colorpopup *x)
{
    // The widget may be a box of an unknown class, so the menu is offered only when it can list
    // its transforms.
    if (!x->variations || !zgetfn(x->variations, gensym("gettransforms"))) {
        object_notavailable(x, "the variations menu");
        return;
    }
    atom *names = nullptr;
    long count = 0;
    object_method(x->variations, gensym("gettransforms"), &names, &count);
    t_jpopupmenu *m = jpopupmenu_create();
    symbol *current = transform_of(x);
    // Items are numbered from 1, one more than their index, which leaves 0 to mean that nothing
    // was chosen.
    for (long i = 0; m && i < count; i++) {
        symbol *s = atom_getsym(names + i);
        jpopupmenu_additem(m, i + 1, s->s_name, nullptr, s == current, 0, nullptr);
    }
    const long chosen = m ? popup_menu(x, x->varlabel, m) : 0;
    if (chosen >= 1 && chosen <= count) {
        object_attr_setsym(x->variations, gensym("transform"), atom_getsym(names + chosen - 1));
        // The name is read back from the widget, so the label shows what the widget now holds.
        // show_color then sends the new name along with the colour.
        set_text(x->varlabel, std::string(transform_of(x)->s_name) + " " + k_triangle);
        show_color(x);
    }
    // The list is released on every way out from here, including when no menu could be made.
    sysmem_freeptr(names);
}

// Six capital digits, each channel clamped so that it fills two digits and rounded to the nearest
// step: 0.5 * 255 = 127.5 gives 128, written 80. Rounding makes a colour that was read from
// hexadecimal come out with the same digits.
std::string hex_of(const t_jrgba &c)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02X%02X%02X", (int)std::lround(std::clamp(c.red, 0.0, 1.0) * 255),
                  (int)std::lround(std::clamp(c.green, 0.0, 1.0) * 255),
                  (int)std::lround(std::clamp(c.blue, 0.0, 1.0) * 255));
    return b;
}

void clipboard_menu(t_colorpopup *x)
{
    t_jpopupmenu *m = jpopupmenu_create();
    if (!m)
        return;
    const t_jrgba c = x->color;
    char copyhex[128], copyfloat[160], floats[96];
    // One string serves both the menu item and the copy, so what is copied is what the menu shows.
    std::snprintf(floats, sizeof floats, "%.3f %.3f %.3f %.3f", c.red, c.green, c.blue, c.alpha);
    std::snprintf(copyhex, sizeof copyhex, str_tr("Copy Hex Value (%s)"), hex_of(c).c_str());
    std::snprintf(copyfloat, sizeof copyfloat, str_tr("Copy Float Values (%s)"), floats);
    // Read once, before the menu opens: the text that enabled the Paste item is the text that gets
    // pasted, even if the clipboard changes in between.
    const juce::String text = juce::SystemClipboard::getTextFromClipboard();
    // A rough test for enabling the item, which turns away empty text and text that starts with a
    // brace. Whether the rest is a colour is left to colorpopup_paste.
    const bool pasteable = text.isNotEmpty() && !text.trimStart().startsWithChar('{');
    jpopupmenu_additem(m, 1, copyhex, nullptr, 0, 0, nullptr);
    jpopupmenu_additem(m, 2, copyfloat, nullptr, 0, 0, nullptr);
    jpopupmenu_addseparator(m);
    jpopupmenu_additem(m, 3, str_tr("Paste"), nullptr, 0, pasteable ? 0 : 1, nullptr);
    const long chosen = popup_menu(x, x->hexlabel, m);
    if (chosen == 1)
        juce::SystemClipboard::copyTextToClipboard(hex_of(c));
    else if (chosen == 2)
        juce::SystemClipboard::copyTextToClipboard(floats);
    else if (chosen == 3 && pasteable) {
        const std::string t = text.toStdString();
        if (!colorpopup_paste(x, t.data(), t.size()))   // refused: the colour stays
            object_warn((object *)x, "pasted text is not a colour: %.40s", t.c_str());
    }
}

// Lists the palettes as items 1 to n, then import as n + 1 and export as n + 2. With four
// palettes, 3 picks the palette at index 2, 5 imports and 6 exports. Palettes are shared by all
// popups, so a choice made here lasts after this one closes.
void palette_menu(t_colorpopup *x)
{
    t_jpopupmenu *m = jpopupmenu_create();
    if (!m)
        return;
    long n = 0;
    symbol **names = nullptr;
    colorpopup_getpalettenames(&n, &names);
    for (long i = 0; i < n; i++)
        jpopupmenu_additem(m, i + 1, names[i]->s_name, nullptr, i == colorpopup_currentpaletteindex(), 0, nullptr);
    // Frees the array alone; the names in it are symbols.
    sysmem_freeptr(names);
    jpopupmenu_addseparator(m);
    jpopupmenu_additem(m, n + 1, str_tr("Import..."), nullptr, 0, 0, nullptr);
    // A read-only palette gets no export item, so n + 2 cannot come back for one.
    if (!colorpopup_currentpaletteisreadonly()) {
        char b[256];
        std::snprintf(b, sizeof b, str_tr("Export %s..."), colorpopup_palettename(colorpopup_currentpaletteindex())->s_name);
        jpopupmenu_additem(m, n + 2, b, nullptr, 0, 0, nullptr);
    }
    const long chosen = popup_menu(x, x->namelabel, m);
    if (chosen >= 1 && chosen <= n) {
        colorpopup_setcurrentpalette(chosen - 1);
        colorpopup_showpalette(x);
    } else if (chosen == n + 1) {
        char name[MAX_FILENAME_CHARS] = "";
        short path = 0;
        t_fourcc type = 0;
        if (open_dialog(name, &path, &type, nullptr, 0) == 0 && path != 0 && colorpopup_importpalette(name, path)) {
            // The imported palette is taken to be the last in the list, and is selected and shown
            // at once.
            colorpopup_setcurrentpalette(colorpopup_palettecount() - 1);
            colorpopup_showpalette(x);
        }
    } else if (chosen == n + 2) {
        char name[MAX_FILENAME_CHARS];
        std::snprintf(name, sizeof name, "%s.plixpalette", str_tr("untitled"));
        short path = 0;
        t_fourcc type = 0;
        if (saveasdialog_extended(name, &path, &type, nullptr, 0) == 0)
            colorpopup_exportpalette(colorpopup_currentpaletteindex(), name, path);
    }
}


/* ---------------------------------------------------------------- fill editing */

bool editing_settings(const t_colorpopup *x)
{
    // True while the gradient's settings page takes the place of the colour widgets. A flat fill
    // makes it false even if edittarget is still 2.
    return x->fillediting && x->filltype != 0 && x->edittarget == 2;
}

// Sends one colour replacement to an SVG button: an opaque grey of level from (0 black, 1 white)
// followed by the colour to draw in its place. The caller checks that the button has the method.
void remap(object *button, const char *sel, double from, const t_jrgba &to)
{
    atom m[8];
    const double v[8] = {from, from, from, 1, to.red, to.green, to.blue, to.alpha};
    for (int i = 0; i < 8; i++)
        atom_setfloat(m + i, v[i]);
    object_method_typed(button, gensym(sel), 8, m, nullptr);
}

/* Black becomes a and, when given, white becomes b. */
void recolour(object *button, const t_jrgba &a, const t_jrgba *b)
{
    if (!button)
        return;
    // Clears the button's earlier replacements before the new ones are added.
    if (zgetfn(button, gensym("clear")))
        object_method(button, gensym("clear"));
    if (!zgetfn(button, gensym("remap_off")))
        return;
    remap(button, "remap_off", 0, a);
    if (b)
        remap(button, "remap_off", 1, *b);
}

t_jrgba ui_colour(const char *name)
{
    // Mid grey stands when the lookup writes nothing for the name.
    t_jrgba c = {0.5, 0.5, 0.5, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return c;
}

// The row at the top for fill editing: the fill mode label, two colour buttons and the settings
// button. It starts at 46 with a caption, whose second line ends at 38, and at 7 without one.
// update_toolbar decides afterwards which buttons are seen.
void make_toolbar_objects(t_colorpopup *x)
{
    const double T = x->withcaption ? 46 : 7;
    const std::string font = colour_font_of();
    x->modeclick = make_clickscreen(x, 3, T, 93, 20);
    x->modelabel = make_box(x, "@plixclass comment @patching_rect " + rect_text(3, T, 93, 20) + " @fontname " + font
                                   + " @fontface 1 @fontsize 11");
    if (x->modelabel) {
        jcolor_linkcolor(x->modelabel, gensym("toolbar_enabled_off"), csym_textcolor);
        // The label lies over its click screen's rectangle and must let the click through to it.
        object_attr_setlong(x->modelabel, gensym("ignoreclick"), 1);
    }
    const std::string button = " @filename cp_rect_fill_frame.svg @draggable 0";
    x->color1button = make_box(x, "@plixclass svgcolor @patching_rect " + rect_text(120, T, 16, 16) + button);
    x->color2button = make_box(x, "@plixclass svgcolor @patching_rect " + rect_text(154, T, 16, 16) + button);
    x->settingsbutton = make_box(x, "@plixclass svgcolor @patching_rect " + rect_text(178, T, 17, 17)
                                        + " @filename pencil.svg @draggable 0");
    for (object *b : {x->color1button, x->color2button, x->settingsbutton})
        listen_to(x, b);
    t_jrgba bg = ui_colour("formatpalette_background");
    recolour(x->settingsbutton, ui_colour("toolbar_enabled_off"), &bg);
}

// The settings page occupies the area of the colour widgets: a 198 square at 68 with a caption or
// 29 without, and the two labels 2 units below it, at 268 or 229. The boxes start hidden, matching
// an edittarget of 0, and update_settings shows them.
void make_settings_objects(t_colorpopup *x)
{
    const double top = 26 + (x->withcaption ? 42 : 3), labels = 26 + (x->withcaption ? 242 : 203);
    const std::string font = colour_font_of();
    x->filldemo = make_box(x, "@plixclass filldemo @patching_rect " + rect_text(3, top, 198, 198)
                                  + " @hidden 1 @editmode 1");
    x->anglelabel = make_box(x, "@plixclass comment @patching_rect " + rect_text(3, labels, 98, 14) + " @fontname "
                                    + font + " @fontsize 11 @hidden 1");
    x->blendlabel = make_box(x, "@plixclass comment @patching_rect " + rect_text(98, labels, 100, 14) + " @fontname "
                                    + font + " @fontsize 11 @hidden 1");
    for (object *b : {x->anglelabel, x->blendlabel})
        if (b)
            jcolor_linkcolor(b, gensym("toolbar_enabled_off"), csym_textcolor);
    listen_to(x, x->filldemo);
}

// Brings the mode label and the three buttons into line with filltype and edittarget. The buttons
// belong to a gradient and are hidden for a flat fill, in which case their colours are left as
// they were.
void update_toolbar(t_colorpopup *x)
{
    if (!x->fillediting)
        return;
    set_text(x->modelabel, std::string(str_tr(x->filltype ? "Gradient" : "Color Fill")) + " " + k_triangle);
    const bool gradient = x->filltype != 0;
    for (object *b : {x->color1button, x->color2button, x->settingsbutton})
        if (b)
            jbox_set_hidden((t_jbox *)b, gradient ? 0 : 1);
    if (!gradient)
        return;
    const t_jrgba active = ui_colour("toolbar_active_unique"), inactive = ui_colour("toolbar_enabled_off");
    t_jrgba bg = ui_colour("formatpalette_background");
    // On the two colour buttons black is replaced by the stored colour and white by the active or
    // inactive one, which marks the target being edited. The settings button shows its state in
    // the part that was black.
    recolour(x->color1button, x->color1, x->edittarget == 0 ? &active : &inactive);
    recolour(x->color2button, x->color2, x->edittarget == 1 ? &active : &inactive);
    recolour(x->settingsbutton, x->edittarget == 2 ? active : inactive, &bg);
    for (object *b : {x->color1button, x->color2button, x->settingsbutton})
        if (b)
            jbox_redraw((t_jbox *)b);
}

void update_palette_objects(t_colorpopup *x)
{
    const char hidden = editing_settings(x) ? 1 : 0;
    for (object *b : {x->hue, x->satbright, x->varlabel, x->varclick, x->variations, x->hexlabel, x->hexclick,
                      x->oplabel, x->opslider, x->opvalue, x->grid, x->namelabel, x->nextlabel, x->prevlabel})
        if (b)
            jbox_set_hidden((t_jbox *)b, hidden);
    // On the settings page this returns without doing anything; on the way back it gives the
    // widgets the colour of the new target.
    show_color(x);
}

// Writes both labels from the demo box's own attributes. A proportion of 0.25 shows as 25.0%.
void show_fill_labels(t_colorpopup *x)
{
    if (!x->filldemo)
        return;
    char b[64];
    std::snprintf(b, sizeof b, "Angle: %.1f%s", object_attr_getfloat(x->filldemo, gensym("angle")), "\xc2\xb0");
    set_text(x->anglelabel, b);
    std::snprintf(b, sizeof b, str_tr("Blend Point: %.1f%%"), object_attr_getfloat(x->filldemo, gensym("proportion")) * 100);
    set_text(x->blendlabel, b);
}

// Shows or hides the settings page and, when it is shown, loads the owner's fill into the demo
// box. The fill travels as a dictionary, because that is the form in which the box's style
// attribute takes it.
void update_settings(t_colorpopup *x)
{
    if (!x->fillediting)
        return;
    const bool shown = editing_settings(x);
    for (object *b : {x->filldemo, x->anglelabel, x->blendlabel})
        if (b)
            jbox_set_hidden((t_jbox *)b, shown ? 0 : 1);
    if (!shown || !x->filldemo || !x->owner || !zgetfn(x->owner, gensym("get")))
        return;
    t_fillspec f{};
    object_method(x->owner, gensym("get"), &f);
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    fillspec_setdictionary(&f, d);
    atom a;
    atom_setobj(&a, d);
    object_style_fill_setvalueof(x->filldemo, csym_bgcolor, 1, &a);   // stores a copy
    object_free(d);
    show_fill_labels(x);
}

// The opposite way to update_settings: takes the fill the user made in the demo box and gives it
// to the owner, followed by the edited colour.
void apply_fill(t_colorpopup *x)
{
    if (!x->filldemo || !x->owner)
        return;
    // A "colorchanged" from the owner during these calls is ignored in colorpopup_notify.
    // Otherwise update_settings would write the owner's fill back into the box that is still
    // reporting its change.
    x->applyingfill = 1;
    t_fillspec f{};
    if (object_attr_getfillspec(x->filldemo, csym_bgcolor, &f) == PLIX_ERR_NONE) {
        if (zgetfn(x->owner, csym_set))
            object_method(x->owner, csym_set, &f, (void *)(t_atom_long)1);
        t_jrgba c = edited(x);
        if (zgetfn(x->owner, gensym("updatecolor")))
            object_method(x->owner, gensym("updatecolor"), &c);
    }
    show_fill_labels(x);
    x->applyingfill = 0;
}

// Run after filltype or edittarget has changed. The colour widgets and the settings page share one
// area, so both have to be updated together for one to be hidden while the other is shown.
void refresh_fill(t_colorpopup *x)
{
    update_toolbar(x);
    update_palette_objects(x);
    update_settings(x);
}

void fillmode_menu(t_colorpopup *x)
{
    t_jpopupmenu *m = jpopupmenu_create();
    if (!m)
        return;
    jpopupmenu_additem(m, 1, str_tr("Color Fill"), nullptr, x->filltype == 0, 0, nullptr);
    jpopupmenu_additem(m, 2, str_tr("Gradient"), nullptr, x->filltype == 1, 0, nullptr);
    const long chosen = popup_menu(x, x->modelabel, m);
    // A menu closed without a choice changes nothing.
    if (chosen != 1 && chosen != 2)
        return;
    // Item 1 is the flat fill, 0, and item 2 the gradient, 1. edittarget is kept, so going to a
    // flat fill and back returns to the same target.
    x->filltype = (char)(chosen - 1);
    if (x->owner) {
        atom a;
        atom_setlong(&a, x->filltype);
        // The owner must have the new type before refresh_fill, as update_settings loads the fill
        // from the owner.
        object_attr_setvalueof(x->owner, gensym("filltype"), 1, &a);
    }
    refresh_fill(x);
    t_jrgba c = edited(x);
    if (x->owner && zgetfn(x->owner, gensym("updatecolor")))
        object_method(x->owner, gensym("updatecolor"), &c);
}

/* A toolbar button released: which colour the widgets edit, or the settings. */
void choose_target(t_colorpopup *x, char target)
{
    assert(target >= 0 && target <= 2);
    x->edittarget = target;
    refresh_fill(x);
    // The settings edit no single colour, so the owner's picker is left as it is for them.
    if (target != 2)
        send_picker(x, 0);
}

// The four menus open on the press, while the palette arrows wait for the release in
// colorpopup_clickscreen_mouseup.
void colorpopup_clickscreen_mousedown(t_colorpopup *x, object *box, object *, t_pt, long)
{
    // A screen that was never made is a null field, which a null box would match. Without fill
    // editing that is the case for modeclick.
    if (!box)
        return;
    if (box == x->varclick)
        variation_menu(x);
    else if (box == x->nameclick)
        palette_menu(x);
    else if (box == x->hexclick)
        clipboard_menu(x);
    else if (box == x->modeclick)
        fillmode_menu(x);
}

void colorpopup_clickscreen_mouseup(t_colorpopup *x, object *box, object *, t_pt, long)
{
    if (box && box == x->nextclick)
        colorpopup_nextpalette(x);
    else if (box && box == x->prevclick)
        colorpopup_prevpalette(x);
}

// Reads the colour a widget passes with its notice. With no data or fewer than four values it
// returns false and leaves *c as it was.
bool pick_colour(void *data, t_jrgba *c)
{
    auto *p = (t_colorpopup_pick *)data;
    if (!p || p->count < 4)
        return false;
    *c = {atom_getfloat(p->rgba), atom_getfloat(p->rgba + 1), atom_getfloat(p->rgba + 2), atom_getfloat(p->rgba + 3)};
    return true;
}

// Tells the owner where a drag begins and ends, so that the changes in between can be kept as one.
// An owner without "colornotify" is left out.
void transaction(t_colorpopup *x, bool begin)
{
    if (x->owner && zgetfn(x->owner, gensym("colornotify")))
        object_method(x->owner, gensym("colornotify"),
                      gensym(begin ? "colorwell_begintransaction" : "colorwell_endtransaction"));
}

// Copies a slot the user has filled in the grid into the current palette's data. The change is
// marked for saving only when colorpopup_storeinfo accepts it, and is written when the popup is
// freed.
void store_slot(t_colorpopup *x, long slot)
{
    long ac = 0;
    atom *av = nullptr;
    if (x->grid && zgetfn(x->grid, gensym("getcolorinfo")))
        object_method(x->grid, gensym("getcolorinfo"), (void *)(t_atom_long)slot, &ac, &av);
    if (colorpopup_storeinfo(slot, ac, av))
        x->userpaletteschanged = 1;
    // The grid hands over the list, so it is released here; av is still null if the grid could not
    // be asked.
    sysmem_freeptr(av);
}

// Every notice the popup listens for ends up here, from the view, the owner and the widgets, and
// is sorted by message first and sender second. The popup must not be freed inside this call,
// because the sender is still at work; each closing case goes through queue_free.
void *colorpopup_notify(t_colorpopup *x, symbol *, symbol *msg, void *sender, void *data)
{
    assert(popup_valid(x));
    if (!msg || !sender)
        return nullptr;
    if (msg == csym_free) {
        if (sender == x->view) {
            // The boxes are going with the view, so their pointers are dropped at once. The
            // patcher stays recorded for release_view to free.
            x->view = nullptr;
            forget_boxes(x);
        } else if (sender == x->owner) {
            // Cleared first, so the queued colorpopup_free neither notifies nor detaches an owner
            // that no longer exists.
            x->owner = nullptr;
            queue_free(x);
        }
        return nullptr;
    }
    if (msg == csym_attr_modified) {
        symbol *name = attr_getname((t_attr *)data);
        if (sender == x->view && name == csym_visible && x->view && !object_attr_getlong(x->view, csym_visible)) {
            queue_free(x);   // the holder's own hiding is still on the stack
        } else if (sender == x->owner && name == gensym("pickercolor")) {
            t_jrgba c = x->color;
            if (object_attr_getjrgba(x->owner, gensym("pickercolor"), &c) == PLIX_ERR_NONE) {
                // A colour that reaches the popup through the owner's "pickercolor" is treated
                // like one chosen in the grid: stored, written to the owner and then shown.
                colorpopup_updatecolor(x, &c);
                show_color(x);
            }
        } else if (sender == x->owner && name == csym_color) {
            show_alpha(x, edited(x).alpha);
        }
        return nullptr;
    }
    if (msg == gensym("mouseup") && sender == x->legend) {
        send_picker(x, 1);
        return nullptr;
    }
    if (msg == gensym("mouseup") && sender && (sender == x->color1button || sender == x->color2button
                                               || sender == x->settingsbutton)) {
        // The three buttons stand for targets 0, 1 and 2 in this order.
        choose_target(x, sender == x->color1button ? 0 : sender == x->color2button ? 1 : 2);
        return nullptr;
    }
    if (msg == gensym("fill_dictionary_changed") && sender == x->filldemo) {
        apply_fill(x);
        return nullptr;
    }
    // Accepted from any sender the popup listens to, so a drag in any of the widgets is bracketed
    // in the same way.
    if (msg == gensym("drag_start") || msg == gensym("drag_end")) {
        transaction(x, msg == gensym("drag_start"));
        return nullptr;
    }
    if (msg == gensym("colorchanged")) {
        // Something other than the popup has changed the owner's colour. The popup reads the owner
        // again and redraws; during its own writes this would be an echo and is dropped.
        if (!x->busy && !x->applyingfill) {
            read_owner(x);
            update_toolbar(x);
            update_settings(x);
            show_color(x);
        }
        return nullptr;
    }
    t_jrgba c;
    if (sender == x->grid) {
        // The busy test keeps out a colour the grid reports because show_color has just set it.
        if ((msg == gensym("colorchosen") || msg == gensym("coloredited")) && !x->busy && pick_colour(data, &c)) {
            colorpopup_updatecolor(x, &c);
            show_color(x);
        } else if (msg == gensym("colorstored")) {
            // For this message data is the slot's number itself and not a pointer.
            store_slot(x, (long)(t_atom_long)data);
        }
    } else if (sender == x->variations && msg == gensym("coloredited") && pick_colour(data, &c)) {
        // A colour edited among the variations is shown in the two upper widgets alone; this
        // branch does not write it to the owner.
        for (object *w : {x->hue, x->satbright})
            if (w && zgetfn(w, gensym("colorinfo"))) {
                atom info[11];
                colorinfo_atoms(x, c, info);
                object_method_typed(w, gensym("colorinfo"), 11, info, nullptr);
            }
    } else if (sender == x->opslider) {
        if (msg == gensym("slider_mousedown") || msg == gensym("slider_mouseup"))
            transaction(x, msg == gensym("slider_mousedown"));
        else if (msg == gensym("modified")) {
            long ac = 0;
            atom *av = nullptr;
            if (object_getvalueof(x->opslider, &ac, &av) == PLIX_ERR_NONE && ac > 0) {
                char b[32];
                // The slider's value is already a percentage, so 40 is shown as 40%.
                std::snprintf(b, sizeof b, "%ld%%", (long)atom_getlong(av));
                set_text(x->opvalue, b);
            }
            sysmem_freeptr(av);
        }
    }
    return nullptr;
}

} // namespace

// The popup's place, centred under the owner. It is 204 wide, hence the 102, and 247 high, or 286
// with a caption, plus 26 for the fill toolbar. An owner at 950, 50 of size 40 by 20 with offset 4
// gives x = 950 + 20 - 102 = 868 and y = 74; on a display ending at 1000 the right edge, 1072, is
// 72 too far, so x becomes 796. Only the horizontal place is fitted to the display.
juce::Rectangle<double> colorpopup_rect(const double *owner, long offset, bool caption, bool fillediting,
                                        juce::Rectangle<int> display)
{
    const double F = fillediting ? 26 : 0;
    const double w = 204, h = F + (caption ? 286 : 247);
    double x = owner[0] + owner[2] / 2 - 102;
    const double y = owner[1] + owner[3] + (double)offset;
    if (x < display.getX())
        x = display.getX();
    else if (x + w > display.getRight())
        x -= x + w - display.getRight();
    return {x, y, w, h};
}

PLIX_EXTERN_C_BEGIN

void colorpopup_initclass(void)
{
    assert(systhread_ismainthread());
    // A second call does nothing, so the class is registered once.
    if (s_colorpopup_class)
        return;
    // The classes the popup's boxes are made from have to exist before the first popup is built.
    searchrow_standins_register();   // the click screens
    colorpopupgrid_initclass();
    plixclass *c = class_new("colorpopup", PLIX_METHOD(colorpopup_new), PLIX_METHOD(colorpopup_free),
                             (long)sizeof(t_colorpopup), nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_colorpopup, obex));
    // The A_CANT methods take C pointers and are meant for calls from code, not for messages typed
    // in a patcher. "clickinscreen" has no arguments and can be sent plainly.
    class_addmethod(c, PLIX_METHOD(colorpopup_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorpopup_show), "show", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorpopup_updateviewrect), "updateviewrect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorpopup_clickinscreen), "clickinscreen", 0);
    class_addmethod(c, PLIX_METHOD(colorpopup_clickscreen_mousedown), "clickscreen_mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorpopup_clickscreen_mouseup), "clickscreen_mouseup", A_CANT, 0);
    class_register(csym_nobox, c);
    s_colorpopup_class = c;   // the palettes are read by the first popup, once the preferences are
}

// Null when none is shown. The result may be freed from the queue as soon as the user clicks
// elsewhere, so it is not to be kept.
t_colorpopup *colorpopup_current(void)
{
    return s_current;
}

// Shows the current palette, which is a global choice and not the popup's own, in the name label
// and the grid. If its dictionary is missing, the label changes and the grid keeps its colours.
void colorpopup_showpalette(t_colorpopup *x)
{
    if (!x)
        return;
    const long i = colorpopup_currentpaletteindex();
    set_text(x->namelabel, std::string(colorpopup_palettename(i)->s_name) + k_triangle);
    if (t_dictionary *d = colorpopup_palette(i))
        if (x->grid && zgetfn(x->grid, gensym("palette")))
            object_method(x->grid, gensym("palette"), d);
}

void colorpopup_nextpalette(t_colorpopup *x)
{
    // The popup is redrawn only when the step is reported as done.
    if (colorpopup_steppalette(1))
        colorpopup_showpalette(x);
}

void colorpopup_prevpalette(t_colorpopup *x)
{
    if (colorpopup_steppalette(-1))
        colorpopup_showpalette(x);
}

// Stores a new colour in the slot being edited and writes it to the owner under the matching
// attribute: color, color1 or color2. The widgets other than the opacity ones are not touched, so
// callers follow it with show_color.
void colorpopup_updatecolor(t_colorpopup *x, const t_jrgba *c)
{
    if (!x || !c)
        return;
    set_text(x->varlabel, std::string(transform_of(x)->s_name) + " " + k_triangle);
    t_jrgba v = *c;
    symbol *attr = csym_color;
    if (x->fillediting && x->filltype != 0) {
        if (x->edittarget == 2)
            return;   // the settings: no colour is edited
        const t_jrgba active = ui_colour("toolbar_active_unique");
        if (x->edittarget == 0) {
            x->color1 = v;
            // The button being edited is by definition the active one, so its frame gets the
            // active colour without a test.
            recolour(x->color1button, v, &active);
            attr = gensym("color1");
        } else {
            x->color2 = v;
            recolour(x->color2button, v, &active);
            attr = gensym("color2");
        }
    } else {
        x->color = v;
    }
    // Setting the attribute can make the owner report "colorchanged" at once; with busy set, that
    // report does not make the popup read its owner halfway through.
    x->busy = 1;
    if (x->owner) {
        // The attribute is set first, so the owner already holds the colour when its "updatecolor"
        // runs.
        object_attr_setjrgba(x->owner, attr, &v);
        if (zgetfn(x->owner, gensym("updatecolor")))
            object_method(x->owner, gensym("updatecolor"), &v);
    }
    x->busy = 0;
    show_alpha(x, v.alpha);
}

// Pasted text takes the same way as a colour chosen in the grid. If there is no popup, or the text
// is refused, it returns false before anything has changed.
bool colorpopup_paste(t_colorpopup *x, const char *text, size_t length)
{
    t_jrgba c = x ? x->color : t_jrgba{0, 0, 0, 1};
    if (!x || !colorpaste_parse(text, length, &c))
        return false;
    colorpopup_updatecolor(x, &c);
    show_color(x);
    return true;
}

PLIX_EXTERN_C_END
