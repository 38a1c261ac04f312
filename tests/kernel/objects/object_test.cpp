// Object creation and freeing: allocation, reference counts, free order, making by name, extra table.
#include "kernel/objcore_helper.h"

#include <cstring>
#include <vector>

#include "kernel/memory/sysmem.h"
#include "kernel/objects/obex_private.h"

namespace {

// Free functions append here in the order they run. It is shared between tests, so it is cleared
// right before the free being observed.
std::vector<std::string> s_order;

void sub_free(probe *)
{
    s_order.push_back("sub");
}
void super_free(probe *)
{
    s_order.push_back("super");
}
// Counts only "willfree"; other notifications reaching count_notify are ignored. Tests reset it to
// 0 first.
long s_willfree;
void count_notify(probe *, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("willfree"))
        s_willfree++;
}

TEST(Object, AllocationSetsHeaderZeroesAndMakesTheExtraTable)
{
    plixclass *c = probe_class("object_alloc_probe");
    probe *x = static_cast<probe *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    // The object's header does not point at the start of the class's message list but one entry
    // past it.
    EXPECT_EQ(x->ob.o_messlist, c->c_messlist + 1);
    EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
    EXPECT_EQ(x->calls, 0);
    ASSERT_NE(x->extra, nullptr);
    // Allocation also makes the extra table with its quick reference record, which starts with a
    // count of one, so a single object_free destroys the object.
    obex_quickref *qr = obex_private::quickref_of(x);
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->q_refcount, 1);
    EXPECT_EQ(qr->q_notify, OBEX_NOTIFY_UNKNOWN);
    EXPECT_EQ(object_class(x), c);
    object_free(x);
    // A null class gives null and does not crash, which dict-style constructors in these tests can
    // rely on after a failed lookup.
    EXPECT_EQ(object_alloc(nullptr), nullptr);
}

// The count is raised to 2 by hand. The first free only lowers it to 1, returns 0 and leaves the
// magic word intact; the second one really frees. Null is answered with -2.
TEST(Object, ReferenceCountKeepsTheObjectUntilTheLastRelease)
{
    plixclass *c = probe_class("object_refcount_probe");
    probe *x = static_cast<probe *>(object_alloc(c));
    obex_private::quickref_of(x)->q_refcount = 2;
    EXPECT_EQ(object_free(x), 0);
    EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
    EXPECT_EQ(obex_private::quickref_of(x)->q_refcount, 1);
    object_free(x);
    EXPECT_EQ(object_free(nullptr), -2);
}

// The superclass link and free functions are set directly on the class structures. Freeing must
// send one "willfree" and then run the subclass's function before the superclass's, so the
// subclass can still use what the superclass set up.
TEST(Object, FreeRunsNotifyThenFreeFunctionsNearestFirst)
{
    plixclass *super = probe_class("object_super");
    super->c_freefun = PLIX_METHOD(super_free);
    plixclass *sub = probe_class("object_sub");
    sub->c_freefun = PLIX_METHOD(sub_free);
    sub->c_superclass = super;
    class_addmethod(sub, PLIX_METHOD(count_notify), "notify", A_CANT, 0);
    probe *x = static_cast<probe *>(object_alloc(sub));
    // Set by hand so that the object's own class receives the notification.
    obex_private::quickref_of(x)->q_flags |= OBEX_QR_NOTIFYSELF;
    s_order.clear();
    s_willfree = 0;
    object_free(x);
    EXPECT_EQ(s_willfree, 1);
    EXPECT_EQ(s_order, (std::vector<std::string>{"sub", "super"}));
}

// With a subclass waiting in the inheritance slot, allocating the superclass produces the
// subclass, whose instances are 64 bytes larger. The slot is emptied by that one allocation, so
// the next object is not affected.
TEST(Object, InheritanceSlotBuildsTheSubclassInstance)
{
    plixclass *super = probe_class("object_inh_super");
    plixclass *sub = class_new("object_inh_sub", nullptr, nullptr, sizeof(probe) + 64, nullptr, 0);
    sub->c_superclass = super;
    class_inheritance_stack_set(sub);
    object *x = static_cast<object *>(object_alloc(super));
    EXPECT_EQ(object_class(x), sub);
    EXPECT_EQ(class_inheritance_stack_get(), nullptr);
    object_free(x);
}

// A tiny object has no extra table, so lookup gives null and storing fails with -1. The class does
// have a "notify" method, which shows that the missing "willfree" is due to the object being tiny.
TEST(Object, TinyObjectsHaveTwoWordsAndNoWillfree)
{
    plixclass *c = class_new("object_tiny", nullptr, nullptr, sizeof(tinyobject) + 8, nullptr, 0);
    c->c_tiny = 1;
    class_addmethod(c, PLIX_METHOD(count_notify), "notify", A_CANT, 0);
    object *x = static_cast<object *>(object_alloc(c));
    EXPECT_EQ(object_obex_get(x), nullptr);
    EXPECT_EQ(object_obex_store(x, gensym("k"), nullptr), -1);
    s_willfree = 0;
    object_free(x);
    EXPECT_EQ(s_willfree, 0);
}

// Looks its class up by a fixed name, so it can only build instances of "object_by_name", and that
// class must be registered before the call.
void *ctor_long_sym(t_atom_long n, symbol *s)
{
    plixclass *c = class_findbyname(gensym("nobox"), gensym("object_by_name"));
    probe *x = static_cast<probe *>(object_alloc(c));
    x->longs[0] = n;
    x->sym = s;
    return x;
}

