/*
** The application object's menu-facing commands: "updatemenu" and "updatecommand" (what the menus ask before
** they open), the window menu, the recent and clipping lists, snap to grid, the documentation and web
** commands, and the graphics-engine preferences. The menus themselves live in the window layer and are
** reached through the object's seams. g_plix_snaptogrid changes only through "snaptogrid". Main thread.
*/
#include "app/commands/app_commands.h"

#include "app/app_private.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
#include "kernel/attributes/attrattr.h"
#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/text/charset.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <string>

// Message handlers check their atoms and pass the work to a seam, to another object or to a
// message of the application object itself. For enumerated entries the path is a round trip: a
// listing handler passes a menu to be filled, and the chosen entry comes back as an id, which
// item_number reads for the matching open handler. Documentation commands meet in open_browser and
// web pages in launch. Commands that need an interface class look it up first and post an error
// when it is not registered. Little state is kept: the snap-to-grid value below and the one file
// preferences editor.
t_atom_long g_plix_snaptogrid = 0;

namespace {

// The maker's pages; only the release-notes path is fixed by the system's users.
const char *const kSupportSite = "https://plix.example.org/";
const char *const kCommunitySite = "https://plix.example.org/community";

bool option_held()
{
    return (jkeyboard_getcurrentmodifiers() & PLIX_MOD_OPTION) != 0;
}

using app_private::first_sym;

// The menu id a window command may carry after its item text: (text, id) from a menu, else nothing.
void pass_item(long ac, atom *av)
{
    // An id alone is not enough here, unlike in item_number: with one atom nothing is passed on,
    // so a command typed by hand does its work without touching a menu item.
    if (ac >= 2 && (atom_gettype(av + 1) == A_LONG || atom_gettype(av + 1) == A_FLOAT))
        g_appobject_seams.menu_windowitem((long)atom_getlong(av + 1));
}

// The menu id of an enumerated entry: (text, id, ...) from a menu, else the id typed alone.
bool item_number(long ac, atom *av, long *out)
{
    // (Untitled, 7) takes the second atom and gives 7, and (7) takes the first. (7, 3) has no
    // leading text, so it gives 7 as well. Text alone selects the text atom itself, which the type
    // test below rejects.
    const atom *id = ac >= 2 && atom_gettype(av) == A_SYM ? av + 1 : ac >= 1 ? av : nullptr;
    // On false, out is left untouched, so callers must leave before using it.
    if (!id || (atom_gettype(id) != A_LONG && atom_gettype(id) != A_FLOAT))
        return false;
    *out = (long)atom_getlong(id);
    return true;
}

void launch(t_plix *x, const char *address)
{
    // The address goes out as the object's own launchbrowser message, as a single symbol, and the
    // result is not looked at.
    atom a;
    atom_setsym(&a, gensym(address));
    object_method_typed(x, psym_launchbrowser, 1, &a, nullptr);
}

// The browser window (a "unibrowser" object) on a category or page; a missing browser is said plainly.
void open_browser(t_plix *x, symbol *selector, symbol *category, symbol *kind, long newwindow)
{
    if (!class_findbyname(csym_nobox, psym_unibrowser)) {
        object_error(&x->p_ob, "%s: not available yet", selector->s_name);
        return;
    }
    // The three positions are fixed: category, kind, new-window flag. A missing symbol is sent as
    // the empty one so that the flag stays third.
    atom av[3];
    atom_setsym(av, category ? category : csym_emptyname);
    atom_setsym(av + 1, kind ? kind : csym_emptyname);
    atom_setlong(av + 2, newwindow);
    object_new_typed(csym_nobox, psym_unibrowser, 3, av);
}

void open_recent(t_recentitem *r)
{
    // Callers pass the result of a lookup by id or name straight in, so an entry that was not
    // found ends here quietly.
    if (!r)
        return;
    // The current event context is cleared while the file opens, so that what it opens is not tied
    // to the menu event. The saved one must come back on every path, so put no early return
    // between the two calls.
    t_eventcontext *saved = eventcontext_set(nullptr);
    recent_openfile(r->r_name, r->r_path, 0);
    eventcontext_set(saved);
}

// Adds an engine name to the list of choices (enumvals) of the preference attribute. The
// attribute's own value is not touched, so installing an engine does not select it.
void install_engine(t_plix *x, symbol *pref, long ac, atom *av)
{
    if (ac < 1 || atom_gettype(av) != A_SYM)
        return;
    // A second atom names the platform the engine is for; only this one's engines are kept.
    if (ac >= 2 && (atom_gettype(av + 1) != A_SYM || atom_getsym(av + 1) != psym_mac))
        return;
    // The getter fills in the array, since it starts from a null pointer. From here on every exit
    // after a successful call has to free vals.
    long n = 0;
    atom *vals = nullptr;
    if (object_attr_attr_getvalueof(x, pref, csym_enumvals, &n, &vals) != PLIX_ERR_NONE)
        return;
    symbol *name = atom_getsym(av);
    // The new list holds at most 32 names. With 5 present the new name lands at index 5 of 6; with
    // 32 present the first 31 stay and the new name takes index 31.
    const long keep = n < 31 ? n : 31;
    for (long i = 0; i < keep; i++)
        if (atom_gettype(vals + i) == A_SYM && atom_getsym(vals + i) == name) {
            // The name is already offered, so the list stays as it is and only the fetched array
            // is released. This makes a repeated install harmless.
            sysmem_freeptr(vals);
            return;
        }
    atom *out = reinterpret_cast<atom *>(sysmem_newptrclear((keep + 1) * (long)sizeof(atom)));
    // If the allocation fails the list of choices is left unchanged, and vals is still freed
    // below.
    if (out) {
        for (long i = 0; i < keep; i++)
            out[i] = vals[i];
        atom_setsym(out + keep, name);
        object_attr_attr_setvalueof(x, pref, csym_enumvals, keep + 1, out);
        sysmem_freeptr(out);
    }
    sysmem_freeptr(vals);
}

// Has the symbol, count and atoms signature that defer_low calls with; plix_openhelp queues it.
// The defaults cover a shorter atom list, though plix_openhelp sends both atoms.
void *openhelp_deferred(t_plix *x, symbol *, short ac, atom *av)
{
    symbol *name = ac > 0 ? atom_getsym(av) : csym_emptyname;
    symbol *how = ac > 1 ? atom_getsym(av + 1) : csym_emptyname;
    if (how == csym_emptyname && g_appobject_seams.classname_openhelp(name))
        return nullptr;
    object_error(&x->p_ob, "no help file found for %s", name->s_name);
    return nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ---- What the menus ask before they open ---- */

void *plix_updatemenu(t_plix *, void *menu)
{
    if (menu)
        g_appobject_seams.menu_update(menu);
    return nullptr;
}

// The answer is a long carried in the pointer result, so a caller has to cast it back the same
// way. It stays -1 for a null command and in the branches that only refresh a menu item or set its
// check mark.
void *plix_updatecommand(t_plix *x, symbol *command)
{
    long answer = -1;
    if (!command)
        return (void *)(t_ptr_int)answer;
    if (command == psym_openrecent || command == psym_openrecentproject) {
        g_appobject_seams.menu_refreshcommand(command);
    } else if (command == psym_tracestep || command == psym_tracecontinue || command == psym_traceabort) {
        answer = g_post_seams.msg_debug_canstep() ? 1 : 0;
    } else if (command == psym_tracepause) {
        answer = g_appobject_seams.msg_debug_canpause() ? 1 : 0;
    } else if (command == psym_stopscheduler) {
        // The disabling flag wins: while it is set the answer is 0 whatever the scheduler does.
        // Otherwise the answer is 1 while the scheduler runs.
        answer = !g_plix_disable_schedstop && !sched_isstopped();
    } else if (command == psym_resume) {
        // The reverse of stopscheduler, but without the disabling flag, so a scheduler that is
        // already stopped can still be resumed.
        answer = sched_isstopped() ? 1 : 0;
    } else if (command == psym_removeallwiretaps) {
        // This answer is a count, not a yes or no: three wiretaps give 3, and none gives 0.
        answer = g_appobject_seams.wiretap_count();
    } else if (command == ksym_traceenable) {
        // The check mark follows the trace switch, whichever way it last changed.
        answer = 1;
        // Relaxed order is enough because only the switch's own value is used; no other data is
        // read on the strength of it.
        g_appobject_seams.menu_setstate(command, __atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) ? 1 : 0);
    } else if (command == psym_subwindow || command == psym_subwindow2) {
        g_appobject_seams.menu_refreshcommand(command);
    } else if (command == csym_reference) {
        answer = 1;
        // A front window with a reference_enable method decides for itself. Without a window or
        // that method the answer stays 1, because plix_reference can still open the browser.
        if (x->activewindow && zgetfn(x->activewindow, psym_reference_enable))
            answer = (long)(t_ptr_int)object_method(x->activewindow, psym_reference_enable, command);
    } else if (command == psym_newproj) {
        answer = 1;
    } else {
        // A long attribute of the same name is the command's check mark.
        long ac = 0;
        atom *av = nullptr;
        // The command's symbol doubles as the attribute name. A command with no such attribute
        // fails here and leaves the menu alone.
        if (object_attr_getvalueof(x, command, &ac, &av) == PLIX_ERR_NONE && av) {
            if (ac > 0 && atom_gettype(av) == A_LONG)
                g_appobject_seams.menu_setstate(command, (long)atom_getlong(av));
            // The array is freed even when it was empty or held something other than a long, cases
            // in which no check mark is set.
            sysmem_freeptr(av);
        }
    }
    return (void *)(t_ptr_int)answer;
}

void *plix_dbupdated(t_plix *)
{
    g_appobject_seams.menu_dbupdated();
    return nullptr;
}

void *plix_listwindows(t_plix *, void *menu, void *command)
{
    g_appobject_seams.menu_listwindows(menu, command);
    return nullptr;
}

// The clipping kind is not part of the message, so box, psym_dsp_kolvo and psym_gmr_kolvo have a
// handler apiece that differs only in the symbol passed on.
void *plix_listclippings_box(t_plix *, void *menu, void *command)
{
    g_appobject_seams.menu_listclippings(menu, command, csym_box);
    return nullptr;
}

void *plix_listclippings_dsp_kolvo(t_plix *, void *menu, void *command)
{
    g_appobject_seams.menu_listclippings(menu, command, psym_dsp_kolvo);
    return nullptr;
}

void *plix_listclippings_gmr_kolvo(t_plix *, void *menu, void *command)
{
    g_appobject_seams.menu_listclippings(menu, command, psym_gmr_kolvo);
    return nullptr;
}

void *plix_listcolors(t_plix *, void *menu, void *command)
{
    g_appobject_seams.menu_listcolors(menu, command);
    return nullptr;
}

void *plix_listrecent(t_plix *, void *menu, void *command)
{
    recent_enumerate(static_cast<object *>(menu), static_cast<object *>(command));
    return nullptr;
}

void *plix_listrecentprojects(t_plix *, void *menu, void *command)
{
    recent_project_enumerate(static_cast<object *>(menu), static_cast<object *>(command));
    return nullptr;
}

// An unusable id is reported and returned as an error before any window is selected. The result
// atom is optional; when given it is set to 0 so the caller does not read an unset value.
t_plixerr plix_window(t_plix *x, symbol *s, long ac, atom *av, atom *rv)
{
    long id = 0;
    if (!item_number(ac, av, &id)) {
        object_error(&x->p_ob, "%s: needs the menu id of a window entry", s->s_name);
        return PLIX_ERR_GENERIC;
    }
    g_appobject_seams.menu_selectwindow(id);
    if (rv)
        atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

/* ---- Commands accepted and ignored ---- */

void plix_ignore(t_plix *, symbol *, long, atom *) {}

// The same do-nothing answer in the shape of the listing handlers, which take a menu and a command
// and return a pointer.
void *plix_ignoremenu(t_plix *, void *, void *)
{
    return nullptr;
}

void plix_ignore_long(t_plix *, t_atom_long) {}

void plix_tracecommand(t_plix *, symbol *s, long ac, atom *av)
{
    // "traceenable" with a number sets tracing (the Debugging menu's checked command sends its new state);
    // without one it switches tracing on.
    const long arg = ac > 0 && av ? (atom_getlong(av) != 0 ? 1 : 0) : 1;
    // The selector goes along, so the seam can tell which trace command was sent. The number is
    // already folded to 0 or 1: an argument of 5 arrives as 1.
    g_appobject_seams.msg_debug_command(s, arg);
}

void plix_traceautostep(t_plix *, t_atom_long n)
{
    // A handler that takes a plain number is not given its selector, so the name has to be made
    // here.
    g_appobject_seams.msg_debug_command(gensym("traceautostep"), n != 0 ? 1 : 0);
}

void plix_optionsdirty(t_plix *)
{
    // Only marks the options as changed; nothing is written at this point.
    g_plix_optionsdirty = 1;
}

void plix_newtable(t_plix *, symbol *, long, atom *)
{
    bug("plix_newtable: no longer supported");
}

void plix_install(t_plix *, symbol *, long, atom *) {}

void plix_checkforupdates(t_plix *, symbol *, long, atom *) {}

/* ---- Recent files ---- */

void plix_openrecent(t_plix *, symbol *s, long ac, atom *av)
{
    long id = 0;
    if (!item_number(ac, av, &id))
        return;
    // The selector decides which list the id is looked up in: the project list for
    // openrecentproject, the file list for anything else.
    open_recent(s == psym_openrecentproject ? recent_project_fromcmd(id) : recent_fromcmd(id));
}

void plix_recentbyname(t_plix *, symbol *s, long ac, atom *av)
{
    if (ac < 1 || atom_gettype(av) != A_SYM)
        return;
    open_recent(s == psym_recentprojectbyname ? recent_project_fromname(atom_getsym(av))
                                              : recent_fromname(atom_getsym(av)));
}

/* ---- Windows ---- */

void plix_snaptogrid(t_plix *, t_atom_long on)
{
    // Sending the same value again does no work and notifies no patcher. The raw numbers are
    // compared, so going from 1 to 2 counts as a change although both are non-zero.
    if (on == g_plix_snaptogrid)
        return;
    // Stored before the menu and the patchers are told, so that a patcher reading the global
    // during the notification finds the new value.
    g_plix_snaptogrid = on;
    g_appobject_seams.menu_setstate(csym_snaptogrid, (long)on);
    g_appobject_seams.patchers_notify(psym_snaptogrid_notify);
}

void plix_hidesubs(t_plix *, symbol *, long ac, atom *av)
{
    // Subpatcher windows are not hidden as a group here; the chosen item still reaches a patcher's menu bar.
    pass_item(ac, av);
}

void plix_closeall(t_plix *x, symbol *s, long ac, atom *av)
{
    // closeall is looked up on the window class and called with the class itself, not with a
    // window. A lookup may give method_false instead of null, so both count as missing and lead to
    // the error line.
    plixclass *c = class_findbyname(csym_nobox, csym_jwind);
    method m = c ? class_method(c, psym_closeall) : nullptr;
    if (m && m != PLIX_METHOD(method_false))
        m(c);
    else
        object_error(&x->p_ob, "%s: not available yet", s->s_name);
    // The item id is passed on even when nothing could be closed.
    pass_item(ac, av);
}

void plix_minimizeall(t_plix *, symbol *, long ac, atom *av)
{
    g_appobject_seams.windows_minimizeall();
    pass_item(ac, av);
}

void plix_bringalltofront(t_plix *, symbol *, long ac, atom *av)
{
    g_appobject_seams.windows_bringalltofront();
    pass_item(ac, av);
}

// Whether the console window exists is judged by comparing the seam with its default: equal
// pointers mean that nothing has replaced it yet.
void plix_plixwindow(t_plix *x, symbol *s, long ac, atom *av)
{
    // The console window fills this slot when it is built; until then the command says so.
    if (g_post_seams.plixwindowcontroller_showstandalone == g_post_seams_defaults.plixwindowcontroller_showstandalone)
        object_error(&x->p_ob, "%s: not available yet", s->s_name);
    else
        g_post_seams.plixwindowcontroller_showstandalone();
    pass_item(ac, av);
}

void plix_lessonbrowser(t_plix *x, symbol *s, long, atom *)
{
    // The sidebar belongs to a patcher window: the one in front shows it, through its view's own command.
    object *window = object_attr_getobj(&x->p_ob, csym_activewindow);
    // The window names its view through commandtarget, and the view has to implement the very
    // selector that was received. That is checked first so that a front window of another kind
    // gives the error line.
    object *view = window ? object_attr_getobj(window, gensym("commandtarget")) : nullptr;
    if (!view || !zgetfn(view, s)) {
        object_error(&x->p_ob, "%s: no patcher window in front to show the lessons in", s->s_name);
        return;
    }
    atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(view, s, 0, nullptr, &rv);
}

void plix_magnifier(t_plix *, symbol *, long ac, atom *av)
{
    g_appobject_seams.magnifier_toggle();
    pass_item(ac, av);
}

void plix_clearplixwindow(t_plix *)
{
    g_appobject_seams.plixwindowcontroller_clearall();
}

void plix_relaunchplix(t_plix *)
{
    g_appobject_seams.relaunch();
}

void plix_preferences(t_plix *x, symbol *s, long, atom *)
{
    if (!class_findbyname(csym_nobox, csym_singleinspector)) {
        object_error(&x->p_ob, "%s: not available yet", s->s_name);
        return;
    }
    // The inspector is opened on the application object itself, whose attributes are the
    // preferences.
    atom a;
    atom_setobj(&a, x);
    object_new_typed(csym_nobox, csym_singleinspector, 1, &a);
}

void plix_filepreferences(t_plix *x, symbol *s, long, atom *)
{
    // One editor is made on the first successful call and shown again on later ones. If making it
    // fails the pointer stays null, so the next call tries again.
    static object *s_editor = nullptr;
    symbol *cls = gensym("filepreferences");
    if (!class_findbyname(csym_nobox, cls)) {
        object_error(&x->p_ob, "%s: not available yet", s->s_name);
        return;
    }
    if (!s_editor)
        s_editor = (object *)object_new_typed(csym_nobox, cls, 0, nullptr);
    if (s_editor)
        object_method(s_editor, gensym("doshow"));
}

void plix_startuptour(t_plix *x, symbol *s, long, atom *)
{
    // The forced form ignores the start-up preference; the ordinary one does nothing when it is
    // off.
    if (s != psym_forcestartuptour && !g_plix_startuptour)
        return;
    atom a;
    atom_setsym(&a, psym_plix_startuptour_plixtour);
    object_method_typed(x, psym_showtour, 1, &a, nullptr);
}

long plix_showtour(t_plix *x, symbol *name)
{
    // The guide's class belongs to the interface: a process without it has no tours.
    if (!class_findbyname(csym_box, gensym("tourguide"))) {
        object_notavailable(x, "showtour");
        return 0;
    }
    atom a;
    atom_setsym(&a, name ? name : csym_emptyname);
    // Making the guide does not start it: the bang does. The result is 0 whether or not a guide
    // could be made.
    if (object *guide = (object *)object_new_typed(csym_box, gensym("tourguide"), 1, &a))
        object_method(guide, csym_bang);
    return 0;
}

/* ---- Templates ---- */

void plix_template(t_plix *x, symbol *s, long ac, atom *av)
{
    long id = 0;
    if (!item_number(ac, av, &id)) {
        object_error(&x->p_ob, "%s: needs the menu id of a template", s->s_name);
        return;
    }
    g_appobject_seams.templates_open(id);
}

void plix_templatebyname(t_plix *x, symbol *s, long ac, atom *av)
{
    if (ac < 1 || atom_gettype(av) != A_SYM) {
        object_error(&x->p_ob, "%s: needs the name of a template", s->s_name);
        return;
    }
    g_appobject_seams.templates_fromname(atom_getsym(av));
}

void plix_saveastemplate(t_plix *, symbol *, long ac, atom *av)
{
    // From the menu: the item's id alone, and a name is asked for. From a message: a name, then optionally
    // a make-default flag.
    symbol *name = nullptr;
    long makedefault = 0;
    // (lead, 1) saves under lead and makes it the default. (12) is a menu id: the name stays null,
    // the flag 0, and the id itself is not used.
    if (ac >= 1 && atom_gettype(av) == A_SYM) {
        name = atom_getsym(av);
        if (ac >= 2 && (atom_gettype(av + 1) == A_LONG || atom_gettype(av + 1) == A_FLOAT))
            makedefault = atom_getlong(av + 1) != 0;
    }
    g_appobject_seams.templates_saveas(name, makedefault);
}

void *plix_listtemplates(t_plix *, void *menu, void *command)
{
    g_appobject_seams.templates_enumerate(menu, command);
    return nullptr;
}

void *plix_listcolorfiles(t_plix *, void *menu, void *command)
{
    g_appobject_seams.coloreditor_listcolorfiles(menu, command);
    return nullptr;
}

/* ---- Examples and preference editors ---- */

t_plixerr plix_example(t_plix *x, symbol *s, long ac, atom *av, atom *rv)
{
    long id = 0;
    if (!item_number(ac, av, &id)) {
        object_error(&x->p_ob, "%s: needs the menu id of an example", s->s_name);
        return PLIX_ERR_GENERIC;
    }
    g_appobject_seams.examples_open(id);
    if (rv)
        atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

// Without a leading symbol this does nothing and posts nothing, unlike plix_templatebyname.
void plix_examplebyname(t_plix *, symbol *, long ac, atom *av)
{
    if (ac >= 1 && atom_gettype(av) == A_SYM)
        g_appobject_seams.examples_fromname(atom_getsym(av));
}

void *plix_listexamples(t_plix *, void *menu, void *command)
{
    g_appobject_seams.examples_enumerate(menu, command);
    return nullptr;
}

void plix_editor(t_plix *, symbol *, long ac, atom *av)
{
    long id = 0;
    if (item_number(ac, av, &id))
        g_appobject_seams.prefeditors_open(id);
}

void *plix_listeditors(t_plix *, void *menu, void *command)
{
    g_appobject_seams.prefeditors_enumerate(menu, command);
    return nullptr;
}

/* ---- Documentation, web pages, the browser ---- */

void plix_showunibrowser(t_plix *x, symbol *s, long ac, atom *av)
{
    // From a patcher window, on no category or a category's key, the panel beside its view; else the window.
    symbol *first = first_sym(ac, av);
    // An empty category name is turned into null so that "no category" has one form. If the seam
    // declines, control falls through to the browser window; openunibrowser skips the panel
    // altogether.
    if (s == psym_showunibrowser && x->activewindow &&
        g_appobject_seams.filebrowser_open(x->activewindow, first && first->s_name[0] ? first : nullptr))
        return;
    open_browser(x, s, first, nullptr, s == psym_openunibrowser || option_held());
}

// A new patcher window holding one page: a locked patcher with a 600 by 700 web view box with scroll bars,
// fitted to the window.
void plix_showweb(t_plix *x, symbol *s, long ac, atom *av)
{
    // A first atom that is not a symbol still makes a window, on the empty address.
    symbol *page = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
    if (ac < 1) {
        object_error(&x->p_ob, "plix showweb needs URL/filename");
        return;
    }
    t_dictionary *d = dictionary_sprintf("@defrect 50.0 50.0 600.0 700.0 @title \"Web Page\" @bgcolor 1.0 1.0 1.0 1.0 "
                                         "@noedit 1 @presentation 0 @workspacedisabled 1 @lefttoolbarpinned 2 "
                                         "@righttoolbarpinned 2 @toptoolbarpinned 2 @bottomtoolbarpinned 2");
    if (!d)
        return;
    atom a;
    atom_setobj(&a, (object *)d);
    auto *p = static_cast<object *>(object_new_typed(csym_nobox, csym_jpatcher, 1, &a));
    // The dictionary only describes the new patcher, so it is freed whether or not one was made.
    // This has to come before the test of p, which may return.
    object_free(d);
    if (!p) {
        object_error(&x->p_ob, "%s: could not make a patcher", s->s_name);
        return;
    }
    object_attr_setlong(p, csym_locked, 1);
    // The address is one atom whatever it holds: it goes into the box's dictionary as it is.
    t_dictionary *box = dictionary_sprintf("@plixclass jweb @patching_rect 0.0 0.0 600.0 700.0 @scrollbars 1 @autosize 1");
    if (box) {
        dictionary_appendsym(box, csym_url, page);
        t_dictionary *wrapped = dictionary_new();
        if (wrapped) {
            // Appending hands the box dictionary over to wrapped, and freeing wrapped frees both.
            // The pointer is cleared so that the test further down does not free it a second time.
            dictionary_appenddictionary(wrapped, csym_box, (object *)box);
            box = nullptr;
            if (!newobject_fromdictionary(p, wrapped))
                object_error(&x->p_ob, "%s: could not make the page's box", s->s_name);
            object_free(wrapped);
        }
        // Still set only when the wrapping dictionary could not be made, in which case the box is
        // still owned here.
        if (box)
            object_free(box);
    }
    // Shown last, once the box is in place. If the box failed the window still opens, empty.
    object_method(p, csym_vis);
}

void plix_showdoc(t_plix *x, symbol *s, long ac, atom *av)
{
    if (ac < 1) {
        object_error(&x->p_ob, "plix showdoc needs URL/filename and optional style arg");
        return;
    }
    const long newwindow = s == psym_opendoc || option_held();
    char name[2048];
    strncpy_zero(name, first_sym(ac, av)->s_name, sizeof name);
    short path = 0;
    t_fourcc type = 0;
    char found[2048];
    // The lookup works on its own copy because it may rewrite the buffer, while the name as typed
    // is needed afterwards for the address test and the page key.
    strncpy_zero(found, name, sizeof found);
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) {
        // A name that is no known file is launched as a web address if one of these schemes occurs
        // anywhere in it. Any other unknown name ends the command without a message.
        if (strstr(name, "http:") || strstr(name, "https:") || strstr(name, "file:") || strstr(name, "ftp:"))
            launch(x, name);
        return;
    }
    if (!psym_pound_zavuviziz_docs->s_thing)
        return;
    const char *prefix = "#documentation/";
    // Reference pages are keyed by object and other pages by file name: metro.plixref.xml becomes
    // #plixobject/metro, while basics.plixvig.xml becomes #documentation/basics.plixvig.xml.
    if (char *cut = strstr(name, ".plixref.xml")) {
        *cut = 0;
        prefix = "#plixobject/";
    }
    std::string page = std::string(prefix) + name;
    // The style is the third atom and is added as a fragment, as in #plixobject/metro#style. An
    // empty symbol adds nothing.
    symbol *style = ac > 2 && atom_gettype(av + 2) == A_SYM ? atom_getsym(av + 2) : nullptr;
    if (style && style != csym_emptyname)
        page += std::string("#") + style->s_name;
    open_browser(x, s, gensym(page.c_str()), nullptr, newwindow);
}

void plix_reference(t_plix *x, symbol *s, long ac, atom *av)
{
    if (x->activewindow && zgetfn(x->activewindow, csym_reference)) {
        // A document window's "reference" is a raw call without arguments, which a typed call never reaches.
        if (object_method_typed(x->activewindow, csym_reference, ac, av, nullptr) != PLIX_ERR_NONE)
            object_method(x->activewindow, csym_reference);
        return;
    }
    open_browser(x, s, nullptr, nullptr, 0);
}

void plix_docmenu_plixvig(t_plix *x, symbol *s, long, atom *)
{
    // The selector is the page name, so one handler can serve many menu commands: a command called
    // basics opens #documentation/basics.plixvig.xml. docintro is the exception and opens the
    // browser on no page.
    symbol *page = s == psym_docintro
                       ? csym_emptyname
                       : gensym((std::string("#documentation/") + s->s_name + ".plixvig.xml").c_str());
    open_browser(x, s, page, nullptr, option_held());
}

void plix_docmenu_plixtut(t_plix *x, symbol *s, long, atom *)
{
    open_browser(x, s, gensym((std::string("#documentation/") + s->s_name + ".plixtut.xml").c_str()), nullptr,
                 option_held());
}

void plix_docmenu_testing(t_plix *x, symbol *, long, atom *)
{
    const long v = plixversion();
    char address[512];
    // Each version part is four bits: 0x512 gives version_5_1_2.html, and bits above the lowest
    // twelve are dropped. The site address ends in a slash, so the format adds none.
    snprintf_zero(address, sizeof address, "%ssupport/version_%ld_%ld_%ld.html", kSupportSite, (v >> 8) & 15,
                  (v >> 4) & 15, v & 15);
    launch(x, address);
}

void plix_supportpage(t_plix *x, symbol *, long, atom *)
{
    launch(x, kSupportSite);
}

void plix_communitypage(t_plix *x, symbol *, long, atom *)
{
    launch(x, kCommunitySite);
}

void plix_openhelp(t_plix *x, symbol *name, symbol *how)
{
    atom av[2];
    // Nulls become the empty symbol here because the deferred half reads the name's text without
    // testing the pointer.
    atom_setsym(av, name ? name : csym_emptyname);
    atom_setsym(av + 1, how ? how : csym_emptyname);
    defer_low(x, PLIX_METHOD(openhelp_deferred), nullptr, 2, av);
}

/* ---- Graphics engines ---- */

void plix_installvideoengine(t_plix *x, symbol *, long ac, atom *av)
{
    install_engine(x, psym_videoengine, ac, av);
}

void plix_installglengine(t_plix *x, symbol *, long ac, atom *av)
{
    install_engine(x, psym_glengine, ac, av);
}

void plix_glengine(t_plix *, symbol *s, long ac, atom *av)
{
    if (ac < 1)
        return;
    // Both selectors store a symbol preference; defaultglcontext has its own key and any other
    // selector writes glengine.
    preferences_setsym(s == psym_defaultglcontext ? "defaultglcontext" : "glengine", first_sym(ac, av));
}

void plix_getglengine(t_plix *, symbol *receiver)
{
    // The reply is a message to the object bound to the receiver symbol, with the engine's name as
    // its selector and no arguments. A null or unbound receiver gets nothing.
    if (receiver && receiver->s_thing)
        object_method_typed(receiver->s_thing, preferences_getsym("glengine"), 0, nullptr, nullptr);
}

void plix_defaultgen(t_plix *, symbol *, long, atom *) {}

PLIX_EXTERN_C_END
