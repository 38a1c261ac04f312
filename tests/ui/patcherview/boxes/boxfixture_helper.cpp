// The "uitestbox" class and the makers of the box component tests.
#include "boxfixture_helper.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/testbox_helper.h"
#include "ui/colours_near.h"

#include <cstdlib>

// Makes boxes through a class that the first uitestbox_new call registers; this pointer is null
// until then. The inlet, outlet and flag values go to testbox_make under the keys that
// uitestbox_new_imp looks up in its dictionary, so both ends must use the same names. Painting
// leaves a count and the last view in the box for tests to read.
static plixclass *s_uitestbox_class;

static void *uitestbox_new_imp(symbol *, long argc, atom *argv)
{
    // The dictionary is looked for from the second atom on. With fewer than two atoms d stays null
    // and the defaults hold: one inlet, no outlets, no extra flags.
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_uitestbox *)object_alloc(s_uitestbox_class);
    if (!x)
        return nullptr;
    t_atom_long flags = 0, n = 1, m = 0;
    if (d) {
        dictionary_getlong(d, gensym("test_boxflags"), &flags);
        dictionary_getlong(d, gensym("test_inlets"), &n);
        dictionary_getlong(d, gensym("test_outlets"), &m);
    }
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | (long)flags, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // The box itself is the first inlet, so only the others need a proxy, up to the 8 array
    // places: 3 inlets give 2 proxies, 12 give 8, and 0 or 1 give none.
    x->numproxies = n > 1 ? (long)(n - 1 > 8 ? 8 : n - 1) : 0;
    x->numoutlets = m > 0 ? (long)(m > 8 ? 8 : m) : 0;
    // Runs from the highest inlet down to 1, with inlet i kept at proxies[i - 1].
    for (long i = x->numproxies; i > 0; i--)
        x->proxies[i - 1] = proxy_new(x, i, &x->lastinlet);
    for (long i = 0; i < x->numoutlets; i++)
        x->outlets[i] = outlet_append((object *)x, nullptr, nullptr);
    x->paintcolour = t_jrgba{0, 0, 0, 0};
    x->paints = 0;
    x->lastview = nullptr;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

static void uitestbox_free(t_uitestbox *x)
{
    jbox_free(&x->b);
    for (long i = 0; i < x->numproxies; i++)
        object_free(x->proxies[i]);
}

static void uitestbox_paint(t_uitestbox *x, object *view)
{
    // Counted and recorded before the early return, so a paint with no context or with a
    // transparent colour still shows in the tests.
    x->paints++;
    x->lastview = view;
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g || x->paintcolour.alpha <= 0)
        return;
    // Deliberately larger than the box: the component clips the object's paint to the box.
    jgraphics_rectangle(g, -20, -20, x->b.b_patching_rect.width + 40, x->b.b_patching_rect.height + 40);
    jgraphics_set_source_jrgba(g, &x->paintcolour);
    jgraphics_fill(g);
}

static void uitestbox_int(t_uitestbox *, t_atom_long) {}

t_jpatcher *uitest_patcher_new(void)
{
    // A failed creation passes through as null, since uitest_clear_backgrounds returns at once for
    // a null patcher.
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    uitest_clear_backgrounds(p);
    return p;
}

void uitest_clear_backgrounds(t_jpatcher *p)
{
    if (!p)
        return;
    atom clear[4];
    for (atom &a : clear)
        atom_setfloat(&a, 0.);
    // Both colours are cleared, so the canvas stays transparent whether the patcher is locked or
    // being edited.
    object_attr_setvalueof(p, gensym("locked_bgcolor"), 4, clear);
    object_attr_setvalueof(p, gensym("editing_bgcolor"), 4, clear);
}

t_uitestbox *uitestbox_new(t_jpatcher *p, double x, double y, double w, double h, long inlets, long outlets,
                           long flags)
{
    if (!s_uitestbox_class) {
        s_uitestbox_class = class_new("uitestbox", PLIX_METHOD(uitestbox_new_imp), PLIX_METHOD(uitestbox_free),
                            (long)sizeof(t_uitestbox), nullptr, A_GIMME, 0);
        jbox_initclass(s_uitestbox_class, JBOX_COLOR);
        class_addmethod(s_uitestbox_class, PLIX_METHOD(uitestbox_paint), "paint", A_CANT, 0);
        class_addmethod(s_uitestbox_class, PLIX_METHOD(uitestbox_int), "int", A_LONG, 0);
        class_register(gensym("box"), s_uitestbox_class);
    }
    return (t_uitestbox *)testbox_make(p, "uitestbox", x, y, w, h,
                                       {{"test_inlets", inlets}, {"test_outlets", outlets}, {"test_boxflags", flags}});
}

t_jpatchline *uitest_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    // The order is fixed: patcher, source box, its outlet, destination box, its inlet.
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, i);
    return (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}

bool uitest_near(const juce::Image &img, int x, int y, juce::Colour c, int tolerance)
{
    // JUCE gives transparent black for a point outside the image, so a wrong coordinate compares
    // as that colour.
    return colours_near(img.getPixelAt(x, y), c, tolerance);
}
