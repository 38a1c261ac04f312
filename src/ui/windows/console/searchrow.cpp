/*
** The console's search rows (searchrow.h). A row's menus run a nested loop: the row (and its controller)
** may go meanwhile, which a row's serial in the table of live rows tells.
*/
#include "ui/windows/console/searchrow.h"

#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/console/SearchRowLayout.h"
#include "ui/windows/console/SearchRowStandIns.h"
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/windowlist/windowitem.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// Null until searchrow_initclass has run, which is also how a second call there knows to do
// nothing.
plixclass *s_searchrowclass = nullptr;
// Raised before use, so the first row gets 1 and 0 is never a live row's serial. The mouse code
// uses 0 for a row that is not in the table.
uint64_t s_serial = 0;
// The pointers serve as keys and are not followed, so a row that may be freed can still be looked
// up.
std::unordered_map<t_searchrow *, uint64_t> s_live;   // rows not freed yet, with their serials

// Takes a pointer that may be stale and must be called before the row is read. The address alone
// is not enough, because a new row can be allocated where an old one was: if serial 3 was
// remembered and the table now holds 4 for that address, the answer is false.
bool searchrow_islive(t_searchrow *x, uint64_t serial)
{
    auto it = s_live.find(x);
    return it != s_live.end() && it->second == serial;
}

// The cut length comes from windowitem_utf8_prefix, since cutting at a plain byte count could
// split a multi-byte character.
std::string searchrow_bounded(const std::string &text)
{
    return text.substr(0, windowitem_utf8_prefix(text.c_str(), SEARCHROW_MAXITEM));
}

// Makes a box in the controller's patcher from an attribute text. Without a controller or patcher
// the answer is null, so the code that uses the row's boxes has to accept null ones. The text is
// passed as an argument to "%s", so a percent sign in it is not read as a format.
object *searchrow_make(t_searchrow *x, const char *text)
{
    t_jpatcher *p = x->r_controller ? x->r_controller->c_patcher : nullptr;
    return p ? newobject_sprintf((object *)p, "%s", text) : nullptr;
}

// The row is made the button's listener, which is how clicks reach searchrow_mousedown and
// searchrow_mouseup. The rectangle here is a placeholder until searchrow_resized places the box.
object *make_button(t_searchrow *x)
{
    object *b = searchrow_make(x, "@plixclass clickscreen @patching_rect 0. 0. 100. 100.");
    if (b)
        object_attr_setobj(b, gensym("listener"), (object *)x);
    return b;
}

// The extra text is joined directly after "@fontface 1", so when not empty it must begin with a
// space, as " @text is" does.
object *make_label(t_searchrow *x, const char *extra)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "@plixclass comment @patching_rect 0. 0. 100. 100. @fontname %s @fontsize %.2f @textcolor 0.9 0.9 "
                  "0.9 1 @bgcolor 0.8 0. 0. 0. 1 @fontface 1%s",
                  systemfontname(), 12.0, extra);
    object *b = searchrow_make(x, text);
    if (b)
        jcolor_linkcolor(b, gensym("plixwindow_posttext"), csym_textcolor);
    return b;
}

// Sends eight floats as one message, and does nothing if the box is null or has no such method.
// Taking the array by reference fixes its length at eight at compile time, which the loop and the
// argument count rely on.
void send_floats(object *box, const char *message, const double (&v)[8])
{
    if (!box || !object_getmethod(box, gensym(message)))
        return;
    atom av[8];
    for (int i = 0; i < 8; i++)
        atom_setfloat(av + i, v[i]);
    object_method_typed(box, gensym(message), 8, av, nullptr);
}

void searchrow_recolour(object *icon)
{
    if (!icon)
        return;
    static const double global[8] = {1, 1, 1, 1, 1, 1, 1, 0};
    static const double black_to_light[8] = {0, 0, 0, 1, 0.9, 0.9, 0.9, 1};
    send_floats(icon, "remap_global", global);
    send_floats(icon, "remap_off", black_to_light);
    send_floats(icon, "remap_mouseover", black_to_light);
    // An attribute is linked to the theme colour only if the icon has it.
    for (const char *attr : {"off_remap", "mouseover_remap"})
        if (object_attr_get(icon, gensym(attr)))
            jcolor_linkcolor(icon, gensym("plixwindow_posttext"), gensym(attr));
}

