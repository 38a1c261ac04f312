// Message dispatch: typed conversion and native calls, fallbacks, the central call, lookups, notification.
#include "kernel/objcore_helper.h"
#include "kernel/atoms_helper.h"

#include <cmath>
#include <cstring>

#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/obex_private.h"

namespace {

// Small handlers write the arguments they receive into the probe they were called on, and the
// tests send messages and then read the probe back. The Dispatch fixture binds these handlers to
// selectors with declared argument types on a new class for each test, so one handler can serve
// several declarations. Messages go in through typedmess and object_method_typed, which work from
// atoms, or through object_method, which takes raw arguments. Errors are read from a PostCapture
// that must be open before the call. The tests after the fixture build their own classes for hash
// lookup, attributes and notification, and share static counters that they reset or compare with a
// saved value.
void *m_long(probe *x, t_atom_long v)
{
    x->calls++;
    x->argc = 1;
    x->longs[0] = v;
    return x;
}
void *m_float(probe *x, double v)
{
    x->calls++;
    x->doubles[0] = v;
    return x;
}
void *m_sym(probe *x, symbol *s)
{
    x->calls++;
    x->sym = s;
    return x;
}
void *m_obj(probe *x, object *o)
{
    x->calls++;
    x->obj = o;
    return x;
}
// Where doubles and integers are passed in separate registers, the alternating parameters show
// whether each group is filled in its own order.
void *m_dldl(probe *x, double a, t_atom_long b, double c, t_atom_long d)
{
    x->calls++;
    x->doubles[0] = a;
    x->longs[0] = b;
    x->doubles[1] = c;
    x->longs[1] = d;
    return x;
}
// Starts with an integer, the counterpart of m_dldl. It is also bound to "lldll", whose
// declaration has five arguments, but that call is refused before it gets here.
void *m_ldl(probe *x, t_atom_long a, double b, t_atom_long c)
{
    x->calls++;
    x->longs[0] = a;
    x->doubles[0] = b;
    x->longs[1] = c;
    return x;
}
void *m_sevendoubles(probe *x, double a, double b, double c, double d, double e, double f, double g)
{
    x->calls++;
    const double v[] = {a, b, c, d, e, f, g};
    for (int i = 0; i < 7; i++)
        x->doubles[i] = v[i];
    return x;
}
// The sixth argument is a symbol, so slot 5 of the copied array is a filler 0 and g lands in
// longs[6]. The copy writes seven values, so the probe's longs must have room for them.
void *m_seven(probe *x, t_atom_long a, t_atom_long b, t_atom_long c, t_atom_long d, t_atom_long e, symbol *f,
              t_atom_long g)
{
    x->calls++;
    t_atom_long v[] = {a, b, c, d, e, 0, g};
    std::memcpy(x->longs, v, sizeof v);
    x->sym = f;
    return x;
}
void *m_gimme(probe *x, symbol *s, long ac, atom *)
{
    x->calls++;
    x->lastsel = s;
    x->argc = ac;
    return x;
}
// Has two results: the returned 7 is the status of the call, and the answer goes into rv. Two
// atoms give 2 * 10 = 20. It writes to rv without testing it, so the caller must supply one.
long m_gimmeback(probe *x, symbol *, long ac, atom *, atom *rv)
{
    x->calls++;
    rv->a_type = A_LONG;
    rv->a_w.w_long = ac * 10;
    return 7;
}
// The parameters arrive unconverted, so their types here are an agreement with the caller. The
// fixed 42 shows that the return value passes through the call unchanged.
void *m_raw(probe *x, void *a, void *b)
{
    x->calls++;
    x->obj = static_cast<object *>(a);
    x->sym = static_cast<symbol *>(b);
    return (void *)42;
}
long s_freed = 0;
// Only counts; it runs as the class's free function and leaves the memory of the probe to the
// caller.
void probe_free(probe *)
{
    s_freed++;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own class name because the class stays registered after TearDown, and
        // a second registration under the same name in "nobox" would fail the assertion below.
        static int n = 0;
        std::string name = "dispatch_probe_" + std::to_string(++n);
        c = probe_class(name.c_str());
        c->c_freefun = PLIX_METHOD(probe_free);
        class_addmethod(c, PLIX_METHOD(m_long), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(m_float), "float", A_FLOAT, 0);
        class_addmethod(c, PLIX_METHOD(m_sym), "sym", A_SYM, 0);
        class_addmethod(c, PLIX_METHOD(m_obj), "obj", A_OBJ, 0);
        class_addmethod(c, PLIX_METHOD(m_long), "deflong", A_DEFLONG, 0);
        class_addmethod(c, PLIX_METHOD(m_sym), "defsym", A_DEFSYM, 0);
        class_addmethod(c, PLIX_METHOD(m_dldl), "dldl", A_FLOAT, A_LONG, A_FLOAT, A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(m_ldl), "ldl", A_LONG, A_FLOAT, A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(m_seven), "seven", A_LONG, A_LONG, A_LONG, A_LONG, A_LONG, A_SYM, A_LONG,
                        0);
        // Declared only to be refused: five arguments with a double among them.
        class_addmethod(c, PLIX_METHOD(m_ldl), "lldll", A_LONG, A_LONG, A_FLOAT, A_LONG, A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(m_sevendoubles), "sevend", A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT,
                        A_FLOAT, A_FLOAT, 0);
        class_addmethod(c, PLIX_METHOD(m_gimmeback), "back", A_GIMMEBACK, 0);
        // A_CANT keeps this method out of typed calls, while object_method still reaches it.
        class_addmethod(c, PLIX_METHOD(m_raw), "raw", A_CANT, 0);
        ASSERT_EQ(class_register(gensym("nobox"), c), 0);
        x = static_cast<probe *>(object_alloc(c));
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        // A test that frees the probe itself must set x to null, or it would be freed a second
        // time here.
        if (x)
            object_free(x);
    }
    object *ob() { return &x->ob; }
    plixclass *c = nullptr;
    probe *x = nullptr;
};

