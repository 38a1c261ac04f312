/*
** The snapshot window (snapshotwindow.h). Invariants: w_patcher is the window patcher while it lives and null
** after its free notice (then the window frees itself, once); w_freeing is set while the window frees its
** patcher, so that the patcher's notice never frees the window a second time; every object the window
** attached to is detached before it goes or forgotten on its notice; the list view's reference object is the
** window's snapshot object, set only through show_object.
*/
#include "ui/windows/snapshots/snapshotwindow.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"
#include "ui/windows/snapshots/snapshotlistview.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// Runs the window or sidebar around a snapshot list: it chooses which object's snapshots to show
// and turns list commands into messages to that object. In a sidebar, activation of the holder
// window picks a view to follow, that view's selection picks the object, and show_object hands it
// to the list box. Commands read the selected row, message the object, then give the list its
// object again so the rows match. Notices from attached objects drive the rest through sw_notify,
// which also forgets objects as they are freed. The class must be registered before a window is
// made, on the main thread.
char g_snapshotwindow_showpatchersnapshots = 1;

namespace snapshot_window {
namespace {

constexpr int k_undovariant = 772;

// The fields must start out null: show_object and the failure path of sw_new_method read them
// before anything has set them. Pointers to other objects are borrowed, apart from the patcher,
// and are cleared when the object's free notice arrives.
typedef struct _snapshotwindow {
    object w_ob;
    void *w_obex;
    t_jpatcher *w_patcher;   /* the window patcher, owned */
    object *w_view;          /* attribute "patcherview" */
    // Lives inside w_patcher and goes with it, so it is cleared wherever the patcher is freed or
    // reported free.
    object *w_listview;      /* the list view box */
    object *w_host;          /* the sidebar's owner view; null for a window of its own */
    // Compared by address in sw_follow_window and never called through, so it is neither attached
    // nor detached.
    object *w_holder;        /* what the host answered to "getholder" */
    // Stays null for a window without a host, because sw_follow_window and the constructor set it
    // for a hosted one alone. Whatever goes through controller() is then unavailable, undo and
    // redo included.
    object *w_activeview;    /* the view whose selection is followed */
    object *w_app;
    object *w_snapshotobject;
    // Read by sw_notify when the patcher reports its end; see sw_free_method, which sets it.
    char w_freeing;
    char w_title[256];
} t_snapshotwindow;

// Null until registration has finished, and until then window_of answers null for every object.
plixclass *s_class = nullptr;

// The cast is made after the class has been compared, so null or an object of another class gives
// null and the public accessors can take any live object.
t_snapshotwindow *window_of(object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_snapshotwindow *>(o) : nullptr;
}

object *app_object()
{
    return csym_plix ? static_cast<object *>(csym_plix->s_thing) : nullptr;
}

// Tries to register and attach in one step and falls back to a plain attachment when that answers
// null. A null object is ignored, so callers can pass optional ones.
void attach(t_snapshotwindow *x, object *o)
{
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

// Takes the pointer by reference and clears it, so a field passed here cannot be used after the
// attachment is gone. A caller that still needs the object must copy the pointer first, as
// makepatcherview does with the old view.
void detach(t_snapshotwindow *x, object *&o)
{
    if (o)
        object_detach_byptr(x, o);
    o = nullptr;
}

// Lets go of the view without freeing it. The owner is cleared first, while w_view is still set,
// and only if it is still this window, so an owner that someone else has put there stays.
void sw_release_view(t_snapshotwindow *x)
{
    if (x->w_view && object_attr_getobj(x->w_view, csym_owner) == &x->w_ob)
        object_attr_setobj(x->w_view, csym_owner, nullptr);
    detach(x, x->w_view);
}

// Rows count from 0. With no list box the answer is -1, the same as for no selection, so one test
// for n >= 0 covers both.
long selected(t_snapshotwindow *x)
{
    return x->w_listview ? (long)object_attr_getlong(x->w_listview, gensym("selectedsnapshot")) : -1;
}

// Answers 0 for a null object and for one that lacks the message, so a caller cannot tell these
// from a real 0.
long ask_long(object *o, const char *msg)
{
    return o && zgetfn(o, gensym(msg)) ? (long)(t_ptr_int)object_method(o, gensym(msg)) : 0;
}

// Does not test the object, so callers check it first, here through en_position.
void send_long(object *o, const char *msg, long n)
{
    atom a;
    atom_setlong(&a, n);
    object_method_typed(o, gensym(msg), 1, &a, nullptr);
}

/* Runs f in the owner's UI event context, inside which the list's edits are undoable. */
template <typename F> void in_ui_context(t_snapshotwindow *x, F f)
{
    eventcontext_begin(EVENTCONTEXT_KIND_UI, k_undovariant, (t_ptr_int)x->w_snapshotobject, nullptr);
    f();
    eventcontext_end();
}

/* The editing controller of the followed view's patcher, or null. */
object *controller(t_snapshotwindow *x)
{
    object *v = x->w_activeview;
    t_jpatcher *p = v ? (t_jpatcher *)object_attr_getobj(v, csym_patcher) : nullptr;
    return p ? jpatcher_get_controller(p) : nullptr;
}

/* The box fills the view. */
void fit(t_snapshotwindow *x)
{
    if (!x->w_view || !x->w_listview)
        return;
    // The zeros stand if the attribute cannot be read. The view's position is dropped and its size
    // kept: a view rect of 20, 30, 250, 600 puts the box at 0, 0, 250, 600.
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->w_view, csym_rect, 4, r);
    const t_rect to{0, 0, r[2], r[3]};
    jbox_set_rect_for_view((t_jbox *)x->w_listview, x->w_view, &to);
}

// Builds the title from w_snapshotobject, so that must be updated before the call. A patcher gives
// "patcher snapshots" before translation; another object gives its help name, or its class name if
// it has none.
void sw_set_title(t_snapshotwindow *x)
{
    object *o = x->w_snapshotobject;
    if (!o)
        std::snprintf(x->w_title, sizeof x->w_title, "%s", str_tr("snapshots"));
    else {
        std::string name;
        if (object_classname(o) == csym_jpatcher)
            name = "patcher";
        else {
            char help[512] = "";
            if (zgetfn(o, csym_helpname))
                object_method(o, csym_helpname, help);
            // Ends the text inside the buffer even if the object filled it to the last byte,
            // before it is read as a string.
            help[sizeof help - 1] = 0;
            name = help[0] ? help : object_classname(o)->s_name;
        }
        sprintf_tr(x->w_title, sizeof x->w_title, "%s snapshots", name.c_str());
    }
    if (x->w_patcher)
        object_attr_setsym(x->w_patcher, csym_title, gensym(x->w_title));
}

// The attachments change only when the object does, but the list box is given its object every
// time, since that is what makes it read the snapshots again. A null object is valid and leaves
// the list without one.
void show_object(t_snapshotwindow *x, object *o)
{
    assert(o != &x->w_ob);
    assert(!x->w_listview || !x->w_patcher || object_classname(x->w_listview) == gensym("snapshotlistview"));
    if (o != x->w_snapshotobject) {
        detach(x, x->w_snapshotobject);
        x->w_snapshotobject = o;
        attach(x, o);
    }
    if (x->w_listview)
        object_attr_setobj(x->w_listview, gensym("refobject"), o);
    sw_set_title(x);
    // Tells whoever is attached to this window that the autosave state may differ, as it belongs
    // to the object just shown.
    object_notify(x, gensym("updateautosavesnapshotstate"), nullptr);
}

// Asks the object itself and not just whether it knows the message, and reduces the answer to 1 or
// 0.
long cansnapshot(object *o)
{
    return o && zgetfn(o, gensym("cansnapshot")) && object_method(o, gensym("cansnapshot")) ? 1 : 0;
}

// Decides what a sidebar shows. One selected box gives its object if that can snapshot, no
// selection gives the patcher when the global switch is on, and anything else gives null: with
// three boxes selected the list is emptied. Without a view it does nothing.
void sw_check_selection(t_snapshotwindow *x)
{
    if (!x->w_view)
        return;
    // A window of its own follows no view: it keeps the object it was made with (or has lost), and a check
    // only refreshes the list.
    if (!x->w_host) {
        if (x->w_listview)
            object_attr_setobj(x->w_listview, gensym("refobject"), x->w_snapshotobject);
        fit(x);
        return;
    }
    object *found = nullptr;
    if (x->w_activeview) {
        long ac = 0;
        atom *av = nullptr;
        long count = 0;
        object *box = nullptr;
        if (object_attr_getvalueof(x->w_activeview, csym_selectedboxes, &ac, &av) == PLIX_ERR_NONE) {
            count = ac;
            // The box pointer is taken out before the atom array is freed, since the attribute
            // call leaves that array to the caller. If the single value is not an object, box
            // stays null and nothing is found.
            box = ac > 0 && atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr;
            sysmem_freeptr(av);
        }
        if (count == 1 && box) {
            object *o = jbox_getobject((t_jbox *)box);
            found = cansnapshot(o) ? o : nullptr;
        } else if (count == 0 && g_snapshotwindow_showpatchersnapshots) {
            object *p = object_attr_getobj(x->w_activeview, csym_patcher);
            // For a patcher, knowing the message is enough; unlike a box's object, it is not asked
            // for its answer.
            found = p && zgetfn(p, gensym("cansnapshot")) ? p : nullptr;
        }
    }
    // While a name is being edited for the same object, the list is left alone so that a refresh
    // does not disturb the edit. A different object still replaces it.
    if (found == x->w_snapshotobject && x->w_listview &&
        object_attr_getlong(x->w_listview, gensym("rowtoedit")) != -1)
        return;
    show_object(x, found);
    fit(x);
}

// Reacts only when the activated window is the holder of this sidebar's host; other windows leave
// the followed view as it was. It also stops if the window's associated view is the sidebar's own
// or the one already followed.
void sw_follow_window(t_snapshotwindow *x, object *window)
{
    if (!x->w_host || !window)
        return;
    object *assoc = zgetfn(window, csym_getassoc) ? (object *)object_method(window, csym_getassoc) : nullptr;
    if (assoc == x->w_view || (assoc && assoc == x->w_activeview) || window != x->w_holder)
        return;
    detach(x, x->w_activeview);
    object *tab = nullptr;
    object_method(x->w_host, gensym("currenttabpatcherview"), &tab);
    // The host view stands in when it names no current tab, so a hosted window still has a view to
    // follow.
    x->w_activeview = tab ? tab : x->w_host;
    attach(x, x->w_activeview);
    sw_check_selection(x);
}

/* ---- messages ---- */

object *makepatcherview(t_snapshotwindow *x, t_ptr_int flag)
{
    if (!x->w_patcher)
        return nullptr;
    if (x->w_view) {
        object *old = x->w_view;
        // Released before it is freed, so the old view's free notice no longer concerns this
        // window. The local copy is needed because releasing clears w_view.
        sw_release_view(x);
        object_free(old);
    }
    atom a[2];
    atom_setobj(a, x->w_patcher);
    atom_setsym(a + 1, csym_emptyname);
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, flag ? 2 : 1, a);
    if (!view)
        return nullptr;
    x->w_view = view;
    attach(x, view);
    object_attr_setobj(view, csym_owner, &x->w_ob);
    if (zgetfn(view, gensym("refreshtoolbars")))
        object_method(view, gensym("refreshtoolbars"));
    fit(x);
    return view;
}

/* The shown object's snapshot list's "autosave", 0 without one. */
void *getautosavesnapshotstate(t_snapshotwindow *x)
{
    object *o = x->w_snapshotobject;
    const long v = o && object_attr_get(o, gensym("autosave")) ? (long)object_attr_getlong(o, gensym("autosave")) : 0;
    return (void *)(t_ptr_int)(v != 0);
}

// Any nonzero state counts as on. The change goes through the followed patcher's controller when
// there is one, and straight to the object's attribute otherwise. Without an object nothing
// changes and no notice is sent.
void setautosavesnapshotstate(t_snapshotwindow *x, t_ptr_int state)
{
    object *o = x->w_snapshotobject;
    if (!o)
        return;
    if (object *c = controller(x))
        jpatchercontroller_autosavesnapshot((t_jpatchercontroller *)c, o, state ? 1 : 0);
    else
        object_attr_setlong(o, gensym("autosave"), state ? 1 : 0);
    object_notify(x, gensym("updateautosavesnapshotstate"), nullptr);
}

// The switch for patcher snapshots is hidden while an ordinary object is shown, and visible for a
// patcher or an empty list. Other commands stay visible.
long sw_toolbarcommandvisible(t_snapshotwindow *x, symbol *command, t_ptr_int)
{
    if (command == gensym("sidebarpatchersnapshots"))
        return !x->w_snapshotobject || object_classname(x->w_snapshotobject) == csym_jpatcher;
    return 1;
}

// A null result can mean "disabled" or "not a command of this class"; answered is set to 1 just
// for the first, so a caller that needs the difference must pass it.
void *sw_updatecommand(t_snapshotwindow *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

/* The window menus of the list pop up in: the one its own view shows in, or for a sidebar (whose view has no
   window of its own) that of the followed view; null without either. Views give it through an out pointer. */
void *getwind(t_snapshotwindow *x)
{
    for (object *v : {x->w_view, x->w_activeview, x->w_host}) {
        object *w = nullptr;
        if (v && object_classname(v) == csym_patcherview && zgetfn(v, csym_getwind))
            object_method(v, csym_getwind, &w);
        // A view that answers with itself has no window to offer, so the search goes on to the
        // next one.
        if (w && w != v)
            return w;
    }
    return nullptr;
}

void sw_refreshcommands(t_snapshotwindow *x)
{
    object *v = x->w_patcher ? jpatcher_get_firstview(x->w_patcher) : nullptr;
    if (v && zgetfn(v, gensym("commandupdate")))
        object_method(v, gensym("commandupdate"));
}

/* ---- commands ---- */

t_plixerr done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

// Serves as enabler and as guard. The commands test it again themselves because the list box can
// reach them as plain messages, which pass no enabler.
long en_position(t_snapshotwindow *x, symbol *)
{
    return x->w_snapshotobject && x->w_listview && selected(x) >= 0;
}

long sw_en_always(t_snapshotwindow *, symbol *)
{
    return 1;
}

long en_object(t_snapshotwindow *x, symbol *)
{
    return x->w_snapshotobject ? 1 : 0;
}

t_plixerr sw_cmd_nothing(t_snapshotwindow *, symbol *, long, atom *, atom *rv)
{
    return done(rv);
}

t_plixerr sw_cmd_closesidebar(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (x->w_activeview)
        object_method(x->w_activeview, gensym("closesidebar"));
    return done(rv);
}

// Stays enabled and uses the check state to say whether the window's view has the focus.
long sw_en_title(t_snapshotwindow *x, symbol *s)
{
    const long focus = x->w_view && zgetfn(x->w_view, gensym("hasfocus"))
                           ? (long)(t_ptr_int)object_method(x->w_view, gensym("hasfocus"))
                           : 0;
    jmenu_command_setstate(s, focus ? 1 : 0);
    return 1;
}

// The switch is global, so it holds for every snapshot window. This window looks at its selection
// again at once, which matters when no box is selected.
t_plixerr cmd_patchersnapshots(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    g_snapshotwindow_showpatchersnapshots = !g_snapshotwindow_showpatchersnapshots;
    sw_check_selection(x);
    return done(rv);
}

long en_patchersnapshots(t_snapshotwindow *, symbol *s)
{
    jmenu_command_setstate(s, g_snapshotwindow_showpatchersnapshots ? 1 : 0);
    return 1;
}

t_plixerr cmd_restore(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (en_position(x, nullptr))
        send_long(x->w_snapshotobject, "restore", selected(x));
    return done(rv);
}

// Overwrites the selected snapshot and makes it the current one, both inside one event context.
t_plixerr cmd_snapshot(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (!en_position(x, nullptr))
        return done(rv);
    const long n = selected(x);
    object *o = x->w_snapshotobject;
    in_ui_context(x, [&] {
        send_long(o, "snapshot", n);
        object_method(o, gensym("setcurrentsnapshot"), (void *)(t_ptr_int)n);
    });
    object_attr_setobj(x->w_listview, gensym("refobject"), o);
    // The row is selected after the list has its object again, so the selection ends on n whatever
    // the reload did to it.
    object_attr_setlong(x->w_listview, gensym("selectedsnapshot"), n);
    return done(rv);
}

// Needs no selected row, unlike en_position, so the first snapshot can be added to an empty list.
long en_add(t_snapshotwindow *x, symbol *)
{
    return x->w_snapshotobject && x->w_listview && cansnapshot(x->w_snapshotobject);
}

// Adds at the end: with three snapshots in rows 0 to 2, the new one is sent with index 3. The
// object may propose a name from the last selected row; without one an empty name is sent.
t_plixerr cmd_add(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (!en_add(x, nullptr))
        return done(rv);
    object *o = x->w_snapshotobject;
    const long last = (long)object_attr_getlong(x->w_listview, gensym("lastselectedrow"));
    symbol *name = zgetfn(o, gensym("proposename"))
                       ? (symbol *)object_method(o, gensym("proposename"), (void *)(t_ptr_int)last)
                       : nullptr;
    in_ui_context(x, [&] {
        atom a[2];
        atom_setlong(a, ask_long(o, "getnumsnapshots"));
        atom_setsym(a + 1, name ? name : csym_emptyname);
        object_method_typed(o, gensym("addsnapshot"), 2, a, nullptr);
    });
    object_attr_setobj(x->w_listview, gensym("refobject"), o);
    // Selects the snapshot the object now calls current; an object that does not answer gives row
    // 0.
    object_attr_setlong(x->w_listview, gensym("selectedsnapshot"), ask_long(o, "getcurrentsnapshot"));
    return done(rv);
}

// Setting the row starts editing in the list box, and sw_check_selection sees the same value and
// holds back its refresh.
t_plixerr cmd_edit(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (en_position(x, nullptr))
        object_attr_setlong(x->w_listview, gensym("rowtoedit"), selected(x));
    return done(rv);
}

// Sends the row with the opposite of its present state: embedded row 2 sends 2 and 0. An object
// that cannot tell its state counts as not embedded, so 1 is sent.
t_plixerr cmd_toggleembed(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (!en_position(x, nullptr))
        return done(rv);
    const long n = selected(x);
    object *o = x->w_snapshotobject;
    const long embedded = zgetfn(o, gensym("getembedsnapshot"))
                              ? (long)(t_ptr_int)object_method(o, gensym("getembedsnapshot"), (void *)(t_ptr_int)n)
                              : 0;
    atom a[2];
    atom_setlong(a, n);
    atom_setlong(a + 1, !embedded);
    object_method_typed(o, gensym("setembedsnapshot"), 2, a, nullptr);
    object_attr_setobj(x->w_listview, gensym("refobject"), o);
    object_attr_setlong(x->w_listview, gensym("selectedsnapshot"), n);
    return done(rv);
}

t_plixerr cmd_delete(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (!en_position(x, nullptr))
        return done(rv);
    // Read before the deletion, since the count and the rows differ afterwards.
    const long n = selected(x);
    object *o = x->w_snapshotobject;
    in_ui_context(x, [&] { send_long(o, "deletesnapshot", n); });
    object_attr_setobj(x->w_listview, gensym("refobject"), o);
    const long count = ask_long(o, "getnumsnapshots");
    // Keeps the same row if one still exists, else takes the last. Of three snapshots, deleting
    // row 0 leaves row 0 selected and deleting row 2 selects row 1; deleting the only one gives
    // -1, no selection.
    object_attr_setlong(x->w_listview, gensym("selectedsnapshot"), n < count ? n : count - 1);
    return done(rv);
}

long en_exportall(t_snapshotwindow *x, symbol *)
{
    return x->w_snapshotobject && x->w_listview && ask_long(x->w_snapshotobject, "getnumsnapshots") > 0;
}

t_plixerr cmd_exportall(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (en_exportall(x, nullptr))
        object_method_typed(x->w_snapshotobject, gensym("exportallsnapshots"), 0, nullptr, nullptr);
    return done(rv);
}

t_plixerr cmd_export(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (en_position(x, nullptr))
        send_long(x->w_snapshotobject, "exportsnapshot", selected(x));
    return done(rv);
}

t_plixerr cmd_import(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (x->w_snapshotobject)
        object_method_typed(x->w_snapshotobject, gensym("importsnapshots"), 0, nullptr, nullptr);
    if (x->w_listview)
        object_attr_setobj(x->w_listview, gensym("refobject"), x->w_snapshotobject);
    return done(rv);
}

// Looks at the category on top of the undo stack, so the command is offered for snapshot edits and
// not for other edits in the same patcher.
long en_undo(t_snapshotwindow *x, symbol *)
{
    auto *c = (t_jpatchercontroller *)controller(x);
    return c && jpatchercontroller_canundo(c) && jpatchercontroller_topundocategory(c) == gensym("snapshotlist");
}

long en_redo(t_snapshotwindow *x, symbol *)
{
    auto *c = (t_jpatchercontroller *)controller(x);
    return c && jpatchercontroller_canredo(c) && jpatchercontroller_topredocategory(c) == gensym("snapshotlist");
}

// Undoes whatever is on top; the category test is made in en_undo. The list and the autosave state
// are refreshed afterwards because either may have been changed by the step.
t_plixerr cmd_undo(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (auto *c = (t_jpatchercontroller *)controller(x))
        jpatchercontroller_undo(c);
    if (x->w_listview)
        object_attr_setobj(x->w_listview, gensym("refobject"), x->w_snapshotobject);
    object_notify(x, gensym("updateautosavesnapshotstate"), nullptr);
    return done(rv);
}

t_plixerr cmd_redo(t_snapshotwindow *x, symbol *, long, atom *, atom *rv)
{
    if (auto *c = (t_jpatchercontroller *)controller(x))
        jpatchercontroller_redo(c);
    if (x->w_listview)
        object_attr_setobj(x->w_listview, gensym("refobject"), x->w_snapshotobject);
    object_notify(x, gensym("updateautosavesnapshotstate"), nullptr);
    return done(rv);
}

void sw_m_doubleclicked(t_snapshotwindow *x)
{
    if (en_position(x, nullptr))
        cmd_restore(x, nullptr, 0, nullptr, nullptr);
}

void m_deleteselected(t_snapshotwindow *x)
{
    cmd_delete(x, nullptr, 0, nullptr, nullptr);
}

// Gives a command the shape of a message without arguments. The command gets null for its symbol,
// atoms and result, so a command used here must not read them.
template <t_plixerr (*cmd)(t_snapshotwindow *, symbol *, long, atom *, atom *)> void as_message(t_snapshotwindow *x)
{
    cmd(x, nullptr, 0, nullptr, nullptr);
}

// Sorts notices by sender address, so each object must be attached while its field points to it. A
// free notice clears the matching field; attribute changes are matched by sender and name
// together.
void *sw_notify(t_snapshotwindow *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        if (sender == x->w_patcher) {
            object *p = (object *)x->w_patcher;
            detach(x, p);
            // detach cleared only the local copy p, so the field is cleared here. That also keeps
            // sw_free_method from freeing the same patcher again when object_free runs below.
            x->w_patcher = nullptr;
            sw_release_view(x);
            x->w_listview = nullptr;   // it went with the patcher
            // Nothing may touch x once it has been freed, so this branch goes straight to the
            // return.
            if (!x->w_freeing)
                object_free(x);
        } else if (sender == x->w_activeview)
            x->w_activeview = nullptr;
        else if (sender == x->w_view)
            x->w_view = nullptr;
        else if (sender == x->w_snapshotobject) {
            x->w_snapshotobject = nullptr;
            if (x->w_listview)
                object_attr_setobj(x->w_listview, gensym("refobject"), nullptr);
            sw_set_title(x);
        } else if (sender == x->w_host)
            x->w_host = nullptr;
        else if (sender == x->w_app)
            x->w_app = nullptr;
        return nullptr;
    }
    if (msg == gensym("snapshotlistchanged") && sender == x->w_snapshotobject) {
        sw_check_selection(x);
        // The check above can stop early while a name is edited or no view exists, so the changed
        // list is passed on here as well.
        if (x->w_listview)
            object_attr_setobj(x->w_listview, gensym("refobject"), x->w_snapshotobject);
        return nullptr;
    }
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    // For a change of attribute, data is the attribute object; its name tells which value changed.
    symbol *name = static_cast<symbol *>(object_method(data, csym_getname));
    if (sender == x->w_app && name == csym_activewindow)
        sw_follow_window(x, object_attr_getobj(x->w_app, csym_activewindow));
    else if (sender == x->w_view && name == csym_rect)
        fit(x);
    else if (sender == x->w_activeview && name == csym_selectedboxes)
        sw_check_selection(x);
    else if (sender == x->w_snapshotobject && name == gensym("autosave"))
        object_notify(x, gensym("updateautosavesnapshotstate"), nullptr);   // an undo or a script set it
    else if (sender == x->w_snapshotobject && name == gensym("snapshotvalid")) {
        sw_check_selection(x);
        if (x->w_listview)
            object_attr_setobj(x->w_listview, gensym("refobject"), x->w_snapshotobject);
    }
    return nullptr;
}

// The order matters: patcher, list box, shown object, then the view, which fits the list box on
// creation. A failed patcher gives up the half-made window and answers null. With a host the
// window becomes a sidebar, without one it opens by itself.
void *sw_new_method(object *initial, object *host)
{
    auto *x = static_cast<t_snapshotwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    const double r[4] = {600, 100, 250, 600};
    if (t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title snapshots @presentation 0 @noedit 1 "
                                             "@toolbarid snapshots",
                                             r[0], r[1], r[2], r[3])) {
        atom a;
        atom_setobj(&a, d);
        x->w_patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
        // The dictionary only carries the patcher's settings and is freed whether or not the
        // patcher was made.
        object_free(d);
    }
    if (!x->w_patcher) {
        object_free(x);
        return nullptr;
    }
    jcolor_linkcolor((object *)x->w_patcher, gensym("inspector_background"), gensym("locked_bgcolor"));
    object_attr_setlong(x->w_patcher, csym_locked, 1);
    object_attr_setlong(x->w_patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->w_patcher, csym_enablevscroll, 0);
    attach(x, (object *)x->w_patcher);
    char text[160];
    // The rectangle is a starting value; fit replaces it with the view's size.
    std::snprintf(text, sizeof text, "@plixclass snapshotlistview @patching_rect %.2f %.2f %.2f %.2f", r[0], r[1], r[2],
                  r[3]);
    x->w_listview = newobject_sprintf((object *)x->w_patcher, "%s", text);
    if (x->w_listview) {
        if (object *o = jbox_getobject((t_jbox *)x->w_listview))
            x->w_listview = o;
        // The list box sends its commands to its owner, so without this clicks and keys would not
        // reach the window.
        object_attr_setobj(x->w_listview, csym_owner, &x->w_ob);
    }
    // No view exists yet, but the patcher does, so the title is already set when the view is made.
    show_object(x, initial);
    x->w_host = host;
    attach(x, host);
    if (host) {
        object_method(host, csym_getholder, &x->w_holder);
        makepatcherview(x, 1);
    } else {
        // A window of its own: a view with a window (no empty symbol), then shown.
        makepatcherview(x, 0);
        object_method(x->w_patcher, csym_vis);
    }
    if (object *app = app_object()) {
        x->w_app = app;
        attach(x, app);
        // Does nothing for a window without a host, or when another window is active; the step
        // below covers that second case.
        sw_follow_window(x, object_attr_getobj(app, csym_activewindow));
    }
    // A sidebar follows its host's current tab from the start, active window or not.
    if (host && !x->w_activeview) {
        object *tab = nullptr;
        object_method(host, gensym("currenttabpatcherview"), &tab);
        x->w_activeview = tab ? tab : host;
        attach(x, x->w_activeview);
        sw_check_selection(x);
    }
    return x;
}

