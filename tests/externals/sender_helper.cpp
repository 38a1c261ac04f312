// The tests' sending box (see sender_helper.h): its message text parsed and sent from its outlet.
#include "externals/sender_helper.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/boxlayer.h"

#include <cassert>

namespace externals_tests {
namespace {

struct Sender {
    // Must stay the first member: the same pointer is used as a Sender, as a box and as a plain
    // object.
    t_jbox b;
    t_outlet *out;
    symbol *message;
};

// Null until sender_register has run. It is both the guard against registering twice and the class
// that sender_new allocates from.
plixclass *s_class = nullptr;

void *sender_new(symbol *, long argc, atom *argv)
{
    auto *x = (Sender *)object_alloc(s_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->out = outlet_new(x, nullptr);
    // Set before the attributes are read, so sender_send finds a symbol here even when the box was
    // made without a message.
    x->message = gensym("");
    // The search for the dictionary starts at the second argument, hence the need for at least
    // two.
    void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (d)
        attr_dictionary_process(x, d);
    // Comes last, once the outlet exists and the attributes are in place.
    jbox_ready(&x->b);
    return x;
}

void sender_free(Sender *x) { jbox_free(&x->b); }

void sender_paint(Sender *, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    // Far larger than the test box, so its size needn't be looked up.
    jgraphics_rectangle(g, 0, 0, 4000, 4000);
    jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
    jgraphics_fill(g);
}

void sender_bang(Sender *x) { sender_send((object *)x); }

void sender_mousedown(Sender *x, object *, t_pt, long) { sender_send((object *)x); }

} // namespace

void sender_register()
{
    if (s_class)
        return;
    plixclass *c = class_new("externalstest_sender", PLIX_METHOD(sender_new), PLIX_METHOD(sender_free),
                             (long)sizeof(Sender), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(sender_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sender_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sender_bang), "bang", 0);
    // The attribute writes straight into the field at this offset, so the next send uses the new
    // text.
    class_addattr(c, attr_offset_new("message", gensym("symbol"), 0, nullptr, nullptr,
                                     (long)offsetof(Sender, message)));
    class_register(gensym("box"), c);
    s_class = c;
}

// Picks the outlet call from the first atom and the count: "2" goes as an int, "20 70" as a list,
// and "set hello there" as the message set with two arguments. The word "bang" takes the same path
// as "set"; only a text that parses to no atoms uses outlet_bang.
void sender_send(object *sender)
{
    auto *x = (Sender *)sender;
    // The cast above is unchecked, so this catches a different kind of box in builds with
    // assertions on.
    assert(object_classname(sender) == gensym("externalstest_sender"));
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, x->message->s_name) != 0)
        return;
    if (ac == 0)
        outlet_bang(x->out);
    else if (atom_gettype(av) == A_SYM)
        outlet_anything(x->out, atom_getsym(av), (short)(ac - 1), av + 1);
    else if (ac > 1)
        outlet_list(x->out, nullptr, (short)ac, av);
    else if (atom_gettype(av) == A_LONG)
        outlet_int(x->out, atom_getlong(av));
    else
        outlet_float(x->out, atom_getfloat(av));
    // Freed only after the outlet call has returned, since the receivers read these atoms during
    // it.
    sysmem_freeptr(av);
}

} // namespace externals_tests
