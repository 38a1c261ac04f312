/*
** The console window controller (plixwindowcontroller.h): making and showing the console patcher, its
** layout, the search rows turned into filters, the notices of the patcher, its view, the root view of a
** sidebar and the application object, and the seams the layers below call. The commands and the saving are in
** plixwindowcontroller_commands.cpp, the preferences in plixwindowcontroller_prefs.cpp.
*/
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/console/plixwindowcontroller_private.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "console/PlixWindowEventViewerModel.h"
#include "console/consolesettings.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/plixviewerbox.h"
#include "ui/windows/console/searchrow.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"
#include "ui/windows/quit/quit.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

/* The standalone window's moves and resizes, reported to its controller; it leaves the window as it goes, or
   forgets it when the window goes first. */
class PlixWindowControllerComponentListener : public juce::ComponentListener {
public:
    // Registers with the window at once. The controller is held as a raw pointer, so the listener
    // has to be deleted before the controller's memory goes; remove_listener does this from
    // controller_gone.
    PlixWindowControllerComponentListener(t_plixwindowcontroller *c, juce::Component &w) : controller(c)
    {
        window = &w;
        w.addComponentListener(this);
    }
    ~PlixWindowControllerComponentListener() override
    {
        // The SafePointer reads null once the component is deleted, so a listener that outlives
        // its window skips the removal instead of calling into a dead component.
        if (auto *w = window.getComponent())
            w->removeComponentListener(this);
    }
    void componentMovedOrResized(juce::Component &, bool, bool wasResized) override
    {
        // A plain move passes 0: the new place is recorded and the save is delayed, but the rows
        // and the viewer box are not laid out again, since they depend on the size alone.
        plixwindowcontroller_updaterect(controller, wasResized ? 1 : 0);
    }
    void componentBeingDeleted(juce::Component &c) override
    {
        c.removeComponentListener(this);
        window = nullptr;
    }

private:
    t_plixwindowcontroller *controller;
    juce::Component::SafePointer<juce::Component> window;
};

