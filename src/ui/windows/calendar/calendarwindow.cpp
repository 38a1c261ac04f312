/*
** The calendar popup (see calendarwindow.h). The popup holder hides the popup on a click outside it (it is
** shown modally), which also stands for the button pressed again; the window frees itself from the main
** queue then, never inside the notice or the click that asks for it, since the day menu's own click is still
** on the stack.
*/
#include "ui/windows/calendar/calendarwindow.h"

#include "browser/calendar/calendar.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/usage/usage.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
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
#include "kernel/system/systime.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/buttons/svgcolor.h"
#include "ui/windows/calendar/calendargrid.h"
#include "ui/windows/calendar/calendarstream.h"
#include "ui/windows/console/SearchRowStandIns.h"
#include "ui/windows/popupholder/jpopupholder.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

// Builds the calendar popup, switches its two tabs and turns a day's events into a menu whose
// choice reopens a file. calendarwindow_show makes the window object, enters it in s_windows,
// builds a patcher with its holder view, fills and lays out the boxes and then shows the view; for
// an owner that already has a window it frees that one instead. Closing notices from the owner,
// the patcher and the view end in queue_close, which has a queue element free the window later.
// Menu choices go through this map, which ties an item's id to its path name and type.
struct _calendarmenumap {
    struct Item {
        std::string pathname;
        symbol *type;
    };
    std::map<long, Item> items;
};

