// The test box class, the cord notice view, patcher makers and short builders shared by the patcher tests.
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/ports/outlet.h"
#include "kernel/memory/sysmem.h"
#include "kernel/ports/proxy.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <cstddef>
#include <cstring>

// Supplies a configurable box class in two constructor forms, along with the makers, readers and
// notice recorder that the patcher tests build on. Both forms end in testbox_construct, which
// reads the port counts and flags from the box dictionary, and these pointers tell it which class
// to allocate. The makers call testbox_setup before they name a class, so a test need not do so.
// An "int" sent to a box is recorded and passed on plus one, which lets a test follow a message
// along a chain of cords.
static plixclass *s_testbox_class;
static plixclass *s_testdictbox_class;

/* Both classes: the box dictionary is argv[0] for the dictionary class, else argv[1] after the patcher. */
static void *testbox_construct(plixclass *c, long argc, atom *argv)
{
    const bool dictclass = (c->c_flags & CLASS_FLAG_NEWDICTIONARY) != 0;
    // With fewer than two atoms the plain class has no dictionary, and the box falls back to one
    // inlet and no outlets.
    t_dictionary *d = dictclass ? (t_dictionary *)object_dictionaryarg(argc, argv)
                                : (argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr);
    t_testbox *x = (t_testbox *)object_alloc(c);
    if (!x)
        return nullptr;
    // Read ahead of jbox_new, because the flags are an argument of that call.
    t_atom_long flags = 0;
    if (d)
        dictionary_getlong(d, gensym("test_boxflags"), &flags);
    if (jbox_new(&x->tb_box, JBOX_DRAWFIRSTIN | (long)flags, argc, argv) != 0) {
        object_free(x);  // the free function sees a header jbox_new refused
        return nullptr;
    }
    x->tb_box.b_firstin = (object *)x;
    t_atom_long n = 1, m = 0;
    if (d) {
        dictionary_getlong(d, gensym("test_inlets"), &n);
        dictionary_getlong(d, gensym("test_outlets"), &m);
    }
    // test_inlets counts the left inlet, which is the box itself: 3 gives two proxies, 1 or less
    // none, and 20 is cut to 8. Outlets are counted as they are, from 0 to 8.
    x->tb_numinlets = n > 1 ? (long)(n - 1 > 8 ? 8 : n - 1) : 0;
    x->tb_numoutlets = m > 0 ? (long)(m > 8 ? 8 : m) : 0;
    for (long i = x->tb_numinlets; i > 0; i--)  // proxies are made right to left
        x->tb_proxies[i - 1] = proxy_new(x, i, &x->tb_lastinlet);
    for (long i = 0; i < x->tb_numoutlets; i++)
        x->tb_outlets[i] = outlet_append((object *)x, nullptr, nullptr);
    // The saved attributes are applied once header and ports exist, but before jbox_ready, so the
    // box is announced with its final values.
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->tb_box);
    return x;
}

static void *testbox_new_imp(symbol *, long argc, atom *argv)
{
    // A constructor is handed the name and atoms but not its class, so each class needs a function
    // of its own to supply it.
    return testbox_construct(s_testbox_class, argc, argv);
}

static void *testdictbox_new_imp(symbol *, long argc, atom *argv)
{
    return testbox_construct(s_testdictbox_class, argc, argv);
}

static void testbox_free(t_testbox *x)
{
    jbox_free(&x->tb_box);
    // tb_numinlets leaves out the left inlet, so it is exactly the number of proxies held.
    for (long i = 0; i < x->tb_numinlets; i++)
        object_free(x->tb_proxies[i]);
}

static void testbox_int(t_testbox *x, t_atom_long v)
{
    x->tb_received++;
    x->tb_lastint = v;
    // The inlet is read before anything is sent on, since a message passed through the outlets
    // could come back to this box.
    x->tb_lastinlet = proxy_getinlet((object *)x);
    for (long i = 0; i < x->tb_numoutlets; i++)  // pass on, so chains of boxes carry a message
        outlet_int((t_outlet *)x->tb_outlets[i], v + 1);
}

static plixclass *testbox_makeclass(const char *name, method mnew, long classflags)
{
    plixclass *c = class_new(name, mnew, PLIX_METHOD(testbox_free), (long)sizeof(t_testbox), nullptr, A_GIMME, 0);
    c->c_flags |= classflags;
    jbox_initclass(c, JBOX_COLOR | JBOX_FIXWIDTH);
    class_attr_addattr_parse(c, "rect", "default", gensym("float64"), 0, "5. 6. 70. 21.");
    class_addmethod(c, PLIX_METHOD(testbox_int), "int", A_LONG, 0);
    class_register(gensym("box"), c);
    return c;
}

void testbox_setup(void)
{
    // One pointer answers for both classes, as they are always registered together.
    if (s_testbox_class)
        return;
    s_testbox_class = testbox_makeclass("testbox", PLIX_METHOD(testbox_new_imp), 0);
    s_testdictbox_class = testbox_makeclass("testdictbox", PLIX_METHOD(testdictbox_new_imp), CLASS_FLAG_NEWDICTIONARY);
}