void searchrow_setrect(object *box, const juce::Rectangle<double> &r)
{
    if (!box)
        return;
    const t_rect rect{r.getX(), r.getY(), r.getWidth(), r.getHeight()};
    jbox_set_patching_rect((t_jbox *)box, &rect);
}

// A null box gives an empty rectangle at the origin instead of an uninitialised one.
t_rect searchrow_rectof(object *box)
{
    t_rect r{0, 0, 0, 0};
    if (box)
        jbox_get_patching_rect((t_jbox *)box, &r);
    return r;
}

/* The label's rectangle on the screen, through the view. */
t_rect screen_rect(object *view, object *label)
{
    // Only the top left corner goes through the view's conversion; the width and height are
    // carried over unscaled.
    const t_rect r = searchrow_rectof(label);
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
    return t_rect{(double)sx, (double)sy, r.width, r.height};
}

// Needs r_controller to be set already, since each box is made in that controller's patcher. A box
// added here also has to be added to the front order below, to searchrow_resized and to
// searchrow_freeobjects.
void makeobjects(t_searchrow *x)
{
    searchrow_standins_register();
    x->r_criterionbutton = make_button(x);
    x->r_criterionlabel = make_label(x, "");
    x->r_islabel = make_label(x, " @text is");
    x->r_valuebutton = make_button(x);
    x->r_valuelabel = make_label(x, "");
    x->r_minusbutton = make_button(x);
    // The icons start outside the visible area at a size of 1 by 1 and come into view when
    // searchrow_resized gives them their place.
    x->r_minusicon = searchrow_make(x, "@plixclass svgcolor @patching_rect -100 -100 1 1 @filename minus.svg @draggable 0");
    x->r_plusbutton = make_button(x);
    x->r_plusicon = searchrow_make(x, "@plixclass svgcolor @patching_rect -100 -100 1 1 @filename plus.svg @draggable 0");
    char text[256];
    std::snprintf(text, sizeof text, "@plixclass tarvix.line @patching_rect 0 0 100. 100. @linecolor %.2f %.2f %.2f %.2f",
                  0.5, 0.5, 0.5, 1.0);
    x->r_separator = searchrow_make(x, text);
    std::snprintf(text, sizeof text, "@plixclass panel @patching_rect 0. 0. 100. 100. @rounded 0 @bgcolor %.2f %.2f %.2f %.2f",
                  0.37, 0.38, 0.39, 1.0);
    x->r_panel = searchrow_make(x, text);
    if (x->r_panel)
        jcolor_linkcolor(x->r_panel, gensym("inspector_background"), csym_bgcolor);
    searchrow_recolour(x->r_minusicon);
    searchrow_recolour(x->r_plusicon);
    // Over the panel: the separator, the labels and icons, and on top the buttons that take the clicks.
    for (object *b : {x->r_separator, x->r_criterionlabel, x->r_islabel, x->r_valuelabel, x->r_minusicon,
                      x->r_plusicon, x->r_criterionbutton, x->r_valuebutton, x->r_minusbutton, x->r_plusbutton})
        if (b)
            jbox_bringtofront((t_jbox *)b);
}

/* The value's object is followed: its free puts the row back to Any. */
void set_value(t_searchrow *x, const atom &value)
{
    // The old object is let go while r_value still names it. After the assignment its pointer
    // would be lost and the row would stay attached to it.
    if (atom_gettype(&x->r_value) == A_OBJ)
        if (object *old = (object *)atom_getobj(&x->r_value))
            object_detach_byptr(x, old);
    x->r_value = value;
    if (atom_gettype(&value) == A_OBJ)
        if (object *o = (object *)atom_getobj(&value))
            if (object_attach_byptr_register(x, o, csym_nobox) == nullptr)
                object_attach_byptr(x, o);
}