namespace {

plixclass *s_calendarwindow_class;
std::map<object *, t_calendarwindow *> s_windows;
long s_viewtype = 0; // 0 grid, 1 stream; kept for as long as the application runs

// The height is the 30-pixel tab strip plus the 240-pixel square that layout() gives the grid and
// the stream.
constexpr double kWidth = 240, kHeight = 270;

// Checks what must hold between calls: a known view type, no view, grid, stream or click screen
// left once the patcher is gone, and a table entry that points back to this window. The table part
// is waived while the window is being freed or has lost its owner.
bool window_valid(const t_calendarwindow *x)
{
    if (s_viewtype != 0 && s_viewtype != 1)
        return false;
    if (!x->patcher)
        for (const object *b : {x->view, x->grid, x->stream, x->screens[0], x->screens[1]})
            if (b)
                return false;
    return x->freeing || !x->owner || (s_windows.count(x->owner) && s_windows.at(x->owner) == x);
}

std::string calendar_quoted(const char *s)
{
    const char *q = quotestring(s); // a per-thread buffer
    return q ? std::string(q) : std::string(s);
}

std::string font_of()
{
    const char *f = systemfontname();
    return calendar_quoted(f && *f ? f : "Arial");
}

t_jrgba calendar_ui_colour(const char *name, double r, double g, double b)
{
    t_jrgba c = {r, g, b, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return c;
}

object *calendar_make_box(t_calendarwindow *x, const std::string &text)
{
    // The text goes in through "%s", so a percent sign in a translated label or a font name is not
    // read as a format.
    return x->patcher ? newobject_sprintf((object *)x->patcher, "%s", text.c_str()) : nullptr;
}

void set_rect(object *b, double l, double t, double w, double h)
{
    if (!b)
        return;
    const t_rect r = {l, t, w, h};
    jbox_set_patching_rect((t_jbox *)b, &r);
}

// Clears pointers and frees nothing, since the boxes and the view go with the patcher.
void calendar_forget_boxes(t_calendarwindow *x)
{
    x->view = nullptr;
    x->grid = x->stream = nullptr;
    for (int i = 0; i < 2; i++)
        x->screens[i] = x->labels[i] = x->icons[i] = nullptr;
}

bool class_exists(const char *name)
{
    return class_findbyname(csym_box, gensym(name)) != nullptr;
}

void calendar_remap(object *icon, const char *sel, const t_jrgba &to)
{
    if (!icon || !zgetfn(icon, gensym(sel)))
        return;
    atom m[8];
    const double v[8] = {0, 0, 0, 1, to.red, to.green, to.blue, to.alpha};
    for (int i = 0; i < 8; i++)
        atom_setfloat(m + i, v[i]);
    object_method_typed(icon, gensym(sel), 8, m, nullptr);
}

void send_int(object *b, long v)
{
    if (!b || !zgetfn(b, csym_int))
        return;
    atom a;
    atom_setlong(&a, v);
    object_method_typed(b, csym_int, 1, &a, nullptr);
}

/* The chosen view applied: its box shown, its icon on, its label in the active colour. */
void update_viewtype(t_calendarwindow *x)
{
    if (x->grid)
        jbox_set_hidden((t_jbox *)x->grid, s_viewtype == 1 ? 1 : 0);
    if (x->stream)
        jbox_set_hidden((t_jbox *)x->stream, s_viewtype == 0 ? 1 : 0);
    for (int i = 0; i < 2; i++) {
        send_int(x->icons[i], s_viewtype == i ? 1 : 0);
        if (x->labels[i]) {
            jcolor_linkcolor(x->labels[i], gensym(s_viewtype == i ? "toolbar_active_unique" : "plixwindow_posttext"),
                             csym_textcolor);
            // The label box draws its colour only when asked to: a new colour is not shown by itself.
            jbox_redraw((t_jbox *)x->labels[i]);
        }
    }
}

// Each tab is 120 wide and 30 high, and the second tab's parts sit 120 to the right of the
// first's: icons at 7 and 127, labels at 22 and 142. A click screen covers its whole tab, icon and
// label included.
void layout(t_calendarwindow *x)
{
    set_rect(x->grid, 0, 30, 240, 240);
    set_rect(x->stream, 0, 30, 240, 240);
    set_rect(x->labels[0], 22, 6, 98, 24);
    set_rect(x->labels[1], 142, 6, 98, 24);
    set_rect(x->icons[0], 7, 10, 12, 12);
    set_rect(x->icons[1], 127, 10, 12, 12);
    set_rect(x->screens[0], 0, 0, 120, 30);
    set_rect(x->screens[1], 120, 0, 120, 30);
}

void construct_objects(t_calendarwindow *x)
{
    // Boxes are first made outside the visible area at 1 by 1 pixel; layout() gives them their
    // real places afterwards.
    const std::string off = "@patching_rect -100 -100 1 1";
    // 1.
    for (int i = 0; i < 2; i++) {
        x->screens[i] = calendar_make_box(x, "@plixclass clickscreen " + off);
        if (x->screens[i])
            object_attr_setobj(x->screens[i], gensym("listener"), (object *)x);
    }
    // 2. The labels' class is the built-in package's, which the loader finds by name; without it (no box
    // made) the tabs keep their icons only.
    const char *names[2] = {"Grid View", "Stream View"};
    for (int i = 0; i < 2; i++) {
        x->labels[i] = calendar_make_box(x, "@plixclass comment " + off + " @fontsize 11 @fontname " + font_of() + " @text "
                                       + calendar_quoted(str_tr(names[i])));
        if (x->labels[i]) {
            jcolor_linkcolor(x->labels[i], gensym("plixwindow_posttext"), csym_textcolor);
            object_attr_setlong(x->labels[i], gensym("ignoreclick"), 1);
        }
    }
    // 3.
    const char *files[2] = {"viewbygrid.svg", "viewbylist.svg"};
    const t_jrgba active = calendar_ui_colour("toolbar_active_unique", 0.2, 0.5, 0.9);
    const t_jrgba text = calendar_ui_colour("plixwindow_posttext", 0.12, 0.12, 0.12);
    for (int i = 0; i < 2; i++) {
        x->icons[i] = calendar_make_box(x, "@plixclass svgcolor " + off + " @filename " + files[i]
                                      + " @draggable 0 @togglemode 1");
        calendar_remap(x->icons[i], "remap_on", active);
        calendar_remap(x->icons[i], "remap_off", text);
        if (x->icons[i])
            object_attr_setlong(x->icons[i], gensym("ignoreclick"), 1); // the click screens take the clicks
    }
    // 4.
    x->grid = calendar_make_box(x, "@plixclass calendargrid @patching_rect -10 -10 100 100 @fontname " + font_of());
    if (x->grid)
        object_attr_setobj(x->grid, gensym("model"), (object *)x);
    // 5, 6.
    gensym("##calhack##")->s_thing = calendar_object();
    if (class_exists("calendarstream")) {
        x->stream = calendar_make_box(x, "@plixclass calendarstream @patching_rect -10 -10 100 100");
        if (x->stream)
            object_attr_setobj(x->stream, gensym("calendar"), calendar_object());
    }
    // 7.
    if (!x->stream)
        s_viewtype = 0;
    // Without a stream box the type was set back to 0 above, so the grid is not hidden with
    // nothing to take its place.
    update_viewtype(x);
}

bool construct_patcher(t_calendarwindow *x)
{
    double o[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->owner, csym_rect, 4, o);
    // Puts the popup's right edge on the owner's right edge and its top 35 below the owner's. An
    // owner rect of 100, 50, 800, 600 gives l = 100 + 800 - 240 = 660 and t = 50 + 35 = 85.
    const double l = o[0] + o[2] - kWidth, t = o[1] + 35;
    const t_jrgba bg = calendar_ui_colour("browser_background", 0.97, 0.97, 0.97);
    const std::string title = calendar_quoted(str_tr("Palette"));
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @toolbarvisible 0 @noedit 1",
                                         l, t, kWidth, kHeight, title.c_str(), bg.red, bg.green, bg.blue, bg.alpha);
    if (!d)
        return false;
    atom a;
    atom_setobj(&a, d);
    x->patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!x->patcher)
        return false;
    object_attr_setlong(x->patcher, csym_locked, 1);
    object_attr_setlong(x->patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->patcher, csym_enablevscroll, 0);
    jcolor_linkcolor((object *)x->patcher, gensym("browser_background"), gensym("locked_bgcolor"));
    // From here on the window hears the patcher's free notice, which clears the patcher and box
    // fields if something else frees it.
    object_attach_byptr_register(x, x->patcher, csym_nobox);
    x->view = jpopupholder_newview(x->patcher,
                                   "@autodismiss 1 @followownerview 1 @bordercolor 0.85 0.85 0.85 1.0 "
                                   "@borderthickness 0 @bordercornersize 0 @candragbackground 0 @toolbaroffset 0 "
                                   "@animationtime 500 @animationgrowpos 1 @positioninsidetoolbar 1 @followedges 6 ",
                                   x->owner);
    // On failure the patcher made above stays in x->patcher; calendarwindow_show then frees the
    // window, and release() takes the patcher with it.
    if (!x->view)
        return false;
    object_attr_setobj(x->view, csym_owner, (object *)x);
    return true;
}

