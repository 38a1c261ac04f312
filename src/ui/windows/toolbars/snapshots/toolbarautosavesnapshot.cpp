/*
** The autosave toggle's kernel class (see toolbarautosavesnapshot.h).
*/
#include "ui/windows/toolbars/snapshots/toolbarautosavesnapshot.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/snapshots/ToolbarAutosavesnapshotComponent.h"

#include <cassert>

namespace {

// Carries one on/off state between a check box and the object that owns a patcher view. Making the
// component starts the chain: the view is observed, its owner is looked up and observed, and the
// owner's state is shown. Later changes end in readstate, which asks the owner afresh, so no copy
// of the state is kept here. Clicks go the other way through setstate, which shows nothing itself;
// the owner's update message does that.
plixclass *s_autosave_class;
symbol *s_autosave_getstate, *s_autosave_setstate, *s_autosave_update;

/* 6. */
void readstate(t_toolbarautosavesnapshot *x)
{
    auto *c = dynamic_cast<ToolbarAutosavesnapshotComponent *>(x->a_base.tc_component);
    if (!c)
        return;
    // The method's return value serves as a flag: anything but null means on. No owner, or one
    // that lacks the method, counts as off.
    const bool on = x->a_owner && zgetfn(x->a_owner, s_autosave_getstate) && object_method(x->a_owner, s_autosave_getstate) != nullptr;
    c->showState(on);
}

/* 5. */
void takeowner(t_toolbarautosavesnapshot *x)
{
    object *owner = x->a_view ? object_attr_getobj(x->a_view, csym_owner) : nullptr;
    // The swap comes before readstate so that the new owner is the one asked.
    toolbarcontrol_observe((object *)x, &x->a_owner, owner);
    readstate(x);
}

void *autosave_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbarautosavesnapshot *)object_alloc(s_autosave_class);
    if (!x)
        return nullptr;
    toolbarcontrol_init(&x->a_base, item, control);
    // Both fields are read by autosave_free even if no component was ever made, so they must start
    // as null.
    x->a_view = x->a_owner = nullptr;
    return x;
}

void autosave_free(t_toolbarautosavesnapshot *x)
{
    // 7.
    toolbarcontrol_observe((object *)x, &x->a_view, nullptr);
    toolbarcontrol_observe((object *)x, &x->a_owner, nullptr);
}

} // namespace

void toolbarautosavesnapshot_initclass(void)
{
    if (s_autosave_class)
        return;
    s_autosave_getstate = gensym("getautosavesnapshotstate");
    s_autosave_setstate = gensym("setautosavesnapshotstate");
    s_autosave_update = gensym("updateautosavesnapshotstate");
    plixclass *c = class_new("toolbarautosavesnapshot", PLIX_METHOD(autosave_new), PLIX_METHOD(autosave_free),
                             (long)sizeof(t_toolbarautosavesnapshot), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarautosavesnapshot_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarautosavesnapshot_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarautosavesnapshot_setstate), "setstate", A_CANT, 0);
    class_register(csym_nobox, c);
    // Set last, as it is also the mark that makes a second call return at the top.
    s_autosave_class = c;
}

void toolbarautosavesnapshot_createcomponent(t_toolbarautosavesnapshot *x, juce::Component **out)
{
    // 3.
    auto *c = new ToolbarAutosavesnapshotComponent(x->a_base.tc_item, (object *)x, x->a_base.tc_control);
    // Stored before takeowner runs, because readstate finds the check box only through
    // tc_component; the other way round the first state would not be shown.
    x->a_base.tc_component = c;
    toolbarcontrol_observe((object *)x, &x->a_view, toolbarcontrol_activeview(&x->a_base));
    takeowner(x);
    if (out)
        *out = c;
}

void *toolbarautosavesnapshot_notify(t_toolbarautosavesnapshot *x, symbol *, symbol *msg, void *sender, void *data)
{
    // a_view and a_owner may be null, and a null sender would compare equal to them below.
    if (!sender)
        return nullptr;
    // 4.
    if (sender == x->a_view) {
        if (msg == csym_free) {
            // The view is going, so its pointer is just dropped. The owner is a separate object
            // and is released through the usual observe call.
            x->a_view = nullptr;
            if (x->a_owner)
                toolbarcontrol_observe((object *)x, &x->a_owner, nullptr);
        } else if (msg == csym_attr_modified && data && zgetfn((object *)data, csym_getname) &&
                   (symbol *)object_method(data, csym_getname) == csym_owner) {
            // data is the attribute that changed, asked for its own name; changes to other
            // attributes of the view are ignored.
            takeowner(x);
        }
    } else if (sender == x->a_owner) {
        if (msg == csym_free) {
            // Cleared before readstate, which would otherwise call into the object being freed;
            // with null it unchecks the box.
            x->a_owner = nullptr;
            readstate(x);
        } else if (msg == s_autosave_update) {
            readstate(x);
        }
    }
    return nullptr;
}

void toolbarautosavesnapshot_setstate(t_toolbarautosavesnapshot *x, long state)
{
    // 2.
    if (x->a_owner && zgetfn(x->a_owner, s_autosave_setstate))
        object_method(x->a_owner, s_autosave_setstate, (t_atom_long)state);
}
