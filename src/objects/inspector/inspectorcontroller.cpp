/*
** The inspector controller (inspectorcontroller.h): setting up the inspector over a selection, following the
** selection, the active window and the tab box, making the window visible in its own window or a sidebar, the
** inspector's commands and their enablers, and the four inspector preferences.
** Invariants (asserted in debug builds): the inspected list never holds an object that has been freed (each one's
** "free" takes it out); a controller's boxes are in its window patcher; the window controller is never in the
** holder table. Only the followed view's notices move the selection; nothing here walks a patcher.
*/
#include "objects/inspector/inspectorcontroller.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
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
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace inspectorcontroller_impl {

// State shared by the window controller and the sidebar controllers. The last three numbers and
// the rectangle are what the preference getters answer, and a newly made inspector starts from
// them, so the commands write here as well as to the open inspector. A last tab of -1 means no
// choice has been remembered.
plixclass *s_controllerclass = nullptr;
t_inspectorcontroller *s_instance = nullptr;
std::map<object *, t_inspectorcontroller *> *s_instances = nullptr;   // holder to sidebar controller
double s_saverect[4] = {0, 0, 0, 0};
long s_showpatcherinspector = 0;
long s_showheader = 1;
long s_lasttab = -1;

symbol *sym(const char *s)
{
    return gensym(s);
}

// Null while no application object is bound to the symbol. Callers test the answer, and
// inspectorcontroller_setup asks again later for a window controller that got null when it was
// made.
object *app_object()
{
    return csym_plix ? csym_plix->s_thing : nullptr;
}

// The registering form is tried first, and the plain attach is used when it answers null. A null
// object is ignored, so callers can pass a view or box that may not exist.
void attach(t_inspectorcontroller *x, object *o)
{
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

void detach(t_inspectorcontroller *x, object *o)
{
    if (o)
        object_detach_byptr(x, o);
}

// Asks an object for another object through an out parameter. The method is looked up first, so an
// object that does not know the message gives null, just as a null object or a method that writes
// nothing does.
object *answer_obj(object *o, symbol *message)
{
    object *out = nullptr;
    if (o && zgetfn(o, message))
        object_method(o, message, &out);
    return out;
}

/* The view's selected boxes, in the view's order. */
std::vector<object *> selection_of(object *view)
{
    std::vector<object *> v;
    // Count and pointer start at zero, so the array comes from the attribute getter and is freed
    // below. Atoms that are not objects, and null objects, are left out, so the result can be
    // shorter than the attribute's count.
    long ac = 0;
    atom *av = nullptr;
    if (view && object_attr_getvalueof(view, csym_selectedboxes, &ac, &av) == PLIX_ERR_NONE && av) {
        for (long i = 0; i < ac; i++)
            if (atom_gettype(av + i) == A_OBJ && atom_getobj(av + i))
                v.push_back((object *)atom_getobj(av + i));
        sysmem_freeptr(av);
    }
    return v;
}

// Order counts: an inspected list a, b against a selection b, a is a difference and leads to a
// rebuild. The counts are compared first, so the loop does not run past the end of the list's
// array.
bool same_in_order(t_objectlist *l, long count, object **objects)
{
    if (objectlist_count(l) != count)
        return false;
    for (long i = 0; i < count; i++)
        if (l->objects[i] != objects[i])
            return false;
    return true;
}

// The lookup uses find before the index operator because the operator would insert an entry for a
// holder that has none, changing the table from inside a check.
void check(t_inspectorcontroller *x)
{
#ifndef NDEBUG
    assert(x->sidebar || !s_instances || s_instances->find(x->holder) == s_instances->end() ||
           (*s_instances)[x->holder] != x);
    if (x->inspector)
        assert(jbox_get_patcher((t_jbox *)x->inspector) == x->windowpatcher);
#else
    (void)x;
#endif
}

t_jpatcher *patcher_of(object *view)
{
    return view ? (t_jpatcher *)object_attr_getobj(view, csym_patcher) : nullptr;
}

// Replaces the inspected list as a whole. Attaching the controller to a list with members is what
// brings their "free" notices to controller_notify, which then takes them out. The old list is
// freed before the new one is built, so the objects handed in must not point into the old list's
// own array.
void set_inspected(t_inspectorcontroller *x, long count, object **objects)
{
    if (x->inspected) {
        objectlist_detach(x->inspected, (object *)x);
        object_free(x->inspected);
    }
    x->inspected = objectlist_new(count, count > 0 ? objects : nullptr);
    if (x->inspected && count > 0)
        objectlist_attach(x->inspected, (object *)x);
}

void free_box(t_inspectorcontroller *x, object **box)
{
    // The caller's pointer is cleared before the deletion, so code running during it finds no box.
    // Detaching first keeps the box's "free" notice from coming back to controller_notify. With a
    // window patcher the box is deleted through it, since the patcher holds the box; without one
    // it is freed directly.
    object *b = *box;
    *box = nullptr;
    if (!b)
        return;
    detach(x, b);
    if (x->windowpatcher)
        jpatcher_deleteobj(x->windowpatcher, (t_jbox *)b);
    else
        object_free(b);
}

void free_boxes(t_inspectorcontroller *x)
{
    // The inspector is kept in a local and its field cleared before the tab and the line go, so
    // change_view, which returns at once without an inspector, has nothing to act on in between.
    // The inspector itself is deleted last.
    object *insp = (object *)x->inspector;
    x->inspector = nullptr;
    free_box(x, &x->tab);
    free_box(x, &x->line);
    free_box(x, &insp);
}

void layout(t_inspectorcontroller *x)
{
    if (!x->windowview)
        return;
    // The view must answer all four numbers with a positive width and height. A view that has no
    // size yet leaves the boxes where they are until a later rect notice calls this again.
    double r[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(x->windowview, csym_rect, 4, r) < 4 || r[2] <= 0 || r[3] <= 0)
        return;
    inspector_layout(r[2], r[3], (object *)x->inspector, x->tab, x->tabheight, x->line);
}

void settitle(t_inspectorcontroller *x)
{
    if (!x->windowpatcher)
        return;
    // Objects of different kinds: the window names them "multiple objects", the sidebar names none.
    symbol *name = objectlist_count(x->inspected)
                       ? objectlist_objectname(x->inspected, x->inspectedpatcher ? 0 : 1, x->sidebar ? 1 : 0)
                       : csym_emptyname;
    std::string title;
    if (!name || name == csym_emptyname) {
        title = str_tr("inspector");
    } else {
        // The translated text serves as the format and must keep its single string slot. A name
        // such as "slider" gives "slider inspector" in the untranslated form, and a very long name
        // is cut to fit the buffer.
        char buf[512];
        std::snprintf(buf, sizeof(buf), str_tr("%s inspector"), name->s_name);
        title = buf;
    }
    object_attr_setsym(x->windowpatcher, sym("title"), gensym(title.c_str()));
}

// Runs later through defer_low, so the view is tested at that time and not when the call was
// queued. A view without the message is passed over.
void refresh_deferred(t_inspectorcontroller *x, symbol *, short, atom *)
{
    if (x->windowview && zgetfn(x->windowview, sym("refreshtoolbars")))
        object_method(x->windowview, sym("refreshtoolbars"));
}

// Makes tab n the shown view and starts it with an empty search text. The number is stored even
// when there is no inspector. When savelasttab is set, as make_inspector sets it, the choice also
// becomes the starting tab of later inspectors and the value of the tab preference.
void change_view(t_inspectorcontroller *x, long n)
{
    x->tabnum = n;
    if (!x->inspector)
        return;
    x->inspector->searchtext = csym_emptyname;
    jinspector_selectview(x->inspector, n);
    if (x->inspector->savelasttab)
        s_lasttab = n;
}

/* The inspector over the objects, with its tab box; the first tab chosen as the last choices say. */
void make_inspector(t_inspectorcontroller *x, long count, object **objects)
{
    t_rect r = {0, 0, 500, 400};
    jpatcher_get_defrect(x->windowpatcher, &r);
    // The inspector starts below the strip kept for the tab box. With a rectangle of 500 by 400
    // and a tab height of 30 the text asks for 0, 30, 500, 370. The rectangle's own x and y are
    // not used, because the box is placed from the patcher's origin.
    const double top = x->tabheight;
    char text[512];
    std::snprintf(text, sizeof(text), "@patching_rect 0. %.6f %.6f %.6f @fontname %s @fontsize 14. @attrvisible %ld",
                  top, r.width, r.height - top, systemfontname(), (long)(g_jinspector_showattrs ? 1 : 0));
    x->inspector = jinspector_make_text(x->windowpatcher, count, objects, x->inspectedpatcher ? 0 : 1, 1, text);
    x->rebuilds++;
    if (!x->inspector) {
        object_error((object *)x, "could not make inspector");
        return;
    }
    // The colours are linked before the rows take them, since the row colours are passed as
    // pointers to the inspector's own fields. The controller pointer and flags follow, and the
    // attach comes last, so the settings made here are finished before the controller starts
    // listening.
    t_jinspector *insp = x->inspector;
    jcolor_linkcolor((object *)insp, sym("inspector_background"), sym("frgba"));
    jcolor_linkcolor((object *)insp, sym("refbar_stripe2"), sym("brgba"));
    if (insp->dv) {
        jdataview_setrowcolor1(insp->dv, &insp->brgba);
        jdataview_setrowcolor2(insp->dv, &insp->frgba);
        jdataview_setcolumnheaderheight(insp->dv, s_showheader ? 24 : 0);
    }
    inspector_setcolumnwidths(insp, x->colwidths);
    insp->controller = (object *)x;
    insp->showsaveable = 1;
    insp->savelasttab = 1;
    object_attr_setsym(insp, sym("varname"), sym("insp"));
    attach(x, (object *)insp);
}

// Makes the tab box and picks the first view. The order of choice is a tab named for the single
// inspected object, then one for the class all objects share, then the last tab used, then 1 or 0
// depending on whether the inspector has objects. It reads the inspected list and the inspector,
// so setup_on fills both beforehand.
void make_tab(t_inspectorcontroller *x)
{
    x->tab = inspector_maketab((object *)x, x->windowpatcher, &x->line, "", x->tabheight);
    if (x->tab)
        attach(x, x->tab);
    if (!x->inspector)
        return;
    if (x->tab)
        object_method(x->tab, sym("setdragcallback"), (void *)jinspector_tabdrag, x->inspector);
    object *first = objectlist_count(x->inspected) == 1 ? objectlist_getfirst(x->inspected) : nullptr;
    symbol *name = first ? jinspector_boxtab(first) : nullptr;
    if (!name && objectlist_sameclass(x->inspected))
        name = jinspector_classtab(objectlist_classname(x->inspected));
    long n = -1;
    // The number is worked out just for the case without a name. With a named tab it stays -1
    // here, and the tab box has to tell which number that name stands for.
    if (!name)
        n = s_lasttab != -1 ? s_lasttab : (x->inspector->objects ? 1 : 0);
    if (x->tab) {
        // The tab box tells its change; the view is chosen once below from what the box shows.
        x->settingtab = 1;
        atom a;
        if (name) {
            atom_setsym(&a, name);
            object_method_typed(x->tab, csym_symbol, 1, &a, nullptr);
        } else {
            atom_setlong(&a, n);
            object_method_typed(x->tab, csym_int, 1, &a, nullptr);
        }
        x->settingtab = 0;
        // Asks the box what it shows instead of trusting the request, which also turns a tab name
        // into its number. The flag is down again by now, so later changes of the tab reach
        // change_view through controller_notify.
        n = tabbox_active(x->tab);
    }
    // A negative number falls back to view 3. That happens, for instance, when a tab name was
    // found but no tab box could be made, because then the number is still -1.
    change_view(x, n < 0 ? 3 : n);
}

// The one place where the inspector's boxes are rebuilt. It returns early if the same objects are
// already shown, ends a value change, drops the old boxes, follows the view, makes the window
// patcher if needed, and then fills it or leaves it empty. The window patcher outlives these
// rebuilds; the boxes do not. Callers set inspectedpatcher beforehand, as the titles and the
// inspector's options depend on it.
void setup_on(t_inspectorcontroller *x, object *view, long count, object **objects)
{
    // 3.
    if (count > 0 && same_in_order(x->inspected, count, objects) && x->inspector)
        return;
    if (count == 0 && (!x->sidebar || x->showpatcher) && x->inspectedpatcher &&
        x->inspectedpatcher == objectlist_getfirst(x->inspected))
        return;
    // 4. A value being changed is ended first: its step is kept, and no row a cell holds goes under it.
    if (x->inspector && x->inspector->changing)
        jinspector_value_endchange(x->inspector, sym("value"), nullptr);
    free_boxes(x);
    // 5.
    x->holder = answer_obj(view, sym("getholder"));
    // The attachment moves only when the view really changes. The old view is let go first, so
    // notices from two views cannot both steer the selection.
    if (view != x->followed) {
        detach(x, x->followed);
        x->followed = view;
        attach(x, view);
    }
    // Made once and then reused until it is freed. The saved rectangle goes in here, so a later
    // change to it does not move a window patcher that already exists.
    if (!x->windowpatcher)
        x->windowpatcher = inspector_makepatcher((object *)x, s_saverect, sym(x->sidebar ? "inspector" : "inspectorwindow"));
    if (!x->windowpatcher) {
        set_inspected(x, 0, nullptr);
        return;
    }
    if (count > 0) {
        // 6.
        set_inspected(x, count, objects);
        make_inspector(x, count, objects);
        make_tab(x);
        settitle(x);
    } else {
        // 7.
        object_attr_setsym(x->windowpatcher, sym("title"), gensym_tr("inspector"));
        g_jdataview_seams.jclue_clear();
        set_inspected(x, 0, nullptr);
    }
    // 8.
    defer_low(x, PLIX_METHOD(refresh_deferred), nullptr, 0, nullptr);
    check(x);
}

// The patcher itself becomes the one inspected object. inspectedpatcher is set first, because
// make_inspector, settitle and the reference command use it to tell a patcher from a selection of
// boxes. The address of the parameter is good for the length of this call.
void show_patcher(t_inspectorcontroller *x, object *p)
{
    x->inspectedpatcher = p;
    setup_on(x, x->followed, 1, &p);
}

// Clearing inspectedpatcher first also keeps setup_on from taking its early return for an empty
// setup, so the boxes really are removed.
void setup_empty(t_inspectorcontroller *x)
{
    x->inspectedpatcher = nullptr;
    setup_on(x, x->followed, 0, nullptr);
}

void follow(t_inspectorcontroller *x, object *view)
{
    if (view == x->followed)
        return;
    detach(x, x->followed);
    x->followed = view;
    x->holder = view ? answer_obj(view, sym("getholder")) : (x->sidebar ? x->holder : nullptr);
    attach(x, view);
    // These flags describe a drag or an edit in the view being left. Its closing notices will no
    // longer arrive, so a flag left standing would hold back selection checks for the new view.
    x->dragging = x->intransaction = x->selectionchanged = 0;
}

// Moves the window inspector along with the active window. A plain patcher view becomes the
// followed view; another kind of window leaves the inspector following nothing. Several cases keep
// the present view: no window, a value being changed, the inspector's own window, and a view that
// is locked or has a colour panel open.
void activewindow(t_inspectorcontroller *x, object *window)
{
    object *cand = window && zgetfn(window, csym_getassoc) ? (object *)object_method(window, csym_getassoc) : nullptr;
    // 1.
    if (x->sidebar && (!cand || answer_obj(cand, sym("getholder")) != x->holder))
        return;
    if (!x->sidebar && !window)
        return;
    // 2.
    if (x->inspector && x->inspector->changing) {
        // Ending the change is all that happens for this notice. The inspector keeps following the
        // same view, and the next change of the active window decides anew.
        jinspector_value_endchange(x->inspector, sym("value"), nullptr);
        return;
    }
    // 3.
    if (!x->windowpatcher || (cand && (cand == jpatcher_get_firstview(x->windowpatcher) || cand == x->followed)))
        return;
    // 4.
    if (cand && object_classname(cand) == csym_patcherview) {
        t_jpatcher *p = patcher_of(cand);
        object *panel = nullptr;
        if (object_attr_getlong(cand, csym_locked) ||
            (p && object_obex_lookup(p, sym("colorpanel"), &panel) == PLIX_ERR_NONE && panel))
            return;
        follow(x, cand);
        inspectorcontroller_checkselection(x, 0);
        return;
    }
    // 5.
    follow(x, nullptr);
    inspectorcontroller_checkselection(x, 0);
    if (!x->sidebar)
        setup_empty(x);
}

/* Whether the followed view's patcher is inside an edit now. */
bool transaction_open(t_inspectorcontroller *x)
{
    t_jpatcher *p = patcher_of(x->followed);
    auto *c = p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
    return c && jpatchercontroller_insidetransaction(c);
}

// Runs while the window patcher is being freed. The boxes go with the patcher, so their pointers
// are simply dropped here and not deleted again. The window's place is saved first, while the view
// can still answer it, and just for the separate window, so sidebars do not alter the saved
// rectangle.
void forget_window(t_inspectorcontroller *x)
{
    if (!x->sidebar && x->windowview) {
        double r[4] = {0, 0, 0, 0};
        if (object_attr_getdouble_array(x->windowview, csym_rect, 4, r) == 4 && r[2] > 0)
            inspectorcontroller_setsaverect(r);
    }
    x->windowpatcher = nullptr;
    x->line = x->tab = nullptr;
    x->inspector = nullptr;
    x->inspectedpatcher = nullptr;
    if (x->followed) {
        detach(x, x->followed);
        x->followed = nullptr;
    }
    // The holder is the key of the table, so the entry is removed before the field is cleared. The
    // entry is compared with this controller first, because the same holder may by then belong to
    // another one.
    if (x->sidebar && s_instances) {
        auto it = s_instances->find(x->holder);
        if (it != s_instances->end() && it->second == x)
            s_instances->erase(it);
        x->holder = nullptr;
    }
    set_inspected(x, 0, nullptr);
}

// Sorts notices by sender: the application, the followed view, the tab box, the inspector and the
// window view. "free" is handled ahead of all of them, so the branches below it can use the stored
// pointers. For a changed attribute, name is that attribute's name; for other messages it is null,
// so comparisons with it fail.
void *controller_notify(t_inspectorcontroller *x, symbol *, symbol *msg, void *sender, void *data)
{
    assert(systhread_ismainthread());
    if (!sender || !msg)
        return nullptr;
    symbol *name = msg == csym_attr_modified && data ? attr_getname((t_attr *)data) : nullptr;
    if (msg == csym_free) {
        // An inspected object leaves the list whoever else it is.
        if (objectlist_contains(x->inspected, (object *)sender)) {
            objectlist_remove(x->inspected, (object *)sender);
            if (x->inspectedpatcher == sender)
                x->inspectedpatcher = nullptr;
        }
        // Each pointer is cleared so that nothing later uses or detaches from the freed object.
        // The chain follows the list removal without a return, since one object can be inspected
        // and also be, say, the followed view.
        if (sender == (void *)x->inspector) {
            x->inspector = nullptr;
        } else if (sender == (void *)x->tab) {
            x->tab = nullptr;
        } else if (sender == (void *)x->line) {
            x->line = nullptr;
        } else if (sender == (void *)x->windowpatcher) {
            forget_window(x);
        } else if (sender == (void *)x->windowview) {
            x->windowview = nullptr;
        } else if (sender == (void *)x->followed) {
            // A sidebar controller ends with the view it follows. The field is cleared first so
            // that controller_free does not detach from a view already being freed. After
            // object_free the controller is gone, so the return must follow at once.
            if (x->sidebar) {
                x->followed = nullptr;
                object_free(x);
                return nullptr;
            }
            // The window controller outlives its view: it stays, follows nothing, and shows an
            // empty inspector until another view becomes active.
            detach(x, x->followed);
            x->followed = nullptr;
            x->holder = nullptr;
            setup_empty(x);
        }
        return nullptr;
    }
    if (sender == (void *)x->app) {
        if (name == csym_activewindow)
            activewindow(x, object_attr_getobj(x->app, csym_activewindow));
        return nullptr;
    }
    if (sender == (void *)x->followed) {
        if (name == csym_selectedboxes) {
            // An edit that changed nothing ends without a notice: the flag holds only while one is open.
            if (x->intransaction && !transaction_open(x)) {
                x->intransaction = 0;
                x->selectionchanged = 0;
            }
            // A view tells each box joining or leaving: the notices of one gesture are checked once, later on
            // the main thread.
            if (!x->dragging) {
                // Selecting three boxes by one gesture sets this element three times and leads to
                // one check. Inside an edit the change is just noted, and the end of the edit does
                // a forced check. During a drag nothing is noted, because the end of the drag
                // checks anyway.
                if (!x->intransaction)
                    qelem_set(x->selqelem);
                else
                    x->selectionchanged = 1;
            }
        } else if (msg == csym_startdrag) {
            x->dragging = 1;
        } else if (msg == csym_enddrag) {
            x->dragging = 0;
            // The check is made right here, so one still queued from before the drag is taken back
            // and the work is not done twice.
            qelem_unset(x->selqelem);
            inspectorcontroller_checkselection(x, 0);
            // A drag places its boxes without attribute notices: the rows of the places read them again.
            if (x->inspector && x->inspector->dv)
                for (symbol *place : {csym_patching_rect, csym_presentation_rect})
                    if (t_attreditor *e = jinspector_editor(x->inspector, place); e && e->shown)
                        jdataview_redrawrow(x->inspector->dv, e);
        } else if (msg == sym("begintransaction")) {
            x->intransaction = 1;
        } else if (msg == csym_endtransaction) {
            x->intransaction = 0;
            // Forced, so the inspector is rebuilt even when the selection ends with the same
            // objects as before the edit. An edit that left the selection alone causes no rebuild.
            if (x->selectionchanged) {
                qelem_unset(x->selqelem);
                inspectorcontroller_checkselection(x, 1);
            }
            x->selectionchanged = 0;
        }
        return nullptr;
    }
    if (sender == (void *)x->tab) {
        // While make_tab is setting the tab the flag is up and the notice is ignored, because
        // make_tab chooses the view itself right afterwards.
        if (name == sym("activetab") && !x->settingtab)
            change_view(x, tabbox_active(x->tab));
        return nullptr;
    }
    if (sender == (void *)x->inspector) {
        if (msg == sym("redraw"))
            jinspector_selectview(x->inspector, x->inspector->view);
        else if ((msg == sym("selectedrow") || msg == sym("unselected")) && x->windowview)
            object_method(x->windowview, sym("commandupdate"));
        return nullptr;
    }
    if (sender == (void *)x->windowview) {
        // A hidden sidebar skips selection checks, so becoming visible is the moment it catches up
        // with what was selected meanwhile.
        if (name == csym_visible && object_attr_getlong(x->windowview, csym_visible))
            inspectorcontroller_checkselection(x, 0);
        else if (name == csym_rect)
            layout(x);
    }
    return nullptr;
}

/* ---- Commands ---- */

t_attreditor *selected_row(t_inspectorcontroller *x)
{
    t_attreditor *e = nullptr;
    if (!x->inspector || !zgetfn((object *)x->inspector, sym("getselected")))
        return nullptr;
    if ((t_plixerr)(t_ptr_int)object_method(x->inspector, sym("getselected"), &e) != PLIX_ERR_NONE)
        return nullptr;
    return e;
}

object *first_of_row(t_attreditor *e)
{
    return e && e->list ? objectlist_getfirst(e->list) : nullptr;
}

// True also tells callers that the row has a first object. en_freeze relies on this when it passes
// first_of_row on without a test of its own.
bool settable(t_attreditor *e)
{
    object *o = first_of_row(e);
    return o && object_attr_usercanset(o, e->name);
}

// The common ending of a handled command: 1 in the answer, if the caller wants one. Several
// commands end here even when no row was selected, so "handled" does not mean that something
// changed.
t_plixerr done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

void tick(symbol *command, long on)
{
    g_appobject_seams.menu_setstate(command, on ? 1 : 0);
}

bool valid_object(object *o)
{
    return o && o->o_magic == OB_MAGIC;
}

t_plixerr cmd_addattr(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (x->inspector)
        jinspector_tool_addinstance(x->inspector);
    return done(rv);
}

long en_inspector(t_inspectorcontroller *x, symbol *)
{
    return x->inspector ? 1 : 0;
}

t_plixerr cmd_removeattr(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_removeinstance(x->inspector, e);
    return done(rv);
}

long en_removeattr(t_inspectorcontroller *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e && first_of_row(e) && object_attr_attr_getlong(first_of_row(e), e->name, sym("instanceattr")) ? 1 : 0;
}

t_plixerr cmd_reveal(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    objectlist_show(x->inspected);
    return done(rv);
}

void redraw_row(t_inspectorcontroller *x, t_attreditor *e)
{
    if (x->inspector && x->inspector->dv && e->shown)
        jdataview_redrawrow(x->inspector->dv, e);
}

t_plixerr cmd_freeze(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x)) {
        // A toggle over all objects of the row. If any of them has the attribute frozen, it is
        // unfrozen for the list; it is frozen only when none has. With three objects, one of them
        // frozen, the command therefore unfreezes.
        objectlist_freeze(e->list, e->name, objectlist_attr_anyfrozen(e->list, e->name) ? 0 : 1);
        redraw_row(x, e);
    }
    return done(rv);
}