// Reacts only to the free of the object held as the value; other messages and senders change
// nothing. The row detaches and overwrites r_value at once, before searchrow_update runs, so
// neither the controller nor the label code meets the dying pointer.
void *searchrow_notify(t_searchrow *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free && atom_gettype(&x->r_value) == A_OBJ && sender == atom_getobj(&x->r_value)) {
        object_detach_byptr(x, sender);
        atom_setlong(&x->r_value, -1);
        x->r_thispatcher = 0;
        searchrow_update(x);
    }
    return nullptr;
}

// Only allocates. The serial, the fields and the boxes are set in searchrow_new, so a row has to
// be made through that function.
void *searchrow_newinstance(symbol *, long, atom *)
{
    return object_alloc(s_searchrowclass);
}

// Setting the value to Any detaches the row from a followed object, which would otherwise go on
// notifying freed memory. Erasing the table entry is what tells a menu loop still running for this
// row that it is gone. The boxes are not freed here; searchrow_freeobjects does that.
void searchrow_free(t_searchrow *x)
{
    atom any;
    atom_setlong(&any, -1);
    set_value(x, any);
    s_live.erase(x);
}

/* ---------------------------------------------------------------- clicks */

t_jpopupmenu *menu_of(const std::vector<std::string> &texts)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return nullptr;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Ids start at 1, which leaves 0 to mean that nothing was chosen. The n-th text has id n.
    long id = 1;
    for (const std::string &t : texts)
        jpopupmenu_additem(menu, id++, t.c_str(), nullptr, 0, 0, nullptr);
    return menu;
}

// Opens the menu of whichever label button was pressed. The popup runs a nested loop in which the
// row can be freed, so after it returns x must not be read until searchrow_islive has confirmed
// it.
void searchrow_mousedown(t_searchrow *x, object *button, object *view, t_pt, long)
{
    assert(systhread_ismainthread());
    t_plixwindowcontroller *c = x->r_controller;
    // The busy flag belongs to the controller, so a press on another of its rows is also ignored
    // while a menu is up.
    if (!c || c->c_menubusy || !button)
        return;
    c->c_menubusy = 1;
    // Taken before the popup, while the row is known to exist. The count test keeps the lookup by
    // index from inserting an entry for an unknown row.
    const uint64_t serial = s_live.count(x) ? s_live[x] : 0;
    if (button == x->r_criterionbutton) {
        // The order matters: searchrow_choosecriterion stores the chosen id directly as the
        // criterion, so the entries must stand in the order of the SEARCHROW_ constants.
        t_jpopupmenu *menu = menu_of({str_tr("Class"), str_tr("Patcher"), str_tr("Object")});
        const long chosen = menu ? jpopupmenu_popup_belowrect(menu, -1, screen_rect(view, x->r_criterionlabel)) : 0;
        jpopupmenu_destroy(menu);
        if (!searchrow_islive(x, serial))
            return;   // the row went with the menu up; its controller may have gone too
        searchrow_choosecriterion(x, chosen);
    } else if (button == x->r_valuebutton) {
        // Read once, before the menu opens, and handed to both searchrow_valuemenu and
        // searchrow_choosevalue, so that both agree on whether entry 2 is the active patcher.
        object *active = plixwindowcontroller_getactivepatcher(c);
        SearchRowMenu items = searchrow_valuemenu(x->r_criterion, active);
        t_jpopupmenu *menu = menu_of(items.texts);
        const long chosen = menu ? jpopupmenu_popup_belowrect(menu, -1, screen_rect(view, x->r_valuelabel)) : 0;
        jpopupmenu_destroy(menu);
        if (!searchrow_islive(x, serial))
            return;
        // The menu's entries may have gone meanwhile: a patcher or object is taken only while it still is one.
        bool take = true;
        // Entry 1 is Any and has no value, so entry 2 is values[0] and entry 5 is values[3]. Class
        // entries hold symbols and not objects, so they skip this test.
        if (chosen >= 2 && x->r_criterion != SEARCHROW_CLASS) {
            const size_t at = (size_t)(chosen - 2);
            object *o = at < items.values.size() ? (object *)atom_getobj(&items.values[at]) : nullptr;
            t_plixwindow *console = plixwindow_peek();
            // The pointer is compared with what the console knows now. The active patcher is
            // accepted separately because the menu offers it even when the console does not list
            // it.
            take = o && console &&
                   (plixwindow_hasobject(console, o) || plixwindow_haspatcher(console, o) ||
                    o == plixwindowcontroller_getactivepatcher(c));
        }
        if (take)
            searchrow_choosevalue(x, items, chosen, active);
        // Runs whatever came of the menu, so the controller is told and the labels are rewritten
        // even after a dismissed one.
        searchrow_update(x);
    }
    x->r_controller->c_menubusy = 0;
}