namespace {

// Set at the end of plixwindowcontroller_initclass. It doubles as the "already done" flag there
// and as the type test in plixwindowcontroller_cast.
plixclass *s_controllerclass = nullptr;
t_plixwindowcontroller *s_standalone = nullptr;
long s_shown = 0;         // controllers showing a view
long s_mirrorbefore = 1;  // the standard-output mirror before the first of them showed

// The application object is found through the thing bound to the plix symbol. It can be null
// before that binding exists or after it is gone, so callers test the result.
object *controller_appobject()
{
    return csym_plix ? csym_plix->s_thing : nullptr;
}

// Attaching is what makes the sender's notices reach controller_notify. Registering under "nobox"
// and attaching in one call is tried first; when that gives null, the object is attached by
// pointer alone. A null object is ignored.
void controller_attach(t_plixwindowcontroller *x, object *o)
{
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

// For methods that write their answer through a pointer instead of returning it. The result stays
// null when the object is null or has no such method.
object *controller_answer(object *o, symbol *message)
{
    object *out = nullptr;
    if (o && zgetfn(o, message))
        object_method(o, message, &out);
    return out;
}

/* The standard-output mirror is on exactly while no controller shows a view. */
void count_shown(t_plixwindowcontroller *x, bool shown)
{
    // A repeated call with the same state changes nothing. This matters because the view's free
    // notice and controller_free both report the view as gone, and a second decrement would upset
    // the shared count.
    if (shown == (x->c_shown != 0))
        return;
    x->c_shown = shown ? 1 : 0;
    if (shown) {
        // The first controller to show saves the mirror's setting and turns it off; the last to
        // hide puts the saved setting back. With two controllers the count goes 0, 1, 2, 1, 0, and
        // the mirror is touched just at the first and the last step.
        if (s_shown++ == 0) {
            s_mirrorbefore = postrow_getstdoutmirror();
            postrow_setstdoutmirror(0);
        }
    } else if (--s_shown == 0) {
        postrow_setstdoutmirror(s_mirrorbefore);
    }
}

// May be called repeatedly: deleting null does nothing, and the field is cleared after the delete.
void remove_listener(t_plixwindowcontroller *x)
{
    delete x->c_listener;
    x->c_listener = nullptr;
}

// Pass withboxes as false when the patcher has been freed or is being freed, because the rows'
// boxes belong to it and would otherwise be freed twice.
void free_rows(t_plixwindowcontroller *x, bool withboxes)
{
    if (!x->c_rows)
        return;
    // The list is emptied before the first row is freed, so code reached from a row's free finds
    // no half-freed rows in c_rows.
    std::vector<t_searchrow *> rows;
    rows.swap(*x->c_rows);
    for (t_searchrow *r : rows) {
        if (withboxes)
            searchrow_freeobjects(r);
        object_free(r);
    }
}

/* The console patcher with its viewer box. */
void plixwindowcontroller_makepatcher(t_plixwindowcontroller *x)
{
    std::string title = str_tr("Plix Console");
    // The sidebar's title is in lower case: an untranslated "Plix Console" becomes "plix console".
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    if (x->c_sidebar)
        std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    double r[4];
    consolesettings_getrect(r);
    // The title goes through quotestring so that its space does not split it into two values. The
    // toolbar identifier is what tells the sidebar's toolbar from the standalone window's.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid %s @defaultfocusbox theplixviewer",
                                         r[0], r[1], r[2], r[3], quotestring(title.c_str()), 0.999, 0.999, 0.999, 1.0,
                                         x->c_sidebar ? "sidebarplixwindow" : "standaloneplixwindow");
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary was just an argument to the constructor and is released here, before the test
    // of p, so that the failing path frees it too.
    object_free(d);
    if (!p)
        return;
    object_attr_setlong(p, csym_locked, 1);
    object_attr_setlong(p, csym_enablehscroll, 0);
    object_attr_setlong(p, csym_enablevscroll, 0);
    symbol *font = consolesettings_fontname();
    // A name with a space has to be quoted to stay one value in the text form: "Arial" passes as
    // it is, "Courier New" is quoted.
    const std::string fontname = std::strchr(font->s_name, ' ') ? quotestring(font->s_name) : font->s_name;
    // The box starts at 0, 0 with the width and height of the saved rectangle, covering the
    // patcher while there are no search rows. plixwindowcontroller_resized moves it down later.
    x->c_viewerbox = newobject_sprintf((object *)p,
                                       "@plixclass plixviewerbox @patching_rect %.6f %.6f %.6f %.6f @fontname %s "
                                       "@fontsize %.2f @varname theplixviewer",
                                       0.0, 0.0, r[2], r[3], fontname.c_str(), consolesettings_fontsize());
    // Reaching this line is how plixwindowcontroller_new recognises success: the earlier returns
    // leave c_patcher unset, and the new controller is then freed.
    x->c_patcher = p;
    controller_attach(x, (object *)p);
    if (x->c_viewerbox)
        plixviewerbox_setcontroller(x->c_viewerbox, x);
}

/* Shows the console patcher: its view, made on first use. */
object *vis(t_plixwindowcontroller *x)
{
    if (!x->c_patcher)
        return nullptr;
    // While the view lives it is reused and the patcher is just brought up again. Once its free
    // notice has cleared c_windowview, the next call makes a new view for the same patcher.
    if (x->c_windowview) {
        object_method(x->c_patcher, csym_vis);
        return x->c_windowview;
    }
    atom a[2];
    atom_setobj(a, x->c_patcher);
    atom_setsym(a + 1, csym_emptyname);
    // The sidebar's view gets a second argument, the empty name; the standalone view gets the
    // patcher alone.
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, x->c_sidebar ? 2 : 1, a);
    if (!view)
        return nullptr;
    // The owner has to be this controller: plixwindow_showoutput finds its way from a sidebar pane
    // back to the controller through this attribute.
    object_attr_setobj(view, csym_owner, (object *)x);
    object_attr_setlong(view, gensym("listwindow"), 0);
    controller_attach(x, view);
    x->c_windowview = view;
    count_shown(x, true);
    if (!x->c_sidebar) {
        // The patcher is made visible first, because the window asked for on the next line belongs
        // to its first view. A sidebar pane has no window of its own and therefore gets no
        // listener.
        object_method(x->c_patcher, csym_vis);
        if (object *wind = plixwindowcontroller_getwind(x)) {
            juce::Component *c = nullptr;
            object_method(wind, csym_getcomponent, &c);
            if (c)
                x->c_listener = new PlixWindowControllerComponentListener(x, *c);
        }
    }
    // The toolbar was built before the view had its owner, which shows the console's own items.
    if (zgetfn(view, gensym("refreshtoolbars")))
        object_method(view, gensym("refreshtoolbars"));
    plixwindowcontroller_resized(x);
    return view;
}

