/*
** The reference sidebar (refbarwindow.h). Invariants: w_patcher is the documentation patcher while it lives
** and null after its free notice (then the sidebar frees itself, once); w_freeing is set while the sidebar
** frees its patcher, so that the patcher's notice never frees the sidebar a second time; every object the
** sidebar attached to is detached before it goes or forgotten on its notice; the history lists own their
** entries; the heading and the document file name are cut to 511 bytes at a character boundary; the
** selection is read at most once an event turn: its notices only set w_checker, which reads it when it runs,
** so a gesture changing many boxes costs one read (w_checks counts the reads).
*/
#include "ui/windows/refbar/refbarwindow.h"

#include "console/helpopen.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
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
#include "files/kinds/kinds.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/markup/markup.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace refbar_window {
namespace {

// A page arrives through navigate (a documented class) or setup_operators (a dictionary's
// entries); both fill the boxes inside w_patcher, and resize lays them out in the rectangle of
// w_view. Notices from the attached objects come back through refbarwindow_notify_method. The
// patcher, both views, the list, the owner and the application are attached; the title, frame and
// details boxes are not, so their pointers are cleared by hand when the patcher goes.
typedef struct _refbarwindow {
    object w_ob;
    void *w_obex;
    t_jpatcher *w_patcher;      /* the documentation patcher, owned */
    // Its owner attribute points back at the sidebar, so it has to be let go through
    // refbar_release_view rather than by a plain detach.
    object *w_view;             /* attribute "view" */
    object *w_list;             /* the "refbar" box, made again for every page */
    object *w_app;              /* the application object while followed */
    object *w_activeview;       /* the view whose selection is followed */
    // Fetched once when the sidebar is made and used just for comparison in follow_window; it is
    // not attached, so no notice tells when it goes.
    object *w_holder;           /* the owner view's window */
    object *w_title;            /* "comment" */
    object *w_frame;            /* "panel" */
    object *w_details;          /* "markup" */
    // Set between the followed view's startdrag and enddrag notices; selection changes in between
    // queue no read, and enddrag reads the result once.
    char w_dragging;
    char w_showdetails;
    char w_hasinfo;             /* class information was found for the current page */
    char w_freeing;
    // The name after navigate has resolved it, which may differ from the name asked for; null
    // while an operator list is shown.
    symbol *w_objectname;
    // The name under which class information was found: the empty name when a page has none, null
    // while an operator list is shown. Use empty() to test it, since both mean "no page".
    symbol *w_refpagename;
    symbol *w_classnamespace;
    // Position, then width and height. The layout uses the last two; resize refreshes them from
    // the view, and until a view exists the values from the constructor stand.
    double w_rect[4];
    // Both lists keep the most recent page at index 0, which is the one the next step takes.
    t_linklist *w_back;
    t_linklist *w_forward;
    // Set by history_step for the length of a step, so that add_history, called deep inside it,
    // knows which list receives the page being left.
    char w_goingback, w_goingforward;
    object *w_owner;            /* attribute "ownerpatcherview" */
    t_qelem *w_checker;         /* reads the followed view's selection once the turn's notices are in */
    long w_checks;              /* how many times the selection was read */
} t_refbarwindow;

// Allocated by add_history. An entry is freed either by history_step after unlinking it or by its
// list, which is flagged to free plain memory.
typedef struct _refbar_historyentry {
    symbol *name;
    symbol *refpage;
} t_refbar_historyentry;

plixclass *s_class = nullptr;
// Stands for "the operator list" in a history entry, where a class name would otherwise be.
// Symbols are unique, so comparing pointers is enough.
symbol *s_operators = nullptr;

// Checks the class before the cast, so the public functions can take an arbitrary object: null, an
// object of another class, or a call before the class is registered gives null.
t_refbarwindow *sidebar_of(object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_refbarwindow *>(o) : nullptr;
}

bool empty(symbol *s)
{
    return !s || !s->s_name[0];
}

object *app_object()
{
    return csym_plix ? static_cast<object *>(csym_plix->s_thing) : nullptr;
}

// Tries the registering form of attach first and falls back to a plain attach when that gives
// null. A null object is ignored, so callers pass optional objects unchecked.
void refbar_attach(t_refbarwindow *x, object *o)
{
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

// Takes the pointer by reference and clears it with the detach, so a field cannot go on naming an
// object whose free notice will no longer arrive. Given a local copy, as for the patcher, it
// clears the copy and the field needs its own reset.
void refbar_detach(t_refbarwindow *x, object *&o)
{
    if (o)
        object_detach_byptr(x, o);
    o = nullptr;
}

/* Lets go of the sidebar's view: it may outlive the sidebar for a moment (its patcher frees it after telling
   the sidebar) and must not ask a freed owner anything then. */
void refbar_release_view(t_refbarwindow *x)
{
    // The owner is cleared just when it is still this sidebar; a view that has meanwhile been
    // given another owner keeps it.
    if (x->w_view && object_attr_getobj(x->w_view, csym_owner) == &x->w_ob)
        object_attr_setobj(x->w_view, csym_owner, nullptr);
    refbar_detach(x, x->w_view);
}

/* The text cut to at most n bytes, back to the start of a character. */
std::string cut(std::string s, size_t n)
{
    if (s.size() <= n)
        return s;
    // s[n] is the first byte to be dropped; if it is a UTF-8 continuation byte (10xxxxxx) the cut
    // would split a character. "aé" is 61 C3 A9: with n = 2, s[2] is A9, so n becomes 1, C3 stops
    // the loop and "a" is left.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        n--;
    s.resize(n);
    return s;
}

// Without an owner, a patcher or a namespace the answer is the box namespace, which the rest of
// the code reads as "ordinary classes, no operator list".
symbol *owner_namespace(t_refbarwindow *x)
{
    object *patcher = x->w_owner ? object_attr_getobj(x->w_owner, csym_patcher) : nullptr;
    symbol *ns = patcher ? object_attr_getsym(patcher, gensym("classnamespace")) : nullptr;
    return empty(ns) ? csym_box : ns;
}

// Looks the information up afresh at every call instead of keeping a pointer. Null also means that
// an operator list may be showing, which is how selected_entry_details chooses its branch.
t_dictionary *classinfo(t_refbarwindow *x)
{
    return x->w_hasinfo && !empty(x->w_refpagename) ? refpage_classinfo_get(x->w_classnamespace, x->w_refpagename)
                                                    : nullptr;
}

// A null dictionary, a missing key and a failed read all give null, so callers can chain fallbacks
// without checking the dictionary first.
symbol *dict_sym(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    return d && dictionary_getsym(d, gensym(key), &s) == PLIX_ERR_NONE ? s : nullptr;
}

// Accepts null for either argument, which lets two lookups be nested: a missing outer dictionary
// simply makes the inner lookup null.
t_dictionary *dict_dict(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    return d && key && dictionary_getdictionary(d, key, &o) == PLIX_ERR_NONE ? (t_dictionary *)o : nullptr;
}

/* ---- the boxes ---- */

object *refbar_make_box(t_refbarwindow *x, const char *text)
{
    // The description goes in as an argument of "%s", so a percent sign in a name is not taken for
    // a format. The new box belongs to the patcher and goes with it.
    return x->w_patcher ? newobject_sprintf((object *)x->w_patcher, "%s", text) : nullptr;
}

// Makes the sidebar the listener of the details box, so a clicked link arrives at
// refbar_linkaction. That method acts on messages that begin with "object" or "link" and ignores
// the rest, so the "message" and "attribute" elements lead to no page change here.
void details_setup(t_refbarwindow *x)
{
    if (!x->w_details)
        return;
    object_attr_setobj(x->w_details, gensym("listener"), &x->w_ob);
    object_attr_setsym(x->w_details, gensym("listenermessage"), gensym("linkaction"));
    // Each row holds a tag, the message it sends and four integers written as strings, so that one
    // table of strings can hold them; the inner loop turns them back into longs.
    static const char *const elements[][6] = {{"o", "object %s", "1", "0", "0", "1"},
                                              {"m", "message %s", "0", "0", "1", "0"},
                                              {"at", "attribute %s", "0", "0", "1", "0"}};
    for (const auto &e : elements) {
        atom av[6];
        atom_setsym(av, gensym(e[0]));
        atom_setsym(av + 1, gensym(e[1]));
        for (int i = 2; i < 6; i++)
            atom_setlong(av + i, std::strtol(e[i], nullptr, 10));
        object_method_typed(x->w_details, gensym("define_element"), 6, av, nullptr);
    }
}

void make_details(t_refbarwindow *x)
{
    // Unlike the list, the frame and the details box are made once and kept from page to page;
    // later pages just replace the text.
    if (x->w_details || !x->w_patcher)
        return;
    const double w = x->w_rect[2], h = x->w_rect[3];
    char text[512];
    std::snprintf(text, sizeof text,
                  "@plixclass panel @border 1 @rounded 0 @bgcolor 0. 0. 0. 0. @patching_rect %.2f %.2f %.2f %.2f", 0.0, h - 118, w + 1,
                  120.0);
    x->w_frame = refbar_make_box(x, text);
    if (x->w_frame)
        jcolor_linkcolor(x->w_frame, gensym("toolbar_disabled_active"), gensym("bordercolor"));
    std::snprintf(text, sizeof text,
                  "@plixclass markup @fontsize 12 @border 11 @documentation 1 @fontname %s "
                  "@patching_rect %.2f %.2f %.2f %.2f",
                  quotestring(systemfontname()), 0.0, h - 120, w, 120.0);
    x->w_details = refbar_make_box(x, text);
    if (x->w_details) {
        jcolor_linkcolor(x->w_details, gensym("refbar_details_background"), csym_bgcolor);
        jcolor_linkcolor(x->w_details, gensym("plixwindow_posttext"), gensym("textcolor"));
        jcolor_linkcolor(x->w_details, gensym("refbar_details_linkcolor"), gensym("linkcolor"));
        // The frame covers nearly the same area, so the markup box is raised above it.
        jbox_bringtofront((t_jbox *)x->w_details);
        details_setup(x);
    }
}

void make_title(t_refbarwindow *x)
{
    if (x->w_title || !x->w_patcher)
        return;
    char text[512];
    std::snprintf(text, sizeof text, "@plixclass comment @fontsize 11 @fontname %s @patching_rect %.2f %.2f %.2f %.2f",
                  quotestring(systemfontname()), 10.0, 0.0, x->w_rect[2], 33.0);
    x->w_title = refbar_make_box(x, text);
    if (x->w_title)
        jcolor_linkcolor(x->w_title, gensym("plixwindow_posttext"), gensym("textcolor"));
}

// Makes the title box on first use. A null symbol shows as the empty name; without a patcher
// nothing happens.
void set_title(t_refbarwindow *x, symbol *s)
{
    make_title(x);
    if (!x->w_title)
        return;
    atom a;
    atom_setsym(&a, s ? s : csym_emptyname);
    object_method_typed(x->w_title, csym_set, 1, &a, nullptr);
}

/* The reference list made again for a page (the empty name: an operator list). */
void make_list(t_refbarwindow *x, symbol *objectname)
{
    if (!x->w_patcher)
        return;
    // The old list is detached before it is freed, so its free notice does not come back here, and
    // w_list is already null if no new box can be made.
    if (x->w_list) {
        object *old = x->w_list;
        refbar_detach(x, x->w_list);
        object_free(old);
    }
    const double w = x->w_rect[2], h = x->w_rect[3];
    std::string name = quotestring(empty(objectname) ? "" : objectname->s_name);
    // An explicit pair of quotes keeps a value after @objectname; with nothing there the next
    // attribute name would follow directly.
    if (name.empty())
        name = "\"\"";
    char text[1024];
    // 153 is the 33 of the title plus the 120 of the details area. In a sidebar 600 high the list
    // gets 447 with details shown and 567 without.
    std::snprintf(text, sizeof text,
                  "@plixclass refbar @objectname %s @classnamespace %s @patching_rect %.2f %.2f %.2f %.2f",
                  name.c_str(), quotestring(x->w_classnamespace->s_name), 0.0, 33.0, w,
                  x->w_showdetails ? h - 153 : h - 33);
    x->w_list = refbar_make_box(x, text);
    // Attached so that a change of "selecteditem" reaches the notify method and fills the details
    // box.
    refbar_attach(x, x->w_list);
}

// The one place that lays out the boxes; it runs after a page change, when the view's rect changes
// and when a view is made. For a view of 250 by 600 with details, the title takes 0 to 33, the
// list 33 to 480, the frame 480 to 600 and the markup box starts one below the frame's top edge.
void resize(t_refbarwindow *x)
{
    if (x->w_view)
        object_attr_getdouble_array(x->w_view, csym_rect, 4, x->w_rect);
    const double w = x->w_rect[2], h = x->w_rect[3];
    object *view = x->w_view;
    auto place = [&](object *b, double bx, double by, double bw, double bh) {
        if (!b)
            return;
        const t_rect r{bx, by, bw, bh};
        // With a view the rectangle is set for that view; before there is one, the box's own
        // patching rectangle is all that can be set.
        if (view)
            jbox_set_rect_for_view((t_jbox *)b, view, &r);
        else
            jbox_set_patching_rect((t_jbox *)b, &r);
    };
    place(x->w_title, 5, 0, w, 33);
    place(x->w_list, 0, 33, w, x->w_showdetails ? h - 153 : h - 33);
    place(x->w_details, 0, h - 119, w + 1, 119);
    place(x->w_frame, 0, h - 120, w + 2, 120);
    // Details that are switched off are hidden, not freed, so their text and link settings are
    // still there when they return.
    for (object *b : {x->w_details, x->w_frame})
        if (b)
            jbox_set_hidden((t_jbox *)b, x->w_showdetails ? 0 : 1);
    // Every page change ends here: the toolbar's back and forward follow the history.
    if (view && zgetfn(view, gensym("invalidatetoolbar")))
        object_method(view, gensym("invalidatetoolbar"));
}

/* ---- details ---- */

void set_details_text(t_refbarwindow *x, const char *markup)
{
    if (!x->w_details)
        return;
    // A "set" without arguments empties the box first; otherwise "prepend2" would put the new text
    // in front of the old. Null markup leaves the box empty.
    object_method_typed(x->w_details, csym_set, 0, nullptr, nullptr);
    object_method(x->w_details, gensym("prepend2"), markup ? markup : "");
}

// The box allocates the escaped text and the caller frees it, so it is copied into a string first.
// Both the details box and s must exist; set_details and selected_entry_details see to that before
// calling.
std::string escaped(t_refbarwindow *x, symbol *s)
{
    char *out = nullptr;
    object_method(x->w_details, gensym("escapedtext"), s->s_name, &out);
    std::string e = out ? out : "";
    sysmem_freeptr(out);
    return e;
}

// Shows the best text the dictionary has: the XML description, then the plain one, then the
// digest, else nothing. A null heading shows the text alone. "init" repeats the listener and
// element setup before the text is set.
void set_details(t_refbarwindow *x, t_dictionary *info, symbol *heading, bool init, symbol *refpage)
{
    if (!x->w_details) {
        object_error(&x->w_ob, "missing details in setdetails");
        return;
    }
    if (init)
        details_setup(x);
    symbol *text = dict_sym(info, "description_xml");
    // An XML description with nothing in it counts as missing, so the plain description or the
    // digest gets its turn.
    if (text && (!std::strcmp(text->s_name, "<description></description>") ||
                 !std::strcmp(text->s_name, "<description></description> ")))
        text = nullptr;
    if (!text)
        text = dict_sym(info, "description");
    if (!text)
        text = dict_sym(info, "digest");
    object_attr_setsym(x->w_details, gensym("text"), text ? text : csym_emptyname);
    if (!heading)
        return;
    const std::string name = escaped(x, heading);
    std::string head;
    // The heading depends on where it can lead: without a page it is bold text; when the page and
    // the heading are the same symbol it is an "o" element, which sends an object message;
    // otherwise it is a link that carries the page's name and displays the heading, and showdoc
    // takes it from there.
    if (empty(refpage))
        head = "<b>" + name + "</b><br />";
    else if (refpage == heading)
        head = "<o>" + name + "</o><br />";
    else
        head = "<link type=\"refpage\" name=\"" + escaped(x, refpage) + "\" display=\"" + name + "\">" + name +
               "</link><br />";
    if (head.size() > 511) {
        // A cut heading would leave an element open: the name alone, cut, stands in for it.
        head = cut(name, 511 - std::strlen("<b></b><br />"));
        // Looks for an ampersand in the last 8 bytes and drops bytes until it is gone or a
        // semicolon ends the text. "x &am" loses three bytes and becomes "x "; "x &amp;" stays
        // whole; "x &amp;ab" shrinks to "x &amp;".
        while (!head.empty() && head.find('&', head.size() > 8 ? head.size() - 8 : 0) != std::string::npos &&
               head.back() != ';')
            head.pop_back();   // never half a character reference
        head = "<b>" + head + "</b><br />";
    }
    // Runs after the text is set, because it puts the heading in front of what is already there.
    object_method(x->w_details, gensym("prepend2"), head.c_str());
}

/* ---- pages and history ---- */

void add_history(t_refbarwindow *x)
{
    // Records the page being left, so callers must run this before they overwrite the name, page
    // and namespace fields. If neither a documented class nor an operator list is showing, as for
    // the first page of a new sidebar, nothing is recorded.
    symbol *name = nullptr;
    if (!empty(x->w_objectname) && x->w_hasinfo)
        name = x->w_objectname;
    else if (!empty(x->w_classnamespace) && x->w_classnamespace != csym_box)
        name = s_operators;
    if (!name)
        return;
    auto *e = reinterpret_cast<t_refbar_historyentry *>(sysmem_newptrclear((long)sizeof(t_refbar_historyentry)));
    if (!e)
        return;
    e->name = name;
    e->refpage = x->w_refpagename;
    // After pages A, B and C the back list is B, A. A step back takes B out and puts C at the
    // front of the forward list. A step forward returns B to the back list and keeps the remaining
    // forward entries, while going to a new page discards them.
    if (x->w_goingback)
        linklist_insertindex(x->w_forward, e, 0);
    else {
        linklist_insertindex(x->w_back, e, 0);
        if (!x->w_goingforward)
            linklist_clear(x->w_forward);
    }
}

// Moves to the page of a class. The names are resolved first, then the title, list and details are
// filled from the class information. It does not lay anything out: callers follow it with resize,
// and the constructor gets that from making the view.
void navigate(t_refbarwindow *x, symbol *name, symbol *refpage)
{
    if (name == x->w_objectname && refpage == x->w_refpagename)
        return;
    add_history(x);
    symbol *documented = name;
    // The name table may map a name to the one its help is filed under, which then takes its
    // place; the patcher class, when it has no such entry, is documented as "patcher".
    char help[NAMETAB_HELPNAME_SIZE] = {0};
    if (name && nametab_helpname(help, name) && help[0])
        documented = gensym(help);
    else if (name == csym_jpatcher)
        documented = gensym("patcher");
    x->w_objectname = documented;
    x->w_classnamespace = owner_namespace(x);
    symbol *found = nullptr;
    // The first candidate with class information wins: the page asked for, then the help name,
    // then the name as given. Null and empty candidates are skipped.
    for (symbol *candidate : {refpage, documented, name})
        if (!empty(candidate) && refpage_classinfo_get(x->w_classnamespace, candidate)) {
            found = candidate;
            break;
        }
    x->w_refpagename = found ? found : csym_emptyname;
    x->w_hasinfo = found ? 1 : 0;
    t_dictionary *info = classinfo(x);
    // Without class information just the fields change and the boxes keep what they showed; the
    // fields must be set above, since classinfo reads them.
    if (!info)
        return;
    symbol *digest = dict_sym(info, "digest");
    set_title(x, digest ? digest : csym_emptyname);
    make_list(x, x->w_refpagename);
    make_details(x);
    set_details(x, info, nullptr, true, nullptr);
    if (x->w_patcher) {
        char title[1024];
        std::snprintf(title, sizeof title, str_tr("%s reference"), x->w_objectname->s_name);
        object_attr_setsym(x->w_patcher, csym_title, gensym(title));
    }
}

// Fills the sidebar from the dictionary bound to the owner's namespace symbol. It leaves the boxes
// untouched without an owner, in the box namespace, or when that symbol is bound to something
// other than a dictionary.
void setup_operators(t_refbarwindow *x, bool filter)
{
    if (!x->w_owner)
        return;
    x->w_classnamespace = owner_namespace(x);
    if (x->w_classnamespace == csym_box)
        return;
    object *bound = static_cast<object *>(x->w_classnamespace->s_thing);
    if (!bound || object_classname(bound) != csym_dictionary)
        return;
    set_title(x, gensym_tr("operator list"));
    make_list(x, csym_emptyname);
    // The list is made with an empty object name and gets its sections from this message, so it
    // has to come after make_list.
    if (x->w_list)
        object_method(x->w_list, gensym("dictionary_categories"), bound);
    make_details(x);
    set_details_text(x, "");
    if (filter && x->w_list) {
        atom a;
        atom_setsym(&a, csym_emptyname);
        object_method_typed(x->w_list, gensym("perform_filter_contains"), 1, &a, nullptr);
    }
}

void show_operators(t_refbarwindow *x)
{
    // The page being left is read from the fields cleared just below, so it goes into the history
    // first. With w_hasinfo at 0, classinfo gives null and a selected row is then looked up as a
    // page of its own.
    add_history(x);
    x->w_objectname = nullptr;
    x->w_refpagename = nullptr;
    x->w_hasinfo = 0;
    // This ends the application's "activewindow" notices for the sidebar, and with them further
    // calls of follow_window; the view already followed stays attached.
    refbar_detach(x, x->w_app);
    setup_operators(x, true);
}

// Takes the newest entry off the given list and shows it. An empty list does nothing. The flag is
// a reference to w_goingback or w_goingforward and must stay set until the page has changed, since
// add_history reads it on the way.
void history_step(t_refbarwindow *x, t_linklist *list, char &flag)
{
    auto *e = static_cast<t_refbar_historyentry *>(linklist_getindex(list, 0));
    if (!e || !e->name)
        return;
    // The entry is copied, unlinked without being freed and then released here, because showing
    // the page changes the history lists.
    const t_refbar_historyentry entry = *e;
    linklist_chuckindex(list, 0);
    sysmem_freeptr(e);
    flag = 1;
    if (entry.name == s_operators)
        show_operators(x);
    else
        navigate(x, entry.name, entry.refpage);
    // Runs after the lists have changed, since it also makes the toolbar ask again whether back
    // and forward are enabled.
    resize(x);
    flag = 0;
}

/* ---- following the owner window ---- */

object *selected_object(object *view, long *count)
{
    // Gives the box just when exactly one object is selected, but reports the number in any case,
    // so the caller can tell "nothing" from "several". The atom array is the caller's to free; the
    // box it names is not.
    long ac = 0;
    atom *av = nullptr;
    *count = 0;
    if (!view || object_attr_getvalueof(view, csym_selectedboxes, &ac, &av) != PLIX_ERR_NONE)
        return nullptr;
    *count = ac;
    object *box = ac == 1 && atom_gettype(av) == A_OBJ ? static_cast<object *>(atom_getobj(av)) : nullptr;
    sysmem_freeptr(av);
    return box;
}

// Turns the followed view's selection into a page. One box shows its class; no selection shows the
// operator list if the owner has a namespace of its own; several boxes, or no selection in the box
// namespace, leave the page as it is.
void check_selection(t_refbarwindow *x)
{
    // A sidebar that is not visible neither reads the selection nor counts a read.
    if (!x->w_view || !object_attr_getlong(x->w_view, gensym("visible")))
        return;
    long count = 0;
    x->w_checks += x->w_activeview ? 1 : 0;
    object *box = x->w_activeview ? selected_object(x->w_activeview, &count) : nullptr;
    if (!x->w_activeview || count == 0) {
        if (owner_namespace(x) != csym_box)
            show_operators(x);
        return;
    }
    if (count != 1 || !box)
        return;
    object *o = jbox_getobject((t_jbox *)box);
    symbol *name = o ? object_classname(o) : nullptr;
    if (!name)
        return;
    symbol *candidate = nullptr;
    // A patcher object is asked for the name its help goes by; if it has none, the class name
    // stays and navigate turns it into "patcher". Other boxes may name themselves through their
    // description attribute.
    if (name == csym_jpatcher) {
        char help[512] = "";
        if (zgetfn(o, csym_helpname))
            object_method(o, csym_helpname, help);
        // The method is not told how long the buffer is, so the last byte is set to end the
        // string.
        help[sizeof help - 1] = 0;
        candidate = help[0] ? gensym(help) : nullptr;
    } else
        candidate = object_attr_getsym(box, csym_description);
    if (!empty(candidate) && candidate != name)
        name = candidate;
    // Objects without a "refpagename" method leave this null, and navigate then searches by name.
    symbol *refpage = nullptr;
    if (zgetfn(o, gensym("refpagename"))) {
        char page[512] = "";
        object_method(o, gensym("refpagename"), page);
        page[sizeof page - 1] = 0;
        if (page[0])
            refpage = gensym(page);
    }
    navigate(x, name, refpage);
    resize(x);
}

/* The queued read: every selection notice of the turn is in by now. */
void refbar_checklater(t_refbarwindow *x)
{
    check_selection(x);
}

void follow_window(t_refbarwindow *x, object *window)
{
    object *assoc = window && zgetfn(window, csym_getassoc) ? (object *)object_method(window, csym_getassoc) : nullptr;
    // Acts when the window is the one that holds the owner and its view is neither the sidebar's
    // own nor the one already followed. A sidebar without an owner therefore follows nothing.
    if (!window || assoc == x->w_view || !x->w_owner || assoc == x->w_activeview || window != x->w_holder)
        return;
    refbar_detach(x, x->w_activeview);
    // The view arrives through the out pointer; if the owner sets none it stays null, and
    // check_selection treats that like an empty selection.
    object *tab = nullptr;
    object_method(x->w_owner, gensym("currenttabpatcherview"), &tab);
    x->w_activeview = tab;
    refbar_attach(x, x->w_activeview);
    check_selection(x);
}

/* ---- messages ---- */

object *refbar_makepatcherview(t_refbarwindow *x, t_ptr_int flag)
{
    // Makes the sidebar's view, replacing an earlier one; a pointer to the earlier view is no
    // longer valid after this call. Null when the patcher is gone or the view cannot be made.
    if (!x->w_patcher)
        return nullptr;
    if (x->w_view) {
        object *old = x->w_view;
        // Released before it is freed, so that the old view has no owner to ask and sends the
        // sidebar no free notice.
        refbar_release_view(x);
        object_free(old);
    }
    atom a[2];
    atom_setobj(a, x->w_patcher);
    atom_setsym(a + 1, csym_emptyname);
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, flag ? 2 : 1, a);
    if (!view)
        return nullptr;
    x->w_view = view;
    refbar_attach(x, view);
    object_attr_setobj(view, csym_owner, &x->w_ob);
    object_attr_setlong(view, gensym("listwindow"), 0);
    if (zgetfn(view, gensym("refreshtoolbars")))
        object_method(view, gensym("refreshtoolbars"));
    // Takes over the new view's size; until now the boxes had just their patching rectangles.
    resize(x);
    return view;
}

// Null text filters with the empty name. Without a list the search is dropped, not kept for the
// next list.
void performsearch(t_refbarwindow *x, const char *text)
{
    if (!x->w_list)
        return;
    atom a;
    atom_setsym(&a, gensym(cut(text ? text : "", 63).c_str()));
    object_method_typed(x->w_list, gensym("perform_filter_contains"), 1, &a, nullptr);
}

// Reads key and value pairs in any order, such as type refpage name A display B, which goes to the
// page A under the name B. A last key without a value is ignored, a value that is not a symbol
// counts as missing, and both type and name are required.
void showdoc(t_refbarwindow *x, long ac, atom *av)
{
    symbol *type = nullptr, *name = nullptr, *display = nullptr;
    for (long i = 0; i + 1 < ac; i += 2) {
        symbol *key = atom_getsym(av + i);
        symbol *value = atom_gettype(av + i + 1) == A_SYM ? atom_getsym(av + i + 1) : nullptr;
        if (key == csym_type)
            type = value;
        else if (key == csym_name)
            name = value;
        else if (key == gensym("display"))
            display = value;
    }
    if (empty(type) || empty(name))
        return;
    if (!std::strcmp(type->s_name, "refpage")) {
        navigate(x, display ? display : name, display ? name : nullptr);
        resize(x);
        return;
    }
    std::string file = cut(name->s_name, 511);
    // Tutorials and vignettes are linked by bare name, so "intro" as a tutorial becomes
    // "intro.plixtut.xml"; for other types the name is used as it is.
    if (!std::strcmp(type->s_name, "tutorial"))
        file += ".plixtut.xml";
    else if (!std::strcmp(type->s_name, "vignette"))
        file += ".plixvig.xml";
    // A document name comes from documentation: only ever a file on the search path.
    if (file.empty() || file[0] == '.' || file.find('/') != std::string::npos || file.size() >= MAX_FILENAME_CHARS)
        return;
    // The lookup gets a writable buffer rather than the string's own. The length test above leaves
    // room for the closing zero byte.
    char buf[MAX_FILENAME_CHARS];
    std::memcpy(buf, file.c_str(), file.size() + 1);
    short path = 0;
    t_fourcc ftype = 0;
    // A document that is not found, or whose path cannot be built, is passed over without a
    // message.
    if (locatefile_extended(buf, &path, &ftype, nullptr, 0) != 0)
        return;
    char full[MAX_PATH_CHARS];
    if (path_topathname(path, buf, full) != 0)
        return;
    if (object *app = app_object()) {
        atom a;
        atom_setsym(&a, gensym(full));
        object_method_typed(app, gensym("showdoc"), 1, &a, nullptr);
    }
}

void refbar_linkaction(t_refbarwindow *x, t_ptr_int ac, atom *av)
{
    // An object message names a class directly; a link message carries pairs for showdoc, so its
    // first word is dropped. Anything else is ignored.
    if (ac < 1 || !av || atom_gettype(av) != A_SYM)
        return;
    symbol *first = atom_getsym(av);
    if (first == csym_object && ac >= 2 && atom_gettype(av + 1) == A_SYM) {
        navigate(x, atom_getsym(av + 1), nullptr);
        resize(x);
    } else if (first == gensym("link"))
        showdoc(x, (long)ac - 1, av + 1);
}

void m_showdoc(t_refbarwindow *x, t_ptr_int ac, atom *av)
{
    showdoc(x, (long)ac, av);
}

// Brings back the page's own description after the details of an entry have replaced it; it does
// nothing while no class information is shown.
void linkshowdescription(t_refbarwindow *x, t_ptr_int ac, atom *av)
{
    if (ac >= 1 && av && atom_getsym(av) == csym_object && x->w_details)
        if (t_dictionary *info = classinfo(x))
            set_details(x, info, nullptr, true, nullptr);
}

void linkshowoperators(t_refbarwindow *x, t_ptr_int ac, atom *av)
{
    if (ac >= 1 && av && atom_getsym(av) == s_operators)
        show_operators(x);
}

void selected_entry_details(t_refbarwindow *x)
{
    long ac = 0;
    atom *av = nullptr;
    if (!x->w_list || object_attr_getvalueof(x->w_list, gensym("selecteditem"), &ac, &av) != PLIX_ERR_NONE)
        return;
    // The selected item is a section key followed by an entry name. With fewer than two atoms both
    // are null, and the function returns below with the details unchanged.
    symbol *key = ac >= 2 ? atom_getsym(av) : nullptr, *entry = ac >= 2 ? atom_getsym(av + 1) : nullptr;
    sysmem_freeptr(av);
    if (empty(entry))
        return;
    symbol *listns = object_attr_getsym(x->w_list, gensym("classnamespace"));
    if (t_dictionary *info = classinfo(x)) {
        t_dictionary *section = dict_dict(info, key);
        if (key == gensym("seealsos")) {
            // A "see also" entry sits one level deeper, under its kind of page.
            t_dictionary *doc = nullptr;
            symbol *kind = nullptr;
            long n = 0;
            symbol **kinds = nullptr;
            if (section && dictionary_getkeys_ordered(section, &n, &kinds) == PLIX_ERR_NONE) {
                // Searches the kinds in their order and stops at the first that holds the entry;
                // kind is set just on a hit, so it is valid whenever doc is.
                for (long i = 0; i < n && !doc; i++)
                    if ((doc = dict_dict(dict_dict(section, kinds[i]), entry)))
                        kind = kinds[i];
                // Released before the early return below; kind stays usable because it is a
                // symbol, not part of the array.
                dictionary_freekeys(section, n, kinds);
            }
            if (!doc)
                return;
            symbol *shown = dict_sym(doc, "digest");
            if (empty(shown))
                shown = dict_sym(doc, "displayname");
            if (empty(shown))
                shown = entry;
            // Another reference page can be described here and gets a linked heading. Other kinds,
            // and a page without class information, show their title and the hint to double-click.
            t_dictionary *other = kind == gensym("refpage") ? refpage_classinfo_get(listns, entry) : nullptr;
            if (other)
                set_details(x, other, shown, false, entry);
            else {
                char text[1024];
                std::snprintf(text, sizeof text, str_tr("<b>%s</b><br />Double-click to view the document"),
                              escaped(x, shown).c_str());
                set_details_text(x, text);
            }
        } else if (t_dictionary *doc = dict_dict(section, entry))
            set_details(x, doc, entry, false, nullptr);
    } else if (x->w_classnamespace && x->w_classnamespace != csym_box) {
        // An operator has no section to read from, so its details come from its own page in the
        // namespace. Passing the entry as both heading and page makes the heading an "o" element.
        if (t_dictionary *other = refpage_classinfo_get(x->w_classnamespace, entry))
            set_details(x, other, entry, false, entry);
    }
}

void *refbarwindow_notify_method(t_refbarwindow *x, symbol *, symbol *msg, void *sender, void *data)
{
    // A freed sender is simply forgotten without a detach. The patcher is the exception, because
    // the sidebar cannot go on without it.
    if (msg == csym_free) {
        if (sender == x->w_patcher) {
            object *p = (object *)x->w_patcher;
            refbar_detach(x, p);
            // Cleared before object_free, so the free method finds no patcher left to free. The
            // box pointers are cleared for the same reason: the free method would otherwise detach
            // from a list that has gone.
            x->w_patcher = nullptr;
            refbar_release_view(x);
            x->w_list = x->w_title = x->w_frame = x->w_details = nullptr;   // they went with the patcher
            if (!x->w_freeing)
                object_free(x);
        } else if (sender == x->w_activeview)
            x->w_activeview = nullptr;
        else if (sender == x->w_view)
            x->w_view = nullptr;
        else if (sender == x->w_list)
            x->w_list = nullptr;
        else if (sender == x->w_owner)
            x->w_owner = nullptr;
        else if (sender == x->w_app)
            x->w_app = nullptr;
        return nullptr;
    }
    if (sender == x->w_activeview && msg == csym_startdrag) {
        x->w_dragging = 1;
        return nullptr;
    }
    if (sender == x->w_activeview && msg == csym_enddrag) {
        x->w_dragging = 0;
        if (x->w_checker)
            qelem_unset(x->w_checker);   // read now: a queued read would find the same
        check_selection(x);
        return nullptr;
    }
    // For a changed attribute, data is the attribute object, which is asked for its name; other
    // messages and data without a name are ignored.
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    symbol *name = static_cast<symbol *>(object_method(data, csym_getname));
    if (sender == x->w_app && x->w_app && name == csym_activewindow)
        follow_window(x, object_attr_getobj(x->w_app, csym_activewindow));
    else if (sender == x->w_activeview && x->w_activeview && name == csym_selectedboxes) {
        // Setting an already queued element adds no second run, so many selection changes in one
        // turn lead to one read. During a drag the read waits for enddrag.
        if (!x->w_dragging && x->w_checker)
            qelem_set(x->w_checker);
    } else if (sender == x->w_view && x->w_view && name == csym_rect)
        resize(x);
    else if (sender == x->w_list && x->w_list && name == gensym("selecteditem"))
        selected_entry_details(x);
    return nullptr;
}

/* ---- commands ---- */

t_plixerr done(atom *rv)
{
    // rv may be null when the sender wants no answer.
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_help(t_refbarwindow *x, symbol *, long, atom *, atom *rv)
{
    if (!empty(x->w_objectname))
        classname_openhelp(x->w_objectname);
    return done(rv);
}

// Help opens by class name, so it is offered just for ordinary classes, not for the entries of a
// namespace.
long en_help(t_refbarwindow *x, symbol *)
{
    return x->w_list && x->w_classnamespace == csym_box ? 1 : 0;
}

t_plixerr cmd_ref(t_refbarwindow *, symbol *, long, atom *, atom *rv)
{
    // Opening a reference page in a window of its own is not available: the sidebar shows it already.
    return done(rv);
}

long en_ref(t_refbarwindow *x, symbol *)
{
    return x->w_list ? 1 : 0;
}

t_plixerr cmd_back(t_refbarwindow *x, symbol *, long, atom *, atom *rv)
{
    history_step(x, x->w_back, x->w_goingback);
    return done(rv);
}

long en_back(t_refbarwindow *x, symbol *)
{
    return linklist_getsize(x->w_back) > 0 ? 1 : 0;
}

t_plixerr cmd_forward(t_refbarwindow *x, symbol *, long, atom *, atom *rv)
{
    history_step(x, x->w_forward, x->w_goingforward);
    return done(rv);
}

long en_forward(t_refbarwindow *x, symbol *)
{
    return linklist_getsize(x->w_forward) > 0 ? 1 : 0;
}

t_plixerr refbar_cmd_closesidebar(t_refbarwindow *x, symbol *, long, atom *, atom *rv)
{
    if (x->w_activeview)
        object_method(x->w_activeview, gensym("closesidebar"));
    return done(rv);
}

t_plixerr refbar_cmd_nothing(t_refbarwindow *, symbol *, long, atom *, atom *rv)
{
    return done(rv);
}

long refbar_en_always(t_refbarwindow *, symbol *)
{
    return 1;
}

// The command is reported as enabled in every case; what varies is its state, which tells whether
// the sidebar's view has the focus.
long en_title(t_refbarwindow *x, symbol *s)
{
    const long focus = x->w_view && zgetfn(x->w_view, gensym("hasfocus"))
                           ? (long)(t_ptr_int)object_method(x->w_view, gensym("hasfocus"))
                           : 0;
    jmenu_command_setstate(s, focus ? 1 : 0);
    return 1;
}

// Null stands both for "not a command of the sidebar" and for "disabled"; the caller tells them
// apart by answered, which is set to 1 just for a known command.
void *updatecommand(t_refbarwindow *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

long toolbarcommandvisible(t_refbarwindow *, symbol *, t_ptr_int)
{
    return 1;
}

/* ---- life ---- */

void *refbar_new_method(symbol *objectname, symbol *refpage, void *, object *owner)
{
    auto *x = static_cast<t_refbarwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The active window is read before the patcher and its view are made and used at the end, so
    // what they do to the active window has no influence on the view that is followed.
    object *app = app_object();
    object *active = app ? object_attr_getobj(app, csym_activewindow) : nullptr;
    x->w_showdetails = 1;
    x->w_checker = qelem_new(x, PLIX_METHOD(refbar_checklater));
    x->w_back = linklist_new();
    x->w_forward = linklist_new();
    // Makes the lists release their entries as plain memory, matching how add_history allocates
    // them; clearing or freeing a list then leaves no entry behind.
    linklist_flags(x->w_back, OBJ_FLAG_MEMORY);
    linklist_flags(x->w_forward, OBJ_FLAG_MEMORY);
    x->w_classnamespace = csym_box;
    x->w_rect[0] = 600;
    x->w_rect[1] = 100;
    x->w_rect[2] = 250;
    x->w_rect[3] = 600;
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title Documentation @presentation 0 @noedit 1 "
                                         "@toolbarid refbar",
                                         x->w_rect[0], x->w_rect[1], x->w_rect[2], x->w_rect[3]);
    if (d) {
        atom a;
        atom_setobj(&a, d);
        x->w_patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
        object_free(d);
    }
    // Freeing the half-made object runs the free method, which copes because it tests the fields
    // that may still be null.
    if (!x->w_patcher) {
        object_free(x);
        return nullptr;
    }
    jcolor_linkcolor((object *)x->w_patcher, gensym("inspector_background"), gensym("locked_bgcolor"));
    object_attr_setlong(x->w_patcher, csym_locked, 1);
    object_attr_setlong(x->w_patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->w_patcher, csym_enablevscroll, 0);
    refbar_attach(x, (object *)x->w_patcher);
    // The owner has to be in place before the first page, since navigate and setup_operators take
    // the namespace from it.
    x->w_owner = owner;
    refbar_attach(x, owner);
    if (!empty(objectname))
        navigate(x, objectname, refpage);
    else if (owner)
        setup_operators(x, false);
    object *handed = nullptr;
    if (owner) {
        // The view for the owner's sidebar is one for embedding (no window of its own): a patcher view makes
        // a window unless it is given the empty symbol, which is what the flag adds.
        x->w_classnamespace = owner_namespace(x);
        object_method(owner, csym_getholder, &x->w_holder);
        handed = refbar_makepatcherview(x, 1);
    } else {
        refbar_makepatcherview(x, 1);
        object_method(x->w_patcher, csym_vis);
    }
    if (app) {
        // Followed from here on, so making and showing the sidebar's own window sends no
        // "activewindow" notice here.
        x->w_app = app;
        refbar_attach(x, app);
    }
    follow_window(x, active);
    // Shown last: a view on the screen follows the selection, which the page just shown already is.
    if (handed && x->w_view == handed && zgetfn(owner, gensym("setdocwindowview")))
        object_method(owner, gensym("setdocwindowview"), handed);
    return x;
}

void refbar_free_method(t_refbarwindow *x)
{
    // Goes first, so that a queued selection read cannot run on a sidebar that is being taken
    // apart.
    if (x->w_checker)
        qelem_free(x->w_checker);
    x->w_checker = nullptr;
    refbar_detach(x, x->w_app);
    refbar_detach(x, x->w_activeview);
    refbar_detach(x, x->w_owner);
    // The list is a box in the patcher and is freed along with it below; detaching it now keeps
    // its notice from reaching a half-freed sidebar.
    refbar_detach(x, x->w_list);
    refbar_release_view(x);
    if (x->w_patcher) {
        object *p = (object *)x->w_patcher;
        // The flag is set, the field cleared and the attachment dropped before the patcher is
        // freed, so whatever notice still comes cannot start a second free.
        x->w_freeing = 1;
        x->w_patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->w_back)
        object_free(x->w_back);
    if (x->w_forward)
        object_free(x->w_forward);
    x->w_back = x->w_forward = nullptr;
}

} // namespace
} // namespace refbar_window

