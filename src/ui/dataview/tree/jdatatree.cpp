/*
** The data tree's kernel objects (see jdatatree.h): the item ("jdatatreeitem") and the tree ("jdatatree"),
** both in the "nobox" namespace, and the binding of a tree to a patcher view.
** Invariants: a tree's root, while set, is listened to; an item and its on-screen item point at each other
** until either goes. Main thread.
*/
#include "ui/dataview/tree/jdatatree.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/dataview/tree/DataTreeComponent.h"
#include "ui/dataview/tree/DataTreeItemComponent.h"
#include "ui/dataview/tree/jdatatreetest.h"

#include <cassert>

namespace {

// Links owner, tree object and on-screen component. For a new view jdatatree_patchervis makes a
// component, offers it to the view and, once it is taken, asks d_populate for items and passes
// them to jdatatree_setrootitem. From then on the tree holds weak links: d_component empties
// itself when the component is deleted, and d_root is dropped on notification. Both classes must
// be registered before the constructors give anything but null.
plixclass *s_item_class;
plixclass *s_tree_class;

/* ---- the item ---- */

void *jdatatreeitem_new_imp(symbol *name, void *data)
{
    auto *x = (t_jdatatreeitem *)object_alloc(s_item_class);
    if (!x)
        return nullptr;
    x->d_name = name ? name : csym_emptyname;
    x->d_data = data;
    // The two point at each other from here on; jdatatreeitem_free cuts the link at both ends.
    auto *onscreen = new DataTreeItemComponent(x);
    onscreen->setLinesDrawnForSubItems(true);
    x->d_onscreen = onscreen;
    return x;
}

void jdatatreeitem_free(t_jdatatreeitem *x)
{
    // Freed by another road than its on-screen item: that item must not free it again.
    if (x->d_onscreen) {
        x->d_onscreen->forgetKernelItem();
        x->d_onscreen = nullptr;
    }
}

void jdatatreeitem_free_cb(t_jdatatreeitem *x)
{
    post("freeing jdatatreeitem (callback from Component)");
    object_free(x);
}

/* ---- the tree ---- */

void *jdatatree_new_imp(void)
{
    auto *x = (t_jdatatree *)object_alloc(s_tree_class);
    if (!x)
        return nullptr;
    // A C++ object in a plain C record, so it is made with new here and deleted in jdatatree_free.
    x->d_component = new juce::Component::SafePointer<juce::Component>();
    return x;
}

// Detaches and clears in one step; without a root it changes nothing, so callers need not test.
void jdatatree_stoplistening(t_jdatatree *x)
{
    if (x->d_root)
        object_detach_byptr(x, x->d_root);
    x->d_root = nullptr;
}

void jdatatree_free(t_jdatatree *x)
{
    // The root goes first, then the component's pointer to this tree; the SafePointer is deleted
    // last because jdatatree_getcomponent reads it.
    jdatatree_stoplistening(x);
    if (DataTreeComponent *c = jdatatree_getcomponent(x))
        c->forgetTreeObject();
    delete x->d_component;
    x->d_component = nullptr;
}

void *jdatatree_notify(t_jdatatree *x, symbol *, symbol *, void *sender, void *)
{
    // The null test matters: a null sender would otherwise match a tree without a root.
    if (sender && sender == x->d_root)
        jdatatree_stoplistening(x);
    return nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_jdatatreeitem *jdatatreeitem_new(symbol *name, void *data)
{
    assert(systhread_ismainthread());
    if (!s_item_class)
        return nullptr;
    return (t_jdatatreeitem *)jdatatreeitem_new_imp(name, data);
}

t_plixerr jdatatreeitem_addsubitem(t_jdatatreeitem *parent, t_jdatatreeitem *child)
{
    if (!parent || !child || !parent->d_onscreen || !child->d_onscreen)
        return -1;
    parent->d_onscreen->addSubItem(child->d_onscreen);
    return PLIX_ERR_NONE;
}

t_jdatatree *jdatatree_new(void)
{
    if (!s_tree_class)
        return nullptr;
    return (t_jdatatree *)jdatatree_new_imp();
}

DataTreeComponent *jdatatree_getcomponent(t_jdatatree *x)
{
    if (!x || !x->d_component)
        return nullptr;
    // getComponent gives null for a deleted component and the cast passes null on.
    return dynamic_cast<DataTreeComponent *>(x->d_component->getComponent());
}

void jdatatree_setcallbacks(t_jdatatree *x, const t_jdatatree_callbacks *cb)
{
    if (!x || !cb)
        return;
    // Kept even without a component: jdatatree_patchervis copies the set into the next one.
    x->d_cb = *cb;
    x->d_cb.reserved = nullptr;
    if (DataTreeComponent *c = jdatatree_getcomponent(x))
        c->callbacks = x->d_cb;
}

void jdatatree_setrootitem(t_jdatatree *x, t_jdatatreeitem *item)
{
    assert(systhread_ismainthread());
    DataTreeComponent *c = jdatatree_getcomponent(x);
    if (!c)
        return;
    // The old root is let go before replaceRootItem deletes its hierarchy, so its freeing is no
    // longer heard here.
    if (x->d_root && x->d_root != item)
        jdatatree_stoplistening(x);
    if (item && item->d_onscreen) {
        // The same root again is already listened to, so it is not registered a second time.
        const bool again = x->d_root == item;
        c->replaceRootItem(item->d_onscreen);
        x->d_root = item;
        if (!again)
            object_attach_byptr_register(x, item, csym_nobox);
    } else {
        c->replaceRootItem(nullptr);
        x->d_root = nullptr;
    }
}

void jdatatree_patchervis(t_jdatatree *x, object *view)
{
    assert(systhread_ismainthread());
    if (!x || !view || !x->d_owner)
        return;
    auto *c = new DataTreeComponent(x);
    object_method(view, gensym("setcontainedcomponent"), x->d_owner, (juce::Component *)c);
    // Having a parent is the sign that the view accepted the component.
    if (!c->getParentComponent()) {
        // The view took nothing (the box shows no component there): nobody else would delete it.
        delete c;
        return;
    }
    // A component of an earlier view is forgotten, not deleted: its view owns it.
    jdatatree_stoplistening(x);
    *x->d_component = c;
    // Needs d_component set above, since jdatatree_setrootitem finds the component through it. A
    // null item from d_populate leaves the component without a root.
    if (x->d_populate)
        jdatatree_setrootitem(x, x->d_populate(x));
    c->callbacks = x->d_cb;
    c->callbacks.reserved = nullptr;
}

void jdatatree_forgetview(t_jdatatree *x)
{
    if (!x)
        return;
    jdatatree_stoplistening(x);
    // Empties the SafePointer but keeps it, so the tree can be bound to another view.
    if (x->d_component)
        *x->d_component = nullptr;
}

void jdatatree_initclass(void)
{
    assert(systhread_ismainthread());
    // Both classes are set in the same run, so testing one of them is enough.
    if (s_tree_class)
        return;
    plixclass *ic = class_new("jdatatreeitem", PLIX_METHOD(jdatatreeitem_new_imp), PLIX_METHOD(jdatatreeitem_free),
                              (long)sizeof(t_jdatatreeitem), nullptr, A_CANT, 0);
    class_addmethod(ic, PLIX_METHOD(jdatatreeitem_free_cb), "free_cb", A_CANT, 0);
    class_register(csym_nobox, ic);
    s_item_class = ic;
    plixclass *tc = class_new("jdatatree", PLIX_METHOD(jdatatree_new_imp), PLIX_METHOD(jdatatree_free),
                              (long)sizeof(t_jdatatree), nullptr, 0);
    class_addmethod(tc, PLIX_METHOD(jdatatree_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, tc);
    s_tree_class = tc;
    jdatatreetest_initclass();
}

PLIX_EXTERN_C_END