TEST_F(Dispatch, LongConversionTable)
{
    // Floats are cut toward zero, so -2.9 arrives as -2. The symbol "#1" counts as an unfilled
    // argument and becomes 0, while "foo" is refused and the handler does not run.
    struct Case {
        atom given;
        bool ok;
        t_atom_long expect;
    } cases[] = {
        {L(5), true, 5}, {F(-2.9), true, -2}, {S("#1"), true, 0}, {S("foo"), false, 0},
        {F(1e300), true, INT64_MAX}, {F(-1e300), true, INT64_MIN}, {F(std::nan("")), true, 0}, // saturate
    };
    for (const Case &k : cases) {
        x->calls = 0;
        // No case expects 99, so an expected 0 proves that the handler stored it.
        x->longs[0] = 99;
        atom a = k.given;
        // Opened anew for each case, so an error text cannot be credited to a later one.
        PostCapture cap;
        typedmess(ob(), gensym("int"), 1, &a);
        std::string out = cap.text();
        EXPECT_EQ(x->calls, k.ok ? 1 : 0);
        if (k.ok)
            EXPECT_EQ(x->longs[0], k.expect);
        else
            EXPECT_NE(out.find("bad arguments for message \"int\""), std::string::npos) << out;
    }
}

TEST_F(Dispatch, FloatAndSymbolConversion)
{
    atom a = L(3);
    typedmess(ob(), gensym("float"), 1, &a);
    EXPECT_DOUBLE_EQ(x->doubles[0], 3.0);
    // The slot still holds 3.0 from the call before, so reading 0.0 shows that "#4" was delivered
    // as zero.
    a = S("#4");
    typedmess(ob(), gensym("float"), 1, &a);
    EXPECT_DOUBLE_EQ(x->doubles[0], 0.0);
    PostCapture cap;
    // There is no conversion from a number to a symbol, so the handler must not run.
    a = L(1);
    x->calls = 0;
    typedmess(ob(), gensym("sym"), 1, &a);
    EXPECT_EQ(x->calls, 0);
    EXPECT_NE(cap.text().find("bad arguments"), std::string::npos);
}

TEST_F(Dispatch, ObjectArgumentFromSymbolThing)
{
    symbol *bound = gensym("dispatch_bound_thing");
    symbol *unbound = gensym("dispatch_unbound_thing");
    // For an A_OBJ argument the symbol is followed to the object bound to it through s_thing.
    bound->s_thing = ob();
    atom a = S("dispatch_bound_thing");
    typedmess(ob(), gensym("obj"), 1, &a);
    EXPECT_EQ(x->obj, ob());
    PostCapture cap;
    x->calls = 0;
    // The atom keeps its symbol type; only the name changes, to one with nothing bound to it.
    a.a_w.w_sym = unbound;
    typedmess(ob(), gensym("obj"), 1, &a);
    EXPECT_EQ(x->calls, 0);
    EXPECT_NE(cap.text().find("dispatch_unbound_thing: no such object"), std::string::npos);
    // Symbols outlive the test, so the binding is cleared before TearDown frees the probe it
    // points to.
    bound->s_thing = nullptr;
}

