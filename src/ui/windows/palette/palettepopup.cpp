/*
** The object palette "palettepopup" (see palettepopup.h): building its patcher of icons, category names and
** comments, laying them out through PaletteLayout, switching category and answering its boxes' notices.
** Invariants: those of the header; the layout's sizes are those of the last layout; the owner view's target
** marker shows only while the palette's patcher exists.
*/
#include "ui/windows/palette/palettepopup.h"

#include "app/commands/app_commands.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/fonts/jfont.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/completion/ClassReference.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/buttons/svgcolor.h"
#include "ui/windows/colours/colorpopup.h"
#include "ui/windows/palette/PaletteLayout.h"
#include "ui/windows/popupholder/jpopupholder.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Builds the palette as a patcher of boxes and works by moving those boxes and setting their
// attributes. palettepopup_createwindow makes the boxes off screen, fills one icon list a
// category, and palettepopup_layout then writes PaletteLayout's positions to them. After that,
// notices drive the code: icons report the mouse to palettepopup_notify, which fills the comments
// or asks the owner view to insert a box. The patcher owns the boxes, so its end must clear the
// palette's pointers to them. The description is read when the window is made, so
// palettepopup_setsource has to come first for there to be icons.
plixclass *s_palettepopup_class = nullptr;
// The category last switched to, kept outside the palette object so that a later popup can open on
// it. 0 is the first category.
long s_lastcategory = 0;

// The text is copied out at once because the next call may reuse the buffer, and make_icon holds
// two quoted names together. Quoting keeps a name with spaces one value in the "@key value" text.
// A null result gives the text back unquoted.
std::string quoted(const std::string &s)
{
    const char *q = quotestring(s.c_str());   // a per-thread buffer
    return q ? std::string(q) : s;
}

std::string font_of()
{
    const char *f = systemfontname();
    return quoted(f && *f ? f : "Arial");
}

// The text goes through "%s", so a percent sign in a class or font name is not read as a format.
// Null comes back when there is no patcher or the box could not be made; the helpers below accept
// that null.
object *popup_box(t_palettepopup *x, const std::string &text)
{
    return x->patcher ? newobject_sprintf((object *)x->patcher, "%s", text.c_str()) : nullptr;
}

void popup_listen_to(t_palettepopup *x, object *b)
{
    if (b)
        object_attach_byptr_register(x, b, csym_box);
}

// Takes left, top, width and height, not two corners. A null box is passed over, so a box that
// could not be made does not stop a layout.
void set_rect(object *b, double l, double t, double w, double h)
{
    if (!b)
        return;
    double r[4] = {l, t, w, h};
    object_attr_setdouble_array(b, gensym("patching_rect"), 4, r);
}

void popup_set_text(object *b, symbol *text)
{
    if (!b)
        return;
    atom a;
    atom_setsym(&a, text ? text : csym_emptyname);
    object_method_typed(b, gensym("set"), 1, &a, nullptr);
}

// A null list counts as empty, which covers a list that palettepopup_new could not make.
long list_size(t_linklist *l)
{
    return l ? (long)linklist_getsize(l) : 0;
}

object *list_at(t_linklist *l, long i)
{
    return l ? (object *)linklist_getindex(l, i) : nullptr;
}

/* The icons shown now: the current category's with two or more categories, else the first. */
t_linklist *shown_icons(const t_palettepopup *x)
{
    // The first list also serves when there are no categories; it is empty then.
    return x->catcount >= 2 ? x->icons[x->current] : x->icons[0];
}