void refbarwindow_initclass(void)
{
    using namespace refbar_window;
    assert(systhread_ismainthread());
    // Repeated calls do nothing. s_class is set last, after registration, so it is null until the
    // class can be used.
    if (s_class)
        return;
    s_operators = gensym("operators");
    plixclass *c = class_new("refbarwindow", PLIX_METHOD(refbar_new_method), PLIX_METHOD(refbar_free_method),
                             (long)sizeof(t_refbarwindow), nullptr, A_CANT, 0);
    class_obexoffset_set(c, (long)offsetof(t_refbarwindow, w_obex));
    class_addmethod(c, PLIX_METHOD(refbar_makepatcherview), "makepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(performsearch), "performsearch", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_linkaction), "linkaction", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(linkshowdescription), "linkshowdescription", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(linkshowoperators), "linkshowoperators", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_showdoc), "showdoc", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarcommandvisible), "toolbarcommandvisible", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbarwindow_notify_method), "notify", A_CANT, 0);
    // Pairs each command with the function that decides whether it is enabled. The last two do
    // nothing when run; they exist for the answers of their enablers.
    const struct {
        const char *name;
        method command, enabler;
    } commands[] = {
        {"refbar_help", PLIX_METHOD(cmd_help), PLIX_METHOD(en_help)},
        {"refbar_ref", PLIX_METHOD(cmd_ref), PLIX_METHOD(en_ref)},
        {"refbar_back", PLIX_METHOD(cmd_back), PLIX_METHOD(en_back)},
        {"refbar_fwd", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"closesidebar", PLIX_METHOD(refbar_cmd_closesidebar), PLIX_METHOD(refbar_en_always)},
        {"sidebarsearchbarenabler", PLIX_METHOD(refbar_cmd_nothing), PLIX_METHOD(refbar_en_always)},
        {"titleenabler", PLIX_METHOD(refbar_cmd_nothing), PLIX_METHOD(en_title)},
    };
    for (const auto &k : commands)
        class_addcommand(c, k.command, k.enabler, nullptr, k.name);
    // Reads the field directly; refbarwindow_makeview relies on it to find a view the constructor
    // has already made.
    class_addattr(c, attr_offset_new("view", csym_object, 0, nullptr, nullptr, (long)offsetof(t_refbarwindow, w_view)));
    class_addattr(c, attr_offset_new("showdetails", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_refbarwindow, w_showdetails)));
    class_addattr(c, attr_offset_new("ownerpatcherview", csym_object, 0, nullptr, nullptr,
                                     (long)offsetof(t_refbarwindow, w_owner)));
    class_register(csym_nobox, c);
    s_class = c;
}