// Detaches and clears the fields before the patcher is freed, so that its free notice does not
// come back to this window and no field points to a dying box. The local p keeps the pointer for
// the last step.
void release(t_calendarwindow *x)
{
    if (t_jpatcher *p = x->patcher) {
        if (x->view)
            object_detach_byptr(x, x->view);
        object_detach_byptr(x, p);
        x->patcher = nullptr;
        calendar_forget_boxes(x);
        object_free(p); // its views go with it
    }
}

void calendarwindow_closenow(t_calendarwindow *x)
{
    if (!x->freeing)
        object_free(x);
}

// The queue element is created on the first request and reused by later ones. Once freeing is set
// nothing is queued, since calendarwindow_free discards the element.
void queue_close(t_calendarwindow *x)
{
    if (x->freeing)
        return;
    if (!x->closer)
        x->closer = qelem_new(x, PLIX_METHOD(calendarwindow_closenow));
    if (x->closer)
        qelem_set((t_qelem *)x->closer);
}

// The first atom must be a non-null object, the owner; anything else is refused. The table entry
// and the attachments are left to calendarwindow_show.
void *calendarwindow_new(symbol *, long argc, atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != A_OBJ || !atom_getobj(argv))
        return nullptr;
    auto *x = (t_calendarwindow *)object_alloc(s_calendarwindow_class);
    if (!x)
        return nullptr;
    x->owner = (object *)atom_getobj(argv);
    x->menumap = new _calendarmenumap();
    object_register(csym_nobox, symbol_unique(), x);
    return x;
}

void calendarwindow_free(t_calendarwindow *x)
{
    // Checked before freeing is set, as that flag alone would make the table test pass.
    assert(window_valid(x));
    x->freeing = 1;
    // A close still queued is dropped with its element, so the callback cannot run on a freed
    // window.
    if (x->closer) {
        qelem_free((t_qelem *)x->closer);
        x->closer = nullptr;
    }
    if (x->owner) {
        object_detach_byptr(x, x->owner);
        auto it = s_windows.find(x->owner);
        // The entry is erased only if it is this window's own, so another window under the same
        // owner keeps its place.
        if (it != s_windows.end() && it->second == x)
            s_windows.erase(it);
    }
    release(x);
    delete x->menumap;
    x->menumap = nullptr;
    object_unregister(x);
}