// Detaches from the outside objects first, so their notices no longer reach a window that is going
// away.
void sw_free_method(t_snapshotwindow *x)
{
    detach(x, x->w_app);
    detach(x, x->w_activeview);
    detach(x, x->w_host);
    detach(x, x->w_snapshotobject);
    sw_release_view(x);
    if (x->w_patcher) {
        object *p = (object *)x->w_patcher;
        // The flag and the cleared fields come before object_free, so a notice sent while the
        // patcher goes finds no patcher to match and cannot free this window again.
        x->w_freeing = 1;
        x->w_patcher = nullptr;
        x->w_listview = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

} // namespace
} // namespace snapshot_window

// Repeated calls return early. The list box class is registered first because sw_new_method makes
// a box of it.
void snapshotwindow_initclass(void)
{
    using namespace snapshot_window;
    assert(systhread_ismainthread());
    if (s_class)
        return;
    snapshotlistview_initclass();
    plixclass *c = class_new("snapshotwindow", PLIX_METHOD(sw_new_method), PLIX_METHOD(sw_free_method),
                             (long)sizeof(t_snapshotwindow), nullptr, A_CANT, 0);
    // Must stay the offset of w_obex in the struct, as the object system keeps its own data for
    // each window there.
    class_obexoffset_set(c, (long)offsetof(t_snapshotwindow, w_obex));
    class_addmethod(c, PLIX_METHOD(makepatcherview), "makepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sw_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(getautosavesnapshotstate), "getautosavesnapshotstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(setautosavesnapshotstate), "setautosavesnapshotstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sw_toolbarcommandvisible), "toolbarcommandvisible", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sw_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sw_refreshcommands), "refreshcommands", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(getwind), "getwind", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sw_m_doubleclicked), "doubleclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_deleteselected), "deleteselectedsnapshot", A_CANT, 0);
    // The list view's forwarded commands arrive as plain messages.
    class_addmethod(c, PLIX_METHOD(as_message<cmd_snapshot>), "snapshotwindowsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(as_message<cmd_add>), "snapshotwindowaddsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(as_message<cmd_edit>), "snapshotwindoweditsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(as_message<cmd_toggleembed>), "snapshotwindowtoggleembedsnapshot", A_CANT, 0);
    // Each entry pairs a handler with its enabler, and sw_updatecommand finds them by name.
    // "titleenabler" and "autosavesnapshotenabler" do nothing when run and are there for what
    // their enablers answer.
    const struct {
        const char *name;
        method command, enabler;
    } commands[] = {
        {"closesidebar", PLIX_METHOD(sw_cmd_closesidebar), PLIX_METHOD(sw_en_always)},
        {"titleenabler", PLIX_METHOD(sw_cmd_nothing), PLIX_METHOD(sw_en_title)},
        {"sidebarpatchersnapshots", PLIX_METHOD(cmd_patchersnapshots), PLIX_METHOD(en_patchersnapshots)},
        {"snapshotwindowrestore", PLIX_METHOD(cmd_restore), PLIX_METHOD(en_position)},
        {"snapshotwindowsnapshot", PLIX_METHOD(cmd_snapshot), PLIX_METHOD(en_position)},
        {"snapshotwindowaddsnapshot", PLIX_METHOD(cmd_add), PLIX_METHOD(en_add)},
        {"snapshotwindoweditsnapshot", PLIX_METHOD(cmd_edit), PLIX_METHOD(en_position)},
        {"snapshotwindowtoggleembedsnapshot", PLIX_METHOD(cmd_toggleembed), PLIX_METHOD(en_position)},
        {"snapshotwindowdeletesnapshot", PLIX_METHOD(cmd_delete), PLIX_METHOD(en_position)},
        {"exportallsnapshots", PLIX_METHOD(cmd_exportall), PLIX_METHOD(en_exportall)},
        {"exportsnapshot", PLIX_METHOD(cmd_export), PLIX_METHOD(en_position)},
        {"importsnapshots", PLIX_METHOD(cmd_import), PLIX_METHOD(en_object)},
        {"autosavesnapshotenabler", PLIX_METHOD(sw_cmd_nothing), PLIX_METHOD(en_object)},
        {"undo", PLIX_METHOD(cmd_undo), PLIX_METHOD(en_undo)},
        {"redo", PLIX_METHOD(cmd_redo), PLIX_METHOD(en_redo)},
    };
    for (const auto &k : commands)
        class_addcommand(c, k.command, k.enabler, nullptr, k.name);
    // Exposes w_view under the name that snapshotwindow_drawerview reads.
    class_addattr(c, attr_offset_new("patcherview", csym_object, 0, nullptr, nullptr,
                                     (long)offsetof(t_snapshotwindow, w_view)));
    class_register(csym_nobox, c);
    s_class = c;
}

