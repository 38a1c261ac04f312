// The test box class and patcher makers shared by the patcher tests.
#include "patcher_helper.h"

#include "data/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>

static plixclass *s_testbox_class;

static void *testbox_new_imp(symbol *, long argc, atom *argv)
{
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    t_testbox *x = (t_testbox *)object_alloc(s_testbox_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->tb_box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->tb_box.b_firstin = (object *)x;
    t_atom_long n = 1, m = 0;
    if (d) {
        dictionary_getlong(d, gensym("test_inlets"), &n);
        dictionary_getlong(d, gensym("test_outlets"), &m);
    }
    x->tb_numinlets = n > 1 ? (long)(n - 1 > 8 ? 8 : n - 1) : 0;
    x->tb_numoutlets = m > 0 ? (long)(m > 8 ? 8 : m) : 0;
    for (long i = x->tb_numinlets; i > 0; i--)  // proxies are made right to left
        x->tb_proxies[i - 1] = proxy_new(x, i, &x->tb_lastinlet);
    for (long i = 0; i < x->tb_numoutlets; i++)
        x->tb_outlets[i] = outlet_append((object *)x, nullptr, nullptr);
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->tb_box);
    return x;
}

static void testbox_free(t_testbox *x)
{
    jbox_free(&x->tb_box);
    for (long i = 0; i < x->tb_numinlets; i++)
        object_free(x->tb_proxies[i]);
}

static void testbox_int(t_testbox *x, t_atom_long v)
{
    x->tb_received++;
    x->tb_lastint = v;
    x->tb_lastinlet = proxy_getinlet((object *)x);
    for (long i = 0; i < x->tb_numoutlets; i++)  // pass on, so chains of boxes carry a message
        outlet_int((t_outlet *)x->tb_outlets[i], v + 1);
}

void testbox_setup(void)
{
    if (s_testbox_class)
        return;
    plixclass *c = class_new("testbox", PLIX_METHOD(testbox_new_imp), PLIX_METHOD(testbox_free), (long)sizeof(t_testbox),
                             nullptr, A_GIMME, 0);
    jbox_initclass(c, JBOX_COLOR | JBOX_FIXWIDTH);
    class_addmethod(c, PLIX_METHOD(testbox_int), "int", A_LONG, 0);
    class_register(gensym("box"), c);
    s_testbox_class = c;
}

t_jpatcher *test_patcher_new(void)
{
    return (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
}

t_testbox *testbox_new(t_jpatcher *p, double x, double y, long inlets, long outlets, t_dictionary *extra)
{
    testbox_setup();
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 40.);
    atom_setfloat(r + 3, 20.);
    dictionary_appendsym(d, gensym("plixclass"), gensym("testbox"));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    dictionary_appendlong(d, gensym("test_inlets"), inlets);
    dictionary_appendlong(d, gensym("test_outlets"), outlets);
    if (extra)
        dictionary_copyunique(d, extra);
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    t_testbox *b = (t_testbox *)object_new_typed(gensym("box"), gensym("testbox"), 2, av);
    object_free(d);
    return b;
}

t_jpatchline *test_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, i);
    return (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}
