/*
** The lessons sidebar (lessonbrowser.h). Its patcher and boxes are made from box text when the sidebar is;
** the topic tab is the system's "tab" box, filled through its "tabs" attribute and heard through its
** "activetabname" notices (ignored while the sidebar fills it itself).
*/
#include "ui/windows/lessons/lessonbrowser.h"

#include "browser/lessons/lesson.h"
#include "browser/lessons/lessoncatalogue.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/load/seams.h"
#include "graphics/fonts/jfont.h"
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
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/lessons/lessonlist.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lesson_browser {
namespace {

// Limits the rectangles in one level's bar. Lessons past the 49th stay in the level's list but get
// no rectangle, so they can't be hovered or clicked there. At 21 units a step, the last rectangle
// runs from 1008 to 1024.
constexpr long kMaxRects = 49;

// The memory comes from object_alloc, which runs no C++ constructors, so the vectors and the
// bubble holder are plain pointers, made in lb_new and deleted in lb_free. The browser owns its
// patcher, and the patcher's end also ends the browser.
typedef struct _lessonbrowser {
    object b_ob;
    void *b_obex;
    std::vector<LessonRef> *b_filtered;
    t_jpatcher *b_patcher;   /* owned */
    object *b_view;          /* attribute "view" */
    // Left, top, width and height. It keeps the 300 by 600 set in lb_new until there is a view to
    // read it from.
    double b_rect[4];
    object *b_header[3];
    // One sorted list a level. A lesson's position here is also the number of its rectangle in the
    // bar, so both must be rebuilt together, as lb_update_level does.
    std::vector<LessonRef> *b_levels[3];
    object *b_bar[3];
    object *b_topiclabel;
    object *b_topictab;
    object *b_list;
    object *b_owner;         /* attribute "ownerpatcherview" */
    // Never null once lb_new has set it: the empty symbol stands for all lessons, and the code
    // reads s_name[0] without a null check.
    symbol *b_filter;
    std::unique_ptr<LessonBubble> *b_bubble;
    object *b_notifier;
    object *b_headmaster;    /* tells of a lesson opened, completed or closed */
    char b_filling;          /* the sidebar is filling the topic tab */
    char b_freeing;
} t_lessonbrowser;

plixclass *s_class = nullptr;
symbol *s_headers[3] = {};

// Checks the exact class before the cast, so the public functions can be handed any live object or
// null and get null back for what is not a browser.
t_lessonbrowser *lb_browser_of(object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_lessonbrowser *>(o) : nullptr;
}

// Registers and attaches in one step; when that gives null, it falls back to a plain attach. Null
// objects are skipped, so callers need not check that a box was made.
void lb_attach(t_lessonbrowser *x, object *o)
{
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

// Takes the field by reference and clears it, so a second detach of the same field does nothing.
void lb_detach(t_lessonbrowser *x, object *&o)
{
    if (o)
        object_detach_byptr(x, o);
    o = nullptr;
}

// The text goes in as an argument of "%s", not as the format, so a percent sign in it (in a font
// name, say) is not read as a conversion.
object *lb_make_box(t_lessonbrowser *x, const std::string &text)
{
    return x->b_patcher ? newobject_sprintf((object *)x->b_patcher, "%s", text.c_str()) : nullptr;
}

// Uses the view's own rectangle when there is a view and the patching rectangle before that. A
// hidden box is still moved.
void lb_place(t_lessonbrowser *x, object *b, double bx, double by, double bw, double bh, bool shown)
{
    if (!b)
        return;
    const t_rect r{bx, by, bw, bh};
    if (x->b_view)
        jbox_set_rect_for_view((t_jbox *)b, x->b_view, &r);
    else
        jbox_set_patching_rect((t_jbox *)b, &r);
    jbox_set_hidden((t_jbox *)b, shown ? 0 : 1);
}

// Measures in the system font at size 14, the size lb_make_boxes gives the headers; change both
// together or the headers get cut. Without a font the width is 0.
double lb_header_width(symbol *text)
{
    t_jfont *f = jfont_create(systemfontname(), 0, 0, 14);
    double w = 0, h = 0;
    if (f) {
        jfont_text_measure(f, text->s_name, &w, &h);
        jfont_destroy(f);
    }
    return w;
}

// State stays 0, a lesson not started, unless the catalogue writes another.
long lb_state_of(const LessonEntry *e)
{
    long state = 0;
    lessoncatalogue_status(e, nullptr, &state);
    return state;
}

void lb_delete_bubble(t_lessonbrowser *x)
{
    if (x->b_bubble)
        x->b_bubble->reset();
}

/* ---- filtering, levels, layout ---- */

void lb_filter(t_lessonbrowser *x)
{
    *x->b_filtered = lessoncatalogue_filter(x->b_filter);
}

// Rebuilds one level's list and then its bar. The list is filled even when the bar is missing,
// because lb_layout decides from it whether the level is shown.
void lb_update_level(t_lessonbrowser *x, long level)
{
    std::vector<LessonRef> &mine = *x->b_levels[level];
    mine.clear();
    for (const LessonRef &e : lessoncatalogue_lessons())
        if (e->level == level)
            mine.push_back(e);
    // Sorting must come before the rectangles are added, since their numbers are positions in this
    // order.
    lessoncatalogue_sort(mine);
    object *bar = x->b_bar[level];
    if (!bar)
        return;
    object_method_typed(bar, gensym("clear"), 0, nullptr, nullptr);
    const long n = (long)mine.size() < kMaxRects ? (long)mine.size() : kMaxRects;
    for (long i = 0; i < n; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "%ld", i);
        atom av[4];
        atom_setsym(av, gensym(name));
        // Rectangles are 16 wide with a gap of 5: number 0 spans 0 to 16, number 2 spans 42 to 58.
        // lb_hover uses the same step of 21 to find a rectangle again.
        atom_setlong(av + 1, 21 * i);
        atom_setlong(av + 2, 21 * i + 16);
        atom_setlong(av + 3, -1);
        object_method_typed(bar, gensym("addrect"), 4, av, nullptr);
        atom set[2];
        atom_setsym(set, gensym(name));
        // The bar's values are one above the lesson states, so state 2 is sent as 3. lb_getstate
        // must answer with the same shift.
        atom_setlong(set + 1, 1 + lb_state_of(mine[(size_t)i].get()));
        object_method_typed(bar, csym_set, 2, set, nullptr);
    }
}

// Rebuilds the tabs from the catalogue's topics and selects the one that matches the filter. With
// no topics the tab list is set empty and nothing is selected.
void lb_fill_topics(t_lessonbrowser *x, const std::vector<symbol *> &topics)
{
    if (!x->b_topictab)
        return;
    std::vector<atom> tabs;
    if (!topics.empty()) {
        atom a;
        atom_setsym(&a, gensym_tr("All"));
        tabs.push_back(a);
        for (symbol *t : topics) {
            // The limit counts the "All" tab, so at most 31 topics get a tab.
            if (tabs.size() >= 32)
                break;
            atom_setsym(&a, t);
            tabs.push_back(a);
        }
    }
    // A filter whose topic went with a rescan shows every lesson again.
    if (x->b_filter && x->b_filter->s_name[0] && std::find(topics.begin(), topics.end(), x->b_filter) == topics.end()) {
        x->b_filter = gensym("");
        lb_filter(x);
    }
    // Setting the tabs and the selection can raise "activetabname" notices. Without this flag
    // lb_notify would take them for a user's choice and change the filter.
    x->b_filling = 1;
    object_attr_setvalueof(x->b_topictab, gensym("tabs"), (long)tabs.size(), tabs.empty() ? nullptr : tabs.data());
    // An empty filter selects the first tab, "All"; otherwise the tab is chosen by the topic's own
    // symbol.
    if (!tabs.empty())
        object_method(x->b_topictab, gensym("symbol"), x->b_filter->s_name[0] ? x->b_filter : atom_getsym(&tabs[0]));
    x->b_filling = 0;
}

// Stacks the levels, the topic row and the list from the top down, and refills the topic tab on
// the way. Each level with lessons takes 46 units. With two such levels y ends at 6 + 92 = 98, so
// the topic row sits at about 122 and the list starts at 162, or at 122 when there are no topics.
void lb_layout(t_lessonbrowser *x)
{
    if (x->b_view)
        object_attr_getdouble_array(x->b_view, csym_rect, 4, x->b_rect);
    const double w = x->b_rect[2], h = x->b_rect[3];
    double y = 6;
    for (long level = 0; level < 3; level++) {
        const bool has = !x->b_levels[level]->empty();
        if (has) {
            lb_place(x, x->b_header[level], 15, y, lb_header_width(s_headers[level]) + 5, 27, true);
            lb_place(x, x->b_bar[level], 20, y + 27, w - 20, 16, true);
            y += 46;
        } else {
            // An empty level is hidden and does not advance y, so the next one moves up into its
            // place.
            lb_place(x, x->b_header[level], 15, y, 10, 27, false);
            lb_place(x, x->b_bar[level], 20, y, 10, 16, false);
        }
    }
    const std::vector<symbol *> topics = lessoncatalogue_topics();
    lb_fill_topics(x, topics);
    double top = y + 24;
    if (!topics.empty()) {
        lb_place(x, x->b_topiclabel, 15, y + 24, 95, 20, true);
        lb_place(x, x->b_topictab, 110, y + 23, 150, 20, true);
        top = y + 64;
    } else {
        lb_place(x, x->b_topiclabel, 15, y + 24, 95, 20, false);
        lb_place(x, x->b_topictab, 110, y + 23, 150, 20, false);
    }
    // The list takes the height that is left, and 0 rather than a negative height when the window
    // is too short.
    lb_place(x, x->b_list, 0, top, w, h - top > 0 ? h - top : 0, true);
}

// The order matters: lb_layout reads the level lists to choose what to show, and it may reset the
// filter when a topic has gone, so the lesson list is told to refresh only afterwards.
void lb_refresh(t_lessonbrowser *x)
{
    for (long level = 0; level < 3; level++)
        lb_update_level(x, level);
    lb_layout(x);
    if (x->b_list) {
        object_method(x->b_list, gensym("refresh"));
        jbox_redraw((t_jbox *)x->b_list);
    }
}

// Answers 0 for a bar it does not know, so callers must first make sure that the bar is one of the
// three, as lb_notify does.
long lb_level_of_bar(t_lessonbrowser *x, void *bar)
{
    for (long level = 0; level < 3; level++)
        if (x->b_bar[level] == bar)
            return level;
    return 0;
}

void lb_show(const LessonRef &e)
{
    if (!e || !e->filename)
        return;
    // Opening a lesson belongs to the lesson documents: until they are there, saying so is all one can do.
    if (g_files_documentseams.lesson_open == g_files_documentseams_defaults.lesson_open) {
        object_notavailable(nullptr, "Opening a lesson");
        return;
    }
    g_files_documentseams.lesson_open(e->filename->s_name, e->path, 1);
}

// Shows the bubble for the rectangle under the mouse. The bar's "mouseover" is -1 when there is
// none, which removes the bubble; any other index outside the level's list leaves the present
// bubble alone.
void lb_hover(t_lessonbrowser *x, object *bar, object *view)
{
    const long level = lb_level_of_bar(x, bar);
    const t_atom_long index = object_attr_getlong(bar, gensym("mouseover"));
    if (index == -1) {
        lb_delete_bubble(x);
        return;
    }
    const std::vector<LessonRef> &mine = *x->b_levels[level];
    if (index < 0 || index >= (t_atom_long)mine.size())
        return;
    // The old bubble goes before the new one is put on the desktop, so two are never up at once.
    lb_delete_bubble(x);
    auto bubble = std::make_unique<LessonBubble>(mine[(size_t)index]);
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(bar, csym_patching_rect, 4, r);
    // Aims at the middle of the rectangle's lower edge: for index 2 that is 42 + 8 = 50 from the
    // bar's left. A view that can't convert to screen coordinates leaves the point at 0, 0.
    const t_pt canvas{r[0] + 21.0 * (double)index + 8, r[1] + r[3]};
    long sx = 0, sy = 0;
    if (view && zgetfn(view, gensym("canvastoscreen")))
        object_method(view, gensym("canvastoscreen"), &canvas, &sx, &sy);
    bubble->showAt(juce::Point<int>((int)sx, (int)sy), 2500);
    *x->b_bubble = std::move(bubble);
}

/* ---- messages ---- */

object *lb_makepatcherview(t_lessonbrowser *x, symbol *s)
{
    if (!x->b_patcher)
        return nullptr;
    // Only one view is kept. The old one loses its owner and is detached before it is freed, so
    // its free notice does not come back here; the local copy is needed because lb_detach clears
    // the field.
    if (x->b_view) {
        object *old = x->b_view;
        if (object_attr_getobj(old, csym_owner) == &x->b_ob)
            object_attr_setobj(old, csym_owner, nullptr);
        lb_detach(x, x->b_view);
        object_free(old);
    }
    atom a[2];
    atom_setobj(a, x->b_patcher);
    atom_setsym(a + 1, s ? s : csym_emptyname);
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, s ? 2 : 1, a);
    if (!view)
        return nullptr;
    // The field is set before the layout, since lb_layout and lb_place take the size and the
    // rectangles from it.
    x->b_view = view;
    lb_attach(x, view);
    object_attr_setobj(view, csym_owner, &x->b_ob);
    object_attr_setlong(view, gensym("listwindow"), 0);
    lb_layout(x);
    return view;
}

// Gives a rectangle's value, 1 plus the lesson's state. A level or index out of range gives 1, the
// value of a lesson not started.
t_atom_long lb_getstate(t_lessonbrowser *x, t_atom_long level, t_atom_long index)
{
    if (level < 0 || level > 2)
        return 1;
    const std::vector<LessonRef> &mine = *x->b_levels[level];
    if (index < 0 || index >= (t_atom_long)mine.size())
        return 1;
    return 1 + lb_state_of(mine[(size_t)index].get());
}

void lb_getitemcount(t_lessonbrowser *x, t_atom_long *n)
{
    if (n)
        *n = (t_atom_long)x->b_filtered->size();
}

// Rows count in the filtered list, not in the level lists. For a row out of range the caller's
// entry is left as it was, so it should be empty beforehand.
void lb_getlessonentry(t_lessonbrowser *x, t_atom_long row, LessonRef *out)
{
    if (out && row >= 0 && row < (t_atom_long)x->b_filtered->size())
        *out = (*x->b_filtered)[(size_t)row];
}

void lb_showlesson(t_lessonbrowser *x, t_atom_long row)
{
    if (row >= 0 && row < (t_atom_long)x->b_filtered->size())
        lb_show((*x->b_filtered)[(size_t)row]);
}

void lb_m_refresh(t_lessonbrowser *x)
{
    lb_refresh(x);
}

// Free notices come first, so that no later branch works with an object that is going away. After
// them come catalogue changes, bar messages and changed attributes.
void *lb_notify(t_lessonbrowser *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        if (sender == x->b_patcher) {
            x->b_patcher = nullptr;
            x->b_view = nullptr;
            // The browser can't live without its patcher, so it frees itself here, unless lb_free
            // is already at work. Nothing may touch x after this.
            if (!x->b_freeing)
                object_free(x);
            return nullptr;
        }
        object **held[] = {&x->b_view,  &x->b_owner,      &x->b_list,       &x->b_topictab, &x->b_topiclabel,
                           &x->b_bar[0], &x->b_bar[1],    &x->b_bar[2],     &x->b_notifier, &x->b_header[0],
                           &x->b_header[1], &x->b_header[2], &x->b_headmaster};
        // Forgets whichever object is being freed, so that lb_free doesn't detach from it later.
        // An object newly attached in this class belongs in the list above.
        for (object **p : held)
            if (*p == sender)
                *p = nullptr;
        return nullptr;
    }
    if (msg == gensym("lesson_status_changed")) {
        lb_filter(x);
        lb_refresh(x);
        return nullptr;
    }
    // The check for a null sender is needed because a bar that was not made is null too and would
    // match.
    if ((sender == x->b_bar[0] || sender == x->b_bar[1] || sender == x->b_bar[2]) && sender) {
        auto *bar = (object *)sender;
        if (msg == gensym("rectbar_click")) {
            const long level = lb_level_of_bar(x, bar);
            const t_atom_long index = object_attr_getlong(bar, gensym("mouseover"));
            const std::vector<LessonRef> &mine = *x->b_levels[level];
            if (index >= 0 && index < (t_atom_long)mine.size())
                lb_show(mine[(size_t)index]);
        } else if (msg == gensym("rectbar_track"))
            lb_hover(x, bar, (object *)data);
        return nullptr;
    }
    // What is left must be an attribute change, whose data is the attribute itself; its name is
    // asked for only when it has "getname".
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    symbol *name = static_cast<symbol *>(object_method(data, csym_getname));
    if (sender == x->b_topictab && name == gensym("activetabname") && !x->b_filling) {
        symbol *active = object_attr_getsym(x->b_topictab, gensym("activetabname"));
        // The "All" tab carries a translated name, so it is compared in its translated form and
        // turned into the empty filter. Symbols are unique, which makes comparing pointers enough.
        x->b_filter = !active || active == gensym_tr("All") ? gensym("") : active;
        lb_filter(x);
        if (x->b_list)
            object_method(x->b_list, gensym("refresh"));
        return nullptr;
    }
    // A view that is resized, shown or hidden is laid out again. When it becomes visible the
    // filter is run again as well, to pick up changes in the catalogue.
    if (sender && object_classname(sender) == csym_patcherview && (name == csym_rect || name == csym_visible)) {
        lb_layout(x);
        if (name == csym_visible && object_attr_getlong(sender, csym_visible) && x->b_list) {
            lb_filter(x);
            object_method(x->b_list, gensym("refresh"));
        }
    }
    return nullptr;
}