/* ---------------------------------------------------------------- notices */

void controller_gone(t_plixwindowcontroller *x)
{
    remove_listener(x);
    if (x == s_standalone) {
        if (object *app = controller_appobject()) {
            object_detach_byptr(x, app);
            // Closing the console turns its start-up preference off, but quitting with it open
            // does not, so the console comes back at the next start.
            if (!object_attr_getlong(app, csym_quitting))
                preferences_setchar("plixatstartup", 0);
        }
        s_standalone = nullptr;
    }
}

// Senders are told apart by comparing pointers with the controller's fields. A field that has been
// cleared therefore also stops later notices of that object from being acted on.
void *controller_notify(t_plixwindowcontroller *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!sender || !msg)
        return nullptr;
    if (msg == csym_free) {
        // The patcher's end is the controller's end. c_patcher is cleared before object_free(x),
        // so that controller_free does not free the patcher a second time. After object_free(x)
        // the controller must not be touched; the branch leads straight to the return.
        if (sender == (void *)x->c_patcher) {
            object_detach_byptr(x, x->c_patcher);
            x->c_patcher = nullptr;
            // The patcher tells of its free before it frees its boxes: the viewer box outlives this controller.
            if (x->c_viewerbox)
                plixviewerbox_setcontroller(x->c_viewerbox, nullptr);
            x->c_viewerbox = nullptr;
            free_rows(x, false);   // their boxes went with the patcher
            controller_gone(x);
            object_free(x);
        } else if (sender == (void *)x->c_windowview) {
            // Losing the view does not end the controller: the patcher and the rows stay, and vis
            // can make another view.
            remove_listener(x);
            x->c_windowview = nullptr;
            count_shown(x, false);
        } else if (sender == (void *)x->c_rootpatcherview) {
            x->c_rootpatcherview = nullptr;
        } else if (sender == (void *)x->c_rootpatcher) {
            x->c_rootpatcher = nullptr;
        }
        return nullptr;
    }
    if (msg == csym_attr_modified) {
        symbol *name = attr_getname((t_attr *)data);
        // The sidebar has no window listener, so this change of the view's rectangle is what keeps
        // its layout in step with the pane.
        if (sender == (void *)x->c_windowview && name == csym_rect) {
            plixwindowcontroller_resized(x);
        } else if (sender == (void *)controller_appobject() && name == csym_activewindow) {
            object *active = object_attr_getobj(controller_appobject(), csym_activewindow);
            // A window answers "getassoc" with its command target: the console's view for its window.
            if (active && s_standalone && s_standalone->c_windowview && zgetfn(active, csym_getassoc) &&
                (object *)object_method(active, csym_getassoc) == s_standalone->c_windowview)
                if (t_plixwindow *console = plixwindow_peek())
                    object_notify(console, psym_plixwindow_updated, nullptr);
        }
        return nullptr;
    }
    if (msg == gensym("indrawer") && sender == (void *)x->c_windowview) {
        // The data is the patcher window's patcher and may be null, which simply clears the field.
        x->c_rootpatcher = (object *)data;
        if (x->c_rootpatcher)
            controller_attach(x, x->c_rootpatcher);
        object *root = nullptr;
        object_method(x->c_windowview, gensym("rootpatcherview"), &root);
        // A view that is its own root is not followed, and a root already known is not attached
        // again. For a new one the attachment brings the "activeviewchanged" notices handled
        // below.
        if (root && root != x->c_windowview && root != x->c_rootpatcherview) {
            x->c_rootpatcherview = root;
            controller_attach(x, root);
        }
        plixwindowcontroller_resized(x);
        // The tab that is active now sent no notice to this controller, so its patcher is fetched
        // once by hand to bring the rows and the filter up to date.
        plixwindowcontroller_updateactivepatcher(x, plixwindowcontroller_getactivepatcher(x));
        return nullptr;
    }
    if (msg == gensym("activeviewchanged") && sender == (void *)x->c_rootpatcherview) {
        object *view = (object *)data;
        object *patcher = view ? object_attr_getobj(view, csym_patcher) : nullptr;
        plixwindowcontroller_updateactivepatcher(x, patcher);
    }
    return nullptr;
}

