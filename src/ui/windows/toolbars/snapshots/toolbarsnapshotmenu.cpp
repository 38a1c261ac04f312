/*
** The snapshot menu box and toolbar control (see toolbarsnapshotmenu.h).
*/
#include "ui/windows/toolbars/snapshots/toolbarsnapshotmenu.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/windows/toolbars/snapshots/SnapshotMenu.h"
#include "ui/windows/toolbars/snapshots/ToolbarSnapshotListComponent.h"
#include "ui/windows/toolbars/snapshots/ToolbarSnapshotMenuComponent.h"

#include <cassert>

namespace {

// Registers two classes under the same name, told apart by the "box" and "nobox" namespaces, and
// gives both the same cycle: hold a snapshot object, fill a menu from it, refill on its change
// message, drop it when it is freed. The box gets that object through an attribute and its
// component when a view is made; the control looks its list up from its item's view while making
// its component. Choices end in snapshot_menu::choose with the object held at that time. The init
// function must run before either kind is made, since the constructors allocate from the class
// pointers it sets.
plixclass *s_box_class, *s_control_class;
symbol *s_snapshotlistchanged;

/* ---- the box ---- */

void refill(t_toolbarsnapshotmenu *x)
{
    ToolbarSnapshotMenuComponent *c = toolbarsnapshotmenu_getcomponent(x);
    snapshot_menu::fill(c, x->s_snapshots);
    // Only a fill with both a component and a snapshot object is counted, though fill is called in
    // either case.
    if (c && x->s_snapshots)
        ++x->s_fills;
}

void forgetview(t_toolbarsnapshotmenu *x)
{
    // Used while the view is alive; when the view is freed, tsm_notify clears the pointer without
    // detaching.
    if (x->s_view)
        object_detach_byptr(x, x->s_view);
    x->s_view = nullptr;
}

void *tsm_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_box_class)
        return nullptr;
    auto *x = static_cast<t_toolbarsnapshotmenu *>(object_alloc(s_box_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->s_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->s_box.b_firstin = &x->s_box.b_ob;
    // A SafePointer turns null by itself when its component is deleted, so the box can refer to a
    // component that the view owns and may delete first.
    x->s_component = new juce::Component::SafePointer<ToolbarSnapshotMenuComponent>();
    // These defaults must stand before attr_dictionary_process, which may run the setters below:
    // they read s_view, s_snapshots and s_component, and a default written afterwards would
    // overwrite a saved value.
    x->s_view = nullptr;
    x->s_visible = 1;
    x->s_snapshots = nullptr;
    x->s_fills = 0;
    attr_dictionary_process(x, d);
    jbox_ready(&x->s_box);
    return x;
}

void tsm_free(t_toolbarsnapshotmenu *x)
{
    forgetview(x);
    toolbarcontrol_observe(&x->s_box.b_ob, &x->s_snapshots, nullptr);
    jbox_free(&x->s_box);
    // Deletes the SafePointer alone, not the component it refers to.
    delete x->s_component;
    x->s_component = nullptr;
}

void *tsm_notify(t_toolbarsnapshotmenu *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // Both held pointers may be null, so a null sender is ruled out before each comparison.
    if (sender && sender == x->s_snapshots) {
        if (msg == csym_free)
            x->s_snapshots = nullptr;
        else if (msg == s_snapshotlistchanged && x->s_view && toolbarsnapshotmenu_getcomponent(x))
            refill(x);
    } else if (sender && sender == x->s_view && msg == csym_free) {
        x->s_view = nullptr;
    }
    // jbox_notify gets every message, also those handled above, so the box's own handling still
    // takes place.
    return jbox_notify(&x->s_box, s, msg, sender, data);
}

void tsm_vis(t_toolbarsnapshotmenu *x, object *view)
{
    // A view already held is not attached a second time. Any other view replaces the held one, so
    // the box follows the last view shown.
    if (!view || view == x->s_view)
        return;
    forgetview(x);
    object_attach_byptr_register(x, view, csym_nobox);
    x->s_view = view;
}

void tsm_invis(t_toolbarsnapshotmenu *x, object *view)
{
    // With view A shown and then view B, s_view is B; hiding A changes nothing here, and hiding B
    // detaches.
    if (view && view == x->s_view)
        forgetview(x);
}

void tsm_newpatcherview(t_toolbarsnapshotmenu *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new ToolbarSnapshotMenuComponent(&x->s_box.b_ob, view);
    c->setAlwaysOnTop(true);
    c->setVisible(x->s_visible != 0);
    // The view is expected to take the component as a child, and the parent test that follows is
    // how the box learns whether it did.
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c;   // the view took nothing: nobody else would delete it
        return;
    }
    *x->s_component = c;
    // Comes after the SafePointer is set, because refill finds the component through it. With a
    // second view the pointer moves to the newer component, and later refills reach that one.
    refill(x);
}

// Nothing to release: the component belongs to the view, and the SafePointer empties itself.
void tsm_nothing(t_toolbarsnapshotmenu *, object *) {}

t_plixerr tsm_setvisible(t_toolbarsnapshotmenu *x, void *, long ac, atom *av)
{
    // Any nonzero number is stored as 1, so 5 gives 1; a missing argument gives 0. Without a view
    // the value is only stored, and tsm_newpatcherview applies it to the next component.
    x->s_visible = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    if (x->s_view)
        if (ToolbarSnapshotMenuComponent *c = toolbarsnapshotmenu_getcomponent(x))
            c->setVisible(x->s_visible != 0);
    return PLIX_ERR_NONE;
}