t_plixerr lb_done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

t_plixerr lb_cmd_closesidebar(t_lessonbrowser *x, symbol *, long, atom *, atom *rv)
{
    if (x->b_owner)
        object_method(x->b_owner, gensym("closesidebar"));
    return lb_done(rv);
}

t_plixerr lb_cmd_searchlessons(t_lessonbrowser *x, symbol *, long, atom *, atom *rv)
{
    // The package manager's store, which the search would open on, is not part of this system yet.
    object_notavailable(&x->b_ob, "Search Lessons");
    return lb_done(rv);
}

t_plixerr lb_cmd_nothing(t_lessonbrowser *, symbol *, long, atom *, atom *rv)
{
    return lb_done(rv);
}

long lb_en_always(t_lessonbrowser *, symbol *)
{
    return 1;
}

// A null result alone could mean an unknown command or a disabled one. The caller tells them apart
// by the answered flag, which is set only when the command was found.
void *lb_updatecommand(t_lessonbrowser *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

/* ---- life ---- */

/* A comment's text, in the posted text's colour. */
void lb_set_text(object *comment, symbol *text)
{
    if (!comment)
        return;
    jcolor_linkcolor(comment, gensym("plixwindow_posttext"), gensym("textcolor"));
    atom a;
    atom_setsym(&a, text);
    object_method_typed(comment, csym_set, 1, &a, nullptr);
}

// Boxes that could not be made stay null, and the code that uses them checks for that.
void lb_make_boxes(t_lessonbrowser *x)
{
    const std::string font = std::string("@fontname ") + quotestring(systemfontname());
    // The bar's id is its level, the same number that lb_getstate expects as its first argument.
    for (long level = 0; level < 3; level++) {
        x->b_header[level] = lb_make_box(x, "@plixclass comment @fontsize 14 " + font + " @patching_rect 15 6 200 27");
        lb_set_text(x->b_header[level], s_headers[level]);
        char text[160];
        // A click opens the lesson and leaves its state to the lesson: no toggle (which flipped the state the
        // opened lesson had just been given, hiding its rectangle).
        std::snprintf(text, sizeof text, "@plixclass rectbar @id %ld @toggle 0 @patching_rect 20 33 200 16", level);
        x->b_bar[level] = lb_make_box(x, text);
        if (x->b_bar[level]) {
            // A rectangle's value is 1 + its lesson's state: "color" for a lesson not started, then one further
            // colour a state.
            static const char *const colours[] = {"color", "color2", "color3", "color4"};
            for (long state = 0; state < 4; state++) {
                const juce::Colour c = lessonlist_statecolour(state);
                double rgba[4] = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 1.0};
                object_attr_setdouble_array(x->b_bar[level], gensym(colours[state]), 4, rgba);
            }
            object_attr_setobj(x->b_bar[level], gensym("statesupplier"), &x->b_ob);
            lb_attach(x, x->b_bar[level]);
        }
    }
    x->b_topiclabel = lb_make_box(x, "@plixclass comment @fontsize 12 " + font + " @patching_rect 15 30 95 20");
    lb_set_text(x->b_topiclabel, gensym_tr("Topics"));
    x->b_topictab = lb_make_box(x, "@plixclass tab @fontsize 11 @patching_rect 110 30 150 20");
    lb_attach(x, x->b_topictab);
    x->b_list = lb_make_box(x, "@plixclass lessonlist @patching_rect 0 60 250 400");
    if (x->b_list) {
        object_attr_setobj(x->b_list, gensym("browser"), &x->b_ob);
        lb_attach(x, x->b_list);
    }
}

