/*
** The audio power button's kernel class (see toolbaraudiopower.h).
*/
#include "ui/windows/toolbars/audio/toolbaraudiopower.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/audio/ToolbarAudioPowerComponent.h"
#include "ui/windows/toolbars/audio/audiomixer.h"

#include <cassert>

namespace {

// Links the toolbar's power button to the mixer owner, whose "started" attribute is the one truth
// about running audio. toolbaraudiopower_owner finds and observes that object on demand, and the
// state query and the toggle both go through it; changes come back through the notify method,
// which has the component repaint. The class must be initialised before an instance is made, since
// the allocation and the attribute name rest on the two statics here.
plixclass *s_toolbaraudiopower_class;
symbol *s_started;

void *toolbaraudiopower_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbaraudiopower *)object_alloc(s_toolbaraudiopower_class);
    if (!x)
        return nullptr;
    toolbarcontrol_init(&x->p_base, item, control);
    x->p_owner = nullptr;
    return x;
}

void toolbaraudiopower_free(t_toolbaraudiopower *x)
{
    toolbarcontrol_observe((object *)x, &x->p_owner, nullptr);
}

} // namespace

void toolbaraudiopower_initclass(void)
{
    if (s_toolbaraudiopower_class)
        return;
    s_started = gensym("started");
    plixclass *c = class_new("toolbaraudiopower", PLIX_METHOD(toolbaraudiopower_new),
                             PLIX_METHOD(toolbaraudiopower_free), (long)sizeof(t_toolbaraudiopower), nullptr, A_CANT,
                             0);
    class_addmethod(c, PLIX_METHOD(toolbaraudiopower_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbaraudiopower_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_toolbaraudiopower_class = c;
}

void toolbaraudiopower_createcomponent(t_toolbaraudiopower *x, juce::Component **out)
{
    auto *c = new ToolbarAudioPowerComponent(x->p_base.tc_item, (object *)x, x->p_base.tc_control);
    // Kept so that toolbaraudiopower_notify can reach the component.
    x->p_base.tc_component = c;
    if (out)
        *out = c;
}

void *toolbaraudiopower_notify(t_toolbaraudiopower *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!sender || sender != x->p_owner)
        return nullptr;
    if (msg == csym_free) {
        // The owner is going away, so the pointer is only dropped; the next
        // toolbaraudiopower_owner call looks for one again.
        x->p_owner = nullptr;
        return nullptr;
    }
    // data is the changed attribute; it is asked for its name only when it has a getname method.
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    if ((symbol *)object_method(data, csym_getname) != s_started)
        return nullptr;
    if (auto *c = dynamic_cast<ToolbarAudioPowerComponent *>(x->p_base.tc_component))
        c->stateChanged();
    return nullptr;
}

object *toolbaraudiopower_owner(t_toolbaraudiopower *x)
{
    // A failed search leaves null, so each later call, the poll's included, tries again.
    if (!x->p_owner)
        toolbarcontrol_observe((object *)x, &x->p_owner, audiomixer_owner(toolbarcontrol_activeview(&x->p_base)));
    return x->p_owner;
}

bool toolbaraudiopower_started(t_toolbaraudiopower *x)
{
    object *owner = toolbaraudiopower_owner(x);
    return owner && object_attr_getlong(owner, s_started) != 0;
}

bool toolbaraudiopower_toggle(t_toolbaraudiopower *x)
{
    assert(systhread_ismainthread());
    object *owner = toolbaraudiopower_owner(x);
    if (!owner)
        return false;
    atom a, rv;
    // Decided from the owner's present state, not from what was last drawn: started 1 sends 0,
    // started 0 sends 1.
    atom_setlong(&a, object_attr_getlong(owner, s_started) ? 0 : 1);
    object_handlecommand(owner, gensym("audiopower"), 1, &a, &rv);
    return true;
}
