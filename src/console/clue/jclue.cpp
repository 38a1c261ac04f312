/*
** The clue window (jclue.h). The table maps class symbols to element tables of (headline, text) symbol pairs;
** a clue file's entries that are not what the layout asks (a "clues" entry that is no dictionary, an element
** without "id", a value that is no text) are skipped, never taken for something else.
*/
#include "console/clue/jclue.h"
#include "console/windowpatcher.h"

#include "app/app_startup.h"
#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "app/workspace/workspace.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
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
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <string>
#include <utility>

// The file's own names stay apart from those of the sources batched with it.
namespace jclue_impl {
namespace {

// Keeps the help text in process-wide state and mirrors it into a window object when one exists.
// Clue files fill a table keyed by class and element symbols; a look-up in it, or a caller's own
// strings, ends in jclue_writetext, which remembers the text first and updates the window second.
// jclue_show makes the window on demand, queues the attachment to its view and writes the
// remembered text into it. From then on jclue_notify follows the view's size and visibility; when
// the patcher is freed the window object goes too, while text, colours and rectangle stay for the
// next one.
typedef struct _jclue {
    object ob;
    t_jpatcher *patcher;
    object *body;
    object *headline;
    object *view;
    // Set once jclue_show has sent the "imbed" notification, so a patcher gets it a single time
    // however often it is shown again.
    t_atom_long imbedded;
    // 1 exactly while this object is attached to view; jclue_free and jclue_notify detach only
    // when it is set.
    char listening;
    char usertext;
} t_jclue;

plixclass *s_jclue_class = nullptr;
// Set by jclue_show and cleared by jclue_free, so a window that goes away by itself leaves no
// stale pointer here.
t_jclue *s_jclue_instance = nullptr;
std::string s_jclue_lastheadline;
std::string s_jclue_lasttext;
bool s_jclue_isusertext = false;
std::map<symbol *, std::map<symbol *, std::pair<symbol *, symbol *>>> *s_jclue_classtab = nullptr;
// x, y, width, height for the next window made. Written when the view is hidden and by the
// preference setter.
double s_jclue_defrect[4] = {200, 200, 140, 300};
t_jrgba s_jclue_system_bgcolor = {250 / 255.0, 1.0, 206 / 255.0, 1.0};
t_jrgba s_jclue_user_bgcolor = {1.0, 227 / 255.0, 167 / 255.0, 1.0};
t_jrgba s_jclue_textcolor = {0, 0, 0, 1};
// Follows the view's visibility and is handed by address to the startup preference, so its storage
// must last as long as the process.
char g_clue_startupwind = 0;

const char *const k_cluefile = "plixclues.json";

symbol *sym(const char *s)
{
    return gensym(s);
}

std::map<symbol *, std::map<symbol *, std::pair<symbol *, symbol *>>> &table()
{
    // Made on first use and never deleted; jclue_cleartable only empties it, so a reference to the
    // table stays good.
    if (!s_jclue_classtab)
        s_jclue_classtab = new std::map<symbol *, std::map<symbol *, std::pair<symbol *, symbol *>>>();
    return *s_jclue_classtab;
}

/* The dictionaries an entry holds: an array's dictionary atoms, or the one dictionary itself. */
template <typename F> void each_dictionary(t_dictionary *d, symbol *key, F f)
{
    long ac = 0;
    atom *av = nullptr;
    if (!d || dictionary_getatoms(d, key, &ac, &av) != PLIX_ERR_NONE || !av)
        return;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_OBJ) {
            auto *o = static_cast<object *>(atom_getobj(av + i));
            // The class name is compared before the cast: an atom can hold an object of another
            // class, and f would then read it as a dictionary.
            if (o && object_classname(o) == csym_dictionary)
                f(reinterpret_cast<t_dictionary *>(o));
        }
}

/* A text value of the dictionary, translated when asked and not empty; null when there is none. */
symbol *text_of(t_dictionary *d, const char *key, bool translate)
{
    atom a;
    if (dictionary_getatom(d, sym(key), &a) != PLIX_ERR_NONE || atom_gettype(&a) != A_SYM)
        return nullptr;
    symbol *s = atom_getsym(&a);
    if (!s)
        return nullptr;
    // Class names and element ids are asked for untranslated because they are look-up keys; only
    // the shown texts go through gensym_tr.
    return translate && s->s_name[0] ? gensym_tr(s->s_name) : s;
}

// Adds one class to the table. An entry without a textual "class" is skipped whole; one with a
// class but no usable elements still leaves an empty table for it, which counts 0.
void jclue_class_fromdictionary(t_dictionary *d)
{
    symbol *cls = text_of(d, "class", false);
    if (!cls)
        return;
    auto &elements = table()[cls];
    elements.clear(); // a class read again replaces its old table
    each_dictionary(d, sym("elements"), [&](t_dictionary *e) {
        symbol *id = text_of(e, "id", false);
        if (!id)
            return;
        symbol *head = text_of(e, "head", true);
        symbol *text = text_of(e, "text", true);
        // A missing half becomes the empty symbol, so jclue_getmessage can read both names without
        // a null test. When an id comes twice in a class, the later element wins.
        elements[id] = {head ? head : csym_emptyname, text ? text : csym_emptyname};
    });
}

void set_comment(object *comment, const std::string &text)
{
    if (comment)
        object_attr_setsym(comment, sym("text"), gensym(text.c_str()));
}

// Reads the text back from the comment box itself, so the window's attributes answer what is
// shown; no box or no text gives the empty symbol, never null.
symbol *comment_text(object *comment)
{
    symbol *s = comment ? object_attr_getsym(comment, sym("text")) : nullptr;
    return s ? s : csym_emptyname;
}

// Lays the two comments out to the view's width. The headline is asked to be 18 high and then read
// back, since the box may settle on another height. With a headline left at 18 the body starts at
// 0 + 18 + 2 = 20; one that grew to 36 pushes it to 38. Needs the view, so it does nothing before
// jclue_listentoview has run.
void jclue_resizetext(t_jclue *x)
{
    if (!x->view || !x->headline || !x->body)
        return;
    double vr[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->view, csym_rect, 4, vr);
    const t_rect head = {0, 0, vr[2], 18};
    jbox_set_patching_rect(reinterpret_cast<t_jbox *>(x->headline), &head);
    // Starts as the requested rectangle, so the body still gets a sensible place if the read
    // writes nothing.
    t_rect got = head;
    jbox_get_patching_rect(reinterpret_cast<t_jbox *>(x->headline), &got);
    const t_rect body = {0, got.y + got.height + 2, got.width, vr[3]};
    jbox_set_patching_rect(reinterpret_cast<t_jbox *>(x->body), &body);
}

void jclue_free(t_jclue *x)
{
    if (x->view && x->listening)
        object_detach_byptr(x, x->view);
    x->view = nullptr;
    x->listening = 0;
    if (t_jpatcher *p = x->patcher) {
        // Cleared before the patcher is freed: jclue_notify compares the sender with this field,
        // and a match during object_free would free x a second time.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    x->headline = x->body = nullptr;
    if (s_jclue_instance == x)
        s_jclue_instance = nullptr;
}

t_jpatcher *jclue_makepatcher(t_jclue *x, const double *r)
{
    auto *p = (t_jpatcher *)console_windowpatcher_new(r, str_tr("Clue"), s_jclue_system_bgcolor);
    if (!p)
        return nullptr;
    // Attaching makes the patcher's notifications reach jclue_notify, which is how its freeing is
    // learned of.
    object_attach_byptr_register(x, p, csym_nobox);
    atom flags[2];
    atom_setsym(flags, sym("flags"));
    atom_setsym(flags + 1, sym("float"));
    jpatcher_window(p, sym("window"), 2, flags);
    atom exec;
    atom_setsym(&exec, sym("exec"));
    jpatcher_window(p, sym("window"), 1, &exec);
    object_method(p, sym("noedit"));
    return p;
}

// Makes both comments at provisional places from the patcher's default rectangle; jclue_resizetext
// corrects them once the view is known. Either may come back null, which the users of headline and
// body test for.
void jclue_makeobjects(t_jclue *x, t_jpatcher *p)
{
    t_rect r = {0, 0, 0, 0};
    jpatcher_get_defrect(p, &r);
    const char *font = systemfontname();
    // A quoted empty name keeps a value after @fontname; with nothing there, @fontsize would
    // follow it directly in the text.
    if (!font || !*font)
        font = "\"\"";
    x->headline = newobject_sprintf((object *)p,
                                    "@plixclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t"
                                    "@fontsize 12.76 @fontface 1 @bgcolor 1. 1. 1. 0.",
                                    0.0, 0.0, r.width, 18.0, font);
    x->body = newobject_sprintf((object *)p,
                                "@plixclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t"
                                "@fontsize 12.76 @bgcolor 1. 1. 1. 0.",
                                0.0, 20.0, r.width, r.height - 18, font);
    for (object *c : {x->headline, x->body})
        if (c) {
            double tc[4] = {s_jclue_textcolor.red, s_jclue_textcolor.green, s_jclue_textcolor.blue,
                            s_jclue_textcolor.alpha};
            object_attr_setdouble_array(c, sym("textcolor"), 4, tc);
        }
}

t_jclue *jclue_new()
{
    auto *x = static_cast<t_jclue *>(object_alloc(s_jclue_class));
    if (!x)
        return nullptr;
    // The fields are set before the first step that can fail, because object_free below runs
    // jclue_free, which reads them.
    x->patcher = nullptr;
    x->body = x->headline = x->view = nullptr;
    x->imbedded = 0;
    x->listening = 0;
    x->usertext = 0;
    x->patcher = jclue_makepatcher(x, s_jclue_defrect);
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    jclue_makeobjects(x, x->patcher);
    return x;
}

// Runs deferred from jclue_show. Several calls may be queued before the first runs, so the
// listening test keeps the view from being attached twice; without a view it leaves the flag at 0
// and the next jclue_show tries again.
void jclue_listentoview(t_jclue *x, symbol *, short, atom *)
{
    if (x->listening || !x->patcher)
        return;
    object *view = jpatcher_get_firstview(x->patcher);
    if (!view)
        return;
    object_attach_byptr_register(x, view, csym_nobox);
    x->view = view;
    x->listening = 1;
    jclue_resizetext(x);
}

// Handles three events: the patcher being freed, the view being freed, and a changed view
// attribute. The sender is tested for null first, since patcher and view can be null here and
// would otherwise match.
void *jclue_notify(t_jclue *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free && sender && sender == x->patcher) {
        if (x->view && x->listening)
            object_detach_byptr(x, x->view);
        x->view = nullptr;
        x->listening = 0;
        object_detach_byptr(x, x->patcher);
        // With patcher and view already cleared, the jclue_free run by object_free finds nothing
        // more to detach or free and only resets the instance pointer.
        x->patcher = nullptr;
        x->headline = x->body = nullptr;
        object_free(x);
        return nullptr;
    }
    if (msg == csym_free && sender && sender == x->view) {
        // The view is going away by itself, so it is forgotten without a detach; listening at 0
        // lets a later jclue_show attach to a new one.
        x->view = nullptr;
        x->listening = 0;
        return nullptr;
    }
    if (msg == csym_attr_modified && sender && sender == x->view && data) {
        symbol *name = attr_getname(static_cast<t_attr *>(data));
        if (name == csym_rect) {
            jclue_resizetext(x);
        } else if (name == sym("visible")) {
            if (object_attr_getlong(x->view, sym("visible"))) {
                g_clue_startupwind = 1;
            } else {
                double r[4] = {0, 0, 0, 0};
                // Only a full rectangle with a positive size is kept, then raised to the minimum:
                // 10, 20, 30, 300 is remembered as 10, 20, 50, 300.
                if (object_attr_getdouble_array(x->view, csym_rect, 4, r) == 4 && r[2] > 0 && r[3] > 0) {
                    std::copy(r, r + 4, s_jclue_defrect);
                    s_jclue_defrect[2] = std::max(50.0, s_jclue_defrect[2]);
                    s_jclue_defrect[3] = std::max(50.0, s_jclue_defrect[3]);
                }
                // Quitting hides the window too. The flag is left alone then, so a window open at
                // quitting still counts as open for the startup preference.
                t_plix *app = plix_get();
                if (!app || !object_attr_getlong(app, sym("quitting")))
                    g_clue_startupwind = 0;
            }
        }
    }
    return nullptr;
}

void jclue_updatelookandfeel(t_jclue *x)
{
    const char *font = systemfontname();
    for (object *c : {x->headline, x->body})
        if (c && font && *font)
            object_attr_setsym(c, sym("fontname"), gensym(font));
}

// Answers 1 for every command, and fills in the enabled state by asking object_commandenabled
// without a particular object.
long jclue_updatecommand(t_jclue *, symbol *cmd, long *enabled, long *)
{
    if (enabled)
        *enabled = object_commandenabled(nullptr, cmd) ? 1 : 0;
    return 1;
}

t_plixerr jclue_headline_get(t_jclue *x, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, comment_text(x->headline));
}