// The vectors and the bubble holder come first, because lb_free, which also runs when the patcher
// can't be made, uses them. The boxes need the patcher, and the final refresh needs the boxes.
void *lb_new(object *owner)
{
    auto *x = static_cast<t_lessonbrowser *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->b_filtered = new std::vector<LessonRef>();
    for (auto &l : x->b_levels)
        l = new std::vector<LessonRef>();
    x->b_bubble = new std::unique_ptr<LessonBubble>();
    x->b_filter = gensym("");
    x->b_rect[0] = 0;
    x->b_rect[1] = 0;
    x->b_rect[2] = 300;
    x->b_rect[3] = 600;
    // The catalogue is scanned at the first sidebar.
    lessoncatalogue_lessons();
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title Lessons @presentation 0 @noedit 1",
                                         x->b_rect[0], x->b_rect[1], x->b_rect[2], x->b_rect[3]);
    if (d) {
        atom a;
        atom_setobj(&a, d);
        x->b_patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
        object_free(d);
    }
    if (!x->b_patcher) {
        object_free(x);
        return nullptr;
    }
    jcolor_linkcolor((object *)x->b_patcher, gensym("inspector_background"), gensym("locked_bgcolor"));
    object_attr_setlong(x->b_patcher, csym_locked, 1);
    object_attr_setlong(x->b_patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->b_patcher, csym_enablevscroll, 0);
    lb_attach(x, (object *)x->b_patcher);
    lb_make_boxes(x);
    x->b_owner = owner;
    lb_attach(x, owner);
    x->b_notifier = lessoncatalogue_notifier();
    lb_attach(x, x->b_notifier);
    x->b_headmaster = lesson_getheadmaster();
    lb_attach(x, x->b_headmaster);
    // The filtered list is filled before the refresh, so that the list box already finds its rows
    // when told to read them again.
    lb_filter(x);
    lb_refresh(x);
    return x;
}