long en_freeze(t_inspectorcontroller *x, symbol *s)
{
    t_attreditor *e = selected_row(x);
    // The menu mark is set before the answer is worked out, so an attribute that cannot be set
    // still shows whether it is frozen.
    tick(s, e && objectlist_attr_anyfrozen(e->list, e->name));
    return e && settable(e) && !object_attr_attr_getlong(first_of_row(e), e->name, sym("nofreeze")) ? 1 : 0;
}

t_plixerr cmd_unfreeze(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x)) {
        objectlist_freeze(e->list, e->name, 0);
        redraw_row(x, e);
    }
    return done(rv);
}

long en_unfreeze(t_inspectorcontroller *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e && objectlist_attr_anyfrozen(e->list, e->name) ? 1 : 0;
}

t_jcolumn *attrname_column(t_inspectorcontroller *x)
{
    return x->inspector && x->inspector->dv ? jdataview_getnamedcolumn(x->inspector->dv, sym("attrname")) : nullptr;
}

t_plixerr cmd_showattrs(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_jcolumn *c = attrname_column(x)) {
        const long on = jcolumn_getvisible(c) ? 0 : 1;
        jcolumn_setvisible(c, on);
        // The open inspector changes through its column; this variable carries the choice to
        // inspectors made later and to the preference.
        g_jinspector_showattrs = (char)on;
    }
    return done(rv);
}