t_plixerr jclue_text_get(t_jclue *x, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, comment_text(x->body));
}

// Setter of both attributes: the texts change through jclue_writetext, which also keeps the
// remembered copies in step.
t_plixerr jclue_refuse_set(t_jclue *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

// Answers the live view's rectangle when there is one, else the remembered one, so the preference
// saves where the window is now and not where it opened.
t_plixerr pref_getrect(void *, void *, long *ac, atom **av)
{
    double r[4];
    std::copy(s_jclue_defrect, s_jclue_defrect + 4, r);
    if (s_jclue_instance && s_jclue_instance->patcher)
        if (object *view = jpatcher_get_firstview(s_jclue_instance->patcher))
            object_attr_getdouble_array(view, csym_rect, 4, r);
    return atom_answer_floats(ac, av, 4, r);
}

// Changes the rectangle for the next window made; one already open is not moved by it. A width of
// 30 is raised to 50.
t_plixerr pref_setrect(void *, void *, long ac, atom *av)
{
    if (preferences_readrect("cluewindow_rect", ac, av, s_jclue_defrect) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    s_jclue_defrect[2] = std::max(50.0, s_jclue_defrect[2]);
    s_jclue_defrect[3] = std::max(50.0, s_jclue_defrect[3]);
    assert(s_jclue_defrect[2] >= 50 && s_jclue_defrect[3] >= 50 && "the window is never smaller than 50 by 50");
    return PLIX_ERR_NONE;
}

// Replaces the colour with the theme's "on" colour; if the look-up fails, the built-in value
// passed in stays.
void read_colour(const char *name, t_jrgba *c)
{
    t_jrgba on = *c, off = *c;
    if (jcolor_getcolor(sym(name), &on, &off) == PLIX_ERR_NONE)
        *c = on;
}

void shutdown_task(void *)
{
    jclue_shutdown();
}

} // namespace

PLIX_EXTERN_C_BEGIN

void jclue_initclass(void)
{
    assert(systhread_ismainthread());
    // jclue_show calls this on each opening, so everything below, including the clue file and the
    // quit task, must happen only the first time.
    if (s_jclue_class)
        return;
    plixclass *c = class_new("jclue", nullptr, PLIX_METHOD(jclue_free), (long)sizeof(t_jclue), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(jclue_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jclue_updatelookandfeel), "updatelookandfeel", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jclue_updatecommand), "updatecommand", A_CANT, 0);
    class_addattr(c, attribute_new("headline", csym_symbol, ATTRFLAG_NOUSERSET, PLIX_METHOD(jclue_headline_get),
                                   PLIX_METHOD(jclue_refuse_set)));
    class_addattr(c, attribute_new("text", csym_symbol, ATTRFLAG_NOUSERSET, PLIX_METHOD(jclue_text_get),
                                   PLIX_METHOD(jclue_refuse_set)));
    class_register(csym_nobox, c);
    s_jclue_class = c;
    table();
    // A folder of 0 means none was found. The read's result is not used: without a clue file the
    // window still works, with a table that knows no elements.
    if (const short folder = app_interfaces_folder())
        jclue_interface_fromfile(k_cluefile, folder);
    preferences_define("cluewindow_rect", "atom", "Clue Window Location", "rect", "Clue", 0,
                       PLIX_METHOD(pref_getrect), PLIX_METHOD(pref_setrect), 0);
    preferences_defineoption("cluewindow_startup", "Clue Window at Startup", "Clue", &g_clue_startupwind, nullptr,
                             0);
    read_colour("clue_system_background", &s_jclue_system_bgcolor);
    read_colour("clue_user_background", &s_jclue_user_bgcolor);
    read_colour("clue_text", &s_jclue_textcolor);
    g_plixworkspace_appseams.quittask_install(PLIX_METHOD(shutdown_task), nullptr);
}

