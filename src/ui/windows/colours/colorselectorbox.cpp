/*
** The colour selector box (colorselectorbox.h).
** Invariants: the stored colour is what "color" answers; the component shows it; a change from the
** component comes back as the attribute's value, once.
*/
#include "ui/windows/colours/colorselectorbox.h"

#include "graphics/jgraphics_types.h"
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
#include "ui/windows/colours/ColourSelectorWithSwatches.h"

#include <cassert>
#include <cstddef>

namespace {

// Embeds a swatched JUCE colour selector in a patcher box and keeps it in step with the box's
// "color" attribute. A change in the selector reaches ColorSelectorListener, which sets the
// attribute; the setter stores the colour in cs_color and shows it in the component again. The
// notice of the changed attribute arrives in colorselector_notify, which hands the colour to the
// panel. The component comes and goes with a patcher view, so the code reaches it through
// colorselector_component and copes with null.
struct ColorSelectorListener;

typedef struct _colorselectorbox {
    t_jbox cs_box;
    // Held on the heap because the box is raw memory from object_alloc, where no C++ constructor
    // runs. The safe pointer turns null by itself when the component is deleted.
    juce::Component::SafePointer<ColourSelectorWithSwatches> *cs_component;
    ColorSelectorListener *cs_listener;
    t_jrgba cs_color;
    object *cs_panel;
} t_colorselectorbox;

plixclass *s_colorselector_class;
symbol *s_colorselector_colorchanged;

/* Hands the selector's changes to its box as the box's "color". */
struct ColorSelectorListener : juce::ChangeListener {
    explicit ColorSelectorListener(t_colorselectorbox *b) : box(b) {}
    void changeListenerCallback(juce::ChangeBroadcaster *source) override
    {
        auto *sel = dynamic_cast<ColourSelectorWithSwatches *>(source);
        if (!sel)
            return;
        const juce::Colour c = sel->getCurrentColour();
        atom av[4];
        atom_setfloat(&av[0], c.getFloatRed());
        atom_setfloat(&av[1], c.getFloatGreen());
        atom_setfloat(&av[2], c.getFloatBlue());
        atom_setfloat(&av[3], c.getFloatAlpha());
        // Setting the attribute, rather than writing cs_color here, leads to the notice that
        // colorselector_notify passes to the panel.
        object_attr_setvalueof(box, csym_color, 4, av);
    }
    t_colorselectorbox *box;
};

ColourSelectorWithSwatches *colorselector_component(t_colorselectorbox *x)
{
    return x && x->cs_component ? x->cs_component->getComponent() : nullptr;
}

void colorselector_show(t_colorselectorbox *x)
{
    if (ColourSelectorWithSwatches *c = colorselector_component(x))
        c->setCurrentColour(juce::Colour::fromFloatRGBA((float)x->cs_color.red, (float)x->cs_color.green,
                                                        (float)x->cs_color.blue, (float)x->cs_color.alpha),
                            true);
}

// Must run while the listener still exists. It leaves the component itself alone, since the view
// owns it, and a second call finds null and does nothing.
void colorselector_release(t_colorselectorbox *x)
{
    if (ColourSelectorWithSwatches *c = colorselector_component(x))
        if (x->cs_listener)
            c->removeChangeListener(x->cs_listener);
    if (x->cs_component)
        *x->cs_component = nullptr;
}

void *colorselector_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_colorselector_class)
        return nullptr;
    auto *x = static_cast<t_colorselectorbox *>(object_alloc(s_colorselector_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->cs_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->cs_box.b_firstin = &x->cs_box.b_ob;
    x->cs_component = new juce::Component::SafePointer<ColourSelectorWithSwatches>();
    x->cs_listener = new ColorSelectorListener(x);
    // White holds until attr_dictionary_process finds a saved colour. There is no component yet at
    // that point, so the setter only stores the value.
    x->cs_color = {1, 1, 1, 1};
    x->cs_panel = nullptr;
    attr_dictionary_process(x, d);
    jbox_ready(&x->cs_box);
    return x;
}

// The listener is taken off the selector before it is deleted; otherwise a later change would call
// into freed memory.
void colorselector_free(t_colorselectorbox *x)
{
    jbox_free(&x->cs_box);
    colorselector_release(x);
    delete x->cs_component;
    delete x->cs_listener;
    x->cs_component = nullptr;
    x->cs_listener = nullptr;
}

// Fewer than four numbers leave the colour as it was and still report success. The attribute
// argument is unused, which is why colorselector_setcolor can pass null.
t_plixerr colorselector_setcolorattr(t_colorselectorbox *x, object *, long ac, atom *av)
{
    if (ac < 4 || !av)
        return PLIX_ERR_NONE;
    x->cs_color = {atom_getfloat(&av[0]), atom_getfloat(&av[1]), atom_getfloat(&av[2]), atom_getfloat(&av[3])};
    colorselector_show(x);
    return PLIX_ERR_NONE;
}

void colorselector_list(t_colorselectorbox *x, symbol *, long ac, atom *av)
{
    if (ac < 4 || !av)
        return;
    colorselector_setcolor(&x->cs_box.b_ob, atom_getfloat(&av[0]), atom_getfloat(&av[1]), atom_getfloat(&av[2]),
                           atom_getfloat(&av[3]));
}

void colorselector_setpanel(t_colorselectorbox *x, object *panel) { x->cs_panel = panel; }

void *colorselector_notify(t_colorselectorbox *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // zgetfn checks that data answers "getname" before the call is made, and the sender test keeps
    // out notices about other objects' colours.
    if (msg == csym_attr_modified && sender == x && data && zgetfn((object *)data, csym_getname) &&
        (symbol *)object_method(data, csym_getname) == csym_color) {
        // The panel gets a pointer into the box, not a copy, so it is valid only as long as the
        // box. With no panel set the notice still ends here and does not reach jbox_notify.
        if (x->cs_panel)
            object_method(x->cs_panel, s_colorselector_colorchanged, &x->cs_color);
        return nullptr;
    }
    return jbox_notify(&x->cs_box, s, msg, sender, data);
}

// Serves both visibility messages: the component is set up in newpatcherview and let go in
// freepatcherview, not when a view is shown or hidden.
void colorselector_nothing(t_colorselectorbox *, object *) {}

void colorselector_newpatcherview(t_colorselectorbox *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new ColourSelectorWithSwatches(31, 4, 7);
    c->setEmbedded(true);
    c->setVisible(true);
    // The cast is made here because the untyped call carries a bare address: the view needs that
    // of the Component base, which can differ from c's own.
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    // No parent means the view did not take the component, so it still has to be deleted here.
    if (!c->getParentComponent()) {
        delete c;
        return;
    }
    // The box follows one component, the newest. The listener must come off the former one before
    // the pointer to it is overwritten.
    colorselector_release(x);
    *x->cs_component = c;
    // The selector is filled before the listener is added, so the starting colour does not come
    // back as a change.
    colorselector_show(x);
    c->addChangeListener(x->cs_listener);
}

void colorselector_freepatcherview(t_colorselectorbox *x, object *) { colorselector_release(x); }

} // namespace