long en_showattrs(t_inspectorcontroller *x, symbol *s)
{
    t_jcolumn *c = attrname_column(x);
    tick(s, c && jcolumn_getvisible(c));
    return x->inspector ? 1 : 0;
}

t_plixerr cmd_showheader(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (x->inspector && x->inspector->dv) {
        // A height above 0 counts as shown, and the same 24 is used as in make_inspector. The
        // stored flag keeps the choice through the next rebuild, which would otherwise bring the
        // header back to its former state.
        const bool shows = jdataview_getcolumnheaderheight(x->inspector->dv) > 0;
        jdataview_setcolumnheaderheight(x->inspector->dv, shows ? 0 : 24);
        s_showheader = shows ? 0 : 1;
    }
    return done(rv);
}

long en_showheader(t_inspectorcontroller *x, symbol *s)
{
    tick(s, x->inspector && x->inspector->dv && jdataview_getcolumnheaderheight(x->inspector->dv) > 0);
    return x->inspector ? 1 : 0;
}

// For commands registered for the sake of their enabler, where the menu mark or the enabled state
// is wanted but there is nothing to carry out.
t_plixerr cmd_nothing(t_inspectorcontroller *, symbol *, long, atom *, atom *rv)
{
    return done(rv);
}

long en_details(t_inspectorcontroller *x, symbol *s)
{
    tick(s, x->details);
    return x->inspector ? 1 : 0;
}