// The second half of a click on minus: the row's pointer arrives in the single atom packed by
// searchrow_mouseup.
void delete_deferred(t_plixwindowcontroller *c, symbol *, short ac, atom *av)
{
    if (ac > 0 && av)
        plixwindowcontroller_deletesearchrow(c, (t_searchrow *)atom_getobj(av));
}

// Minus and plus act on release, while the two menus open on press.
void searchrow_mouseup(t_searchrow *x, object *button, object *, t_pt, long)
{
    t_plixwindowcontroller *c = x->r_controller;
    if (!c || !button)
        return;
    if (button == x->r_minusbutton) {
        // The row and its boxes go once the click is over.
        atom a;
        atom_setobj(&a, x);
        defer_low(c, PLIX_METHOD(delete_deferred), nullptr, 1, &a);
    } else if (button == x->r_plusbutton) {
        // Adding a row leaves the clicked box in place, so this need not be deferred.
        plixwindowcontroller_insertsearchrow(c, x);
    }
}

} // namespace

PLIX_EXTERN_C_BEGIN

void searchrow_initclass(void)
{
    assert(systhread_ismainthread());
    // searchrow_new calls this for every row, so the class must be registered on the first call
    // only.
    if (s_searchrowclass)
        return;
    plixclass *c = class_new("searchrow", PLIX_METHOD(searchrow_newinstance), PLIX_METHOD(searchrow_free),
                             (long)sizeof(t_searchrow), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(searchrow_mousedown), "clickscreen_mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(searchrow_mouseup), "clickscreen_mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(searchrow_notify), "notify", A_CANT, 0);
    // Registered under the same name space that searchrow_new asks for; the two must match or no
    // row can be made.
    class_register(csym_nobox, c);
    s_searchrowclass = c;
}

t_searchrow *searchrow_new(t_plixwindowcontroller *controller)
{
    searchrow_initclass();
    auto *x = (t_searchrow *)object_new_typed(csym_nobox, gensym("searchrow"), 0, nullptr);
    if (!x)
        return nullptr;
    // Entered before the boxes are made, since from then on they can send the row clicks.
    s_live[x] = ++s_serial;
    // Must come before makeobjects, which finds the patcher through the controller.
    x->r_controller = controller;
    x->r_criterion = SEARCHROW_CLASS;
    atom_setlong(&x->r_value, -1);
    x->r_thispatcher = 0;
    // The criterion and value labels get no text here; searchrow_update or searchrow_resized
    // writes it.
    makeobjects(x);
    return x;
}

// To be called after a change of criterion or value: sends the controller "searchchanged" with
// this row and then rewrites both menu labels.
void searchrow_update(t_searchrow *x)
{
    if (!x)
        return;
    if (x->r_controller)
        object_method(x->r_controller, gensym("searchchanged"), x);
    searchrow_setmenutext(x->r_criterionlabel, searchrow_criteriatostring(x->r_criterion));
    searchrow_setmenutext(x->r_valuelabel, searchrow_valuetext(x).c_str());
}

// Lays out all the row's boxes for its position in the list and the width available.
void searchrow_resized(t_searchrow *x, long index, double width)
{
    if (!x)
        return;
    const SearchRowLayout l = SearchRowLayout::fit(width, (int)index);
    searchrow_setrect(x->r_panel, l.panel);
    searchrow_setrect(x->r_separator, l.separator);
    searchrow_setrect(x->r_criterionlabel, l.criterion);
    // A button gets the same rectangle as the label or icon under it, so the whole of that area
    // takes clicks.
    searchrow_setrect(x->r_criterionbutton, l.criterion);
    searchrow_setrect(x->r_islabel, l.is);
    searchrow_setrect(x->r_valuelabel, l.value);
    searchrow_setrect(x->r_valuebutton, l.value);
    searchrow_setrect(x->r_minusicon, l.minus);
    searchrow_setrect(x->r_minusbutton, l.minus);
    searchrow_setrect(x->r_plusicon, l.plus);
    searchrow_setrect(x->r_plusbutton, l.plus);
    // The texts were cut to the old widths.
    searchrow_setmenutext(x->r_criterionlabel, searchrow_criteriatostring(x->r_criterion));
    searchrow_setmenutext(x->r_valuelabel, searchrow_valuetext(x).c_str());
}

