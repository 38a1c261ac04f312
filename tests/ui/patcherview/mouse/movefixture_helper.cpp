// The drop-target box class of the moving and sizing tests.
#include "movefixture_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/testbox_helper.h"

namespace {

// Makes two box classes: a drop target that gives a preset answer and counts how often it is
// asked, and a plain text box. Each maker registers its class on the first call only, then has
// testbox_make build the box by class name, which runs the matching constructor.
plixclass *s_drop, *s_text;

void *mtt_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_jbox *)object_alloc(s_text);
    if (!x)
        return nullptr;
    // The same two flags are given to jbox_initclass for this class; change both together.
    if (jbox_new(x, JBOX_TEXTFIELD | JBOX_FONTATTR, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b_firstin = (object *)x;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(x);
    return x;
}

void mtt_free(t_jbox *x)
{
    jbox_free(x);
}

void *mtd_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_movetestdrop *)object_alloc(s_drop);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->outlet = outlet_append((object *)x, nullptr, nullptr);
    // The box refuses until movetestdrop_new stores the wanted answer, which happens only after
    // construction.
    x->accept = 0;
    x->asked = 0;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void mtd_free(t_movetestdrop *x)
{
    jbox_free(&x->b);
}

long mtd_test(t_movetestdrop *x, object *)
{
    // Counts refusals as well as acceptances and is not reset here, so a test reusing a box should
    // compare with an earlier count.
    x->asked++;
    return x->accept;
}

} // namespace

t_movetestdrop *movetestdrop_new(t_jpatcher *p, double x, double y, double w, double h, long accept)
{
    if (!s_drop) {
        s_drop = class_new("movetestdrop", PLIX_METHOD(mtd_new), PLIX_METHOD(mtd_free), (long)sizeof(t_movetestdrop),
                           nullptr, A_GIMME, 0);
        jbox_initclass(s_drop, 0);
        class_addmethod(s_drop, PLIX_METHOD(mtd_test), "testdragoverfeedback", A_CANT, 0);
        class_register(gensym("box"), s_drop);
    }
    auto *b = (t_movetestdrop *)testbox_make(p, "movetestdrop", x, y, w, h);
    // A failed creation is passed on as null for the test to check.
    if (b)
        b->accept = accept;
    return b;
}

t_jbox *movetesttext_new(t_jpatcher *p, double x, double y, double w, double h)
{
    if (!s_text) {
        s_text = class_new("movetesttext", PLIX_METHOD(mtt_new), PLIX_METHOD(mtt_free), (long)sizeof(t_jbox), nullptr,
                           A_GIMME, 0);
        // No drop method is added, so this class does not answer "testdragoverfeedback" itself.
        jbox_initclass(s_text, JBOX_TEXTFIELD | JBOX_FONTATTR);
        class_register(gensym("box"), s_text);
    }
    return (t_jbox *)testbox_make(p, "movetesttext", x, y, w, h);
}