// Serves both undo and redo: the command's own symbol is passed on to the followed view, which
// holds the history. Without a valid view the answer is -1 together with an error, unlike the
// other commands, which report success.
t_plixerr cmd_undoredo(t_inspectorcontroller *x, symbol *s, long ac, atom *av, atom *rv)
{
    if (!valid_object(x->followed)) {
        if (rv)
            atom_setlong(rv, -1);
        return PLIX_ERR_GENERIC;
    }
    return object_method_typed(x->followed, s, ac, av, rv);
}

// Passes the question to the followed view. The answer is -1 when there is no view that can be
// asked, and otherwise 1 or 0, where a negative or zero reply from the view counts as disabled.
long en_undoredo(t_inspectorcontroller *x, symbol *s)
{
    if (!valid_object(x->followed) || !zgetfn(x->followed, csym_updatecommand))
        return -1;
    t_atom_long answered = 0;
    return (long)(t_ptr_int)object_method(x->followed, csym_updatecommand, s, &answered) > 0 ? 1 : 0;
}

bool cell_text_selected(t_inspectorcontroller *x)
{
    return x->inspector && x->inspector->dv && jdataview_numviews(x->inspector->dv) > 0 &&
           jdataview_iscelltextselected(x->inspector->dv, 0);
}

t_plixerr cmd_cut(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (cell_text_selected(x))
        jdataview_cellcut(x->inspector->dv);
    return done(rv);
}