/* ---------------------------------------------------------------- life */

void *controller_newinstance(symbol *, long, atom *)
{
    return object_alloc(s_controllerclass);
}

void saveprefs_deferred(t_plixwindowcontroller *, symbol *, short, atom *)
{
    preferences_savenow();
}

// The clock's callback. It does no file work itself but queues saveprefs_deferred with defer_low,
// so the preferences are written later from the low-priority queue.
void saveprefs(t_plixwindowcontroller *x)
{
    defer_low(x, PLIX_METHOD(saveprefs_deferred), nullptr, 0, nullptr);
}

// Reached in two ways: from the patcher's free notice, with the patcher and the box fields already
// cleared, or from a direct object_free, where the patcher has to be freed here.
void controller_free(t_plixwindowcontroller *x)
{
    controller_gone(x);
    if (x->c_saveclock) {
        clock_unset(x->c_saveclock);
        clock_free(x->c_saveclock);
        x->c_saveclock = nullptr;
    }
    // The pointers are copied and the fields cleared before detaching, so a notice that arrives
    // meanwhile matches no field. The views are detached, not freed, as they are not the
    // controller's to free.
    object *attached[] = {x->c_windowview, x->c_rootpatcherview, x->c_rootpatcher};
    x->c_windowview = x->c_rootpatcherview = x->c_rootpatcher = nullptr;
    for (object *o : attached)
        if (o)
            object_detach_byptr(x, o);
    count_shown(x, false);
    if (t_jpatcher *p = x->c_patcher) {
        // Freed with its controller (the quit task, a test): the patcher's own free notice must not come back,
        // and its boxes (the search rows' among them) go with it.
        x->c_patcher = nullptr;
        object_detach_byptr(x, p);
        if (x->c_viewerbox)
            plixviewerbox_setcontroller(x->c_viewerbox, nullptr);
        x->c_viewerbox = nullptr;
        object_free(p);
    }
    // The row objects are freed after the patcher, and without their boxes, which went with it. In
    // the notice's path the list is empty by now and this does nothing.
    free_rows(x, false);
    delete x->c_rows;
    x->c_rows = nullptr;
}

} // namespace

/* ---------------------------------------------------------------- the class */

plixclass *plixwindowcontroller_class(void)
{
    return s_controllerclass;
}

void plixwindowcontroller_updaterect(t_plixwindowcontroller *x, long resized)
{
    if (!x)
        return;
    if (resized)
        plixwindowcontroller_resized(x);
    // The standalone window alone sets the remembered rectangle; a sidebar pane's size must not
    // become the console window's next place.
    if (x == s_standalone && x->c_windowview) {
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(x->c_windowview, csym_rect, 4, r);
        consolesettings_setrect(r);
    }
    // Setting the delay again restarts the wait, so dragging a window causes one save, 500 ms
    // after the last move, and not a save for each step.
    if (x->c_saveclock)
        clock_delay(x->c_saveclock, 500);
}

PLIX_EXTERN_C_BEGIN