/* The header's invariants that can be checked. */
bool palette_valid(const t_palettepopup *x)
{
    if (x->catcount < 0 || x->catcount > PALETTEPOPUP_MAXCATEGORIES)
        return false;
    // Without categories the current one must be 0, since shown_icons still reads the first list.
    if (x->current < 0 || (x->catcount > 0 && x->current >= x->catcount) || (x->catcount == 0 && x->current != 0))
        return false;
    // These boxes belong to the patcher, so no pointer to one may outlive it.
    if (!x->patcher && (x->view || x->title || x->description || x->separator || x->underline))
        return false;
    for (long c = 0; c < PALETTEPOPUP_MAXCATEGORIES; c++) {
        if (!x->patcher && (x->catnames[c] || x->catscreens[c] || list_size(x->icons[c])))
            return false;
        // The set is made anew for each category: it finds an icon listed twice in one list, and
        // does not compare the lists with each other.
        std::unordered_set<object *> seen;
        for (long i = 0; i < list_size(x->icons[c]); i++)
            if (!seen.insert(list_at(x->icons[c], i)).second)
                return false;
    }
    return true;
}

/* The categories of the description: its "categories" array of dictionaries, at most six. */
std::vector<t_dictionary *> categories_of(t_dictionary *d)
{
    // The dictionaries returned are the description's own and nothing here retains them.
    // layout_names reads the description again later, so it has to stay alive for as long as the
    // palette is laid out with names.
    std::vector<t_dictionary *> out;
    object *arr = nullptr;
    if (!d || dictionary_getatomarray(d, gensym("categories"), &arr) != PLIX_ERR_NONE || !arr
        || object_classname(arr) != csym_atomarray)
        return out;
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &n, &av);
    for (long i = 0; i < n && (long)out.size() < PALETTEPOPUP_MAXCATEGORIES; i++) {
        auto *c = atom_gettype(av + i) == A_OBJ ? (t_dictionary *)atom_getobj(av + i) : nullptr;
        if (c && object_classname(c) == csym_dictionary)
            out.push_back(c);
        // An entry that is no dictionary takes no place: the categories after it move up.
    }
    return out;
}

/* The class names of one array of a category (symbols only). */
std::vector<symbol *> classes_of(t_dictionary *category, const char *key)
{
    std::vector<symbol *> out;
    object *arr = nullptr;
    if (dictionary_getatomarray(category, gensym(key), &arr) != PLIX_ERR_NONE || !arr
        || object_classname(arr) != csym_atomarray)
        return out;
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &n, &av);
    for (long i = 0; i < n; i++)
        if (atom_gettype(av + i) == A_SYM && atom_getsym(av + i)->s_name[0])
            out.push_back(atom_getsym(av + i));
    return out;
}

symbol *category_name(t_dictionary *category)
{
    // The empty name stands in when the category has no "name", so callers get a symbol to
    // translate and measure.
    symbol *s = csym_emptyname;
    dictionary_getsym(category, gensym("name"), &s);
    return symbol_tr(s ? s : csym_emptyname);
}

void popup_remap(object *icon, const char *table, const t_jrgba &from, symbol *to)
{
    // The target starts as the source colour, so if the lookup leaves it unset the colour is
    // mapped to itself. The message carries eight numbers: the source's red, green, blue and
    // alpha, then the target's.
    t_jrgba c = from;
    jcolor_getcolor(to, &c, nullptr);
    atom av[8];
    const double v[8] = {from.red, from.green, from.blue, from.alpha, c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 8; i++)
        atom_setfloat(av + i, v[i]);
    object_method_typed(icon, gensym(table), 8, av, nullptr);
}

// The class name is stored in the icon's "dataname", which is how the mouse notices later find the
// class without a table of icons. The picture is the file of the same name with ".svg" added. The
// box waits at -100 until a layout places it.
object *make_icon(t_palettepopup *x, symbol *cls, long category)
{
    char text[1024];
    const std::string name = quoted(cls->s_name);
    const std::string file = quoted(std::string(cls->s_name) + ".svg");
    std::snprintf(text, sizeof text, "@plixclass svgcolor @patching_rect -100 -100 1 1 @filename %s @dataname %s "
                  "@dataindex %ld", file.c_str(), name.c_str(), category);
    object *icon = popup_box(x, text);
    if (!icon)
        return nullptr;
    popup_remap(icon, "remap_global", t_jrgba{1, 1, 1, 1}, gensym("formatpalette_background"));
    popup_remap(icon, "remap_off", t_jrgba{0, 0, 0, 1}, gensym("toolbar_enabled_off"));
    popup_remap(icon, "remap_mouseover", t_jrgba{0, 0, 0, 1}, gensym("toolbar_active_unique"));
    // Listening starts after the remaps, so notices they may cause do not reach the palette.
    popup_listen_to(x, icon);
    return icon;
}