long en_cut(t_inspectorcontroller *x, symbol *)
{
    return selected_row(x) && cell_text_selected(x) ? 1 : 0;
}

t_plixerr cmd_copy(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_copy(x->inspector, e);
    return done(rv);
}

long en_selected(t_inspectorcontroller *x, symbol *)
{
    return selected_row(x) ? 1 : 0;
}

t_plixerr cmd_paste(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    t_attreditor *e = selected_row(x);
    if (!e)
        return done(rv);
    // The flag marks a value change for the length of the paste and is then put back as it was.
    // The inspector pointer is read again afterwards, because notices during the paste can clear
    // it.
    const char was = x->inspector->changing;
    x->inspector->changing = 1;
    jinspector_paste(x->inspector, e);
    if (x->inspector)
        x->inspector->changing = was;
    return done(rv);
}

t_plixerr cmd_attr_ref(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    t_attreditor *e = selected_row(x);
    object *app = app_object();
    if (!e || !app)
        return done(rv);
    // The page is named after a class. A row of an inspected patcher leads to "patcher"; a row of
    // a box leads to the class of the object inside it; any other object gives its own class. A
    // box without an inner object also falls back to "patcher".
    std::string page = "patcher";
    if (!x->inspectedpatcher) {
        object *o = first_of_row(e);
        object *inner = o && jbox_islive(o) ? jbox_get_object(o) : o;
        page = inner ? object_classname(inner)->s_name : "patcher";
    }
    // The page's file name as the pages are filed: an operator's characters in percent form ("/" is "%2F").
    char file[MAX_FILENAME_CHARS];
    if (refpage_filename(page.c_str(), file, (long)sizeof file) != 0)
        return done(rv);
    atom a[3];
    atom_setsym(a, gensym(file));
    atom_setsym(a + 1, sym("reference"));
    atom_setsym(a + 2, e->name);
    object_method_typed(app, csym_showdoc, 3, a, nullptr);
    return done(rv);
}

/* The box a row stands for: its first object when a box, else that object's box. */
t_jbox *box_of_row(t_attreditor *e)
{
    object *o = first_of_row(e);
    if (!o)
        return nullptr;
    if (jbox_islive(o))
        return (t_jbox *)o;
    object *b = nullptr;
    return object_obex_lookup(o, sym("#B"), &b) == PLIX_ERR_NONE && b && jbox_islive(b) ? (t_jbox *)b : nullptr;
}

t_plixerr cmd_makeselectedattr(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    t_attreditor *e = selected_row(x);
    // Rows of an inspected patcher have no box, so nothing is made for them. The box and the view
    // are held in locals because the row is not to be used after the new box exists; its name is
    // read in the call that makes it.
    t_jbox *b = x->inspectedpatcher ? nullptr : box_of_row(e);
    // Here and on a failed creation the result is left unset, so a caller sees a difference from
    // the handled case even though the error code is the same.
    if (!b || !valid_object(x->followed))
        return PLIX_ERR_NONE;
    object *view = x->followed;
    if (!jbox_quickref_makeobject(b, view, 0, e->name))
        return PLIX_ERR_NONE;
    // Making the box may rebuild the inspector (the row is gone then); the box it was made for is selected.
    atom a;
    atom_setobj(&a, b);
    if (valid_object(view))
        object_attr_setvalueof(view, csym_selectedboxes, 1, &a);
    return done(rv);
}

long en_makeselectedattr(t_inspectorcontroller *x, symbol *)
{
    return !x->inspectedpatcher && box_of_row(selected_row(x)) ? 1 : 0;
}

t_plixerr cmd_sidebarpatcher(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    // The choice applies to this controller at once, through the check below, and to controllers
    // made later through the shared variable. Other sidebars already open keep their own setting.
    x->showpatcher = x->showpatcher ? 0 : 1;
    s_showpatcherinspector = x->showpatcher;
    inspectorcontroller_checkselection(x, 0);
    return done(rv);
}

long en_sidebarpatcher(t_inspectorcontroller *x, symbol *s)
{
    tick(s, x->showpatcher);
    return 1;
}

t_plixerr cmd_revert(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_revert(x->inspector, e);
    return done(rv);
}

long en_revert(t_inspectorcontroller *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    // The row must have something to go back to, be settable and report that it changed. The
    // cheaper tests come first, and the message is sent to the row only when they pass.
    return e && e->revertcount && settable(e) && object_method(e, sym("changed")) ? 1 : 0;
}

t_plixerr cmd_setdefault(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_default(x->inspector, e);
    return done(rv);
}

long en_setdefault(t_inspectorcontroller *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e && settable(e) && (objectlist_anyhasstyle(e->list) || e->classdefault) ? 1 : 0;
}

t_plixerr cmd_setnameddefault(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_settonamedvalue(x->inspector, e);
    return done(rv);
}

long en_setnameddefault(t_inspectorcontroller *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e && settable(e) && objectlist_attr_hasnameddefault_deviating(e->list, e->name) ? 1 : 0;
}

t_plixerr cmd_setfrozen(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (t_attreditor *e = selected_row(x))
        jinspector_tool_settofrozenvalue(x->inspector, e);
    return done(rv);
}

long en_setfrozen(t_inspectorcontroller *x, symbol *)
{
    t_attreditor *e = selected_row(x);
    return e && settable(e) && objectlist_attr_anyfrozen_deviating(e->list, e->name) ? 1 : 0;
}

t_plixerr cmd_closesidebar(t_inspectorcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (valid_object(x->followed) && zgetfn(x->followed, sym("closesidebar")))
        object_method(x->followed, sym("closesidebar"));
    return done(rv);
}

long en_sidebar(t_inspectorcontroller *x, symbol *)
{
    return x->sidebar ? 1 : 0;
}

long en_always(t_inspectorcontroller *, symbol *)
{
    return 1;
}

// Enabled in every case; the useful part is the mark, which shows whether the inspector's view has
// the focus.
long en_title(t_inspectorcontroller *x, symbol *s)
{
    tick(s, x->windowview && zgetfn(x->windowview, sym("hasfocus")) && object_method(x->windowview, sym("hasfocus")));
    return 1;
}

/* ---- Messages ---- */

