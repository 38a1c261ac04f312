/*
** The patcher module's start: its classes in dependency order (cords and boxes are made by patchers, so
** their classes exist before the first patcher can be; styles before any class that declares style
** attributes). Runs once, on the main thread, after the files layer.
*/
#include "patcher/patcher.h"
#include "patcher/box/textfield.h"

#include "app/appobject/appobject.h"
#include "files/dependencies/dependencies.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obex.h"

#include <cassert>

extern "C" void patcher_startup(void)
{
    static bool started = false;
    assert(!started);
    if (started)
        return;
    started = true;
    // Styles first: class registration in "box" asks which attributes are style attributes.
    g_obex_seams.attribute_isstyleattr = attribute_isstyleattr;
    g_attr_seam.object_attr_style_process = [](void *x, void *d) -> t_plixerr {
        object_attr_style_process((object *)x, (struct _dictionary *)d);
        return PLIX_ERR_NONE;
    };
    style_initclass();
    g_appobject_seams.style_resetdefault = style_resetdefault;
    g_appobject_seams.style_setdefaultvalue = style_setdefaultvalue;
    textfield_standin_setup();   // boxes with text make their text field as they are made
    jpatchline_initclass();
    // The editing controller before the patcher class: every patcher is made with its controller.
    jpatchercontroller_initclass();
    undomanager_initclass();
    jpatcher_initclass();
    jbogus_initclass();     // placeholders stand in for classes that fail to load
    jnewobj_initclass();
    // The lists of what patchers need, which saving a top-level patcher asks for.
    dependencylist_initclass();
    dependency_initclass();
}
