// The embedded-view tests' makers and look-ups (see embedded_helper.h).
#include "embedded_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"
#include "ui/patcherview/view/patcherview.h"

// Sends q a "newobject" message whose single argument is a dictionary describing the box. The
// answer comes back through rv, which starts as the integer 0, so a call that leaves it untouched
// fails the A_OBJ test and gives null, just as an error code does. The dictionary belongs to this
// function and is freed whether or not a box was made.
t_jbox *embedded_box(t_jpatcher *q, double x, double y, double w, double h)
{
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x), atom_setfloat(r + 1, y), atom_setfloat(r + 2, w), atom_setfloat(r + 3, h);
    dictionary_appendsym(d, gensym("plixclass"), gensym("bpatcher"));
    dictionary_appendlong(d, gensym("embed"), 1);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom a, rv;
    atom_setobj(&a, d);
    atom_setlong(&rv, 0);
    const t_plixerr err = jpatcher_newobject(q, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return err == 0 && atom_gettype(&rv) == A_OBJ ? (t_jbox *)atom_getobj(&rv) : nullptr;
}

t_jpatcher *shown_by(t_jbox *b)
{
    object *o = b ? jbox_getobject(b) : nullptr;
    return o && object_classname(o) == gensym("jpatcher") ? (t_jpatcher *)o : nullptr;
}

object *windowless_view(t_jpatcher *p, int w, int h)
{
    // Views are made only where the message loop runs: the class is made once the test has started it.
    patcherview_initclass();
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setsym(av + 1, gensym(""));
    auto *v = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
    // A view that gives no canvas is still returned, only without a size.
    if (PatcherComponent *c = canvas_of(v)) {
        c->setBounds(0, 0, w, h);
        settle_canvases(*c);
    }
    return v;
}

// Gives null for a null view, for a view that leaves c unset and for a component of another class,
// so component_of and holder_of can pass a failed look-up straight on.
PatcherComponent *canvas_of(object *view)
{
    juce::Component *c = nullptr;
    if (view)
        object_method(view, gensym("patchercomponent"), &c);
    return dynamic_cast<PatcherComponent *>(c);
}

BoxComponent *component_of(object *view, t_jbox *b)
{
    PatcherComponent *c = canvas_of(view);
    return c ? dynamic_cast<BoxComponent *>(c->boxComponentFromBox(b)) : nullptr;
}

ViewHolderBoxComponent *holder_of(object *view, t_jbox *b)
{
    return dynamic_cast<ViewHolderBoxComponent *>(component_of(view, b));
}

object *contained_of(object *view, t_jbox *b)
{
    return jboxview_find_containedview(b, view);
}

// Updates a canvas before going into its children, so an outer canvas is settled before those
// nested in it. Components of other classes are walked through too, since an embedded canvas may
// sit several levels down.
void settle_canvases(juce::Component &top)
{
    if (auto *canvas = dynamic_cast<PatcherComponent *>(&top))
        canvas->doUpdateBounds();
    for (int i = 0; i < top.getNumChildComponents(); i++)
        settle_canvases(*top.getChildComponent(i));
}