void *m_updatecommand(t_inspectorcontroller *x, symbol *command, t_atom_long *answered)
{
    // Answers just for commands this class registered. For others it returns null and leaves
    // *answered alone, which lets the asker tell "not mine" from "mine but disabled". en_undoredo
    // puts the same kind of question to the followed view.
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)object_commandenabled(x, command);
}

void m_patcherview_invis(t_inspectorcontroller *x)
{
    // The column widths are taken while the columns still exist. The controller owns the
    // dictionary: the former one is freed here, the last one in controller_free. When no widths
    // are answered the earlier ones stay, and make_inspector hands them to the next inspector.
    if (t_dictionary *d = inspector_columnwidths(x->inspector)) {
        if (x->colwidths)
            object_free(x->colwidths);
        x->colwidths = d;
    }
    if (x->inspector && x->inspector->dv && x->windowview)
        jdataview_obscuring(x->inspector->dv, x->windowview);
}

/* The search bar's text, as it types it. */
void m_performsearch(t_inspectorcontroller *x, const char *text)
{
    if (x->inspector)
        jinspector_setsearch(x->inspector, gensym(text ? text : ""));
}

void m_checkselection(t_inspectorcontroller *x, long force)
{
    inspectorcontroller_checkselection(x, force);
}

symbol *m_getcommontabname(t_inspectorcontroller *)
{
    return jinspector_tabname(1);
}

void *m_getcommontabfiltermethod(t_inspectorcontroller *)
{
    return (void *)jinspector_common_filter;
}

long m_matchinspectees(t_inspectorcontroller *x, long count, object **objects)
{
    return x->inspected && objectlist_count(x->inspected) == count && objectlist_matchlist(x->inspected, count, objects);
}

object *m_getfontview(t_inspectorcontroller *x)
{
    return x->followed;
}

void m_updatelookandfeel(t_inspectorcontroller *x)
{
    if (x->tab)
        object_attr_setsym(x->tab, sym("fontname"), systemfontsym());
}

long m_toolbarcommandvisible(t_inspectorcontroller *x, symbol *command, t_ptr_int)
{
    // This is the one command that can be hidden. It shows while the first inspected object is a
    // patcher; every other command is visible in all states.
    if (command == sym("sidebarpatcherinspector")) {
        object *first = objectlist_getfirst(x->inspected);
        return first && object_classname(first) == csym_jpatcher ? 1 : 0;
    }
    return 1;
}

/* ---- Life ---- */

void selection_changed(t_inspectorcontroller *x)
{
    inspectorcontroller_checkselection(x, 0);
}

// Starts with an empty inspected list, so the list functions have one to work on before the first
// setup. The window patcher is left for setup_on, which is the place that knows whether this is a
// sidebar.
void *controller_new(symbol *, long, atom *)
{
    auto *x = (t_inspectorcontroller *)object_alloc(s_controllerclass);
    if (!x)
        return nullptr;
    x->selqelem = qelem_new(x, PLIX_METHOD(selection_changed));
    x->tabheight = 30.0;
    x->tabnum = -1;
    x->showpatcher = s_showpatcherinspector;
    x->inspected = objectlist_new(0, nullptr);
    return x;
}

// Takes the controller apart from the outside in: the queued check first, so that it cannot run on
// a half-freed controller, then the table entry while the holder is still known, then the
// attachments, and the owned window patcher, list and widths last.
void controller_free(t_inspectorcontroller *x)
{
    if (x->selqelem) {
        qelem_free(x->selqelem);
        x->selqelem = nullptr;
    }
    if (x->sidebar && s_instances) {
        auto it = s_instances->find(x->holder);
        if (it != s_instances->end() && it->second == x)
            s_instances->erase(it);
    }
    if (x == s_instance)
        s_instance = nullptr;
    detach(x, x->followed);
    x->followed = nullptr;
    detach(x, x->windowview);
    x->windowview = nullptr;
    if (t_jpatcher *p = x->windowpatcher) {
        // Its boxes go with it; its own "free" notice must not come back here.
        detach(x, (object *)x->inspector);
        detach(x, x->tab);
        detach(x, x->line);
        // The pointers are cleared before the patcher is freed, and the patcher is detached too.
        // Otherwise its "free" notice would run forget_window on a controller that is itself being
        // freed.
        x->inspector = nullptr;
        x->tab = x->line = nullptr;
        x->windowpatcher = nullptr;
        detach(x, (object *)p);
        object_free(p);
    }
    detach(x, x->app);
    x->app = nullptr;
    if (x->inspected) {
        objectlist_detach(x->inspected, (object *)x);
        object_free(x->inspected);
        x->inspected = nullptr;
    }
    if (x->colwidths) {
        object_free(x->colwidths);
        x->colwidths = nullptr;
    }
}

// Makes the object through the registered class, so the class must be registered first. The window
// controller listens to the application for changes of the active window; a sidebar is not
// attached to it and works on the view it is given.
t_inspectorcontroller *controller_make(long sidebar)
{
    auto *x = (t_inspectorcontroller *)object_new_typed(csym_nobox, sym("inspectorcontroller"), 0, nullptr);
    if (!x)
        return nullptr;
    x->sidebar = sidebar;
    if (!sidebar && (x->app = app_object()) != nullptr)
        attach(x, x->app);
    return x;
}

t_plixerr pref_getrect(void *, void *, long *ac, atom **av)
{
    return atom_answer_floats(ac, av, 4, s_saverect);
}

/* A place read back from the preferences file: four finite numbers, a size of at least 0 (0: the default). */
t_plixerr pref_setrect(void *, void *, long ac, atom *av)
{
    double r[4] = {0, 0, 0, 0};
    if (preferences_readrect("inspectorwindow_rect", ac, av, r) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    // The saved place is written after both tests pass, so a refused value leaves the former
    // rectangle in force.
    if (r[2] < 0 || r[3] < 0) {
        object_error(nullptr, "inspectorwindow_rect: refused, not four numbers giving a place and a size");
        return PLIX_ERR_GENERIC;
    }
    inspectorcontroller_setsaverect(r);
    return PLIX_ERR_NONE;
}

t_plixerr pref_gettab(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, s_lasttab);
}