void *calendarwindow_notify(t_calendarwindow *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!msg || !sender || x->freeing)
        return nullptr;
    if (msg == csym_free) {
        // The fields are cleared at once because the patcher is already on its way out, but the
        // window itself goes later, from the queue.
        if (sender == x->patcher) {
            x->patcher = nullptr;
            calendar_forget_boxes(x);
            queue_close(x);
        } else if (sender == x->owner) {
            // The entry is erased while the owner pointer is still there as its key; with the
            // owner null, calendarwindow_free skips both the detaching and the table.
            s_windows.erase(x->owner);
            x->owner = nullptr;
            queue_close(x);
        }
        return nullptr;
    }
    if (msg == csym_attr_modified && data) {
        symbol *name = attr_getname((t_attr *)data);
        // The holder's visibility counts only when it has turned off, so a notice about the popup
        // being shown does not close it. The owner's "locked" counts in either direction.
        if (sender == x->view && name == csym_visible && !object_attr_getlong(x->view, csym_visible))
            queue_close(x); // the holder's own hiding is still on the stack
        else if (sender == x->owner && name == csym_locked)
            queue_close(x);
    }
    return nullptr;
}

void calendarwindow_clickinscreen(t_calendarwindow *x)
{
    queue_close(x);
}

void calendarwindow_clickscreen_mousedown(t_calendarwindow *x, object *box, object *, t_pt, long)
{
    if (!box)
        return;
    // Only a click on the tab not in use switches: with the stream showing, screen 0 goes to the
    // grid, while screen 1 matches neither branch.
    if (box == x->screens[0] && s_viewtype == 1) {
        s_viewtype = 0;
        update_viewtype(x);
    } else if (box == x->screens[1] && s_viewtype == 0) {
        if (!x->stream) {
            object_notavailable(x, "Stream View");
            return;
        }
        s_viewtype = 1;
        update_viewtype(x);
    }
}

void calendarwindow_clickscreen_mouseup(t_calendarwindow *, object *, object *, t_pt, long)
{
}

void calendarwindow_getdaystate(t_calendarwindow *, t_atom_long year, t_atom_long month, t_atom_long day, long *state)
{
    if (state)
        *state = calendar_daystate((long)year, (long)month, (long)day);
}

void calendarwindow_calendarmenu(t_calendarwindow *x, t_calendargrid_date *date, t_jpopupmenu **out)
{
    if (!out)
        return;
    *out = nullptr;
    // 1.
    x->menumap->items.clear();
    // The map was emptied first, so when no menu comes out of this call the ids of the former one
    // no longer open anything.
    if (!date)
        return;
    const std::vector<CalendarMenuLine> lines = calendarwindow_menulines(date->year, date->month, date->day);
    if (lines.empty())
        return;
    t_jpopupmenu *m = jpopupmenu_create();
    if (!m)
        return;
    jpopupmenu_setstandardstyle(m, 1, 0, 0);
    jpopupmenu_setheadercolor(m, calendar_ui_colour("calendar_menu_header", 0.45, 0.45, 0.45));
    const t_jrgba success = calendar_ui_colour("calendar_success", 0.25, 0.6, 0.3);
    // 2.
    for (const CalendarMenuLine &l : lines) {
        // Headers get no map entry; their id is 0, and items count from 1.
        if (l.header) {
            jpopupmenu_addheader(m, l.text.c_str());
            continue;
        }
        jpopupmenu_additem(m, l.id, l.text.c_str(), l.success ? &success : nullptr, 0, 0, nullptr);
        x->menumap->items[l.id] = {l.pathname, l.type};
    }
    *out = m;
}

void calendarwindow_menuresult_method(t_calendarwindow *x, t_atom_long id)
{
    calendarwindow_menuresult(x, (long)id);
}

} // namespace

// Goes over the day's events once for each of the five kinds, so lines come out by group. For the
// events document A, lesson B, document C the result is the header "Lessons", B with id 1, the
// header "Documents", A with id 2 and C with id 3. An event whose kind matches none of the five
// gets no line.
std::vector<CalendarMenuLine> calendarwindow_menulines(long year, long month, long day)
{
    std::vector<CalendarMenuLine> lines;
    t_datetime date{};
    date.datetime_year = (decltype(date.datetime_year))year;
    date.datetime_month = (decltype(date.datetime_month))month;
    date.datetime_day = (decltype(date.datetime_day))day;
    const t_datedevent **events = nullptr;
    const long n = calendar_lookup(&date, &events);
    if (n <= 0 || !events)
        return lines;
    struct Group {
        const char *title, *kind;
    };
    static const Group groups[] = {{"Completed Lessons", "completed_lesson"},
                                   {"Lessons", "lesson"},
                                   {"Documents", "document"},
                                   {"Projects", "project"},
                                   {"Help Files", "helpfile"}};
    long id = 1;
    for (const Group &g : groups) {
        symbol *kind = gensym(g.kind);
        bool titled = false;
        for (long i = 0; i < n; i++) {
            const t_datedevent *e = events[i];
            if (!e || e->kind != kind)
                continue;
            if (!titled) {
                lines.push_back({true, str_tr(g.title), 0, false, std::string(), nullptr});
                titled = true;
            }
            lines.push_back({false, e->name ? e->name : "", id++, kind == gensym("completed_lesson"),
                             e->pathname ? e->pathname : "", e->type});
        }
    }
    return lines;
}

