/*
** The drag list (see draglist.h). With the grid flag each view gets a holder stacking the list and the
** thumbnail grid, one of them shown.
*/
#include "ui/windows/draglist/draglist.h"

#include "graphics/colour/jrgba.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "ui/windows/draglist/PhotoGridComponent.h"
#include "ui/windows/draglist/PlaylistComponent.h"

#include <cassert>
#include <map>
#include <memory>

// Gives each patcher view its own list component and, when the grid flag is set, a thumbnail grid,
// then passes the object's messages on to whichever of them still exist. Components are made when
// a view announces itself and handed to that view; from then on the object holds them only through
// safe pointers in a map keyed by view. Later messages walk the map and skip pointers that have
// gone null. The row height is stored in the object, so views that arrive later start with the
// current one. The class must be registered before an object can be allocated.
struct _draglist_views {
    struct View {
        juce::Component::SafePointer<PlaylistComponent> list;
        juce::Component::SafePointer<PhotoGridComponent> grid;
    };
    std::map<object *, View> components;
};

namespace {

/* The list and the grid stacked, both filling it; it owns both. */
class DoubleHolderComponent : public juce::Component {
public:
    // addChildComponent leaves each child's visible flag alone, so the flags set before the holder
    // is built decide which of the two shows. addAndMakeVisible would turn both on.
    DoubleHolderComponent(juce::Component *a, juce::Component *b) : first(a), second(b)
    {
        addChildComponent(first.get());
        addChildComponent(second.get());
    }
    void resized() override
    {
        first->setBounds(getLocalBounds());
        second->setBounds(getLocalBounds());
    }

private:
    // Members are destroyed before the juce::Component base, so both children are deleted while
    // the holder is still a valid parent to be removed from.
    std::unique_ptr<juce::Component> first, second;
};

plixclass *s_draglist_class;

// Calls f for each list still alive. f must not add or erase views, since the loop is walking that
// same map.
template <class F> void each_component(t_draglist *x, F f)
{
    for (auto &[view, c] : x->views->components)
        if (PlaylistComponent *p = c.list.getComponent())
            f(*p);
}

void redraw_owner(t_draglist *x)
{
    if (x->owner && object_classname(x->owner))
        jbox_redraw((t_jbox *)x->owner);
}

void *draglist_new(object *owner, t_atom_long grid)
{
    if (!owner)
        return nullptr;
    auto *x = (t_draglist *)object_alloc(s_draglist_class);
    if (!x)
        return nullptr;
    x->owner = owner;
    // Reduced to 0 or 1 before it is stored in a char: a flag of 256 would otherwise be cut down
    // to 0.
    x->grid = grid ? 1 : 0;
    x->views = new _draglist_views();
    x->rowheight = 30;
    return x;
}

void draglist_free(t_draglist *x)
{
    delete x->views; // the components belong to their views
    x->views = nullptr;
}

void draglist_newpatcherview(t_draglist *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    x->view = view;
    auto *c = new PlaylistComponent(view, x->owner, x->rowheight);
    c->setVisible(true);
    PhotoGridComponent *grid = nullptr;
    juce::Component *installed = c;
    if (x->grid) {
        grid = new PhotoGridComponent((object *)x, x->owner, view);
        // Every view starts on its list; the grid stays hidden until "showview" asks for it.
        grid->setVisible(false);
        installed = new DoubleHolderComponent(c, grid);
        installed->setVisible(true);
    }
    object_method(view, gensym("setcontainedcomponent"), x->owner, installed);
    // A parent is the sign that the view took the component over. Deleting the installed component
    // is enough in both cases, because a holder deletes its list and grid with it, and nothing has
    // been put in the map yet.
    if (!installed->getParentComponent()) {
        delete installed; // the view took nothing: nobody else would delete it
        return;
    }
    // Creates the view's entry, or overwrites it if the same view announces itself twice. Without
    // the grid flag the grid pointer stays null.
    auto &remembered = x->views->components[view];
    remembered.list = c;
    remembered.grid = grid;
}

void draglist_freepatcherview(t_draglist *x, object *view)
{
    // Only the pointers go here; the view deletes the components themselves.
    x->views->components.erase(view);
    if (x->view == view)
        x->view = nullptr;
}

void draglist_size(t_draglist *x, double h)
{
    // Written as !(h > 0) so that NaN is refused along with zero and negatives. 10000 itself is
    // accepted.
    if (!(h > 0) || h > 10000) {
        object_error((object *)x, "size: %g is no row height", h);
        return;
    }
    if (h == x->rowheight)
        return;
    // Stored before the lists are told, as newpatcherview builds later lists from this field.
    x->rowheight = h;
    each_component(x, [h](PlaylistComponent &c) { c.setRowHeight(h); });
    redraw_owner(x);
}

void draglist_refresh(t_draglist *x)
{
    each_component(x, [](PlaylistComponent &c) { c.regenerateTree(); });
    for (auto &[view, c] : x->views->components)
        if (PhotoGridComponent *g = c.grid.getComponent())
            g->regenerateContent();
    redraw_owner(x);
}

void draglist_bgcolor(t_draglist *x, t_jrgba *c)
{
    if (!c)
        return;
    // Copied by value, so the lambda does not depend on the caller's struct. Only lists are
    // coloured, not grids.
    const t_jrgba colour = *c;
    each_component(x, [colour](PlaylistComponent &p) { p.setBackground(colour); });
}

void draglist_showview(t_draglist *x, t_atom_long which)
{
    // Without a grid there is nothing to show in place of the list, so the list is never hidden.
    if (!x->grid)
        return;
    for (auto &[view, c] : x->views->components) {
        if (PlaylistComponent *l = c.list.getComponent())
            l->setVisible(which == 0);
        if (PhotoGridComponent *g = c.grid.getComponent())
            g->setVisible(which != 0);
    }
}

} // namespace

PLIX_EXTERN_C_BEGIN

void draglist_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_draglist_class)
        return;
    plixclass *c = class_new("draglist", PLIX_METHOD(draglist_new), PLIX_METHOD(draglist_free),
                             (long)sizeof(t_draglist), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(draglist_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(draglist_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(draglist_size), "size", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(draglist_refresh), "refresh", 0);
    class_addmethod(c, PLIX_METHOD(draglist_bgcolor), "bgcolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(draglist_showview), "showview", A_CANT, 0);
    class_register(csym_nobox, c);
    s_draglist_class = c;
}

PlaylistComponent *draglist_component(t_draglist *x, object *view)
{
    if (!x || !x->views)
        return nullptr;
    auto it = x->views->components.find(view);
    return it == x->views->components.end() ? nullptr : it->second.list.getComponent();
}

PhotoGridComponent *draglist_grid(t_draglist *x, object *view)
{
    if (!x || !x->views)
        return nullptr;
    auto it = x->views->components.find(view);
    return it == x->views->components.end() ? nullptr : it->second.grid.getComponent();
}

PLIX_EXTERN_C_END