object *popup_comment(t_palettepopup *x, bool bold)
{
    object *b = popup_box(x, "@plixclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname " + font_of()
                                + (bold ? " @fontface bold" : ""));
    if (b) {
        // The text colour is linked to a named colour instead of being fixed in the box text,
        // unlike the category names, which get their colour as numbers.
        jcolor_linkcolor(b, gensym("plixwindow_posttext"), csym_textcolor);
        object_attr_setlong(b, gensym("linecount"), 1);   // one line, however narrow the box
    }
    return b;
}

object *make_line(t_palettepopup *x, bool border)
{
    object *b =
        popup_box(x, std::string("@plixclass tarvix.line @patching_rect -100 -100 1 1") + (border ? " @border 2" : ""));
    if (b)
        jcolor_linkcolor(b, gensym("toolbar_disabled_active"), gensym("linecolor"));
    return b;
}

// The size 11.6 has to match the one the comments are made with, or the rectangles would not fit
// the names. Without a font the width is 0, and categoryNameRects still gives the name a box 3
// wide.
double text_width(const char *text)
{
    t_jfont *f = jfont_create(systemfontname(), 0, 1, 11.6);
    double w = 0, h = 0;
    if (f) {
        jfont_text_measure(f, text, &w, &h);
        jfont_destroy(f);
    }
    return w;
}

void layout_names(t_palettepopup *x, const PaletteLayout &l)
{
    const std::vector<t_dictionary *> cats = categories_of(x->paletteinfo);
    std::vector<double> widths;
    std::vector<symbol *> names;
    // Stops at the shorter of the two counts, because the description is read afresh here and the
    // count dates from when the window was made.
    for (long c = 0; c < x->catcount && c < (long)cats.size(); c++) {
        names.push_back(category_name(cats[(size_t)c]));
        widths.push_back(text_width(names.back()->s_name));
    }
    const std::vector<juce::Rectangle<double>> rects = l.categoryNameRects(widths);
    for (size_t c = 0; c < rects.size(); c++) {
        const juce::Rectangle<double> &r = rects[c];
        popup_set_text(x->catnames[c], names[c]);
        set_rect(x->catnames[c], r.getX(), r.getY(), r.getWidth(), r.getHeight());
        set_rect(x->catscreens[c], r.getX(), r.getY(), r.getWidth(), r.getHeight());
        // Left edge and width are kept so that palettepopup_layout can move the underline on a
        // category switch without measuring text again.
        x->catx[c] = r.getX();
        x->catwidth[c] = r.getWidth();
    }
}

/* The owner view's target marker at the middle of what it shows, where "insertincenter" puts a box; none. */
void show_target(t_palettepopup *x, bool show)
{
    // An owner view whose class has no "showtarget" method is left alone, as is a missing one.
    if (!x->ownerview || !zgetfn(x->ownerview, gensym("showtarget")))
        return;
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->ownerview, gensym("visiblecanvasrect"), 4, r);
    // The rectangle is left, top, width and height: 100, 50, 600, 400 puts the marker at 400, 250.
    object_method(x->ownerview, gensym("showtarget"), (void *)(t_ptr_int)(show ? 1 : 0),
                  (void *)(t_ptr_int)(long)(r[0] + r[2] / 2), (void *)(t_ptr_int)(long)(r[1] + r[3] / 2));
}

// Resets the command's state and then tells the owner view to update. Callers test that there is a
// command first.
void command_off(t_palettepopup *x)
{
    jmenu_command_setstate(x->command, 0);
    if (x->ownerview)
        object_method(x->ownerview, gensym("commandupdate"));
}