void colorselector_setcolor(object *box, double red, double green, double blue, double alpha)
{
    if (!box || object_classname(box) != gensym("colorselector"))
        return;
    // The cast relies on the box header being the first member of t_colorselectorbox, and on the
    // class name test above to keep out other objects.
    auto *x = reinterpret_cast<t_colorselectorbox *>(box);
    atom av[4];
    atom_setfloat(&av[0], red);
    atom_setfloat(&av[1], green);
    atom_setfloat(&av[2], blue);
    atom_setfloat(&av[3], alpha);
    colorselector_setcolorattr(x, nullptr, 4, av);
}

void colorselector_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_colorselector_class)
        return;
    s_colorselector_colorchanged = gensym("colorchanged");
    plixclass *c = class_new("colorselector", PLIX_METHOD(colorselector_new), PLIX_METHOD(colorselector_free),
                             (long)sizeof(t_colorselectorbox), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 300. 420.");
    if (object *a = attr_offset_array_new("color", csym_float64, 4, 0, nullptr, PLIX_METHOD(colorselector_setcolorattr),
                                          0, (long)offsetof(t_colorselectorbox, cs_color))) {
        // The class takes the attribute over only on success; after a refusal it is freed here.
        if (class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
        else
            class_attr_addattr_parse(c, "color", "paint", gensym("long"), 0, "1");
    }
    class_addmethod(c, PLIX_METHOD(colorselector_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorselector_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorselector_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorselector_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorselector_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorselector_setpanel), "setpanel", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorselector_list), "list", A_GIMME, 0);
    class_register(csym_box, c);
    s_colorselector_class = c;
}