// Makes a sidebar and returns its view, not the sidebar; the sidebar is reached through the view's
// owner attribute. Null if the sidebar or the view cannot be made, and in the second case the
// sidebar is freed here.
object *refbarwindow_makeview(symbol *name, symbol *refpage, object *owner)
{
    refbarwindow_initclass();
    object *x = (object *)object_new(csym_nobox, gensym("refbarwindow"), name, refpage, nullptr, owner);
    if (!x)
        return nullptr;
    // An owner that took the sidebar's view ("setdocwindowview") shows it already: making another would free it.
    object *view = object_attr_getobj(x, gensym("view"));
    if (!view || !owner || !zgetfn(owner, gensym("setdocwindowview")))
        view = (object *)object_method(x, gensym("makepatcherview"), (void *)(t_ptr_int)1);
    if (!view)
        object_free(x);
    return view;
}

// Copies the state into plain values, so the result outlives the sidebar. An object that is no
// sidebar gives the default state.
RefbarWindowState refbarwindow_state(object *o)
{
    using namespace refbar_window;
    RefbarWindowState s;
    t_refbarwindow *x = sidebar_of(o);
    if (!x)
        return s;
    s.objectname = x->w_objectname ? x->w_objectname->s_name : "";
    s.refpagename = x->w_refpagename ? x->w_refpagename->s_name : "";
    if (x->w_title) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(x->w_title, csym_text, &ac, &av) == PLIX_ERR_NONE) {
            // The title may come back as several atoms: "Play", "a", "note" are joined to "Play a
            // note". Atoms that are not symbols are left out.
            for (long i = 0; i < ac; i++)
                if (atom_gettype(av + i) == A_SYM)
                    s.title += (i ? " " : "") + std::string(atom_getsym(av + i)->s_name);
            sysmem_freeptr(av);
        }
    }
    if (const char *t = x->w_details ? markup_gettext(x->w_details) : nullptr)
        s.details = t;
    s.back = (long)linklist_getsize(x->w_back);
    s.forward = (long)linklist_getsize(x->w_forward);
    s.selectionreads = x->w_checks;
    return s;
}

// Null may mean an unknown name, an object that is no sidebar or a box not made yet. The list is
// replaced with every page, so a pointer to it should not be kept across a page change.
object *refbarwindow_box(object *o, const char *which)
{
    using namespace refbar_window;
    t_refbarwindow *x = sidebar_of(o);
    if (!x || !which)
        return nullptr;
    return !std::strcmp(which, "title")     ? x->w_title
           : !std::strcmp(which, "list")    ? x->w_list
           : !std::strcmp(which, "details") ? x->w_details
           : !std::strcmp(which, "frame")   ? x->w_frame
                                            : nullptr;
}