// Only drops pointers and counts; it frees no box, since those go with the patcher. After it the
// palette is in the state palettepopup_createwindow starts from, so a new window can be made.
void forget_patcher(t_palettepopup *x)
{
    x->patcher = nullptr;
    x->view = nullptr;
    x->title = x->description = x->separator = x->underline = nullptr;
    for (long c = 0; c < PALETTEPOPUP_MAXCATEGORIES; c++) {
        x->catnames[c] = x->catscreens[c] = nullptr;
        if (x->icons[c])
            linklist_clear(x->icons[c]);
    }
    x->catcount = x->current = x->mosticons = 0;
}

// Runs from the queue element after a popup was hidden, and directly when the popup holder could
// not be made. The patcher may be gone by the time the queue gets here, and then nothing happens.
void palettepopup_freepatcher(t_palettepopup *x)
{
    if (t_jpatcher *p = x->patcher)
        object_free(p);   // its "free" notice clears the references
}

void *palettepopup_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_palettepopup *)object_alloc(s_palettepopup_class);
    if (!x)
        return nullptr;
    (void)argc;
    (void)argv;
    for (long c = 0; c < PALETTEPOPUP_MAXCATEGORIES; c++) {
        x->icons[c] = linklist_new();
        // The lists refer to the icons without owning them. Without the flag, clearing a list
        // would free boxes that the patcher frees too.
        if (x->icons[c])
            linklist_flags(x->icons[c], OBJ_FLAG_REF);
    }
    x->freer = qelem_new(x, PLIX_METHOD(palettepopup_freepatcher));
    return x;
}

void palettepopup_free(t_palettepopup *x)
{
    assert(palette_valid(x));
    // The queue element goes first, so that a freeing still pending cannot run on a palette that
    // no longer exists.
    if (x->freer)
        qelem_free((t_qelem *)x->freer);
    x->freer = nullptr;
    if (x->patcher) {
        show_target(x, false);
        t_jpatcher *p = x->patcher;
        // Detached before the patcher is freed, so its "free" notice does not come back to a
        // palette being torn down. The marker and the pointers, which that notice would have dealt
        // with, are therefore handled here by hand.
        object_detach_byptr(x, p);
        forget_patcher(x);
        object_free(p);
    }
    for (long c = 0; c < PALETTEPOPUP_MAXCATEGORIES; c++)
        if (x->icons[c])
            linklist_chuck(x->icons[c]);
    if (x->ownerview)
        object_detach_byptr(x, x->ownerview);
}

void palettepopup_dblclick(t_palettepopup *x)
{
    assert(systhread_ismainthread());
    // An existing window is shown again. Otherwise one is made with the command kept by
    // palettepopup_setsource, so a palette without a command opens as a plain window.
    if (x->view)
        object_method(x->view, csym_vis);
    else
        palettepopup_createwindow(x, x->command);
}

void palettepopup_clickscreen_mousedown(t_palettepopup *x, object *box, object *, t_pt, long)
{
    // The place of the clicked screen is the category's number. A null box is ruled out because a
    // click screen that was not made is null too and would match it.
    for (long c = 0; c < x->catcount; c++)
        if (box && box == x->catscreens[c]) {
            palettepopup_switchtocategory(x, c);
            return;
        }
}