// Copies the name into a 512 byte buffer for the file calls, so a name over 511 bytes is cut. The
// dictionary is freed here once read, since the table holds only symbols from it.
t_plixerr jclue_interface_fromfile(const char *filename, short path)
{
    if (!filename)
        return PLIX_ERR_GENERIC;
    char name[512];
    std::strncpy(name, filename, sizeof name - 1);
    name[sizeof name - 1] = 0;
    if (!path_exists(path, name))
        return PLIX_ERR_GENERIC;
    t_dictionary *d = nullptr;
    const t_plixerr err = dictionary_read(name, path, &d);
    if (d) {
        jclue_interface_fromdictionary(d);
        object_free(d);
    }
    return err;
}

void jclue_interface_fromdictionary(struct _dictionary *d)
{
    each_dictionary(d, sym("clues"), [](t_dictionary *cls) { jclue_class_fromdictionary(cls); });
}

void jclue_cleartable(void)
{
    table().clear();
}

long jclue_elementcount(const char *classname)
{
    if (!classname)
        return 0;
    auto it = table().find(gensym(classname));
    return it == table().end() ? 0 : (long)it->second.size();
}

// Both outputs are nulled before any test, so a failed look-up never leaves old pointers. The
// strings returned are symbol names, not table storage, and so outlive jclue_cleartable.
long jclue_getmessage(const char *classname, const char *element, const char **headline, const char **text)
{
    if (headline)
        *headline = nullptr;
    if (text)
        *text = nullptr;
    if (!classname || !element)
        return -1;
    auto c = table().find(gensym(classname));
    if (c == table().end())
        return -1;
    auto e = c->second.find(gensym(element));
    if (e == c->second.end())
        return -1;
    if (headline)
        *headline = e->second.first->s_name;
    if (text)
        *text = e->second.second->s_name;
    return 0;
}