// Lets go of everything attached before freeing the patcher, whose boxes end with it.
void lb_free(t_lessonbrowser *x)
{
    lb_delete_bubble(x);
    delete x->b_bubble;
    x->b_bubble = nullptr;
    lb_detach(x, x->b_notifier);
    lb_detach(x, x->b_headmaster);
    lb_detach(x, x->b_owner);
    for (auto &b : x->b_bar)
        lb_detach(x, b);
    lb_detach(x, x->b_topictab);
    lb_detach(x, x->b_list);
    if (x->b_view) {
        // The view's owner is cleared only while it is still this browser, so an owner set by
        // someone else is kept. Otherwise lessonbrowser_fromview could follow a pointer to a freed
        // object.
        if (object_attr_getobj(x->b_view, csym_owner) == &x->b_ob)
            object_attr_setobj(x->b_view, csym_owner, nullptr);
        lb_detach(x, x->b_view);
    }
    if (x->b_patcher) {
        object *p = (object *)x->b_patcher;
        x->b_freeing = 1;
        // The field is cleared and the patcher detached before it is freed, so its end does not
        // lead back into lb_notify and a second free.
        x->b_patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    delete x->b_filtered;
    x->b_filtered = nullptr;
    for (auto &l : x->b_levels) {
        delete l;
        l = nullptr;
    }
}

std::vector<std::string> lb_titles(const std::vector<LessonRef> &v)
{
    std::vector<std::string> out;
    for (const LessonRef &e : v)
        out.push_back(e->title ? e->title->s_name : "");
    return out;
}

} // namespace
} // namespace lesson_browser