void mouse_enter(t_palettepopup *x, object *icon)
{
    // A single category's name stands on the separator's line, where the title goes, so the first
    // icon entered hides it. Leaving the icon does not bring it back.
    if (x->catcount == 1)
        palettepopup_showcatintro(x, false);
    symbol *name = object_attr_getsym(icon, gensym("dataname"));
    if (!name)
        name = csym_emptyname;
    std::string title = name->s_name;
    // Without an insert key the title is the class name alone.
    symbol *key = name != csym_emptyname ? interface_lookupinsertobj(name) : nullptr;
    if (key && key->s_name[0])
        title += std::string("  (\xe2\x80\x89") + key->s_name + "\xe2\x80\x89)";
    popup_set_text(x->title, gensym(title.c_str()));
    // Stays empty when the class has no reference entry, which clears the description of the icon
    // before.
    symbol *digest = csym_emptyname;
    if (t_dictionary *info = name != csym_emptyname ? classreference_classinfo(csym_box, name) : nullptr)
        dictionary_getsym(info, csym_digest, &digest);
    popup_set_text(x->description, digest ? digest : csym_emptyname);
    // The description's rectangle is set after its text, so the box ends with the layout's width
    // whatever the new text did to it. The layout is cheap to compute again from the three counts.
    const PaletteLayout l = PaletteLayout::forIcons((int)list_size(shown_icons(x)), (int)x->catcount, (int)x->mosticons);
    const juce::Rectangle<int> d = l.descriptionRect();
    set_rect(x->description, d.getX(), d.getY(), d.getWidth(), d.getHeight());
}

/* One of the palette's icons: an icon box of its patcher (the palette makes every one it holds). */
bool is_icon(const t_palettepopup *x, void *sender)
{
    // The class is tested first, so only an svgcolor box is read as a t_jbox. Comparing patchers
    // then takes the same time however many icons there are.
    return x->patcher && object_classname(sender) == gensym("svgcolor")
           && jbox_get_patcher((t_jbox *)sender) == x->patcher;
}

void *palettepopup_notify(t_palettepopup *x, symbol *, symbol *msg, void *sender, void *data)
{
    // Every change of every icon's attributes comes here while the palette is laid out: nothing here walks
    // the icons.
    if (!msg || !sender)
        return nullptr;
    // With the owner view forgotten, the marker and insertion code later find null and do nothing.
    if (msg == csym_free && sender == x->ownerview) {
        x->ownerview = nullptr;
        return nullptr;
    }
    // The patcher can go without the palette asking for it, so clearing up hangs on this notice.
    // The marker is taken down while the owner view is still known.
    if (msg == csym_free && sender == x->patcher) {
        object_detach_byptr(x, sender);
        show_target(x, false);
        forget_patcher(x);
        // Once the command is dropped, a double click opens a plain window until
        // palettepopup_setsource gives a command again.
        if (x->command) {
            command_off(x);
            x->command = nullptr;
        }
        return nullptr;
    }
    if (msg == csym_attr_modified && sender == x->view) {
        // Only a change to hidden counts, and only for a palette with a command; a plain window
        // that is hidden keeps its patcher, which palettepopup_dblclick can show again.
        if (attr_getname((t_attr *)data) == csym_visible && !object_attr_getlong(x->view, csym_visible) && x->command) {
            command_off(x);
            if (x->freer)
                qelem_set((t_qelem *)x->freer);   // the holder's own hiding is still on the stack
        }
        return nullptr;
    }
    // Attribute changes are turned away before is_icon looks at the sender, which keeps the
    // frequent notices of a layout short.
    if (msg == csym_attr_modified || !is_icon(x, sender))
        return nullptr;
    if (msg == gensym("mouseenter")) {
        mouse_enter(x, (object *)sender);
    } else if (msg == gensym("mouseleave")) {
        // Both comments are emptied on leaving, and the next "mouseenter" fills them again.
        popup_set_text(x->title, csym_emptyname);
        popup_set_text(x->description, csym_emptyname);
    } else if (msg == gensym("mouseup")) {
        symbol *name = object_attr_getsym((object *)sender, gensym("dataname"));
        // Without an owner view or a class name the click inserts nothing.
        if (x->ownerview && name && name->s_name[0]) {
            atom a;
            atom_setsym(&a, name);
            object_method_typed(x->ownerview, gensym("insertincenter"), 1, &a, nullptr);
        }
    }
    return nullptr;
}

// Answers any notice with null and reads none of its arguments.
void *webtest_notify(object *, symbol *, symbol *, void *, void *)
{
    return nullptr;
}

void *webtest_new(symbol *, long, atom *);
plixclass *s_webtest_class = nullptr;