// One float is given for a long and a symbol: 4.7 is cut to 4 and the missing A_DEFSYM argument is
// filled in. The second half passes the values directly through object_new.
TEST(Object, MakingByNameConvertsTheArguments)
{
    plixclass *c = class_new("object_by_name", PLIX_METHOD(ctor_long_sym), nullptr, sizeof(probe), nullptr,
                             A_LONG, A_DEFSYM, 0);
    class_obexoffset_set(c, offsetof(probe, extra));
    // Registering under a null namespace makes the class findable under "nobox", which the calls
    // below use.
    ASSERT_EQ(class_register(nullptr, c), 0);
    atom a;
    a.a_type = A_FLOAT;
    a.a_w.w_float = 4.7;
    probe *x = static_cast<probe *>(object_new_typed(gensym("nobox"), gensym("object_by_name"), 1, &a));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->longs[0], 4);
    EXPECT_EQ(x->sym, gensym(""));
    // Creation records the object it has just made in this global.
    EXPECT_EQ(g_plix_newest, &x->ob);
    object_free(x);
    probe *y = static_cast<probe *>(object_new(gensym("nobox"), gensym("object_by_name"), 9, gensym("q")));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->longs[0], 9);
    EXPECT_EQ(y->sym, gensym("q"));
    object_free(y);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("object_no_such_class"), 0, nullptr), nullptr);
}

TEST(Object, ConstructorNotCallableByMessageGivesNull)
{
    plixclass *c = class_new("object_cant_ctor", PLIX_METHOD(ctor_long_sym), nullptr, sizeof(probe), nullptr,
                             A_CANT, 0);
    class_register(nullptr, c);
    {
        // The block ends the first capture before the second begins, so the two calls' messages
        // are checked apart.
        PostCapture cap;
        EXPECT_EQ(object_new_typed(nullptr, gensym("object_cant_ctor"), 0, nullptr), nullptr);
        EXPECT_NE(cap.text().find("missing arguments"), std::string::npos);
    }
    PostCapture cap;
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = 1;
    // Supplying one atom gets past the missing-arguments check, and the call then fails on the
    // A_CANT type itself, with two messages.
    EXPECT_EQ(object_new_typed(nullptr, gensym("object_cant_ctor"), 1, &a), nullptr);
    std::string out = cap.text();
    EXPECT_NE(out.find("unknown message argument type"), std::string::npos);
    EXPECT_NE(out.find("bad arguments"), std::string::npos);
}

// The default value is one symbol built from the class name. As the caller passes an array with
// room for one atom, that array is used and av keeps its address; a null count is refused with -2.
TEST(Object, ValueDefaultNamesTheClass)
{
    plixclass *c = probe_class("foo_value");
    probe *x = static_cast<probe *>(object_alloc(c));
    atom one;
    atom *av = &one;
    long ac = 1;
    EXPECT_EQ(object_getvalueof_default(x, &ac, &av), 0);
    EXPECT_EQ(av, &one) << "the caller's array is filled";
    EXPECT_EQ(one.a_w.w_sym, gensym("object (foo_value)"));
    EXPECT_EQ(object_getvalueof_default(x, nullptr, &av), -2);
    object_free(x);
}

// Stands for the entry points; what matters is that a class has a method of the given name.
void *gmr_entry(void *)
{
    return nullptr;
}

TEST(Object, VideoLibraryBindsOnlyWithAllTwelveEntryPoints)
{
    const char *names[] = {"exp_gmr_object_method", "exp_gmr_object_getmethod", "exp_gmr_object_findregistered",
                           "exp_plix_gmr_obex_gmrob_get", "exp_plix_gmr_method_is_attr",
                           "exp_plix_gmr_method_is_undocumented", "exp_plix_gmr_method_is_groupreference",
                           "exp_plix_gmr_obex_attrlist_get", "exp_gmr_mop_ioproc_tosym",
                           "exp_plix_gmr_classex_get", "exp_plix_defer_method"};
    // "partial" gets the eleven names above and "full" gets those plus the twelfth added after the
    // loop, so the two differ by exactly one entry point.
    plixclass *partial = class_new("object_glimr_partial", nullptr, nullptr, sizeof(object), nullptr, 0);
    plixclass *full = class_new("object_glimr_full", nullptr, nullptr, sizeof(object), nullptr, 0);
    for (const char *n : names) {
        class_addmethod(partial, PLIX_METHOD(gmr_entry), n, A_CANT, 0);
        class_addmethod(full, PLIX_METHOD(gmr_entry), n, A_CANT, 0);
    }
    class_addmethod(full, PLIX_METHOD(gmr_entry), "exp_plix_gmr_usurp_method", A_CANT, 0);
    EXPECT_EQ(obex_gmr_init(), 0) << "no placeholder bound";
    object *a = static_cast<object *>(object_alloc(partial));
    gensym("glimr")->s_thing = a;
    // Eleven of twelve bind nothing: the result is the same as with no object bound to "glimr".
    EXPECT_EQ(obex_gmr_init(), 0);
    object *b = static_cast<object *>(object_alloc(full));
    gensym("glimr")->s_thing = b;
    EXPECT_EQ(obex_gmr_init(), 1);
    // Unbound before the objects go, so the symbol does not keep pointing at freed memory.
    gensym("glimr")->s_thing = nullptr;
    object_free(a);
    object_free(b);
}

TEST(ObjectFreedMemory, SecondFreeIsReportedAndFreesNothing)
{
    plixclass *c = probe_class("object_double_free");
    probe *x = static_cast<probe *>(object_alloc(c));
    object_free(x);
    PostCapture cap;
    freeobject(&x->ob); // memory not reused yet: the cleared magic word reports it
    EXPECT_NE(cap.text().find("bad object"), std::string::npos);
}

} // namespace