void jclue_writemessage(const char *classname, const char *element)
{
    if (!systhread_ismainthread())
        return;
    const char *h = nullptr, *t = nullptr;
    // An unknown element leaves the previous clue standing instead of blanking the window.
    if (jclue_getmessage(classname, element, &h, &t) == 0 && h && t)
        jclue_writetext(0, h, t);
}

// The one place where the text changes. Copies and user flag are updated even with no window,
// which is what lets jclue_show bring back a text written while it was closed. A null string
// counts as empty.
void jclue_writetext(long usertext, const char *headline, const char *text)
{
    if (!systhread_ismainthread())
        return;
    // A string that is the remembered copy itself stays as it is.
    if (headline != s_jclue_lastheadline.c_str())
        s_jclue_lastheadline = headline ? headline : "";
    if (text != s_jclue_lasttext.c_str())
        s_jclue_lasttext = text ? text : "";
    if (usertext >= 0)
        s_jclue_isusertext = usertext != 0;
    t_jclue *x = s_jclue_instance;
    if (!x || !x->patcher)
        return;
    t_jrgba bg = s_jclue_isusertext ? s_jclue_user_bgcolor : s_jclue_system_bgcolor;
    double c[4] = {bg.red, bg.green, bg.blue, bg.alpha};
    object_attr_setdouble_array(x->patcher, sym("bgcolor"), 4, c);
    // Both background attributes get the colour, so it is the same whether the patcher is locked
    // or not.
    object_attr_setdouble_array(x->patcher, sym("locked_bgcolor"), 4, c);
    x->usertext = s_jclue_isusertext ? 1 : 0;
    set_comment(x->headline, s_jclue_lastheadline);
    set_comment(x->body, s_jclue_lasttext);
    // The text was set on the comment boxes, not through this object's own attributes, so their
    // listeners have to be told here.
    for (const char *a : {"headline", "text"})
        if (object *attr = object_attr_get(x, sym(a)))
            object_notify(x, csym_attr_modified, attr);
    // A new headline can have another height, which moves the body.
    if (x->listening)
        jclue_resizetext(x);
}