t_plixerr pref_settab(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // A number out of range is not refused: 7, for example, is stored as -1, meaning no remembered
    // tab, and the call still reports success.
    inspectorcontroller_setlasttab((long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

t_plixerr pref_getshowattrs(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, g_jinspector_showattrs ? 1 : 0);
}

t_plixerr pref_setshowattrs(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // Affects inspectors made from now on. One that is open keeps its column as it is until it is
    // rebuilt.
    g_jinspector_showattrs = atom_getlong(av) ? 1 : 0;
    return PLIX_ERR_NONE;
}

t_plixerr pref_getshowheader(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, s_showheader);
}

t_plixerr pref_setshowheader(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    s_showheader = atom_getlong(av) ? 1 : 0;
    return PLIX_ERR_NONE;
}


extern "C" {

// May be called repeatedly; the class pointer makes later calls return at once, and
// inspectorcontroller_setup relies on that. The window controller is made last, because creating
// it needs the registered class and the class pointer that controller_new allocates from.
void inspectorcontroller_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_controllerclass)
        return;
    jinspector_initclass();
    tabbox_initclass();
    plixclass *c = class_new("inspectorcontroller", PLIX_METHOD(controller_new), PLIX_METHOD(controller_free),
                             (long)sizeof(t_inspectorcontroller), nullptr, A_GIMME, 0);
    const struct {
        const char *name;
        method command, enabler;
    } commands[] = {
        {"addattr", PLIX_METHOD(cmd_addattr), PLIX_METHOD(en_inspector)},
        {"removeattr", PLIX_METHOD(cmd_removeattr), PLIX_METHOD(en_removeattr)},
        {"attr_reveal", PLIX_METHOD(cmd_reveal), PLIX_METHOD(en_inspector)},
        {"freeze", PLIX_METHOD(cmd_freeze), PLIX_METHOD(en_freeze)},
        {"unfreeze", PLIX_METHOD(cmd_unfreeze), PLIX_METHOD(en_unfreeze)},
        {"showattrs", PLIX_METHOD(cmd_showattrs), PLIX_METHOD(en_showattrs)},
        {"showheader", PLIX_METHOD(cmd_showheader), PLIX_METHOD(en_showheader)},
        {"showattrdetails", PLIX_METHOD(cmd_nothing), PLIX_METHOD(en_details)},
        {"undo", PLIX_METHOD(cmd_undoredo), PLIX_METHOD(en_undoredo)},
        {"redo", PLIX_METHOD(cmd_undoredo), PLIX_METHOD(en_undoredo)},
        {"cut", PLIX_METHOD(cmd_cut), PLIX_METHOD(en_cut)},
        {"copy", PLIX_METHOD(cmd_copy), PLIX_METHOD(en_selected)},
        {"copyattribute", PLIX_METHOD(cmd_copy), PLIX_METHOD(en_selected)},
        {"paste", PLIX_METHOD(cmd_paste), PLIX_METHOD(en_selected)},
        {"attr_ref", PLIX_METHOD(cmd_attr_ref), PLIX_METHOD(en_selected)},
        {"makeselectedattr", PLIX_METHOD(cmd_makeselectedattr), PLIX_METHOD(en_makeselectedattr)},
        {"sidebarpatcherinspector", PLIX_METHOD(cmd_sidebarpatcher), PLIX_METHOD(en_sidebarpatcher)},
        {"revert", PLIX_METHOD(cmd_revert), PLIX_METHOD(en_revert)},
        {"setdefault", PLIX_METHOD(cmd_setdefault), PLIX_METHOD(en_setdefault)},
        {"setnameddefault", PLIX_METHOD(cmd_setnameddefault), PLIX_METHOD(en_setnameddefault)},
        {"setfrozen", PLIX_METHOD(cmd_setfrozen), PLIX_METHOD(en_setfrozen)},
        {"closesidebar", PLIX_METHOD(cmd_closesidebar), PLIX_METHOD(en_sidebar)},
        {"sidebarsearchbarenabler", PLIX_METHOD(cmd_nothing), PLIX_METHOD(en_always)},
        {"titleenabler", PLIX_METHOD(cmd_nothing), PLIX_METHOD(en_title)},
    };
    for (const auto &k : commands)
        class_addcommand(c, k.command, k.enabler, nullptr, k.name);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", PLIX_METHOD(controller_notify)},
        {"updatecommand", PLIX_METHOD(m_updatecommand)},
        {"patcherview_invis", PLIX_METHOD(m_patcherview_invis)},
        {"performsearch", PLIX_METHOD(m_performsearch)},
        {"checkselection", PLIX_METHOD(m_checkselection)},
        {"getcommontabname", PLIX_METHOD(m_getcommontabname)},
        {"getcommontabfiltermethod", PLIX_METHOD(m_getcommontabfiltermethod)},
        {"matchinspectees", PLIX_METHOD(m_matchinspectees)},
        {"getfontview", PLIX_METHOD(m_getfontview)},
        {"updatelookandfeel", PLIX_METHOD(m_updatelookandfeel)},
        {"toolbarcommandvisible", PLIX_METHOD(m_toolbarcommandvisible)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, A_CANT, 0);
    class_register(csym_nobox, c);
    s_controllerclass = c;
    // The table of sidebar controllers by holder. It does not own them: they take themselves out,
    // in controller_free or when their window patcher is freed.
    s_instances = new std::map<object *, t_inspectorcontroller *>();
    preferences_define("inspectorwindow_rect", "atom", "Inspector Location", "rect", "Inspector", 0,
                       PLIX_METHOD(pref_getrect), PLIX_METHOD(pref_setrect), PREFERENCES_FLAG_INVISIBLE);
    preferences_define("inspector_tab", "long", "Inspector Tab", nullptr, "Inspector", 0, PLIX_METHOD(pref_gettab),
                       PLIX_METHOD(pref_settab), PREFERENCES_FLAG_INVISIBLE);
    preferences_define("inspector_showattrs", "long", "Inspector Show Attribute Names", nullptr, "Inspector", 0,
                       PLIX_METHOD(pref_getshowattrs), PLIX_METHOD(pref_setshowattrs), PREFERENCES_FLAG_INVISIBLE);
    preferences_define("inspector_showcolumnheader", "long", "Inspector Show Column Header", nullptr, "Inspector", 0,
                       PLIX_METHOD(pref_getshowheader), PLIX_METHOD(pref_setshowheader), PREFERENCES_FLAG_INVISIBLE);
    s_instance = controller_make(0);
}

t_inspectorcontroller *inspectorcontroller_window(void)
{
    return s_instance;
}

t_inspectorcontroller *inspectorcontroller_forholder(object *holder)
{
    if (!s_instances)
        return nullptr;
    auto it = s_instances->find(holder);
    return it == s_instances->end() ? nullptr : it->second;
}

t_inspectorcontroller *inspectorcontroller_setup(object *view, long count, object **objects, long sidebar)
{
    // 1.
    inspectorcontroller_initclass();
    // The holder is the key under which a sidebar is found again, so a second call for the same
    // holder reuses its controller. The window inspector has a single controller however many
    // views ask for it, and it is made here if it does not exist yet.
    object *holder = answer_obj(view, gensym("getholder"));
    // 2.
    t_inspectorcontroller *x = nullptr;
    if (sidebar) {
        x = inspectorcontroller_forholder(holder);
        if (!x) {
            x = controller_make(1);
            if (!x)
                return nullptr;
            x->holder = holder;
            (*s_instances)[holder] = x;
        }
    } else {
        if (!s_instance)
            s_instance = controller_make(0);
        x = s_instance;
    }
    if (!x)
        return nullptr;
    // The application object may come after the class: the window controller listens once it is there.
    if (!x->sidebar && !x->app && (x->app = app_object()) != nullptr)
        attach(x, x->app);
    // Real objects replace an inspected patcher, and the flag must be down before setup_on reads
    // it. With no objects it is left alone, so that setup_on can see that the same patcher is
    // still shown and keep it.
    if (count > 0)
        x->inspectedpatcher = nullptr;
    setup_on(x, view, count, objects);
    return x;
}