void *webtest_new(symbol *, long, atom *)
{
    return object_alloc(s_webtest_class);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void palettepopup_setsource(t_palettepopup *x, object *ownerview, t_dictionary *description, symbol *command)
{
    if (!x)
        return;
    // The owner view may go before the palette: its "free" notice makes the palette forget it.
    if (x->ownerview && x->ownerview != ownerview)
        object_detach_byptr(x, x->ownerview);
    // Attached only when the view is a new one, so setting the same source twice does not register
    // the palette twice.
    if (ownerview && ownerview != x->ownerview)
        object_attach_byptr_register(x, ownerview, csym_nobox);
    // Both pointers are kept as they are, with no reference taken here.
    x->ownerview = ownerview;
    x->paletteinfo = description;
    // An empty command name is stored as null, so the rest of the code needs one test for "no
    // command".
    x->command = command && command->s_name[0] ? command : nullptr;
}

// Does nothing while a patcher exists, so a palette has one window at a time. The boxes are made
// and laid out before any view, because the size of the first layout becomes the patcher's default
// rectangle. A command name makes a popup held by the popup holder; without one the patcher opens
// as an ordinary window.
void palettepopup_createwindow(t_palettepopup *x, symbol *command)
{
    assert(systhread_ismainthread());
    if (!x || x->patcher)
        return;
    // 1.
    const std::string title = quoted(str_tr("Palette"));
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarvisible 0 "
                                         "@noedit 1",
                                         200.0, 200.0, 600.0, 400.0, title.c_str());
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    x->patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // Freed before the patcher is tested, so a failed creation does not leave the dictionary
    // behind.
    object_free(d);
    if (!x->patcher)
        return;
    object_attr_setlong(x->patcher, csym_locked, 1);
    object_attr_setlong(x->patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->patcher, csym_enablevscroll, 0);
    jcolor_linkcolor((object *)x->patcher, gensym("formatpalette_background"), gensym("locked_bgcolor"));
    // This is what brings the patcher's "free" notice to palettepopup_notify. Without it the
    // palette would keep pointers to boxes that are gone.
    object_attach_byptr_register(x, x->patcher, csym_nobox);
    // 2.
    x->title = popup_comment(x, true);
    x->description = popup_comment(x, false);
    x->separator = make_line(x, false);
    x->underline = make_line(x, true);
    // 3.
    const std::vector<t_dictionary *> cats = categories_of(x->paletteinfo);
    // categories_of stops at PALETTEPOPUP_MAXCATEGORIES, which keeps the loops over the fixed
    // arrays below in range.
    x->catcount = (long)cats.size();
    x->mosticons = 0;
    for (long c = 0; c < x->catcount; c++) {
        // Primary classes come before secondary ones, and the list's order is the order on screen.
        // An icon that could not be made is left out and the next one takes its place.
        for (const char *key : {"primary_classes", "secondary_classes"})
            for (symbol *cls : classes_of(cats[(size_t)c], key))
                if (object *icon = make_icon(x, cls, c))
                    linklist_append(x->icons[c], icon);
        // The fullest category sets the width for them all. Categories of 5, 12 and 9 icons give
        // 12 columns and a width of 12 * 32 + 16 = 400, so switching does not resize the window.
        if (list_size(x->icons[c]) > x->mosticons)
            x->mosticons = list_size(x->icons[c]);
    }
    x->current = 0;
    // 4.
    t_jrgba off = {0, 0, 0, 1};
    jcolor_getcolor(gensym("toolbar_enabled_off"), &off, nullptr);
    for (long c = 0; c < x->catcount; c++) {
        char colour[160];
        std::snprintf(colour, sizeof colour, " @textcolor %.2f %.2f %.2f %.2f", off.red, off.green, off.blue, off.alpha);
        x->catnames[c] = popup_box(x, "@plixclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname "
                                         + font_of() + " @fontface bold" + colour);
        if (x->catnames[c])
            object_attr_setlong(x->catnames[c], gensym("linecount"), 1);
        // One category has nothing to switch to, so it gets no click screen.
        if (x->catcount >= 2) {
            if (x->catnames[c])
                object_attr_setlong(x->catnames[c], gensym("ignoreclick"), 1);   // its click screen takes the clicks
            x->catscreens[c] = popup_box(x, "@plixclass clickscreen @patching_rect -100 -100 1 1");
            // With the palette as listener, a click on this box ends in
            // palettepopup_clickscreen_mousedown.
            if (x->catscreens[c])
                object_attr_setobj(x->catscreens[c], gensym("listener"), (object *)x);
        }
    }
    // 5. The popup holder places the popup itself; a window keeps the place it was made at, since one at the
    // display's corner would have its top under the window frame.
    palettepopup_layout(x, true);
    const bool popup = command && command->s_name[0];
    const double left = popup ? 0 : 200, top = popup ? 0 : 200;
    double defrect[4] = {left, top, (double)x->width, (double)x->height};
    object_attr_setdouble_array(x->patcher, gensym("defrect"), 4, defrect);
    x->patcher->p_defrect = {left, top, (double)x->width, (double)x->height};
    // The last category is used again only if this description has it: with 4 remembered and three
    // categories the popup opens on the first. palettepopup_switchtocategory does its own layout,
    // so only the other branch calls one.
    if (popup) {
        // 6.
        if (x->catcount >= 2 && s_lastcategory > 0 && s_lastcategory < x->catcount)
            palettepopup_switchtocategory(x, s_lastcategory);
        else
            palettepopup_layout(x, true);
        char opts_text[512];
        std::snprintf(opts_text, sizeof opts_text, "@autodismiss 1 @followownerview 1 @borderthickness 1. @bordercolor "
                      "0.85 0.85 0.85 1.0 @bordercornersize 8. @candragbackground 0 @toolbaroffset 3 "
                      "@positioninsidetoolbar 1 @drawarrow 1 @animationtime 150 @animationgrowpos 1 @toolbarcmd %s",
                      quoted(command->s_name).c_str());
        x->view = jpopupholder_newview(x->patcher, opts_text, x->ownerview);
        // Freeing the patcher here resets the palette through the "free" notice, so a later call
        // can try again.
        if (!x->view) {
            palettepopup_freepatcher(x);
            return;
        }
        object_attr_setobj(x->view, csym_owner, (object *)x);
        object_method(x->view, csym_vis);
        palettepopup_showcatintro(x, true);
        // From here on, hiding the popup reaches palettepopup_notify, which switches the command
        // off and queues the freeing of the patcher.
        object_attach_byptr_register(x, x->view, csym_nobox);
    } else {
        // 7.
        palettepopup_layout(x, true);
        object_method(x->patcher, csym_vis);
        // The view is looked up once the patcher has been shown. If there is none, the palette
        // stays open without notices from a view.
        x->view = object_attr_getobj(x->patcher, csym_firstview);
        if (x->view) {
            // The layout's origin at the window's top left, whatever the window's frame made of the view.
            double shown[4] = {0, 0, (double)x->width, (double)x->height};
            object_attr_setdouble_array(x->view, gensym("visiblecanvasrect"), 4, shown);
            object_attach_byptr_register(x, x->view, csym_nobox);
        }
    }
    show_target(x, true);
    assert(palette_valid(x));
}

