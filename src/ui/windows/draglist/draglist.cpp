/*
** The drag list (see draglist.h). The thumbnail grid it may be asked for is not built: "showview" with a grid
** says so, and the list shows alone.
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
#include "ui/windows/draglist/PlaylistComponent.h"

#include <cassert>
#include <map>

struct _draglist_views {
    std::map<object *, juce::Component::SafePointer<PlaylistComponent>> components;
};

namespace {

plixclass *s_draglist_class;

template <class F> void each_component(t_draglist *x, F f)
{
    for (auto &[view, c] : x->views->components)
        if (PlaylistComponent *p = c.getComponent())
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
    object_method(view, gensym("setcontainedcomponent"), x->owner, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c; // the view took nothing: nobody else would delete it
        return;
    }
    x->views->components[view] = c;
}

void draglist_freepatcherview(t_draglist *x, object *view)
{
    x->views->components.erase(view);
    if (x->view == view)
        x->view = nullptr;
}

void draglist_size(t_draglist *x, double h)
{
    if (!(h > 0) || h > 10000) {
        object_error((object *)x, "size: %g is no row height", h);
        return;
    }
    if (h == x->rowheight)
        return;
    x->rowheight = h;
    each_component(x, [h](PlaylistComponent &c) { c.setRowHeight(h); });
    redraw_owner(x);
}

void draglist_refresh(t_draglist *x)
{
    each_component(x, [](PlaylistComponent &c) { c.regenerateTree(); });
    redraw_owner(x);
}

void draglist_bgcolor(t_draglist *x, t_jrgba *c)
{
    if (!c)
        return;
    const t_jrgba colour = *c;
    each_component(x, [colour](PlaylistComponent &p) { p.setBackground(colour); });
}

void draglist_showview(t_draglist *x, t_atom_long which)
{
    if (!x->grid)
        return;
    if (which)
        object_notavailable(x, "the drag list's thumbnail grid");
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
    return it == x->views->components.end() ? nullptr : it->second.getComponent();
}

PLIX_EXTERN_C_END