// Answers the view and not the window, which stays alive behind it as the view's owner. If no view
// could be made, the window is freed here, since the caller would have no way to reach it.
object *snapshotwindow_drawerview(object *owner)
{
    snapshotwindow_initclass();
    // The sidebar's view goes to the drawer's snapshots tab, which shows what this answers; the host's
    // "setdocwindowview" would put it under the reference tab instead.
    object *x = (object *)object_new(csym_nobox, gensym("snapshotwindow"), nullptr, owner);
    object *view = x ? object_attr_getobj(x, gensym("patcherview")) : nullptr;
    if (x && !view)
        object_free(x);
    return view;
}

// Puts the function in the drawer's table of pointers; until this has run, that entry does not
// lead here.
void snapshotwindow_fillseams(void)
{
    g_drawer_paneseams.snapshotwindow_drawerview = snapshotwindow_drawerview;
}

object *snapshotwindow_snapshotobject(object *o)
{
    auto *x = snapshot_window::window_of(o);
    return x ? x->w_snapshotobject : nullptr;
}

object *snapshotwindow_listview(object *o)
{
    auto *x = snapshot_window::window_of(o);
    return x ? x->w_listview : nullptr;
}

// The text belongs to the window and is rewritten when the title changes, so a caller that keeps
// it must copy it. Anything but a snapshot window gives an empty string.
const char *snapshotwindow_title(object *o)
{
    auto *x = snapshot_window::window_of(o);
    return x ? x->w_title : "";
}