void plixwindowcontroller_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_controllerclass)
        return;
    plixviewerbox_initclass();
    searchrow_initclass();
    plixclass *c = class_new("plixwindowcontroller", PLIX_METHOD(controller_newinstance),
                             PLIX_METHOD(controller_free), (long)sizeof(t_plixwindowcontroller), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(controller_notify), "notify", A_CANT, 0);
    plixwindowcontroller_addcommands(c);
    // Attributes by offset read the field directly, so the declared type has to match the field:
    // csym_object for the pointers, csym_char for the char flags. Change both together.
    class_addattr(c, attr_offset_new("patcher", csym_object, ATTRFLAG_NOUSERSET, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_patcher)));
    class_addattr(c, attr_offset_new("patcherview", csym_object, ATTRFLAG_NOUSERSET, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_windowview)));
    class_addattr(c, attr_offset_new("rootpatcher", csym_object, ATTRFLAG_NOUSERSET, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_rootpatcher)));
    class_addattr(c, attr_offset_new("rootpatcherview", csym_object, ATTRFLAG_NOUSERSET, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_rootpatcherview)));
    class_addattr(c, attr_offset_new("activeview", csym_object, 0, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_activeview)));
    class_addattr(c, attr_offset_new("now", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_now)));
    class_addattr(c, attr_offset_new("showtimestamps", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_plixwindowcontroller, c_showtimestamps)));
    plixwindowcontroller_addselectedboxes(c);
    class_register(csym_nobox, c);
    s_controllerclass = c;
    consolesettings_setfontname(gensym("Arial"));
    consolesettings_setfontsize(12);
    plixwindowcontroller_defineprefs();
    // At quit the standalone controller is freed through this task, since nothing else here owns
    // it.
    quittask_install(PLIX_METHOD(plixwindowcontroller_shutdown), nullptr);
}

t_plixwindowcontroller *plixwindowcontroller_cast(object *x)
{
    return x && s_controllerclass && object_class(x) == s_controllerclass ? (t_plixwindowcontroller *)x : nullptr;
}