t_jpatcher *test_patcher_new(void)
{
    return (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
}

Patcher::~Patcher()
{
    if (p)
        object_free(p);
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
    // Patcher first, dictionary second: testbox_construct looks for them in this order when the
    // class lacks CLASS_FLAG_NEWDICTIONARY.
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    t_testbox *b = (t_testbox *)object_new_typed(gensym("box"), gensym("testbox"), 2, av);
    // The dictionary is this function's own and is freed whether or not a box was made, so callers
    // keep only extra to look after.
    object_free(d);
    return b;
}

t_jbox *box_at(t_jpatcher *p, double x, long inlets, long outlets)
{
    t_testbox *b = testbox_new(p, x, 100, inlets, outlets);
    // The test comes before the member's address is taken, so a failed box reaches the caller as
    // null.
    return b ? &b->tb_box : nullptr;
}

t_jbox *box_2x2(t_jpatcher *p, double x, double y)
{
    t_testbox *b = testbox_new(p, x, y, 2, 2);
    return b ? &b->tb_box : nullptr;
}

t_testbox *testbox_fromdictionary(t_jpatcher *p, t_dictionary *d)
{
    testbox_setup();
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    return (t_testbox *)object_new_typed(gensym("box"), gensym("testbox"), 2, av);
}

t_testbox *testdictbox_new(t_dictionary *d)
{
    testbox_setup();
    atom a;
    atom_setobj(&a, (object *)d);
    return (t_testbox *)object_new_typed(gensym("box"), gensym("testdictbox"), 1, &a);
}

t_jbox *object_box(t_jpatcher *p, const char *text)
{
    t_dictionary *bd = dictionary_new(), *d = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("newobj"));
    dictionary_appendsym(bd, gensym("text"), gensym(text));
    // The message expects the box dictionary nested under "box". From here bd belongs to d, which
    // is why only d is freed.
    dictionary_appenddictionary(d, gensym("box"), (object *)bd);
    atom arg, rv;
    atom_setobj(&arg, d);
    // Starting from a null object gives rv a defined value even if the message writes nothing to
    // it.
    atom_setobj(&rv, nullptr);
    const t_plixerr err = jpatcher_newobject(p, gensym("newobject"), 1, &arg, &rv);
    object_free(d);
    return err == 0 ? (t_jbox *)atom_getobj(&rv) : nullptr;
}

t_jpatchline *test_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    // The cord class takes the patcher, then the source box and its outlet, then the target box
    // and its inlet; both numbers count from 0.
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, i);
    return (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}

symbol *PR(void)
{
    return gensym("patching_rect");
}

symbol *PRES(void)
{
    return gensym("presentation_rect");
}

symbol *sym(const char *s)
{
    return gensym(s);
}

atom obj(t_jbox *b)
{
    atom a;
    atom_setobj(&a, b);
    return a;
}

std::string id_of(t_jbox *b)
{
    return b && b->b_id ? b->b_id->s_name : "";
}

std::string json_of(t_dictionary *d)
{
    t_handle h = nullptr;
    if (!d || dictionary_serializeblob(d, &h) != PLIX_ERR_NONE || !h)
        return "";
    // The length stops at the terminator or at the handle's size, whichever comes first, so a text
    // without a terminator is not read past its end.
    std::string s(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
    sysmem_freehandle(h);
    return s;
}

void run_main_queue(void)
{
    // The fixed count also ends the loop when a task defers itself again each time.
    for (int i = 0; i < 10; i++)
        sched_dequeue();
}

std::vector<double> numbers(object *o, const char *attr)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> v;
    if (object_attr_getvalueof(o, sym(attr), &ac, &av) == PLIX_ERR_NONE)
        for (long i = 0; i < ac; i++)
            v.push_back(atom_getfloat(av + i));
    // The atoms are the caller's to free. av is tested apart from the result code, so memory
    // handed over by a failed call is released too.
    if (av)
        sysmem_freeptr(av);
    return v;
}

void set_arguments(t_jpatcher *p, std::vector<atom> args)
{
    // args is taken by value because the call wants atoms it may write to, which a const vector
    // would not give.
    object_addattr_atoms(p, "arguments", gensym("atom"), 0x300, (long)args.size(), args.data());
}

namespace {

// ob has to stay the first member, since the kernel handles the record through an object pointer.
// heard is borrowed and is not freed with the view.
struct cordnotice_view {
    object ob;
    std::vector<std::string> *heard;
};

void cordnotice_view_linenotify(cordnotice_view *x, symbol *s, t_jpatchline *)
{
    x->heard->push_back(s->s_name);
}

} // namespace

object *cordnotice_view_new(std::vector<std::string> *heard)
{
    static plixclass *c;
    // The class is made on the first call and kept for the rest of the process, so later views
    // share it.
    if (!c) {
        c = class_new("cordnotice_testview", nullptr, nullptr, (long)sizeof(cordnotice_view), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(cordnotice_view_linenotify), "linenotify", A_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    // The class has no constructor, so the record is allocated directly and heard is set here,
    // before a notice can arrive.
    auto *x = static_cast<cordnotice_view *>(object_alloc(c));
    if (x)
        x->heard = heard;
    return x ? &x->ob : nullptr;
}