// Each pointer is cleared after its box is freed, so a second call finds nothing to do, and the
// functions that test for null boxes can still be called on the row.
void searchrow_freeobjects(t_searchrow *x)
{
    if (!x)
        return;
    object **boxes[] = {&x->r_criterionlabel, &x->r_criterionbutton, &x->r_islabel,  &x->r_valuelabel,
                        &x->r_valuebutton,    &x->r_minusicon,       &x->r_minusbutton, &x->r_plusicon,
                        &x->r_plusbutton,     &x->r_panel,           &x->r_separator};
    for (object **b : boxes) {
        if (*b)
            object_free(*b);
        *b = nullptr;
    }
}

// Whatever is neither Class nor Patcher reads as Object.
const char *searchrow_criteriatostring(long criterion)
{
    return criterion == SEARCHROW_CLASS ? str_tr("Class") : criterion == SEARCHROW_PATCHER ? str_tr("Patcher")
                                                                                            : str_tr("Object");
}

// The text is fitted to the box's present width, so the box must be placed first and the text set
// again after each resize.
void searchrow_setmenutext(object *box, const char *text)
{
    if (!box || !object_getmethod(box, gensym("setwithtruncation")))
        return;
    const t_rect r = searchrow_rectof(box);
    atom av[3];
    atom_setsym(av, gensym(text ? text : ""));
    // Four less than the box's width, rounded to the nearest whole number: a box 120 wide gives
    // 116.
    atom_setlong(av + 1, (t_atom_long)std::lround(r.width - 4));
    atom_setsym(av + 2, gensym("  \xe2\x96\xbe"));
    object_method_typed(box, gensym("setwithtruncation"), 3, av, nullptr);
}


// Sets the row from outside without telling the controller or redrawing the labels;
// searchrow_update does both. A criterion out of range keeps the present one, and a null value
// means Any.
void searchrow_setvalue(t_searchrow *x, long criterion, const atom *value, long thispatcher)
{
    if (!x)
        return;
    if (criterion >= SEARCHROW_CLASS && criterion <= SEARCHROW_OBJECT)
        x->r_criterion = criterion;
    atom any;
    atom_setlong(&any, -1);
    set_value(x, value ? *value : any);
    x->r_thispatcher = thispatcher ? 1 : 0;
}

PLIX_EXTERN_C_END

std::string searchrow_valuetext(const t_searchrow *x)
{
    const atom &v = x->r_value;
    // The type alone decides: a long of whatever number reads as Any, though the code here stores
    // -1.
    if (atom_gettype(&v) == A_LONG)
        return str_tr("Any");
    if (atom_gettype(&v) == A_SYM)
        return atom_getsym(&v)->s_name;
    // A followed object: its free has put the row back to Any.
    object *o = (object *)atom_getobj(&v);
    if (!o)
        return "";
    // A patcher is shown by its name, any other object by its class name.
    if (jpatcher_is_patcher(o)) {
        symbol *name = jpatcher_get_name((t_jpatcher *)o);
        return name ? name->s_name : "";
    }
    return object_classname(o)->s_name;
}

std::string searchrow_objecttext(object *o)
{
    std::string name;
    // The method is looked up before it is called, and only for print objects; for others the name
    // stays empty.
    if (object_classname(o) == csym_print && zgetfn(o, csym_postname))
        if (auto *n = (symbol *)object_method(o, csym_postname))
            name = n->s_name;
    object *p = object_patcher(o);
    symbol *pname = p ? jpatcher_get_name((t_jpatcher *)p) : nullptr;
    // A print object named foo in the patcher main gives "print foo (in main)"; with no name it
    // gives "print (in main)", the second space being left out. An object without a patcher ends
    // in "(in )".
    return searchrow_bounded(std::string(object_classname(o)->s_name) + " " + name + (name.empty() ? "" : " ") + "(in " +
                   (pname ? pname->s_name : "") + ")");
}