t_plixwindowcontroller *plixwindowcontroller_new(long sidebar)
{
    plixwindowcontroller_initclass();
    auto *x = (t_plixwindowcontroller *)object_new_typed(csym_nobox, gensym("plixwindowcontroller"), 0, nullptr);
    if (!x)
        return nullptr;
    x->c_sidebar = sidebar ? 1 : 0;
    x->c_now = 1;
    x->c_rows = new std::vector<t_searchrow *>();
    x->c_saveclock = clock_new(x, PLIX_METHOD(saveprefs));
    plixwindowcontroller_makepatcher(x);
    // Without a patcher the controller could show nothing and would get no free notice to end it,
    // so it is freed at once; controller_free copes with the missing parts.
    if (!x->c_patcher) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void plixwindowcontroller_showstandalone(void)
{
    assert(systhread_ismainthread());
    // Without the interface's loop there are no patcher views: nothing can show, the preference is kept.
    if (!class_findbyname(csym_nobox, csym_patcherview)) {
        preferences_setchar("plixatstartup", 1);
        return;
    }
    if (!s_standalone) {
        s_standalone = plixwindowcontroller_new(0);
        if (!s_standalone)
            return;
        // Attached for the "activewindow" changes in controller_notify. This is done for the
        // standalone controller alone and undone in controller_gone or
        // plixwindowcontroller_shutdown.
        if (object *app = controller_appobject())
            controller_attach(s_standalone, app);
    }
    vis(s_standalone);
    preferences_setchar("plixatstartup", 1);
}

object *plixwindowcontroller_drawer(void)
{
    t_plixwindowcontroller *x = plixwindowcontroller_new(1);
    return x ? vis(x) : nullptr;
}

void plixwindowcontroller_showconsole(void)
{
    plixwindowcontroller_showstandalone();
}

void plixwindow_showoutput(object *o)
{
    // The way leads from the object to its patcher, the patcher's first view, the sidebar pane and
    // the pane's owner. A null at one of these steps, or an owner of another class, ends the call
    // without effect.
    object *patcher = o ? object_patcher(o) : nullptr;
    object *view = patcher ? jpatcher_get_firstview((t_jpatcher *)patcher) : nullptr;
    object *pane = nullptr;
    if (view)
        pane = (object *)object_method(view, gensym("keepopenplixsidebar"));
    t_plixwindowcontroller *c = pane ? plixwindowcontroller_cast(object_attr_getobj(pane, csym_owner)) : nullptr;
    if (c)
        plixwindowcontroller_filterbyobject(c, o);
}

object *plixwindowcontroller_activepatcherview(void)
{
    object *app = controller_appobject();
    object *window = app ? object_attr_getobj(app, csym_activewindow) : nullptr;
    return window ? object_attr_getobj(window, gensym("commandtarget")) : nullptr;
}

object *plixwindowcontroller_getactivepatcherview(t_plixwindowcontroller *x)
{
    if (!x || !x->c_rootpatcherview)
        return nullptr;
    object *view = nullptr;
    object_method(x->c_rootpatcherview, gensym("currenttabpatcherview"), &view);
    return view;
}

object *plixwindowcontroller_getactivepatcher(t_plixwindowcontroller *x)
{
    object *view = plixwindowcontroller_getactivepatcherview(x);
    return view ? object_attr_getobj(view, csym_patcher) : nullptr;
}

object *plixwindowcontroller_getwind(t_plixwindowcontroller *x)
{
    object *view = x && x->c_patcher ? jpatcher_get_firstview(x->c_patcher) : nullptr;
    return controller_answer(view, csym_getwind);
}

void plixwindowcontroller_setfont(t_plixwindowcontroller *x, symbol *name, double size)
{
    // A sidebar's font change stays with its own box. With no controller the call just sets the
    // console font, which consoles made later start with.
    if (!x || x == s_standalone) {
        consolesettings_setfontname(name);
        consolesettings_setfontsize(size);
    }
    if (x && x->c_viewerbox)
        plixviewerbox_setfont(x->c_viewerbox, name, size);
}

void plixwindowcontroller_filterbyobject(t_plixwindowcontroller *x, object *o)
{
    if (!x)
        return;
    // Ends because the front row is in the list and is erased on each pass. Take the front anew
    // each time: the deletion makes iterators invalid.
    while (x->c_rows && !x->c_rows->empty())
        plixwindowcontroller_deletesearchrow(x, x->c_rows->front());
    t_searchrow *row = plixwindowcontroller_insertsearchrow(x, nullptr);
    if (row) {
        atom a;
        atom_setobj(&a, o);
        searchrow_setvalue(row, SEARCHROW_OBJECT, &a, 0);
        searchrow_update(row);
    }
    // Inserting the row already rebuilt the filters, but before the row had its object, so they
    // are built again here.
    plixwindowcontroller_searchchanged(x);
}

void plixwindowcontroller_searchchanged(t_plixwindowcontroller *x)
{
    PlixWindowEventViewerModel *m = x && x->c_rows ? plixviewerbox_getmodel(x->c_viewerbox) : nullptr;
    if (!m)
        return;
    // The filters are rebuilt from nothing on each call, so a deleted or changed row leaves no
    // trace. With no rows left, the three kinds stay empty.
    m->clearPatcherFilter();
    m->clearClassFilter();
    m->clearObjectFilter();
    for (t_searchrow *r : *x->c_rows) {
        const atom &v = r->r_value;
        // A value of the long -1 means the row names nothing to filter by. A value whose type does
        // not fit the criterion, such as a symbol in an Object row, adds nothing either.
        if (atom_gettype(&v) == A_LONG && atom_getlong(&v) == -1)
            continue;
        if (r->r_criterion == SEARCHROW_OBJECT && atom_gettype(&v) == A_OBJ)
            m->addObjectFilter((object *)atom_getobj(&v));
        else if (r->r_criterion == SEARCHROW_PATCHER && atom_gettype(&v) == A_OBJ)
            m->addPatcherFilter((object *)atom_getobj(&v));
        else if (r->r_criterion == SEARCHROW_CLASS && atom_gettype(&v) == A_SYM && atom_getsym(&v) != csym_emptyname)
            m->addClassFilter(atom_getsym(&v));
    }
    m->filterChanged();
    plixviewerbox_refresh(x->c_viewerbox);
}

void plixwindowcontroller_updateactivepatcher(t_plixwindowcontroller *x, object *patcher)
{
    if (!x || !x->c_rows)
        return;
    bool changed = false;
    // Rows that stand for "this patcher" take on the newly active one. With a null patcher nothing
    // changes, so the filters stay on the last patcher that was active.
    for (t_searchrow *r : *x->c_rows)
        if (r->r_thispatcher && patcher) {
            atom a;
            atom_setobj(&a, patcher);
            searchrow_setvalue(r, 0, &a, 1);
            searchrow_setmenutext(r->r_valuelabel, searchrow_valuetext(r).c_str());
            changed = true;
        }
    // The model's single patcher is set first and takes effect through filterChanged in
    // plixwindowcontroller_searchchanged below.
    if (x->c_sidebarpatcher && patcher) {
        if (PlixWindowEventViewerModel *m = plixviewerbox_getmodel(x->c_viewerbox))
            m->setSinglePatcher(patcher);
        changed = true;
    }
    if (changed)
        plixwindowcontroller_searchchanged(x);
}

void plixwindowcontroller_resized(t_plixwindowcontroller *x)
{
    if (!x || !x->c_windowview)
        return;
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->c_windowview, csym_rect, 4, r);
    // A view without height has not been laid out yet or is folded away; the last layout is kept.
    if (r[3] < 1)
        return;
    if (!x->c_rows)
        return;
    long i = 0;
    for (t_searchrow *row : *x->c_rows)
        searchrow_resized(row, i++, r[2]);
    if (x->c_viewerbox) {
        // Rows are 30 high and stacked from the top, the box takes the rest. In a view 400 wide
        // and 300 high, two rows give a box at 60 with height 240; twelve rows would give -60,
        // which is held at 0.
        const double top = 30.0 * (double)x->c_rows->size();
        const t_rect box{0, top, r[2], std::max(0.0, r[3] - top)};
        jbox_set_patching_rect((t_jbox *)x->c_viewerbox, &box);
    }
}