void jclue_clear(void)
{
    // The remembered copies become empty as well, so reopening the window does not bring the old
    // clue back.
    jclue_writetext(-1, "", "");
}

object *jclue_show(void)
{
    if (!systhread_ismainthread())
        return nullptr;
    jclue_initclass();
    if (!s_jclue_instance)
        s_jclue_instance = jclue_new();
    t_jclue *x = s_jclue_instance;
    if (!x || !x->patcher)
        return nullptr;
    t_plix *app = plix_get();
    // Read before the window is shown, because showing it may change which window is active; the
    // earlier one is brought forward again below, if it answers "bringtofront".
    object *active = app ? object_attr_getobj(app, sym("activewindow")) : nullptr;
    object_method(x->patcher, csym_vis);
    if (!x->imbedded) {
        object_notify(x->patcher, sym("imbed"), nullptr);
        x->imbedded = 1;
    }
    if (active && active != (object *)x->patcher && zgetfn(active, sym("bringtofront")))
        object_method(active, sym("bringtofront"));
    if (object *view = jpatcher_get_firstview(x->patcher)) {
        object_attr_setobj(view, sym("owner"), &x->ob);
        object_attr_setlong(view, sym("listwindow"), 0);
    }
    // Attaching waits for the low-priority queue, where the view is looked up afresh.
    if (!x->listening)
        defer_low(x, PLIX_METHOD(jclue_listentoview), nullptr, 0, nullptr);
    // Passes the remembered strings themselves with the flag kept at -1, which fills the comments
    // of a new window without changing what is remembered.
    jclue_writetext(-1, s_jclue_lastheadline.c_str(), s_jclue_lasttext.c_str());
    g_clue_startupwind = 1;
    return &x->ob;
}

const char *jclue_lastheadline(void)
{
    return s_jclue_lastheadline.c_str();
}

const char *jclue_lasttext(void)
{
    return s_jclue_lasttext.c_str();
}

long jclue_isusertext(void)
{
    return s_jclue_isusertext ? 1 : 0;
}

object *jclue_get(void)
{
    return s_jclue_instance ? &s_jclue_instance->ob : nullptr;
}

void jclue_getdefrect(double *r)
{
    if (r)
        std::copy(s_jclue_defrect, s_jclue_defrect + 4, r);
}

// Frees the window object, and its patcher through jclue_free. The remembered text and the table
// stay.
void jclue_shutdown(void)
{
    if (s_jclue_instance)
        object_free(s_jclue_instance);
    s_jclue_instance = nullptr;
}

PLIX_EXTERN_C_END

} // namespace jclue_impl
