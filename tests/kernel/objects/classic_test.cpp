// The classic set-up interface: method tables built from a set-up function, one set-up per class variable,
// range errors of the numbered inlet methods, refused old interface objects and the event serial numbers.
#include <gtest/gtest.h>

#include <thread>

#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objcore_helper.h"

namespace {

// Two routes of class set-up are run and the finished method table is then read straight through
// the class variable. In the first route obj_new is given a set-up function and makes the class
// before the object. In the second the test itself calls c_setup, then setup and any further
// methods, then c_install, in that order. Entry 0 of a table stands for the class itself, so
// methods are expected from index 1 on, in the order they were added. The last test leaves classes
// aside and compares event numbers taken on two threads.
struct classic_obj {
    tinyobject ob;
    long value;
};

int s_setups = 0;

void *c_store(classic_obj *x, long v)
{
    x->value = v;
    return nullptr;
}

void five_setup()
{
    s_setups++;
    c_new(gensym("classic_five"), nullptr, sizeof(classic_obj), 1, 0);
    for (const char *n : {"a", "b", "c", "d", "e"})
        c_addmess(PLIX_METHOD(c_store), gensym(n), A_LONG, 0);
}

TEST(ClassicSetup, FiveMethodsMakeASevenEntryTable)
{
    // Static, like s_setups, so a repeated run in the same process finds the class still made and
    // the count still 1.
    static messlist *cls = nullptr;
    classic_obj *x = static_cast<classic_obj *>(obj_new(&cls, PLIX_METHOD(five_setup)));
    ASSERT_NE(x, nullptr);
    classic_obj *y = static_cast<classic_obj *>(obj_new(&cls, PLIX_METHOD(five_setup)));
    // The second obj_new found cls already set and did not run five_setup again.
    EXPECT_EQ(s_setups, 1);
    // The m_sym field of entry 0 holds the class pointer rather than a selector, hence the cast.
    plixclass *c = reinterpret_cast<plixclass *>(cls[0].m_sym);
    // One head entry, five methods and one closing entry with a null selector: indexes 0, 1 to 5,
    // and 6.
    EXPECT_EQ(c->c_messcount, 7);
    const char *names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(cls[1 + i].m_sym, gensym(names[i]));
    EXPECT_EQ(cls[6].m_sym, nullptr);
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("classic_five")), c);
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = 42;
    typedmess(reinterpret_cast<object *>(x), gensym("c"), 1, &a);
    EXPECT_EQ(x->value, 42);
    freeobject(reinterpret_cast<object *>(x));
    freeobject(reinterpret_cast<object *>(y));
}

void range_setup()
{
    c_new(gensym("classic_range"), nullptr, sizeof(classic_obj), 1, 0);
    addinx(PLIX_METHOD(c_store), 12);
    addftx(PLIX_METHOD(c_store), 3);
    addint(PLIX_METHOD(c_store));
}

TEST(ClassicSetup, NumberedInletMethodsOutOfRangeUseOne)
{
    static messlist *cls = nullptr;
    // The capture must exist before obj_new, because range_setup, and with it the range error,
    // runs inside that call.
    PostCapture cap;
    void *x = obj_new(&cls, PLIX_METHOD(range_setup));
    EXPECT_NE(cap.text().find("inlet method out of range"), std::string::npos);
    // Inlet 12 is refused and replaced by 1, giving "in1", while inlet 3 is accepted and keeps its
    // number in "ft3".
    EXPECT_EQ(cls[1].m_sym, gensym("in1"));
    EXPECT_EQ(cls[1].m_type[0], A_LONG);
    EXPECT_EQ(cls[2].m_sym, gensym("ft3"));
    EXPECT_EQ(cls[2].m_type[0], A_FLOAT);
    EXPECT_EQ(cls[3].m_sym, gensym("int"));
    freeobject(static_cast<object *>(x));
}

void *old_new(void)
{
    return nullptr;
}

TEST(ClassicSetup, SetupRefusesOldInterfaceObjectsAndMissingConstructors)
{
    messlist ctor = {};
    ctor.m_sym = gensym("classic_old");
    messlist *cls = nullptr;
    {
        PostCapture cap;
        c_setup(&ctor, gensym("classic_old"), 0, gensym("classic_old"));
        // The non-null fifth argument marks an old interface object; the other calls of setup pass
        // null there.
        setup(&cls, PLIX_METHOD(old_new), nullptr, sizeof(classic_obj), PLIX_METHOD(old_new), 0);
        c_install(nullptr);
        EXPECT_NE(cap.text().find("classic_old: old user interface objects not supported"), std::string::npos);
    }
    EXPECT_EQ(cls, nullptr);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("classic_old")), nullptr);
    EXPECT_EQ(install_loadingpath(), 0);
    {
        PostCapture cap;
        c_setup(nullptr, gensym("classic_noctor"), 0, nullptr);
        setup(&cls, PLIX_METHOD(old_new), nullptr, sizeof(classic_obj), nullptr, 0);
        // Checked before c_install, so the error is known to come from the set-up calls: c_setup
        // got no constructor record this time.
        EXPECT_NE(cap.text().find("extern class install: no newmess defined"), std::string::npos);
        c_install(nullptr);
    }
}

TEST(ClassicSetup, SetupMakesABoxClassWithItsConstructor)
{
    messlist ctor = {};
    ctor.m_sym = gensym("classic_boxed");
    messlist *cls = nullptr;
    c_setup(&ctor, gensym("classic_boxed"), 0, gensym("classic_boxed"));
    EXPECT_EQ(install_loadingpath(), 0);
    setup(&cls, PLIX_METHOD(old_new), nullptr, sizeof(classic_obj), nullptr, A_LONG, A_SYM, 0);
    addint(PLIX_METHOD(c_store));
    // The call names no class, so it has to come while the class made by setup is still the
    // current one.
    alias("classic_boxed_alias");
    c_install(nullptr);
    ASSERT_NE(cls, nullptr);
    plixclass *c = class_getifloaded(gensym("box"), gensym("classic_boxed"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_newmess->m_fun, PLIX_METHOD(old_new));
    EXPECT_EQ(c->c_newmess->m_type[1], A_SYM);
    EXPECT_NE(class_getifloaded(gensym("box"), gensym("classic_boxed_alias")), nullptr);
    // Only one method was added by hand; "sendbox" behind it comes with being a box class.
    EXPECT_EQ(cls[2].m_sym, gensym("sendbox"));
}

TEST(ClassicSetup, EventNumbersCountPerKindOfThread)
{
    // Numbers are compared with a starting value, since earlier code in the process may have
    // advanced the counter.
    const t_atom_long main0 = evnum_get();
    for (int i = 0; i < 3; i++)
        evnum_incr();
    EXPECT_EQ(evnum_get(), main0 + 3);
    t_atom_long other = 0, other0 = 0;
    std::thread t([&] {
        other0 = evnum_get();
        evnum_incr();
        other = evnum_get();
    });
    // The thread writes both locals by reference, so they may be read only after the join.
    t.join();
    EXPECT_GE(other0, 100000);
    EXPECT_EQ(other, other0 + 1);
    EXPECT_EQ(lockout_set(3), 0);
}

} // namespace