t_searchrow *plixwindowcontroller_insertsearchrow(t_plixwindowcontroller *x, t_searchrow *after)
{
    if (!x || !x->c_rows)
        return nullptr;
    t_searchrow *row = searchrow_new(x);
    if (!row)
        return nullptr;
    // A null or unknown row gives end(), which means the top of the list. With rows A and B,
    // inserting after A gives A, new, B; inserting after null gives new, A, B.
    auto it = after ? std::find(x->c_rows->begin(), x->c_rows->end(), after) : x->c_rows->end();
    if (it != x->c_rows->end())
        x->c_rows->insert(it + 1, row);
    else
        x->c_rows->insert(x->c_rows->begin(), row);
    plixwindowcontroller_resized(x);
    plixwindowcontroller_searchchanged(x);
    searchrow_update(row);
    return row;
}

long plixwindowcontroller_deletesearchrow(t_plixwindowcontroller *x, t_searchrow *row)
{
    if (!x || !x->c_rows)
        return -1;
    // Looking the pointer up first means that a row already deleted is answered with -1 and not
    // freed again.
    auto it = std::find(x->c_rows->begin(), x->c_rows->end(), row);
    if (it == x->c_rows->end())
        return -1;
    x->c_rows->erase(it);
    searchrow_freeobjects(row);
    object_free(row);
    plixwindowcontroller_resized(x);
    plixwindowcontroller_searchchanged(x);
    return 0;
}

t_plixwindowcontroller *plixwindowcontroller_standalone(void)
{
    return s_standalone;
}

void plixwindowcontroller_shutdown(void)
{
    if (t_plixwindowcontroller *x = s_standalone) {
        if (object *app = controller_appobject())
            object_detach_byptr(x, app);
        // controller_free clears s_standalone by way of controller_gone, so a second call of the
        // shutdown finds nothing to do.
        object_free(x);
    }
    s_standalone = nullptr;
}

long plixwindowcontroller_shownviews(void)
{
    return s_shown;
}

void plixwindowcontroller_fillseams(void)
{
    g_post_seams.plixwindowcontroller_showstandalone = plixwindowcontroller_showstandalone;
    g_print_seams.showoutput = plixwindow_showoutput;
    g_print_seams.showconsole = plixwindowcontroller_showconsole;
}

PLIX_EXTERN_C_END