t_plixerr tsm_setsnapshotobject(t_toolbarsnapshotmenu *x, void *, long ac, atom *av)
{
    auto *o = ac > 0 && av ? static_cast<object *>(atom_getobj(av)) : nullptr;
    // Passing null just ends the observation of the old object; the menu is refilled only for a
    // real one.
    toolbarcontrol_observe(&x->s_box.b_ob, &x->s_snapshots, o);
    if (o)
        refill(x);
    return PLIX_ERR_NONE;
}

/* ---- the toolbar control ---- */

void controlfill(t_snapshotmenucontrol *x)
{
    auto *c = dynamic_cast<ToolbarSnapshotListComponent *>(x->s_base.tc_component);
    snapshot_menu::fill(c, x->s_snapshots);
    if (c && x->s_snapshots)
        ++x->s_fills;
}

void *smc_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_snapshotmenucontrol *)object_alloc(s_control_class);
    if (!x)
        return nullptr;
    toolbarcontrol_init(&x->s_base, item, control);
    x->s_snapshots = nullptr;
    x->s_fills = 0;
    return x;
}

void smc_free(t_snapshotmenucontrol *x)
{
    toolbarcontrol_observe((object *)x, &x->s_snapshots, nullptr);
}

void smc_createcomponent(t_snapshotmenucontrol *x, juce::Component **out)
{
    auto *c = new ToolbarSnapshotListComponent(x->s_base.tc_item, (object *)x, x->s_base.tc_control);
    // Stored before controlfill, which gets the component from tc_component.
    x->s_base.tc_component = c;
    object *view = toolbarcontrol_activeview(&x->s_base);
    // Goes from view to patcher to top-level patcher to snapshot list, with null at any step
    // carried to the end. A control in a subpatcher's window therefore lists the snapshots of the
    // outermost patcher.
    object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_jpatcher *top = patcher ? jpatcher_get_toppatcher((t_jpatcher *)patcher) : nullptr;
    toolbarcontrol_observe((object *)x, &x->s_snapshots, top ? jpatcher_get_snapshotlist(top) : nullptr);
    controlfill(x);
    if (out)
        *out = c;
}

void *smc_notify(t_snapshotmenucontrol *x, symbol *, symbol *msg, void *sender, void *)
{
    // s_snapshots may be null, so the null sender is refused first. On a free the pointer is only
    // cleared, as there is no longer an object to detach from.
    if (!sender || sender != x->s_snapshots)
        return nullptr;
    if (msg == csym_free)
        x->s_snapshots = nullptr;
    else if (msg == s_snapshotlistchanged)
        controlfill(x);
    return nullptr;
}

void aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    // Sets a property of an attribute already in the class; the call below gives patching_rect a
    // default 200 wide and 200 high.
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

} // namespace

void toolbarsnapshotmenu_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_box_class)
        return;
    // Both notify methods compare messages with this symbol by pointer, which works because gensym
    // returns the same symbol for the same text.
    s_snapshotlistchanged = gensym("snapshotlistchanged");
    plixclass *c = class_new("toolbarsnapshotmenu", PLIX_METHOD(tsm_new), PLIX_METHOD(tsm_free),
                             (long)sizeof(t_toolbarsnapshotmenu), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    aa(c, "patching_rect", "default", "float64", "0. 0. 200. 200.");
    // A setter of its own replaces the plain store, so that a change also reaches the component on
    // screen; for "snapshotobject" below, it also moves the observation.
    if (object *a = attr_offset_new("visible", csym_char, 0, nullptr, PLIX_METHOD(tsm_setvisible),
                                    (long)offsetof(t_toolbarsnapshotmenu, s_visible)))
        class_addattr(c, a);
    if (object *a = attr_offset_new("snapshotobject", csym_object, 0, nullptr, PLIX_METHOD(tsm_setsnapshotobject),
                                    (long)offsetof(t_toolbarsnapshotmenu, s_snapshots)))
        class_addattr(c, a);
    class_addmethod(c, PLIX_METHOD(tsm_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tsm_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tsm_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tsm_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tsm_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarsnapshotmenu_itemselected), "itemselected", A_CANT, 0);
    class_register(csym_box, c);
    s_box_class = c;

    plixclass *k = class_new("toolbarsnapshotmenu", PLIX_METHOD(smc_new), PLIX_METHOD(smc_free),
                             (long)sizeof(t_snapshotmenucontrol), nullptr, A_CANT, 0);
    class_addmethod(k, PLIX_METHOD(smc_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(k, PLIX_METHOD(smc_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, k);
    s_control_class = k;
}

ToolbarSnapshotMenuComponent *toolbarsnapshotmenu_getcomponent(t_toolbarsnapshotmenu *x)
{
    // Null for a null box, before the SafePointer is made, and after the component has been
    // deleted.
    return x && x->s_component ? x->s_component->getComponent() : nullptr;
}

void toolbarsnapshotmenu_itemselected(t_toolbarsnapshotmenu *x, long value)
{
    snapshot_menu::choose(x->s_snapshots, value);
}