TEST_F(Dispatch, ExtraArgumentsWarnAndPassDeclaredOnly)
{
    atom av[] = {L(1), L(2), L(3)};
    PostCapture cap;
    typedmess(ob(), gensym("int"), 3, av);
    std::string out = cap.text();
    // The surplus 2 and 3 are dropped with a warning; the method still runs, with the first atom.
    EXPECT_EQ(x->calls, 1);
    EXPECT_EQ(x->longs[0], 1);
    EXPECT_NE(out.find(std::string(c->c_sym->s_name) + ": extra arguments for message \"int\""), std::string::npos)
        << out;
}

TEST_F(Dispatch, MissingArgumentsAndDefaults)
{
    // A value other than 0, so that the default filled in for A_DEFLONG can be seen to arrive.
    x->longs[0] = 9;
    typedmess(ob(), gensym("deflong"), 0, nullptr);
    EXPECT_EQ(x->calls, 1);
    EXPECT_EQ(x->longs[0], 0);
    typedmess(ob(), gensym("defsym"), 0, nullptr);
    EXPECT_EQ(x->sym, gensym(""));
    PostCapture cap;
    typedmess(ob(), gensym("int"), 0, nullptr);
    // Still 2, from the two calls with defaults; plain A_LONG has no default, so the empty message
    // is refused.
    EXPECT_EQ(x->calls, 2);
    EXPECT_NE(cap.text().find("missing arguments for message \"int\""), std::string::npos);
}

TEST_F(Dispatch, NativeArgumentsInDeclaredOrder)
{
    atom dldl[] = {F(1.5), L(2), F(3.5), L(4)};
    typedmess(ob(), gensym("dldl"), 4, dldl);
    EXPECT_DOUBLE_EQ(x->doubles[0], 1.5);
    EXPECT_EQ(x->longs[0], 2);
    EXPECT_DOUBLE_EQ(x->doubles[1], 3.5);
    EXPECT_EQ(x->longs[1], 4);

    atom ldl[] = {L(-7), F(0.25), L(8)};
    typedmess(ob(), gensym("ldl"), 3, ldl);
    EXPECT_EQ(x->longs[0], -7);
    EXPECT_DOUBLE_EQ(x->doubles[0], 0.25);
    EXPECT_EQ(x->longs[1], 8);

    // Seven arguments pass because none of them is a double; the symbol in sixth place counts as
    // the same kind as the integers around it.
    atom seven[] = {L(1), L(2), L(3), L(4), L(5), S("six"), L(7)};
    typedmess(ob(), gensym("seven"), 7, seven);
    EXPECT_EQ(x->longs[4], 5);
    EXPECT_EQ(x->sym, gensym("six"));
    EXPECT_EQ(x->longs[6], 7);
}

TEST_F(Dispatch, FiveArgumentsWithADoubleAreRefused)
{
    // Every atom already has its declared type, so the refusal can only be due to the combination.
    atom av[] = {L(1), L(2), F(3), L(4), L(5)};
    PostCapture cap;
    EXPECT_EQ(typedmess(ob(), gensym("lldll"), 5, av), nullptr);
    EXPECT_EQ(x->calls, 0);
    EXPECT_NE(cap.text().find("lldll: 70161: unknown argument combination"), std::string::npos);
}

// Beyond four arguments only lists of one kind pass: as many doubles as a method declares (seven) arrive in
// order, each in its place.
TEST_F(Dispatch, SevenDoublesArriveInOrder)
{
    atom av[] = {F(0.5), F(1.5), F(2.5), F(3.5), F(4.5), F(5.5), F(6.5)};
    EXPECT_NE(typedmess(ob(), gensym("sevend"), 7, av), nullptr);
    EXPECT_EQ(x->calls, 1);
    for (int i = 0; i < 7; i++)
        EXPECT_DOUBLE_EQ(x->doubles[i], 0.5 + i) << i;
}

