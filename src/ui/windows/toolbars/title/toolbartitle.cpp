/*
** The title item's kernel class (see toolbartitle.h).
*/
#include "ui/windows/toolbars/title/toolbartitle.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/windows/toolbars/title/ToolbarTitleComponent.h"

#include <cassert>

namespace {

// Tells a title component when to repaint, and holds no title itself. Making the component also
// starts observing the patcher behind the item's view; a change of that patcher's title attribute
// then leads through notify to repaintTitle, and the component reads the text when it paints. The
// class must be registered by the init function before an object is made.
plixclass *s_toolbartitle_class;

void *toolbartitle_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbartitle *)object_alloc(s_toolbartitle_class);
    if (!x)
        return nullptr;
    toolbarcontrol_init(&x->t_base, item, control);
    // Freeing passes this field to the observe call even when no component was made, so it must
    // start as null.
    x->t_patcher = nullptr;
    return x;
}

void toolbartitle_free(t_toolbartitle *x)
{
    toolbarcontrol_observe((object *)x, &x->t_patcher, nullptr);
}

} // namespace

void toolbartitle_initclass(void)
{
    if (s_toolbartitle_class)
        return;
    plixclass *c = class_new("toolbartitle", PLIX_METHOD(toolbartitle_new), PLIX_METHOD(toolbartitle_free),
                             (long)sizeof(t_toolbartitle), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartitle_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartitle_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_toolbartitle_class = c;
}

void toolbartitle_createcomponent(t_toolbartitle *x, juce::Component **out)
{
    auto *c = new ToolbarTitleComponent(x->t_base.tc_item, (object *)x, x->t_base.tc_control);
    // Stored before the patcher is observed, so that a title change reported from then on finds
    // the component to repaint.
    x->t_base.tc_component = c;
    object *view = toolbarcontrol_activeview(&x->t_base);
    toolbarcontrol_observe((object *)x, &x->t_patcher, view ? patcherview_get_patcher(view) : nullptr);
    if (out)
        *out = c;
}

void *toolbartitle_notify(t_toolbartitle *x, symbol *, symbol *msg, void *sender, void *data)
{
    // t_patcher may be null, and a null sender would then pass as the patcher.
    if (!sender || sender != x->t_patcher)
        return nullptr;
    if (msg == csym_free) {
        x->t_patcher = nullptr;   // it goes first: never detach from it
        return nullptr;
    }
    // data is the changed attribute and must be able to give its name, as the next test asks for
    // it.
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    if ((symbol *)object_method(data, csym_getname) != csym_title)
        return nullptr;
    // The cast gives null when there is no component, and the change is then dropped; a later
    // component reads the current title anyway.
    if (auto *c = dynamic_cast<ToolbarTitleComponent *>(x->t_base.tc_component))
        c->repaintTitle();
    return nullptr;
}