// Later calls return at once, so each entry point may call it freely. The header texts are
// translated here one time and then shared by all browsers.
void lessonbrowser_initclass(void)
{
    using namespace lesson_browser;
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("lessonbrowser", PLIX_METHOD(lb_new), PLIX_METHOD(lb_free),
                             (long)sizeof(t_lessonbrowser), nullptr, A_CANT, 0);
    class_obexoffset_set(c, (long)offsetof(t_lessonbrowser, b_obex));
    class_addmethod(c, PLIX_METHOD(lb_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lb_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lb_makepatcherview), "makepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lb_getstate), "getstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lb_m_refresh), "refresh", 0);
    class_addmethod(c, PLIX_METHOD(lb_getitemcount), "getitemcount", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lb_getlessonentry), "getlessonentry", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lb_showlesson), "showlesson", A_CANT, 0);
    const struct {
        const char *name;
        method command;
    } commands[] = {
        {"closesidebar", PLIX_METHOD(lb_cmd_closesidebar)},
        {"searchlessons", PLIX_METHOD(lb_cmd_searchlessons)},
        {"sidebarsearchbarenabler", PLIX_METHOD(lb_cmd_nothing)},
        {"titleenabler", PLIX_METHOD(lb_cmd_nothing)},
    };
    for (const auto &k : commands)
        class_addcommand(c, k.command, PLIX_METHOD(lb_en_always), nullptr, k.name);
    class_addattr(c, attr_offset_new("view", csym_object, 0, nullptr, nullptr, (long)offsetof(t_lessonbrowser, b_view)));
    class_addattr(c, attr_offset_new("ownerpatcherview", csym_object, 0, nullptr, nullptr,
                                     (long)offsetof(t_lessonbrowser, b_owner)));
    class_register(csym_nobox, c);
    s_class = c;
    static const char *const headers[] = {"Getting Started with Plix", "Building Projects", "Specialized Topics"};
    for (long i = 0; i < 3; i++)
        s_headers[i] = gensym_tr(headers[i]);
    lessonlist_initclass();
}

