/*
** The single inspector (singleinspector.h): its window patcher with the view selector and the inspector over one
** object, the tables of live single inspectors, kept rectangles and tabs, its notices, and its commands.
** Invariants (asserted in debug builds): the clients table maps an inspectee to its one live single inspector;
** the inspector and tab boxes are in the window patcher; the single inspector frees itself when either its window
** patcher or its inspectee goes, keeping the window's rectangle for the inspectee.
*/
#include "objects/inspector/singleinspector.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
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
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/inspector/inspectorwindow.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/tabbox.h"
#include "objects/properties/objectlist.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>

namespace singleinspector_impl {

// Null until singleinspector_initclass has registered the class; its test on this pointer makes
// every later call return at once.
plixclass *s_singleclass = nullptr;
// Stays 0 when joining fails, so si_new tries again at a later open that finds the clients table
// empty.
char s_fontclient = 0;   // the class is a font client of the font panel
// Made once and kept for the process, as the class is.
auto *s_clients = new std::map<object *, t_singleinspector *>();
// Left, top, width and height by object. keep_rect stores a rectangle only when its width and
// height are above 0.
auto *s_rectsave = new std::map<object *, std::array<double, 4>>();
// Keyed by class name, so objects of one class share the last chosen tab or category.
auto *s_tabsave = new std::map<symbol *, symbol *>();
auto *s_colwidthsave = new std::map<symbol *, t_dictionary *>();   // the dictionaries are the table's

// Equal text gives the same symbol pointer, which is why names and messages here are compared with
// == and not as strings.
symbol *sym(const char *s)
{
    return gensym(s);
}

// Makes x a client of o, so that the notices of o arrive in si_notify. The plain attach is the
// second try, for when the registering one returns null.
void attach(t_singleinspector *x, object *o)
{
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

// Accepts null, so callers can pass fields that a free notice has already cleared.
void detach(t_singleinspector *x, object *o)
{
    if (o)
        object_detach_byptr(x, o);
}

// Null once the inspectee is gone; callers then skip the tables that are keyed by class.
symbol *classname_of(t_singleinspector *x)
{
    return x->inspectee ? object_classname(x->inspectee) : nullptr;
}

// Needs both the inspectee (the key) and the view (the source), so it has to run before either
// field is cleared. A failed read or an empty size leaves the rectangle kept earlier in place.
void keep_rect(t_singleinspector *x)
{
    if (!x->inspectee || !x->windowview)
        return;
    std::array<double, 4> r = {0, 0, 0, 0};
    if (object_attr_getdouble_array(x->windowview, csym_rect, 4, r.data()) == 4 && r[2] > 0 && r[3] > 0)
        (*s_rectsave)[x->inspectee] = r;
}

// The second test matters: an instance whose window could not be made was never entered, and an
// entry that belongs to another instance must stay. Needs x->inspectee as the key, so it runs
// before that field is cleared.
void leave_table(t_singleinspector *x)
{
    auto it = s_clients->find(x->inspectee);
    if (it != s_clients->end() && it->second == x)
        s_clients->erase(it);
}

// Fits the inspector, tabs and line to the view's current width and height. Without a view or with
// an empty rectangle the boxes stay where they are.
void layout(t_singleinspector *x)
{
    if (!x->windowview)
        return;
    double r[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(x->windowview, csym_rect, 4, r) < 4 || r[2] <= 0 || r[3] <= 0)
        return;
    inspector_layout(r[2], r[3], (object *)x->inspector, x->tab, x->tabheight, x->line);
}

// The one place where a tab or category choice takes effect: it is stored here, shown by the
// inspector, and remembered for the inspectee's class so that the next window over that class
// starts with it.
void change_category(t_singleinspector *x, symbol *name)
{
    if (!name)
        return;
    x->category = name;
    if (x->inspector)
        jinspector_selectcategory(x->inspector, name);
    if (symbol *cn = classname_of(x))
        (*s_tabsave)[cn] = name;
}

// The row comes back through the pointer argument, while the method's return value is an error
// code. The row belongs to the inspector. Null without an inspector, on an error or when nothing
// is selected, so each command has to test it.
t_attreditor *selected_row(t_singleinspector *x)
{
    t_attreditor *e = nullptr;
    if (!x->inspector)
        return nullptr;
    if ((t_plixerr)(t_ptr_int)object_method(x->inspector, sym("getselected"), &e) != PLIX_ERR_NONE)
        return nullptr;
    return e;
}

// Answers 1 for "handled", which the commands also give when no row was selected and nothing was
// done.
t_plixerr done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

/* A symbol the object answers to the message, whether its method returns it or puts it in a result atom; null
** without the method or a symbol. */
symbol *answer_sym(object *o, symbol *msg)
{
    // The method's first argument type tells which way it answers, so the entry is looked up
    // before anything is called.
    messlist *m = o ? object_mess(o, msg) : nullptr;
    if (!m || !m->m_fun)
        return nullptr;
    if ((unsigned char)m->m_type[0] == A_GIMMEBACK) {
        atom rv;
        atom_setsym(&rv, csym_emptyname);
        if (object_method_typed(o, msg, 0, nullptr, &rv) != PLIX_ERR_NONE || atom_gettype(&rv) != A_SYM)
            return nullptr;
        return atom_getsym(&rv);
    }
    // The returned pointer is taken as a symbol without a check, so a method that is not
    // A_GIMMEBACK must return a symbol or null under this message.
    return (symbol *)object_method(o, msg);
}

/* ---- Fonts ---- */

/* The inspectee's font attributes: name, size and face, each null when it names none. 0 without any. */
long fontattrs(t_singleinspector *x, symbol **name, symbol **size, symbol **face)
{
    *name = *size = *face = nullptr;
    if (!x->inspectee || !zgetfn(x->inspectee, sym("inspector_fontattr")))
        return 0;
    // The method writes through the three pointers. Those it leaves alone stay null, and callers
    // skip that part of the font.
    object_method(x->inspectee, sym("inspector_fontattr"), name, size, face);
    return *name || *size || *face ? 1 : 0;
}

// Copies the inspectee's font into x and passes it to the font panel. With changed null (a new
// window) everything is refreshed and the result is 0; with an attribute name the result is 1 if
// it concerned the font, otherwise 0 and nothing is touched.
long fontupdate(t_singleinspector *x, symbol *changed)
{
    symbol *n = nullptr, *sz = nullptr, *f = nullptr;
    fontattrs(x, &n, &sz, &f);
    // A change counts under the inspectee's own attribute names or under the three common ones.
    if (changed && changed != n && changed != sz && changed != f && changed != csym_fontname &&
        changed != csym_fontsize && changed != csym_fontface)
        return 0;
    // An empty name keeps the font already in x. An inspectee without font attributes therefore
    // leaves the values from si_new: the system font, 12, face 0.
    if (n)
        if (symbol *v = object_attr_getsym(x->inspectee, n); v && v != csym_emptyname)
            x->fontname = v;
    if (sz)
        x->fontsize = object_attr_getfloat(x->inspectee, sz);
    if (f)
        x->fontface = object_attr_getlong(x->inspectee, f);
    g_jinspector_seams.fontclient_setfontinfo((object *)x, x->fontname, x->fontface, x->fontsize);
    return changed ? 1 : 0;
}

/* The font panel set the window's font: the inspectee takes what it names. */
void m_fontinfochanged(t_singleinspector *x)
{
    symbol *n = nullptr, *sz = nullptr, *f = nullptr;
    if (!fontattrs(x, &n, &sz, &f))
        return;
    // All three values are read before the first one is set. Setting the name can bring an
    // attribute notice back to si_notify, where fontupdate overwrites x's fields from the
    // inspectee: with 18 chosen in the panel and 12 in the inspectee, x->fontsize would be 12
    // again by the time the size is set.
    symbol *name = object_attr_getsym(x, csym_fontname);
    const double size = object_attr_getfloat(x, csym_fontsize);
    const long face = object_attr_getlong(x, csym_fontface);
    if (n && name && name != csym_emptyname)
        object_attr_setsym(x->inspectee, n, name);
    // A size of 0 means none was given and is skipped, whereas a face of 0 is a value like the
    // others and is written.
    if (sz && size != 0)
        object_attr_setfloat(x->inspectee, sz, size);
    if (f)
        object_attr_setlong(x->inspectee, f, face);
}

/* ---- Notices ---- */

void *si_notify(t_singleinspector *x, symbol *, symbol *msg, void *sender, void *data)
{
    // The tables and fields have no lock, so notices must arrive on the main thread.
    assert(systhread_ismainthread());
    if (!sender || !msg)
        return nullptr;
    // Stays null for anything but an attribute change with its attribute attached, so the name
    // tests below then fail by themselves.
    symbol *name = msg == csym_attr_modified && data ? attr_getname((t_attr *)data) : nullptr;
    if (msg == csym_free) {
        // A box that is freed by itself only clears its field; the window stays open, and the
        // other functions test for null.
        if (sender == (void *)x->inspector) {
            x->inspector = nullptr;
        } else if (sender == (void *)x->tab) {
            x->tab = nullptr;
        } else if (sender == (void *)x->line) {
            x->line = nullptr;
        } else if (sender == (void *)x->windowview) {
            // The rectangle is read now because the field is about to be cleared, after which
            // keep_rect does nothing.
            keep_rect(x);
            x->windowview = nullptr;
        } else if (sender == (void *)x->inspector_patcher) {
            // The patcher is going and takes its boxes along. x is freed at the end of this
            // branch, so it first stops listening to them; otherwise their own free notices would
            // reach freed memory.
            detach(x, (object *)x->inspector_patcher);
            detach(x, x->tab);
            detach(x, (object *)x->inspector);
            keep_rect(x);
            // The patcher frees its view after this notice: the view must not ask its owner, freed here first.
            if (x->windowview) {
                detach(x, x->windowview);
                object_attr_setobj(x->windowview, csym_owner, nullptr);
            }
            // Cleared before object_free so that si_free does not free the patcher a second time.
            // The inspectee stays set, as si_free needs it to leave the table and to detach.
            x->inspector_patcher = nullptr;
            x->tab = x->line = nullptr;
            x->inspector = nullptr;
            x->windowview = nullptr;
            object_free(x);
        } else if (sender == (void *)x->inspectee) {
            // The order counts: the rectangle and the table entry are both found through
            // x->inspectee, so they are dealt with before it is cleared. inspector_patcher is left
            // set, which makes si_free close the window.
            keep_rect(x);
            detach(x, x->inspectee);
            leave_table(x);
            x->inspectee = nullptr;
            object_free(x);   // its window patcher goes with it
        }
        return nullptr;
    }
    if (sender == (void *)x->tab) {
        // While si_new sets the first tab it raises settingtab and calls change_category itself,
        // so the notice caused by that is ignored here.
        if (name == sym("activetab") && !x->settingtab)
            change_category(x, tabbox_activename(x->tab));
    } else if (sender == (void *)x->inspectee) {
        // Runs for each changed attribute; fontupdate drops those that are not about the font.
        if (name)
            fontupdate(x, name);
        if (name && x->inspector) {
            t_attreditor *e = jinspector_editor(x->inspector, name);
            // A row hidden by the view or the search is not in the data view, so there is nothing
            // to redraw for it.
            if (e && e->shown && x->inspector->dv)
                jdataview_redrawrow(x->inspector->dv, e);
        }
    } else if (sender == (void *)x->windowview) {
        if (name == csym_rect)
            layout(x);
    } else if (sender == (void *)x->inspector) {
        // Several enablers depend on the selected row, so the window has to update its commands
        // when the selection changes.
        if ((msg == sym("selectedrow") || msg == sym("unselected")) && x->windowview)
            object_method(x->windowview, sym("commandupdate"));
    }
    return nullptr;
}

/* ---- Commands ---- */

/* Sends the inspectee the message with its arguments and a result atom that keeps the value it was given until
** the inspectee sets it (the typed call would clear it first): the value tells the inspectee something (the
** selected row's attribute name). Nothing without such a method. */
void ask(t_singleinspector *x, symbol *s, long ac, atom *av, atom *result)
{
    messlist *m = x->inspectee ? object_mess(x->inspectee, s) : nullptr;
    if (!m || !m->m_fun)
        return;
    // Calls the method directly with the caller's atom, so a preset value arrives intact. The cast
    // must match the signature of an A_GIMMEBACK method: object, message, count, atoms, result.
    if ((unsigned char)m->m_type[0] == A_GIMMEBACK)
        ((t_plixerr(*)(void *, symbol *, long, atom *, atom *))(void *)m->m_fun)(x->inspectee, s, ac, av, result);
    else
        object_method_typed(x->inspectee, s, ac, av, result);
}

// The inspectee makes the attribute and answers its name. The long 0 put in beforehand stands for
// "none added": unless a symbol comes back, the inspector is not told to add a row.
t_plixerr cmd_addattr(t_singleinspector *x, symbol *, long ac, atom *av, atom *rv)
{
    atom result;
    atom_setlong(&result, 0);
    ask(x, sym("addattr"), ac, av, &result);
    if (atom_gettype(&result) == A_SYM && x->inspector)
        object_method(x->inspector, sym("attr_added"), atom_getsym(&result));
    return done(rv);
}

// Asks the inspectee a yes or no question with up to two symbols. An inspectee without the method
// counts as no, and any nonzero answer becomes 1.
long ask_enable(t_singleinspector *x, const char *question, symbol *a, symbol *b)
{
    if (!x->inspectee || !zgetfn(x->inspectee, sym(question)))
        return 0;
    return (long)(t_ptr_int)object_method(x->inspectee, sym(question), a, b) ? 1 : 0;
}

long en_addattr(t_singleinspector *x, symbol *)
{
    return ask_enable(x, "addattr_enable", nullptr, nullptr);
}

t_plixerr cmd_removeattr(t_singleinspector *x, symbol *, long, atom *, atom *rv)
{
    t_attreditor *e = selected_row(x);
    if (!e || !x->inspectee)
        return done(rv);
    // Name taken out first: the row is not used again once the inspectee has been asked to remove
    // its attribute.
    symbol *name = e->name;
    atom a, result;
    atom_setsym(&a, name);
    atom_setlong(&result, 0);
    ask(x, sym("removeattr"), 1, &a, &result);
    // The row goes only if the inspectee answers a nonzero long; a refusal, or no such method,
    // leaves the preset 0 and the row stays.
    if (atom_gettype(&result) == A_LONG && atom_getlong(&result) && x->inspector)
        object_method(x->inspector, sym("attr_deleted"), name);
    return done(rv);
}

long en_removeattr(t_singleinspector *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e ? ask_enable(x, "removeattr_enable", e->name, nullptr) : 0;
}

// Shared by several commands: s, the command's own name, becomes the message. With the row
// "bgcolor" selected, "loadskin" reaches the inspectee as loadskin with "bgcolor" in the result
// atom; without a selection the atom holds the empty symbol. The answer is not used.
t_plixerr cmd_forward(t_singleinspector *x, symbol *s, long ac, atom *av, atom *rv)
{
    t_attreditor *e = selected_row(x);
    atom result;
    atom_setsym(&result, e ? e->name : csym_emptyname);
    ask(x, s, ac, av, &result);
    return done(rv);
}

long en_forward(t_singleinspector *x, symbol *s)
{
    // Enabled without asking the inspectee. For the other forwarded commands it decides, given the
    // command's name and the selected attribute's, or null without a selection.
    if (s == sym("savecolors"))
        return 1;
    t_attreditor *e = selected_row(x);
    return ask_enable(x, "command_enable", s, e ? e->name : nullptr);
}

t_plixerr cmd_copyattribute(t_singleinspector *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_copy(x->inspector, e);
    return done(rv);
}

long en_copyattribute(t_singleinspector *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e && e->revertcount ? 1 : 0;
}

// The first object of the row's list speaks for the whole list. False for no row, no list or an
// empty list.
bool settable(t_attreditor *e)
{
    object *o = e && e->list ? objectlist_getfirst(e->list) : nullptr;
    return o && object_attr_usercanset(o, e->name);
}

t_plixerr cmd_revert(t_singleinspector *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_revert(x->inspector, e);
    return done(rv);
}

long en_revert(t_singleinspector *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    // Needs a stored earlier value, a settable attribute and a nonzero answer from the row's
    // "changed" method, which is asked last.
    return e && e->revertcount && settable(e) && object_method(e, sym("changed")) ? 1 : 0;
}

t_plixerr cmd_setdefault(t_singleinspector *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_default(x->inspector, e);
    return done(rv);
}

long en_setdefault(t_singleinspector *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    // classdefault is the row's own flag; the attribute must also be one the user can set.
    return e && e->classdefault && settable(e) ? 1 : 0;
}

t_plixerr cmd_setnameddefault(t_singleinspector *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_settonamedvalue(x->inspector, e);
    return done(rv);
}

long en_setnameddefault(t_singleinspector *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    // Enabled while a value in the list deviates from the named default, so the command is off
    // when it would change nothing.
    return e && settable(e) && objectlist_attr_hasnameddefault_deviating(e->list, e->name) ? 1 : 0;
}

// Undo and redo go to a view of the inspected patcher, so they exist only when the inspectee is
// itself a patcher. Null for other objects and for a patcher without a view.
object *patcher_view(t_singleinspector *x)
{
    if (!x->inspectee || object_classname(x->inspectee) != csym_jpatcher)
        return nullptr;
    return jpatcher_get_firstview((t_jpatcher *)x->inspectee);
}

t_plixerr cmd_undoredo(t_singleinspector *x, symbol *s, long ac, atom *av, atom *rv)
{
    object *view = patcher_view(x);
    if (!view) {
        // -1 together with the error tells the caller that nobody here took the command, unlike
        // the 1 that done gives.
        if (rv)
            atom_setlong(rv, -1);
        return PLIX_ERR_GENERIC;
    }
    return object_method_typed(view, s, ac, av, rv);
}

// Three answers: -1 when there is no view that could be asked, otherwise 1 or 0 from the view's
// own state. The view's "answered" flag is received but not passed on.
long en_undoredo(t_singleinspector *x, symbol *s)
{
    object *view = patcher_view(x);
    if (!view || !zgetfn(view, csym_updatecommand))
        return -1;
    t_atom_long answered = 0;
    return (long)(t_ptr_int)object_method(view, csym_updatecommand, s, &answered) > 0 ? 1 : 0;
}

// Toggles the attribute-name column and stores the new state for inspectors made later. For
// example, a visible column gives on = 0: it is hidden, and g_jinspector_showattrs becomes 0.
// Nothing happens while canshowattrs is 0, as it is after si_new.
t_plixerr cmd_showattrs(t_singleinspector *x, symbol *, long, atom *, atom *rv)
{
    t_jcolumn *c = x->canshowattrs && x->inspector && x->inspector->dv
                       ? jdataview_getnamedcolumn(x->inspector->dv, sym("attrname"))
                       : nullptr;
    if (c) {
        const long on = jcolumn_getvisible(c) ? 0 : 1;
        jcolumn_setvisible(c, on);
        g_jinspector_showattrs = (char)on;
    }
    return done(rv);
}

long en_showattrs(t_singleinspector *x, symbol *)
{
    return x->canshowattrs && x->inspector ? 1 : 0;
}

/* ---- Messages ---- */

void *m_updatecommand(t_singleinspector *x, symbol *command, t_atom_long *answered)
{
    // For a command this class does not have, *answered stays untouched; that lets the caller tell
    // "not mine" from "mine but disabled", which both return 0.
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)object_commandenabled(x, command);
}

// Called as the window's view goes out of sight: keeps the column widths for the class, which
// si_new gives to the next inspector over it, and tells the data view that this view is leaving.
void m_patcherview_invis(t_singleinspector *x)
{
    symbol *cn = classname_of(x);
    if (t_dictionary *d = cn ? inspector_columnwidths(x->inspector) : nullptr) {
        // A reference into the map, so the assignment below replaces the entry itself. The older
        // dictionary is freed first because the table owns it; a new entry starts as null.
        t_dictionary *&kept = (*s_colwidthsave)[cn];
        if (kept)
            object_free(kept);
        kept = d;
    }
    if (x->inspector && x->inspector->dv && x->windowview)
        jdataview_obscuring(x->inspector->dv, x->windowview);
}

// The inspectee's own name for the common tab, else "Color", which goes with the colour filter
// that the next method falls back on. An inspectee that answers one of the two should answer both,
// or name and contents disagree.
symbol *m_getcommontabname(t_singleinspector *x)
{
    if (symbol *s = answer_sym(x->inspectee, sym("inspector_getcommontabname")))
        return s;
    return gensym_tr("Color");
}

// The result is a function pointer carried as void *, and has to have the signature of
// jinspector_filterfn.
void *m_getcommontabfiltermethod(t_singleinspector *x)
{
    if (x->inspectee && zgetfn(x->inspectee, sym("inspector_getcommontabfiltermethod")))
        if (void *f = object_method(x->inspectee, sym("inspector_getcommontabfiltermethod")))
            return f;
    return (void *)singleinspector_color_filter;
}

// The single inspector is its own font view, since it holds the fontname, fontsize and fontface
// that the panel shows and sets.
object *m_getfontview(t_singleinspector *x)
{
    return (object *)x;
}

void m_updatelookandfeel(t_singleinspector *x)
{
    if (x->tab)
        object_attr_setsym(x->tab, sym("fontname"), systemfontsym());
}

/* ---- Life ---- */

/* The window's rectangle: the one kept for the inspectee, else its own answer, 0s becoming the defaults. */
void window_rect(object *inspectee, double *r)
{
    // A kept rectangle is used as it is, without the limits and defaults below.
    auto it = s_rectsave->find(inspectee);
    if (it != s_rectsave->end()) {
        for (int i = 0; i < 4; i++)
            r[i] = it->second[(size_t)i];
        return;
    }
    for (int i = 0; i < 4; i++)
        r[i] = 0;
    // Objects answer in one of two forms: the whole rectangle into the first pointer, or the width and the
    // height into two. A height in the second pointer tells the second form.
    double height = 0;
    // Both pointers are passed in either case, since the form is not known until the method has
    // answered.
    if (zgetfn(inspectee, sym("inspector_rect")))
        object_method(inspectee, sym("inspector_rect"), r, &height);
    // An answer of 250 and 500 arrives as r = {250, 0, 0, 0} and height = 500. It becomes {0, 0,
    // 250, 500}, and with the defaults below {100, 100, 250, 500}.
    if (height != 0) {
        r[2] = r[0];
        r[3] = height;
        r[0] = r[1] = 0;
    }
    for (int i = 0; i < 4; i++)
        if (!std::isfinite(r[i]) || std::fabs(r[i]) > 1e6 || (i >= 2 && r[i] < 0))
            r[i] = 0;   // no place a window can have: the default's
    // Filled in one number at a time, so a left or top of exactly 0 also becomes 100.
    const double fallback[4] = {100, 100, 300, 400};
    for (int i = 0; i < 4; i++)
        if (r[i] == 0)
            r[i] = fallback[i];
}

// Used for a new window and to bring back an existing one. The view is asked for after the patcher
// is made visible, and a view other than the known one takes its place, with x as owner and
// client. The owner is cleared again in si_notify when the patcher goes first.
void show(t_singleinspector *x)
{
    object_method(x->inspector_patcher, csym_vis);
    object *view = jpatcher_get_firstview(x->inspector_patcher);
    if (view && view != x->windowview) {
        detach(x, x->windowview);
        x->windowview = view;
        object_attr_setobj(view, csym_owner, (object *)x);
        attach(x, view);
    }
}

void *si_new(symbol *, long ac, atom *av)
{
    // The first argument has to be an object with a live header; anything else makes the creation
    // fail with null.
    object *inspectee = ac > 0 && av && atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr;
    if (!inspectee || inspectee->o_magic != OB_MAGIC)
        return nullptr;
    // 1, 2.
    jinspector_initclass();
    // A second open over the same object returns the existing instance with its window shown
    // again, which keeps the table at one instance per inspectee.
    auto found = s_clients->find(inspectee);
    if (found != s_clients->end()) {
        t_singleinspector *x = found->second;
        if (x->inspector_patcher)
            show(x);
        return x;
    }
    // 3. The font panel's part lives in the windows above: the class joins it once they are there, while no
    // instance lives (a class given methods reallocates its method list, which every instance points at).
    if (!s_fontclient && s_clients->empty())
        s_fontclient = g_jinspector_seams.fontclient_initclass(s_singleclass) ? 1 : 0;
    auto *x = (t_singleinspector *)object_alloc(s_singleclass);
    if (!x)
        return nullptr;
    // The font values are what the panel shows for an inspectee without font attributes;
    // fontupdate replaces those the inspectee does name.
    x->inspectee = inspectee;
    x->tabheight = 30;
    x->canshowattrs = 0;
    x->category = csym_emptyname;
    x->fontname = systemfontsym();
    x->fontsize = 12;
    x->fontface = 0;
    attach(x, inspectee);
    // 4, 5, 6.
    double r[4];
    window_rect(inspectee, r);
    symbol *toolbar = answer_sym(inspectee, sym("inspector_toolbarid"));
    x->inspector_patcher = inspector_makepatcher((object *)x, r, toolbar ? toolbar : csym_emptyname);
    if (!x->inspector_patcher) {
        // With the inspectee cleared and no patcher set, si_free has nothing left to undo; x is
        // not in the clients table yet.
        detach(x, inspectee);
        x->inspectee = nullptr;
        object_free(x);
        return nullptr;
    }
    // 7.
    char text[512];
    // The inspector fills the window below the tab strip. For a 300 by 400 window and a tab height
    // of 30 the rectangle is 0, 30, 300, 370. The name column starts hidden, in step with
    // canshowattrs 0.
    std::snprintf(text, sizeof(text), "@patching_rect 0. %.6f %.6f %.6f @fontname %s @fontsize 14. @attrvisible 0",
                  x->tabheight, r[2], r[3] - x->tabheight, systemfontname());
    // boxtarget is 0 and others is 1, so inspectees that are not boxes, such as a patcher, are
    // accepted too.
    x->inspector = jinspector_make_text(x->inspector_patcher, 1, &inspectee, 0, 1, text);
    if (x->inspector) {
        t_jinspector *insp = x->inspector;
        // The two colours follow the theme through these links, and the data view takes them for
        // its two row colours.
        jcolor_linkcolor((object *)insp, sym("inspector_background"), sym("frgba"));
        jcolor_linkcolor((object *)insp, sym("refbar_stripe2"), sym("brgba"));
        if (insp->dv) {
            jdataview_setrowcolor1(insp->dv, &insp->brgba);
            jdataview_setrowcolor2(insp->dv, &insp->frgba);
            jdataview_setautosizebottom(insp->dv, 1);
        }
        // As controller, x supplies the common tab's name and filter; as listener, it is told
        // after direct value changes.
        insp->controller = (object *)x;
        insp->listener = (object *)x;
        object_attr_setsym(insp, sym("varname"), sym("insp"));
        attach(x, (object *)insp);
        // 8.
        if (zgetfn(inspectee, sym("inspector_editor")))
            object_method(inspectee, sym("inspector_editor"), insp);
        // 9.
        if (symbol *cls = answer_sym(inspectee, sym("inspector_clueclass")); cls && cls != csym_emptyname) {
            insp->clueclass = cls;
            insp->cluelookupattr = 1;
        }
    } else {
        // Not fatal: the window still opens with its tabs, and x->inspector stays null.
        object_error((object *)x, "could not make inspector");
    }
    // 10.
    x->tab = inspector_maketab((object *)x, x->inspector_patcher, &x->line, nullptr, x->tabheight);
    if (x->tab) {
        attach(x, x->tab);
        if (x->inspector)
            object_method(x->tab, sym("setdragcallback"), (void *)jinspector_tabdrag, x->inspector);
        symbol *kept = singleinspector_keptab(object_classname(inspectee));
        // Held at 1 around the message so that the tab's notice does not run change_category; the
        // call below does it once, with the name that is finally right.
        x->settingtab = 1;
        atom a;
        if (kept)
            atom_setsym(&a, kept);
        else
            atom_setlong(&a, 3);
        object_method_typed(x->tab, kept ? csym_symbol : csym_int, 1, &a, nullptr);
        x->settingtab = 0;
        // A kept category that is no tab stays the category shown.
        symbol *shown = kept && tabbox_activename(x->tab) != kept ? kept : tabbox_activename(x->tab);
        change_category(x, shown);
    } else if (x->inspector) {
        jinspector_selectview(x->inspector, 3);
    }
    // 11.
    if (symbol *title = answer_sym(inspectee, sym("inspector_title")))
        object_attr_setsym(x->inspector_patcher, sym("title"), title);
    // 12, 13.
    auto widths = s_colwidthsave->find(object_classname(inspectee));
    if (widths != s_colwidthsave->end())
        inspector_setcolumnwidths(x->inspector, widths->second);
    // show comes first because it sets windowview, without which layout returns at once.
    // fontupdate with null then gives the panel the starting font.
    show(x);
    layout(x);
    fontupdate(x, nullptr);
    (*s_clients)[inspectee] = x;
    return x;
}

// Reached from a failed si_new, from either free notice in si_notify, or from a direct free. The
// table entry goes first, while the inspectee is still there as its key.
void si_free(t_singleinspector *x)
{
    leave_table(x);
    detach(x, x->tab);
    detach(x, (object *)x->inspector);
    detach(x, x->windowview);
    if (x->inspectee) {
        detach(x, x->inspectee);
        x->inspectee = nullptr;
    }
    // Set only when the patcher has not gone already. The fields are cleared and x detached before
    // the patcher is freed; otherwise its free notice would come back to si_notify and free x
    // again.
    if (t_jpatcher *p = x->inspector_patcher) {
        x->inspector_patcher = nullptr;
        x->tab = x->line = nullptr;
        x->inspector = nullptr;
        x->windowview = nullptr;
        detach(x, (object *)p);
        object_free(p);
    }
}


extern "C" {

// The common tab's test when the inspectee has none: rows whose attribute is edited as an rgba
// colour, judged by the first object of the list.
long singleinspector_color_filter(t_jinspector *, t_attreditor *e)
{
    object *o = e && e->list ? objectlist_getfirst(e->list) : nullptr;
    return o && object_attr_geteditortype(o, e->name) == gensym("rgba") ? 1 : 0;
}

void singleinspector_initclass(void)
{
    // The class is made once per process; repeated calls are expected, as each open makes one.
    if (s_singleclass)
        return;
    jinspector_initclass();
    tabbox_initclass();
    plixclass *c = class_new("singleinspector", PLIX_METHOD(si_new), PLIX_METHOD(si_free),
                             (long)sizeof(t_singleinspector), nullptr, A_GIMME, 0);
    // Each command is paired with its enabler. The forwarded ones share one pair of functions,
    // which tell them apart by the command symbol, so a new one of that kind needs just a line
    // here.
    const struct {
        const char *name;
        method command, enabler;
    } commands[] = {
        {"addattr_single", PLIX_METHOD(cmd_addattr), PLIX_METHOD(en_addattr)},
        {"removeattr_single", PLIX_METHOD(cmd_removeattr), PLIX_METHOD(en_removeattr)},
        {"loadskin", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"saveskin", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"loadcolorfile", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"savecolors", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"listpaths", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"defaultdefaults", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"showprefsfolder", PLIX_METHOD(cmd_forward), PLIX_METHOD(en_forward)},
        {"copyattribute", PLIX_METHOD(cmd_copyattribute), PLIX_METHOD(en_copyattribute)},
        {"revert", PLIX_METHOD(cmd_revert), PLIX_METHOD(en_revert)},
        {"setdefault", PLIX_METHOD(cmd_setdefault), PLIX_METHOD(en_setdefault)},
        {"setnameddefault", PLIX_METHOD(cmd_setnameddefault), PLIX_METHOD(en_setnameddefault)},
        {"undo", PLIX_METHOD(cmd_undoredo), PLIX_METHOD(en_undoredo)},
        {"redo", PLIX_METHOD(cmd_undoredo), PLIX_METHOD(en_undoredo)},
        {"showattrs", PLIX_METHOD(cmd_showattrs), PLIX_METHOD(en_showattrs)},
    };
    // object_getcommand and object_commandenabled, used in m_updatecommand, find the commands
    // registered here.
    for (const auto &k : commands)
        class_addcommand(c, k.command, k.enabler, nullptr, k.name);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", PLIX_METHOD(si_notify)},
        {"updatecommand", PLIX_METHOD(m_updatecommand)},
        {"patcherview_invis", PLIX_METHOD(m_patcherview_invis)},
        {"getcommontabname", PLIX_METHOD(m_getcommontabname)},
        {"getcommontabfiltermethod", PLIX_METHOD(m_getcommontabfiltermethod)},
        {"getfontview", PLIX_METHOD(m_getfontview)},
        {"updatelookandfeel", PLIX_METHOD(m_updatelookandfeel)},
        {"fontinfochanged", PLIX_METHOD(m_fontinfochanged)},
    };
    // A_CANT because these are called from C with pointer arguments or results, not sent as typed
    // messages.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, A_CANT, 0);
    // Cannot be set from outside: the clients table is keyed by this pointer, and a changed one
    // would leave the entry under the old object.
    class_addattr(c, attr_offset_new("inspectee", csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET, nullptr, nullptr,
                                     (long)offsetof(t_singleinspector, inspectee)));
    class_addattr(c, attr_offset_new("inspector_patcher", csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET, nullptr,
                                     nullptr, (long)offsetof(t_singleinspector, inspector_patcher)));
    // Settable, and 0 after si_new, so whoever opens the window has to set it before "showattrs"
    // works.
    class_addattr(c, attr_offset_new("canshowattrs", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_singleinspector, canshowattrs)));
    // The window's font, which the font panel shows and sets (its other client attributes come with the panel).
    class_addattr(c, attr_offset_new("fontname", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(t_singleinspector, fontname)));
    // Offset attributes read and write the struct directly, so each type given here must match the
    // field's type.
    class_addattr(c, attr_offset_new("fontsize", csym_float64, 0, nullptr, nullptr,
                                     (long)offsetof(t_singleinspector, fontsize)));
    class_addattr(c, attr_offset_new("fontface", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_singleinspector, fontface)));
    class_register(csym_nobox, c);
    // Set last, after registration, so a non-null pointer means the class is complete.
    s_singleclass = c;
}