bool calendarwindow_reopen(const std::string &pathname, symbol *type)
{
    t_fourcc filetype = 0;
    if (type)
        fileformat_symtofiletype(type, &filetype);
    short path = 0;
    char name[MAX_PATH_CHARS] = {0};
    // The order of the tests matters: an empty or overlong path name stops here and never reaches
    // path_frompathname. The name must be shorter than MAX_PATH_CHARS, which leaves room for the
    // terminating zero.
    if (pathname.empty() || pathname.size() >= MAX_PATH_CHARS || path_frompathname(pathname.c_str(), &path, name) != 0)
        return false;
    recent_openfile(name, path, filetype);
    return true;
}

PLIX_EXTERN_C_BEGIN

void calendarwindow_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_calendarwindow_class)
        return;
    // The tab icons are the real SVG buttons (toggled, their on colour remapped): registered before the
    // search rows' stand-ins, which would otherwise take the name "svgcolor" for good.
    svgcolor_initclass();
    searchrow_standins_register(); // the click screens
    calendargrid_initclass();
    calendarstream_initclass();
    plixclass *c = class_new("calendarwindow", PLIX_METHOD(calendarwindow_new), PLIX_METHOD(calendarwindow_free),
                             (long)sizeof(t_calendarwindow), nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_calendarwindow, obex));
    class_addmethod(c, PLIX_METHOD(calendarwindow_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendarwindow_clickinscreen), "clickinscreen", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendarwindow_getdaystate), "getdaystate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendarwindow_calendarmenu), "calendarmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendarwindow_menuresult_method), "menuresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendarwindow_clickscreen_mousedown), "clickscreen_mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(calendarwindow_clickscreen_mouseup), "clickscreen_mouseup", A_CANT, 0);
    class_register(csym_box, c);
    s_calendarwindow_class = c;
}

long calendarwindow_show(object *owner)
{
    assert(systhread_ismainthread());
    if (!owner)
        return 0;
    calendarwindow_initclass();
    // 1.
    if (t_calendarwindow *w = calendarwindow_find(owner)) {
        // A window waiting for its queued close is still in the table and is found here as well.
        // So if a press on the button first makes the holder hide the popup, this frees the window
        // at once and opens no new one.
        object_free(w);
        return 0;
    }
    // 2.
    atom a;
    atom_setobj(&a, owner);
    auto *x = (t_calendarwindow *)object_new_typed(csym_box, gensym("calendarwindow"), 1, &a);
    if (!x)
        return 0;
    // Entered before the patcher is built, which can fail: the free below passes through
    // window_valid, which wants the owner's entry to be this window.
    s_windows[owner] = x;
    object_attach_byptr_register(x, owner, csym_nobox);
    if (!construct_patcher(x)) {
        object_free(x);
        return 0;
    }
    construct_objects(x);
    layout(x);
    // The view is listened to once the boxes are in place and before it is shown, so that its
    // later hiding is noticed.
    object_attach_byptr_register(x, x->view, csym_nobox);
    object_method(x->view, csym_vis);
    assert(window_valid(x));
    return 1;
}

long calendarwindow_isshowing(object *owner)
{
    return calendarwindow_find(owner) ? 1 : 0;
}

t_calendarwindow *calendarwindow_find(object *owner)
{
    auto it = owner ? s_windows.find(owner) : s_windows.end();
    return it == s_windows.end() || it->second->freeing ? nullptr : it->second;
}

long calendarwindow_viewtype(void)
{
    return s_viewtype;
}

long calendarwindow_menuresult(t_calendarwindow *x, long id)
{
    if (!x || !x->menumap)
        return 0;
    // An id with no entry, such as a header's 0 or one left from an earlier, longer menu, gives 0.
    auto it = x->menumap->items.find(id);
    if (it == x->menumap->items.end())
        return 0;
    const _calendarmenumap::Item item = it->second; // the open below may build another menu
    return calendarwindow_reopen(item.pathname, item.type) ? 1 : 0;
}

PLIX_EXTERN_C_END