// Moves the icons of the current category only; the others stay where they were parked off screen.
// Names are measured and placed only on request, because switching category does not move them.
void palettepopup_layout(t_palettepopup *x, bool withnames)
{
    if (!x || !x->patcher)
        return;
    t_linklist *icons = shown_icons(x);
    const long n = list_size(icons);
    const PaletteLayout l = PaletteLayout::forIcons((int)n, (int)x->catcount, (int)x->mosticons);
    x->rows = l.rows;
    x->columns = l.columns;
    x->width = l.width;
    x->height = l.height;
    // The view keeps its left and top and takes the new size. The first layout runs before there
    // is a view, and the patcher's default rectangle carries the size then.
    if (x->view) {
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(x->view, csym_rect, 4, r);
        r[2] = (double)l.width;
        r[3] = (double)l.height;
        object_attr_setdouble_array(x->view, csym_rect, 4, r);
    }
    for (long k = 0; k < n; k++) {
        const juce::Rectangle<int> r = l.iconRect((int)k);
        set_rect(list_at(icons, k), r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }
    const double y = l.separatorY();
    set_rect(x->separator, 0, y, l.width, 1);
    const juce::Rectangle<int> t = l.titleRect(), d = l.descriptionRect();
    set_rect(x->title, t.getX(), t.getY(), t.getWidth(), t.getHeight());
    set_rect(x->description, d.getX(), d.getY(), d.getWidth(), d.getHeight());
    if (withnames)
        layout_names(x, l);
    // Needs the left edge and width that layout_names stored, so a layout with names must have run
    // before one without. Of this rectangle underlineFor uses the left edge and the width; 5 and
    // 30 repeat the names' top and height.
    if (x->catcount >= 2) {
        const juce::Rectangle<double> u = PaletteLayout::underlineFor(
            {x->catx[x->current], 5, x->catwidth[x->current], 30});
        set_rect(x->underline, u.getX(), u.getY(), u.getWidth(), u.getHeight());
    }
}

void palettepopup_switchtocategory(t_palettepopup *x, long category)
{
    if (!x || category == x->current || category < 0 || category >= x->catcount)
        return;
    // The old icons are moved off screen while the current category is still theirs, because the
    // layout below touches the new category's icons alone and would leave the old ones lying under
    // them.
    t_linklist *old = x->icons[x->current];
    for (long k = 0; k < list_size(old); k++)
        set_rect(list_at(old, k), -100, -100, 10, 10);
    x->current = category;
    // Remembered for later popups as well as this one, unlike the palette's own current category,
    // which is reset with its patcher.
    s_lastcategory = category;
    palettepopup_layout(x, false);
    assert(palette_valid(x));
}

// Names and click screens are hidden and shown together, so a hidden name leaves no area that
// still takes clicks.
void palettepopup_showcatintro(t_palettepopup *x, bool show)
{
    if (!x)
        return;
    for (long c = 0; c < x->catcount; c++) {
        if (x->catnames[c])
            object_attr_setlong(x->catnames[c], csym_hidden, show ? 0 : 1);
        if (x->catscreens[c])
            object_attr_setlong(x->catscreens[c], csym_hidden, show ? 0 : 1);
    }
}

long palettepopup_lastcategory(void)
{
    return s_lastcategory;
}

void palettepopup_resetlastcategory(void)
{
    // The next popup opens on its first category, as only a number above 0 is restored.
    s_lastcategory = 0;
}

void palettepopup_initclass(void)
{
    assert(systhread_ismainthread());
    // The class pointer doubles as the mark that registration has been done, so a second call
    // returns here and registers nothing twice.
    if (s_palettepopup_class)
        return;
    svgcolor_initclass();     // the icons, before a stand-in could take the name
    colorpopup_initclass();   // the click screens
    plixclass *c = class_new("palettepopup", PLIX_METHOD(palettepopup_new), PLIX_METHOD(palettepopup_free),
                             (long)sizeof(t_palettepopup), nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_palettepopup, obex));
    class_addmethod(c, PLIX_METHOD(palettepopup_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(palettepopup_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(palettepopup_clickscreen_mousedown), "clickscreen_mousedown", A_CANT, 0);
    class_register(csym_box, c);
    s_palettepopup_class = c;

    // Its objects are the size of a bare object, with no fields of their own and no free method.
    plixclass *w = class_new("webtest", PLIX_METHOD(webtest_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
    class_addmethod(w, PLIX_METHOD(webtest_notify), "notify", A_CANT, 0);
    class_register(csym_box, w);
    s_webtest_class = w;
}

PLIX_EXTERN_C_END