// Opens a window over the object, or shows the one it already has and returns that. Null for a
// null object, one without a live header, or a window that could not be made.
t_singleinspector *singleinspector_open(object *inspectee)
{
    singleinspector_initclass();
    if (!inspectee)
        return nullptr;
    atom a;
    atom_setobj(&a, inspectee);
    return (t_singleinspector *)object_new_typed(csym_nobox, gensym("singleinspector"), 1, &a);
}

// Only looks up; it neither opens nor shows a window. Null when the object has no live single
// inspector.
t_singleinspector *singleinspector_find(object *inspectee)
{
    auto it = s_clients->find(inspectee);
    return it == s_clients->end() ? nullptr : it->second;
}

// rect must have room for four doubles. It is written only when the result is 1.
long singleinspector_keptrect(object *inspectee, double *rect)
{
    auto it = s_rectsave->find(inspectee);
    if (it == s_rectsave->end())
        return 0;
    for (int i = 0; i < 4; i++)
        rect[i] = it->second[(size_t)i];
    return 1;
}

long singleinspector_fontupdate(t_singleinspector *x, symbol *changed)
{
    return x ? fontupdate(x, changed) : 0;
}

symbol *singleinspector_keptab(symbol *classname)
{
    // A null class name goes straight to the end of the table, and so gives null like a class for
    // which nothing was kept.
    auto it = classname ? s_tabsave->find(classname) : s_tabsave->end();
    return it == s_tabsave->end() ? nullptr : it->second;
}

} // extern "C"

} // namespace singleinspector_impl
