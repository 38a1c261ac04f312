/*
** The toolbar zoom menu's kernel class (see viewzoommenu.h).
*/
#include "ui/windows/toolbars/controls/viewzoommenu.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/controls/ToolbarViewZoomMenuComponent.h"

#include <cassert>

namespace {

// Keeps the zoom factor that the toolbar's zoom menu shows in step with the active view. The model
// attaches to that view and to the application object; viewzoommenu_notify then takes either a new
// zoom from the sender or, when the active window changes, moves the attachment to the new view
// and reads its zoom. Each accepted change is stored in z_zoom first and then pushed to the
// component by show_zoom.
plixclass *s_viewzoommenu_class;

object *active_view(t_viewzoommenu *x)
{
    return x->z_base.tc_item ? x->z_base.tc_item->getToolbar().getActivePatcherview() : nullptr;
}

double zoom_of(object *view)
{
    return view ? object_attr_getfloat(view, csym_zoomfactor) : 1.0;
}

// Moves the attachment to another view, or just drops it for null. Afterwards z_view is either
// null or a view that x is attached to, which makes the detach on the next switch valid.
void observe(t_viewzoommenu *x, object *view)
{
    if (x->z_view == view)
        return;
    if (x->z_view)
        object_detach_byptr(x, x->z_view);
    x->z_view = view;
    if (view && object_attach_byptr(x, view) != PLIX_ERR_NONE)
        x->z_view = nullptr;   // an unregistered view could not tell us it goes
}

void show_zoom(t_viewzoommenu *x)
{
    // Null before "createcomponent" has run; the zoom then waits in z_zoom.
    if (auto *c = dynamic_cast<ToolbarViewZoomMenuComponent *>(x->z_base.tc_component))
        c->setZoomFactor(x->z_zoom);
}

void *viewzoommenu_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_viewzoommenu *)object_alloc(s_viewzoommenu_class);
    if (!x)
        return nullptr;
    x->z_base.tc_item = item;
    x->z_base.tc_control = control;
    x->z_base.tc_component = nullptr;
    x->z_view = nullptr;
    x->z_app = nullptr;
    // 4.
    observe(x, active_view(x));
    // Read from z_view and not from the active view: when attaching failed, observe has cleared it
    // and the menu starts at 1.0, that is 100%.
    x->z_zoom = x->z_view ? zoom_of(x->z_view) : 1.0;
    object *app = csym_plix->s_thing;
    // z_app is set only after a successful attach, so the free method detaches just what was
    // attached.
    if (app && object_attach_byptr(x, app) == PLIX_ERR_NONE)
        x->z_app = app;
    return x;
}

void viewzoommenu_free(t_viewzoommenu *x)
{
    // 7.
    observe(x, nullptr);
    if (x->z_app)
        object_detach_byptr(x, x->z_app);
    x->z_app = nullptr;
}

} // namespace

void viewzoommenu_initclass(void)
{
    if (s_viewzoommenu_class)
        return;
    plixclass *c = class_new("viewzoommenu", PLIX_METHOD(viewzoommenu_new), PLIX_METHOD(viewzoommenu_free),
                             (long)sizeof(t_viewzoommenu), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(viewzoommenu_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(viewzoommenu_createcomponent), "createcomponent", A_CANT, 0);
    class_register(csym_nobox, c);
    s_viewzoommenu_class = c;
}

void viewzoommenu_createcomponent(t_viewzoommenu *x, juce::Component **out)
{
    // 5.
    auto *c = new ToolbarViewZoomMenuComponent(x->z_base.tc_item, (object *)x, x->z_base.tc_control);
    // Must be stored before show_zoom, which finds the component through this field.
    x->z_base.tc_component = c;
    show_zoom(x);
    if (out)
        *out = c;
}

void *viewzoommenu_notify(t_viewzoommenu *x, symbol *, symbol *msg, void *sender, void *data)
{
    // 6.
    if (msg == csym_free && sender && sender == x->z_view) {
        // The observed view goes first: never ask it again.
        x->z_view = nullptr;
        return nullptr;
    }
    // For an attribute change data is the attribute object; it is asked for its name only if it
    // has that method.
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    auto *name = (symbol *)object_method(data, csym_getname);
    if (name == csym_zoomfactor) {
        if (!sender)
            return nullptr;
        x->z_zoom = zoom_of((object *)sender);
    } else if (name == csym_activewindow && sender && sender == x->z_app) {
        object *now = active_view(x);
        // Activating a window that leaves the toolbar's view the same needs no new attachment and
        // no update.
        if (now == x->z_view)
            return nullptr;
        observe(x, now);
        // With no view to follow, the menu keeps the last zoom it showed.
        if (!x->z_view)
            return nullptr;
        x->z_zoom = zoom_of(x->z_view);
    } else {
        return nullptr;
    }
    show_zoom(x);
    return nullptr;
}
