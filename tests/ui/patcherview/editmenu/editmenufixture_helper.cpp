// The box classes of the Edit-menu tests.
#include "editmenufixture_helper.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "ui/patcherview/testbox_helper.h"

#include <cstddef>

namespace {

// One registered class per kind, null until classFor makes it. This table and the two below are
// indexed by the value of EditMenuBoxKind, so their order must follow the enum.
plixclass *s_classes[3];

const char *const k_names[3] = {"editmenuplain", "editmenurich", "editmenumapped"};
const long k_flags[3] = {0, JBOX_COLOR, 0};

// Serves all three classes and tells them apart by the name it is called with; an unknown name
// falls back to kind 0. The class must already be in s_classes, which classFor sees to.
void *emb_new(symbol *s, long argc, atom *argv)
{
    int kind = 0;
    for (int i = 0; i < 3; i++)
        if (s == gensym(k_names[i]))
            kind = i;
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_editmenubox *)object_alloc(s_classes[kind]);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, k_flags[kind] | JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->outlets[0] = outlet_append((object *)x, nullptr, nullptr);
    // Appended second, so it is outlet 1: a cord made with o = 1 carries signals.
    x->outlets[1] = outlet_append((object *)x, nullptr, gensym("signal"));
    // The attributes given at creation are applied before jbox_ready announces the box as
    // complete.
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void emb_free(t_editmenubox *x) { jbox_free(&x->b); }
// Shared by several messages, because the tests need the class to have the method and not to do
// anything.
void emb_nothing(t_editmenubox *) {}
void emb_fixwidth(t_editmenubox *, object *) {}

// Registers a class on first use and returns the same one afterwards. Methods, attributes and the
// style map are added before class_register.
plixclass *classFor(EditMenuBoxKind kind)
{
    const int k = (int)kind;
    if (s_classes[k])
        return s_classes[k];
    plixclass *c = class_new(k_names[k], PLIX_METHOD(emb_new), PLIX_METHOD(emb_free), (long)sizeof(t_editmenubox),
                             nullptr, A_GIMME, 0);
    jbox_initclass(c, k_flags[k]);
    class_addmethod(c, PLIX_METHOD(emb_nothing), "signal", A_CANT, 0);   // takes the signal outlet's cords
    if (kind == EditMenuBoxKind::rich) {
        class_addmethod(c, PLIX_METHOD(emb_nothing), "info", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(emb_nothing), "dblclick", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(emb_fixwidth), "bfixwidth", A_CANT, 0);
    }
    if (kind == EditMenuBoxKind::mapped) {
        // Four doubles at the offset of fill, in the order red, green, blue, alpha.
        object *fill = attr_offset_array_new("fillcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                             (long)offsetof(t_editmenubox, fill));
        class_addattr(c, fill);
        class_attr_stylemap(c, "fillcolor", "color");
    }
    class_register(gensym("box"), c);
    return s_classes[k] = c;
}

} // namespace

t_editmenubox *editmenubox_new(t_jpatcher *p, EditMenuBoxKind kind, double x, double y)
{
    // Has to come first, since testbox_make finds the class by name.
    classFor(kind);
    return (t_editmenubox *)testbox_make(p, k_names[(int)kind], x, y, 60, 22);
}

t_jpatchline *editmenu_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b)
{
    // The cord's arguments in order: patcher, source box, outlet, destination box, inlet. The
    // inlet is fixed at 0, the only one these boxes have.
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, 0);
    return (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}