TEST_F(Dispatch, UnknownSelectorFallsBackToAnythingOrIsNotUnderstood)
{
    PostCapture cap;
    // The probe class has no "anything" method, so there is nothing to fall back to: the answer is
    // null and an error is posted.
    EXPECT_EQ(typedmess(ob(), gensym("nosuch"), 0, nullptr), nullptr);
    EXPECT_NE(cap.text().find("doesn't understand \"nosuch\""), std::string::npos);

    plixclass *k = probe_class("dispatch_with_anything");
    class_addmethod(k, PLIX_METHOD(m_gimme), "anything", A_GIMME, 0);
    class_register(gensym("nobox"), k);
    probe *y = static_cast<probe *>(object_alloc(k));
    atom av[] = {L(1), L(2)};
    typedmess(&y->ob, gensym("nosuch"), 2, av);
    // The fallback handler is given the selector that was sent, not "anything", and the arguments
    // unchanged.
    EXPECT_EQ(y->lastsel, gensym("nosuch"));
    EXPECT_EQ(y->argc, 2);
    EXPECT_EQ(typedmess_lookup(&y->ob, gensym("nosuch"), 1), nullptr) << "the flag turns the fallback off";
    object_free(y);
}

TEST_F(Dispatch, CentralCallPassesRawArgumentsAndFreeFrees)
{
    // The object and symbol pointers go to m_raw as they are, without atoms or conversion.
    EXPECT_EQ(object_method(ob(), gensym("raw"), ob(), gensym("z")), (void *)42);
    EXPECT_EQ(x->obj, ob());
    EXPECT_EQ(x->sym, gensym("z"));
    PostCapture cap;
    // A null object and a null selector both answer null, each with its own error text.
    EXPECT_EQ(object_method(nullptr, gensym("raw")), nullptr);
    EXPECT_EQ(object_method(ob(), nullptr), nullptr);
    std::string out = cap.text();
    EXPECT_NE(out.find("method raw called on invalid object"), std::string::npos);
    EXPECT_NE(out.find("trying to call NULL method"), std::string::npos);

    // Compared with a saved value, because TearDown of earlier tests has raised the count too.
    long before = s_freed;
    object_method(ob(), gensym("free"));
    EXPECT_EQ(s_freed, before + 1);
    // The message has already freed the probe; null keeps TearDown from doing it again.
    x = nullptr;
}