// Needs a window patcher, so inspectorcontroller_setup comes first. It finds or makes the view,
// shows it in a window or in the sidebar of the followed view's root, and then fits the boxes,
// which is possible only once a view with a size exists.
void inspectorcontroller_vis(t_inspectorcontroller *x, long focus)
{
    if (!x || !x->windowpatcher)
        return;
    if (!x->sidebar) {
        // 1.
        jpatcher_ownervis(x->windowpatcher, (object *)x);
        object *view = jpatcher_get_firstview(x->windowpatcher);
        // Showing the window can bring a different view from last time. The attachment moves along
        // with it, because the rect and visible notices that drive layout and selection checks
        // come from this view.
        if (view != x->windowview) {
            detach(x, x->windowview);
            x->windowview = view;
            attach(x, view);
        }
        atom a[5];
        atom_setsym(a, gensym("constraincontent"));
        const long limits[4] = {310, 280, 3000, 3000};
        for (int i = 0; i < 4; i++)
            atom_setlong(a + 1 + i, limits[i]);
        jpatcher_window(x->windowpatcher, gensym("window"), 5, a);
    } else {
        // 2.
        if (!x->windowview && class_findbyname(csym_nobox, csym_patcherview)) {
            atom a[2];
            atom_setobj(a, x->windowpatcher);
            atom_setsym(a + 1, csym_emptyname);
            x->windowview = (object *)object_new_typed(csym_nobox, csym_patcherview, 2, a);
            if (x->windowview) {
                object_attr_setobj(x->windowview, csym_owner, (object *)x);
                attach(x, x->windowview);
            }
        }
        object *root = answer_obj(x->followed, gensym("rootpatcherview"));
        if (root && x->windowview && zgetfn(root, gensym("opendrawerwithpatcherview")))
            object_method(root, gensym("opendrawerwithpatcherview"), x->windowview);
    }
    // 3.
    layout(x);
    // 4.
    if (focus && x->inspector) {
        // The tab is chosen before the edit begins, because its notice goes through
        // controller_notify to change_view, which selects the view anew and clears the search. The
        // flag used by make_tab is not raised here, so the tab chosen this way can also be
        // remembered as the last one.
        if (x->tab) {
            atom a;
            atom_setlong(&a, 3);
            object_method_typed(x->tab, csym_int, 1, &a, nullptr);
        }
        object_method(x->inspector, gensym("editattr"), gensym("varname"), (void *)0);
    }
}

// Brings the inspector into line with the followed view. Selected boxes come first; with none
// selected, the view's patcher is shown in the separate window, or in a sidebar that has the
// patcher option on; otherwise the inspector is empty. An unforced call whose result would match
// what is shown changes nothing.
void inspectorcontroller_checkselection(t_inspectorcontroller *x, long force)
{
    if (!x)
        return;
    // A sidebar that is not visible does no work. The visible notice of its view calls here again
    // when it appears.
    if (x->sidebar && (!x->windowview || !object_attr_getlong(x->windowview, csym_visible)))
        return;
    std::vector<object *> sel = selection_of(x->followed);
    if (!sel.empty()) {
        // 1.
        x->inspectedpatcher = nullptr;
        if (force || !same_in_order(x->inspected, (long)sel.size(), sel.data())) {
            // A forced rebuild (the selection changed during an edit) keeps the sections closed and the place
            // scrolled to.
            std::set<std::string> closed;
            double scroll[4] = {0, 0, 0, 0};
            // Stays at -1 when no position was read, and the position is then not put back further
            // down.
            long scrolled = -1;
            if (force && x->inspector && x->inspector->dv) {
                t_jdataview *dv = x->inspector->dv;
                for (t_atom_long i = 0; i < jdataview_numsections(dv); i++) {
                    t_jdataview_section *sec = jdataview_getnthsection(dv, i);
                    if (sec && !jdataview_section_isopen(dv, sec) && sec->name)
                        closed.insert(sec->name->s_name);
                }
                scrolled = jdataview_getvertscrollvalues(dv, scroll, scroll + 1, scroll + 2, scroll + 3);
            }
            // Emptying first is what makes a forced rebuild happen: setup_on returns early when
            // the inspector already shows the same objects, and after this call there is neither a
            // list nor an inspector to match. The selection is a copy of its own and is not
            // affected.
            if (objectlist_count(x->inspected) > 0)
                setup_empty(x);
            setup_on(x, x->followed, (long)sel.size(), sel.data());
            // The new boxes were made for the patcher's default rectangle, so they are fitted to
            // the view's present size, with the tab height and line taken into account.
            layout(x);
            if (force && x->inspector && x->inspector->dv) {
                t_jdataview *dv = x->inspector->dv;
                // Sections are matched by name, because the old section pointers belonged to the
                // data view that was deleted. A section without a name, or one that was not there
                // before, keeps the state it was built with. The scroll position follows
                // afterwards, since closing sections changes the height of the content.
                for (t_atom_long i = 0; i < jdataview_numsections(dv); i++) {
                    t_jdataview_section *sec = jdataview_getnthsection(dv, i);
                    if (sec && sec->name && closed.count(sec->name->s_name))
                        jdataview_section_setopen(dv, sec, 0);
                }
                if (scrolled >= 0)
                    jdataview_setvertscrollvalues(dv, scroll[2], scroll[3]);
            }
        }
        return;
    }
    // 2.
    t_jpatcher *p = patcher_of(x->followed);
    if (!x->sidebar || x->showpatcher) {
        // All parts must agree before the work is skipped, the inspector included: the patcher may
        // still be in the list although its inspector box has been freed.
        if (p && x->inspectedpatcher == (object *)p && objectlist_getfirst(x->inspected) == (object *)p && x->inspector)
            return;
        if (p) {
            show_patcher(x, (object *)p);
            layout(x);
        } else {
            setup_empty(x);
        }
        return;
    }
    setup_empty(x);
}

// Sets up over the current selection, then shows the result. With nothing selected the setup
// leaves an empty window, and the check that could show the patcher has to wait until after
// inspectorcontroller_vis, because a sidebar without a visible view ignores it. The answer is null
// if there is no controller and also if no view could be made.
object *inspectorcontroller_open(object *view, long focus, long sidebar)
{
    std::vector<object *> sel = selection_of(view);
    t_inspectorcontroller *x = inspectorcontroller_setup(view, (long)sel.size(), sel.data(), sidebar);
    if (!x)
        return nullptr;
    inspectorcontroller_vis(x, focus);
    if (sel.empty())
        inspectorcontroller_checkselection(x, 0);
    return x->windowview;
}

// The caller's array must have room for four doubles, in the order the setter takes them: place
// first, then size. A null pointer is ignored in both directions.
void inspectorcontroller_getsaverect(double *rect)
{
    if (rect)
        std::memcpy(rect, s_saverect, sizeof(s_saverect));
}

void inspectorcontroller_setsaverect(const double *rect)
{
    if (rect)
        std::memcpy(s_saverect, rect, sizeof(s_saverect));
}

long inspectorcontroller_lasttab(void)
{
    return s_lasttab;
}

void inspectorcontroller_setlasttab(long tab)
{
    // Accepts -1 to 3; anything else, such as 4 or -2, becomes -1, which make_tab reads as no
    // remembered choice.
    s_lasttab = tab >= -1 && tab <= 3 ? tab : -1;
}

void inspectorcontroller_shutdown(void)
{
    // Freeing the window controller runs controller_free, which frees its window patcher and with
    // it the inspector's boxes.
    if (s_instance)
        object_free(s_instance);
    s_instance = nullptr;
}

} // extern "C"

} // namespace inspectorcontroller_impl