// The texts are one longer than the values, because Any comes first and has no value;
// searchrow_choosevalue counts on this offset. With no console, Any is the only entry.
SearchRowMenu searchrow_valuemenu(long criterion, object *active)
{
    SearchRowMenu out;
    out.texts.push_back(str_tr("Any"));
    t_plixwindow *console = plixwindow_peek();
    if (!console)
        return out;
    auto add = [&out](const std::string &text, const atom &value) {
        out.texts.push_back(searchrow_bounded(text));
        out.values.push_back(value);
    };
    atom a;
    if (criterion == SEARCHROW_CLASS) {
        // The first call, with no array, gets the count; the second fills an array of that size.
        // Patchers and objects are fetched the same way.
        const long n = plixwindow_classes(console, 0, nullptr);
        std::vector<symbol *> classes((size_t)n);
        plixwindow_classes(console, n, classes.data());
        for (symbol *s : classes) {
            atom_setsym(&a, s);
            add(s->s_name, a);
        }
    } else if (criterion == SEARCHROW_PATCHER) {
        // The active patcher has to be the first value, hence entry 2, because
        // searchrow_choosevalue recognises it by that position.
        if (active) {
            symbol *name = jpatcher_get_name((t_jpatcher *)active);
            char text[SEARCHROW_MAXITEM + 1];
            std::snprintf(text, sizeof text, str_tr("%s (this patcher)"), name ? name->s_name : "");
            atom_setobj(&a, active);
            add(text, a);
        }
        const long n = plixwindow_patchers(console, 0, nullptr);
        std::vector<object *> patchers((size_t)n);
        plixwindow_patchers(console, n, patchers.data());
        for (object *p : patchers) {
            // The active patcher is already in the menu, and an object that is no longer valid
            // must be skipped before its name is read.
            if (p == active || !postrow_validobject(p))
                continue;
            symbol *name = jpatcher_get_name((t_jpatcher *)p);
            atom_setobj(&a, p);
            add(name ? name->s_name : "", a);
        }
    } else {
        const long n = plixwindow_objects(console, 0, nullptr);
        std::vector<object *> objects((size_t)n);
        plixwindow_objects(console, n, objects.data());
        for (object *o : objects) {
            // Tested first because searchrow_objecttext reads the object's class and patcher.
            if (!postrow_validobject(o))
                continue;
            atom_setobj(&a, o);
            add(searchrow_objecttext(o), a);
        }
    }
    return out;
}

// Turns a menu entry into the row's value. Zero, a dismissed menu, changes nothing. It does not
// call searchrow_update, which is left to the caller.
void searchrow_choosevalue(t_searchrow *x, const SearchRowMenu &menu, long item, object *active)
{
    if (!x || item <= 0)
        return;
    atom any;
    atom_setlong(&any, -1);
    if (item == 1) {
        set_value(x, any);
        x->r_thispatcher = 0;
        return;
    }
    const size_t at = (size_t)(item - 2);
    // An entry beyond the list leaves the row as it was.
    if (at >= menu.values.size())
        return;
    set_value(x, menu.values[at]);
    // Set only for entry 2 of the Patcher menu when there was an active patcher; without one,
    // entry 2 is just the first patcher listed.
    x->r_thispatcher = x->r_criterion == SEARCHROW_PATCHER && item == 2 && active ? 1 : 0;
}

// Choosing the criterion already set keeps the value. A real change resets it to Any, since a
// class symbol, say, means nothing under Patcher, and then updates the row itself, unlike
// searchrow_choosevalue.
void searchrow_choosecriterion(t_searchrow *x, long item)
{
    if (!x || item < SEARCHROW_CLASS || item > SEARCHROW_OBJECT || item == x->r_criterion)
        return;
    x->r_criterion = item;
    atom any;
    atom_setlong(&any, -1);
    set_value(x, any);
    x->r_thispatcher = 0;
    searchrow_update(x);
}