TEST_F(Dispatch, GetvalueofDefaultThroughCentralCall)
{
    // A zero count and a null pointer leave the allocation to the call, so the atoms are freed
    // here. The fixture declares no "getvalueof", so the text comes from the default answer, the
    // class name in brackets.
    long ac = 0;
    atom *av = nullptr;
    object_method(ob(), gensym("getvalueof"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(std::string(av[0].a_w.w_sym->s_name), "object (" + std::string(c->c_sym->s_name) + ")");
    sysmem_freeptr(av);
}

TEST_F(Dispatch, FunctionLookups)
{
    // The lookups differ in how they report a missing method: zgetfn answers null, egetfn answers
    // nullfn, and class_method and object_getmethod answer method_false. Code that tests the
    // result for null can therefore rely only on the first.
    EXPECT_EQ(zgetfn(ob(), gensym("nosuch")), nullptr);
    EXPECT_EQ(egetfn(ob(), gensym("nosuch")), PLIX_METHOD(nullfn));
    EXPECT_EQ(zgetfn(ob(), gensym("int")), PLIX_METHOD(m_long));
    // The fixture adds no "free" method, so this one comes with the class.
    EXPECT_EQ(class_method(c, gensym("free")), PLIX_METHOD(object_free));
    EXPECT_EQ(class_method(c, gensym("nosuch")), PLIX_METHOD(method_false));
    EXPECT_EQ(object_getmethod(nullptr, gensym("int")), PLIX_METHOD(method_false));
    EXPECT_EQ(object_classname(nullptr), gensym(""));
    EXPECT_EQ(object_classname(ob()), c->c_sym);
    EXPECT_EQ(object_namespace(ob()), gensym("nobox"));
    EXPECT_EQ(object_classname_compare(ob(), nullptr), 0);
}

TEST_F(Dispatch, TypedRunByEntryType)
{
    atom rv;
    atom av[] = {L(1), L(2)};
    EXPECT_EQ(object_method_typed(ob(), gensym("back"), 2, av, &rv), 7);
    EXPECT_EQ(rv.a_w.w_long, 20);
    // Without an answer atom the call is refused before m_gimmeback could write through a null
    // pointer.
    EXPECT_EQ(object_method_typed(ob(), gensym("back"), 2, av, nullptr), -1);
    EXPECT_EQ(object_method_typed(ob(), gensym("raw"), 0, nullptr, nullptr), -1) << "type 9 is not callable";
    // With a null selector the first atom supplies it and the rest are the arguments, so this list
    // runs "int" with 12. An empty list has no selector to offer and is refused below.
    atom sel[] = {S("int"), L(12)};
    EXPECT_EQ(object_method_typed(ob(), nullptr, 2, sel, nullptr), 0);
    EXPECT_EQ(x->longs[0], 12);
    PostCapture cap;
    EXPECT_EQ(object_method_typed(ob(), nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(object_method_typed(nullptr, gensym("int"), 0, nullptr, nullptr), -1);
}

TEST(DispatchHashSwitch, ClassesOfTwentyOneEntriesAndMoreLookUpByHash)
{
    plixclass *k = probe_class("dispatch_many_methods");
    // Thirty methods plus "last" make at least 31 entries, well past the 21 from which the hash
    // table is expected.
    for (int i = 0; i < 30; i++)
        class_addmethod(k, PLIX_METHOD(m_long), ("sel" + std::to_string(i)).c_str(), A_LONG, 0);
    // Bound to a different function from the others, so a lookup that hit the wrong entry would be
    // noticed.
    class_addmethod(k, PLIX_METHOD(m_sym), "last", A_SYM, 0);
    ASSERT_EQ(class_register(gensym("nobox"), k), 0);
    ASSERT_GE(k->c_messcount, 21);
    ASSERT_NE(k->c_methods, nullptr);
    messlist *m = class_fastmess(k, gensym("last"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_fun, PLIX_METHOD(m_sym));
    EXPECT_EQ(class_fastmess(k, gensym("sel29"))->m_fun, PLIX_METHOD(m_long));
    EXPECT_EQ(class_fastmess(k, gensym("missing")), nullptr);
}

/* A minimal attribute: answers "getname", "usercanget", "usercanset" and "getmethod". */
struct fake_attr {
    object ob;
    symbol *name;
    // Answered to "usercanget"; with 0 the attribute gets no "get" method from class_dumpout_wrap.
    long gettable;
};
void *attr_getname(fake_attr *a)
{
    return a->name;
}
void *attr_usercanget(fake_attr *a)
{
    return (void *)(t_ptr_int)a->gettable;
}
long s_getter_calls, s_setter_calls, s_notified_modified;
// Reports an empty value by setting the count to 0; callers may pass no count.
long attr_getter(probe *, fake_attr *, long *ac, atom **)
{
    s_getter_calls++;
    if (ac)
        *ac = 0;
    return 0;
}
// Keeps the count alone and never reads the atoms, so the test can pass null for them.
long attr_setter(probe *x, fake_attr *, long ac, atom *)
{
    s_setter_calls++;
    x->argc = ac;
    return 0;
}
// Any name other than "get" yields the setter.
void *attr_getmethod(fake_attr *, symbol *which)
{
    return which == gensym("get") ? (void *)PLIX_METHOD(attr_getter) : (void *)PLIX_METHOD(attr_setter);
}
// Counts a single message name, so other notifications sent to the owner do not disturb the test.
void probe_notify(probe *, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("attr_modified"))
        s_notified_modified++;
}

plixclass *fake_attr_class()
{
    // Built on first use and kept, so the attributes in all tests share one class and its name is
    // registered once.
    static plixclass *k = [] {
        plixclass *a = class_new("dispatch_fake_attr", nullptr, nullptr, sizeof(fake_attr), nullptr, 0);
        class_addmethod(a, PLIX_METHOD(attr_getname), "getname", A_CANT, 0);
        class_addmethod(a, PLIX_METHOD(attr_usercanget), "usercanget", A_CANT, 0);
        class_addmethod(a, PLIX_METHOD(method_true), "usercanset", A_CANT, 0);
        class_addmethod(a, PLIX_METHOD(attr_getmethod), "getmethod", A_CANT, 0);
        class_register(gensym("nobox"), a);
        return a;
    }();
    return k;
}

fake_attr *make_attr(const char *name, long gettable)
{
    fake_attr *a = static_cast<fake_attr *>(object_alloc(fake_attr_class()));
    a->name = gensym(name);
    a->gettable = gettable;
    return a;
}

TEST(DispatchAttributes, SetterNotifiesModifiedGetterDoesNot)
{
    plixclass *k = probe_class("dispatch_attr_owner");
    class_addmethod(k, PLIX_METHOD(probe_notify), "notify", A_CANT, 0);
    ASSERT_EQ(class_addattr(k, &make_attr("color", 1)->ob), 0);
    class_register(gensym("nobox"), k);
    probe *y = static_cast<probe *>(object_alloc(k));
    // Makes the object hear its own notifications, so probe_notify can do the counting without a
    // separate client.
    obex_private::quickref_of(y)->q_flags |= OBEX_QR_NOTIFYSELF;

    s_getter_calls = s_setter_calls = s_notified_modified = 0;
    // No method is called "color", so the call falls through to the attribute's setter. The raw
    // arguments are an atom count of 3 and a null atom pointer.
    object_method(y, gensym("color"), (void *)3, nullptr);
    EXPECT_EQ(s_setter_calls, 1);
    EXPECT_EQ(y->argc, 3);
    EXPECT_EQ(s_notified_modified, 1);
    long ac = 0;
    atom *av = nullptr;
    // The "get" prefix leads to the getter of "color"; the modified count below must stay at 1.
    object_method(y, gensym("getcolor"), &ac, &av);
    EXPECT_EQ(s_getter_calls, 1);
    EXPECT_EQ(s_notified_modified, 1);
    // The direct lookup looks only at real methods, so an attribute name gives nullfn.
    EXPECT_EQ(object_method_direct_getmethod(&y->ob, gensym("color")), PLIX_METHOD(nullfn));
    object_free(y);
}

TEST(DispatchAttributes, DumpoutWrapAddsGettersOfGettableAttributesOnly)
{
    plixclass *k = probe_class("dispatch_dumpout_owner");
    class_addattr(k, &make_attr("color", 1)->ob);
    // Marked as not gettable, so only "getcolor" is added and "getsize" stays unknown.
    class_addattr(k, &make_attr("size", 0)->ob);
    EXPECT_EQ(class_dumpout_wrap(k), 0);
    EXPECT_NE(class_fastmess(k, gensym("getcolor")), nullptr);
    EXPECT_EQ(class_fastmess(k, gensym("getsize")), nullptr);
    EXPECT_EQ(class_dumpout_wrap(probe_class("dispatch_no_attrs")), -1);
}

long s_box_heard;
void box_notify(probe *, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("dispatch_ping"))
        s_box_heard++;
}

TEST(DispatchNotify, NonUiBoxObjectIsRepeatedFromItsBox)
{
    plixclass *boxc = probe_class("dispatch_notify_box");
    class_addmethod(boxc, PLIX_METHOD(box_notify), "notify", A_CANT, 0);
    class_register(gensym("nobox"), boxc);
    probe *box = static_cast<probe *>(object_alloc(boxc));
    obex_private::quickref_of(box)->q_flags |= OBEX_QR_NOTIFYSELF;

    plixclass *k = probe_class("dispatch_notify_boxed");
    // Registering in "box" makes this a class whose objects live in a box; it has no "notify"
    // method of its own.
    class_register(gensym("box"), k);
    // The box is handed over through "#B" while the fresh flag is set. Allocation takes it up and
    // resets the flag; the symbol is cleared at once so that later objects do not pick up this
    // box.
    gensym("#B")->s_thing = &box->ob;
    g_jnewobj_fresh_poundb = 1;
    probe *y = static_cast<probe *>(object_alloc(k));
    gensym("#B")->s_thing = nullptr;
    EXPECT_EQ(g_jnewobj_fresh_poundb, 0);

    s_box_heard = 0;
    // Nothing is attached to y. The notification is sent again from its box, which hears itself
    // through the flag set above, so one call gives one count.
    EXPECT_EQ(object_notify(y, gensym("dispatch_ping"), nullptr), 0);
    EXPECT_EQ(s_box_heard, 1);
    EXPECT_EQ(object_notify(nullptr, gensym("dispatch_ping"), nullptr), -1);
    object_free(y);
    object_free(box);
}

} // namespace
