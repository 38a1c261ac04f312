/*
** The patcher view's fills, made at the ui start-up and never in a constructor, so a canvas made or freed
** later changes no seam. The text field's view calls answer from the canvas registered for the view, and
** "nothing" (unlocked, not in presentation, no rectangle) for a view without one.
*/
#include "ui/patcherview/notices/patcherview_startup.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "graphics/jgraphics_types.h"
#include "params/mapping/param_map_viewseams.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/completion/ClassReference.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/textfield/textfield.h"

#include <cassert>

extern "C" long patcherview_view_locked(object *view)
{
    PatcherComponent *c = boxlayer_canvasofview(view);
    return c && c->getLocked() ? 1 : 0;
}

extern "C" long patcherview_view_presentation(object *view)
{
    PatcherComponent *c = boxlayer_canvasofview(view);
    return c && c->getPresentation() ? 1 : 0;
}

extern "C" long patcherview_view_visiblecanvasrect(object *view, t_rect *out)
{
    PatcherComponent *c = boxlayer_canvasofview(view);
    if (!c || !out)
        return 1;
    const auto r = c->getVisibleCanvasRect();
    *out = t_rect{r.getX(), r.getY(), r.getWidth(), r.getHeight()};
    return 0;
}

extern "C" void ui_patcherview_startup(void)
{
    assert(systhread_ismainthread());
    static bool done = false;
    if (done)
        return;
    done = true;
    textfield_setup();
    PatcherCanvasView::initClass();
    g_jbox_view_seams.is_selected_in_view = PatcherCanvasView::isSelectedInView;
    g_jpatchline_seams.view_get_jgraphics = patcherview_get_jgraphics;
    // What the box's completion popup tells of classes.
    classreference_fillseams();
    // Mapping mode reaches the views through their messages, whatever class of view a patcher has.
    g_parameter_map_viewseams.mappingenabled = [](object *view, long on, symbol *kind, t_jrgba *colour) {
        object_method(view, gensym("mappingenabled"), (t_atom_long)on, kind, colour);
    };
    g_parameter_map_viewseams.getlearningfocusbox = [](object *view) {
        return (object *)object_method(view, gensym("getlearningfocusbox"));
    };
    g_parameter_map_viewseams.setlearningfocusbox = [](object *view, object *box) {
        object_method(view, gensym("setlearningfocusbox"), box);
    };
}