// Returns the view, not the browser; the browser is reached again through the view's owner. If no
// view can be made the browser is freed here, because the caller would have no way to reach it.
object *lessonbrowser_drawerview(object *owner)
{
    lessonbrowser_initclass();
    object *x = (object *)object_new(csym_nobox, gensym("lessonbrowser"), owner);
    if (!x)
        return nullptr;
    object *view = (object *)object_method(x, gensym("makepatcherview"), csym_emptyname);
    if (!view)
        object_free(x);
    return view;
}

object *lessonbrowser_fromview(object *view)
{
    object *owner = view ? object_attr_getobj(view, csym_owner) : nullptr;
    return lesson_browser::lb_browser_of(owner) ? owner : nullptr;
}

// Finds a box by name: "header0" to "header2" and "bar0" to "bar2" by level, then "topiclabel",
// "topictab" and "list". Other names give null, as does a box that was not made.
object *lessonbrowser_box(object *o, const char *which)
{
    using namespace lesson_browser;
    t_lessonbrowser *x = lb_browser_of(o);
    if (!x || !which)
        return nullptr;
    const std::string w = which;
    for (long i = 0; i < 3; i++) {
        if (w == "header" + std::to_string(i))
            return x->b_header[i];
        if (w == "bar" + std::to_string(i))
            return x->b_bar[i];
    }
    return w == "topiclabel" ? x->b_topiclabel : w == "topictab" ? x->b_topictab : w == "list" ? x->b_list : nullptr;
}

std::vector<std::string> lessonbrowser_filtered(object *o)
{
    using namespace lesson_browser;
    t_lessonbrowser *x = lb_browser_of(o);
    return x ? lb_titles(*x->b_filtered) : std::vector<std::string>();
}

std::vector<std::string> lessonbrowser_level(object *o, long level)
{
    using namespace lesson_browser;
    t_lessonbrowser *x = lb_browser_of(o);
    return x && level >= 0 && level < 3 ? lb_titles(*x->b_levels[level]) : std::vector<std::string>();
}

// A bubble that exists but is no longer visible counts as none and gives an empty title.
std::string lessonbrowser_bubbletitle(object *o)
{
    using namespace lesson_browser;
    t_lessonbrowser *x = lb_browser_of(o);
    if (!x || !x->b_bubble || !*x->b_bubble || !(*x->b_bubble)->isVisible())
        return "";
    const LessonEntry *e = (*x->b_bubble)->lesson();
    return e && e->title ? e->title->s_name : "";
}
