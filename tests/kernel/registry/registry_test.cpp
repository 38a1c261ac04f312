// Object registration: counts, shared names, renaming, single symbols, unique names and their recycling.
#include "kernel/kernel_testing.h"
#include "kernel/objcore_helper.h"
#include "kernel/registry_helper.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/obex_private.h"
#include "kernel/attributes/objattr.h"
#include "kernel/services/post.h"
#include "kernel/memory/sysmem.h"

namespace {

t_reg_object *registration(void *x)
{
    return static_cast<t_reg_object *>(obex_private::quickref_of(x)->q_registration);
}

TEST(Registry, SameObjectTwiceRaisesBothCountsAndOneUnregisterKeepsTheName)
{
    listener *a = listener_new(listener_class("reg_twice"));
    symbol *name = gensym("reg_twice_name");
    EXPECT_EQ(object_register(nobox(), name, a), a);
    EXPECT_EQ(object_register(nobox(), name, a), a);
    EXPECT_EQ(registration(a)->r_refcount, 2);
    EXPECT_EQ(object_attr_getlong(registration(a), gensym("refcount")), 2);
    EXPECT_EQ(object_attr_usercanget(registration(a), gensym("refcount")), 0);
    EXPECT_EQ(obex_private::quickref_of(a)->q_refcount, 2);
    EXPECT_EQ(object_unregister(a), -1);
    EXPECT_EQ(object_findregistered(nobox(), name), a);
    // That unregistration gave up one of the two references: one release now frees the object.
    EXPECT_EQ(registration(a)->r_refcount, 1);
    EXPECT_EQ(obex_private::quickref_of(a)->q_refcount, 1);
    long before = g_listener_frees;
    freeobject(&a->ob);
    EXPECT_EQ(g_listener_frees, before + 1);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
}

TEST(Registry, TakenNameSharesTheFirstOfOneClassAndRefusesAnother)
{
    listener *a = listener_new(listener_class("reg_share"));
    listener *b = listener_new(listener_class("reg_share"));
    listener *c = listener_new(listener_class("reg_share_other"));
    symbol *name = gensym("reg_share_name");
    object_register(nobox(), name, a);
    long before = g_listener_frees;
    EXPECT_EQ(object_register(nobox(), name, b), a);   // b is freed
    EXPECT_EQ(g_listener_frees, before + 1);
    EXPECT_EQ(registration(a)->r_refcount, 2);
    EXPECT_EQ(object_register(nobox(), name, c), nullptr);   // c is freed
    EXPECT_EQ(g_listener_frees, before + 2);
    object_release(a);
    object_release(a);
    EXPECT_EQ(g_listener_frees, before + 3);
}

TEST(Registry, EmptyNameUnregistersAndNullNameDrawsAUniqueName)
{
    listener *a = listener_new(listener_class("reg_unique"));
    EXPECT_EQ(object_register(nullptr, nullptr, a), a);
    symbol *ns = nullptr, *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, a), 0);
    EXPECT_EQ(ns, nobox());
    EXPECT_TRUE(symbol_is_unique(name)) << name->s_name;
    EXPECT_EQ(object_findregistered(nobox(), name), a);
    EXPECT_EQ(object_register(nobox(), gensym(""), a), a);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    EXPECT_EQ(object_findregisteredbyptr(&ns, &name, a), -1);
    freeobject(&a->ob);
}

TEST(Registry, SymbolIsUniqueAcceptsExactlyUAndNineDigits)
{
    const struct {
        const char *text;
        long unique;
    } cases[] = {{"u042000017", 1}, {"u000000000", 1}, {"u04200001", 0}, {"u0420000170", 0},
                 {"x042000017", 0}, {"u04200001a", 0}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(symbol_is_unique(gensym(c.text)), c.unique) << c.text;
    EXPECT_EQ(symbol_is_unique(nullptr), 0);
    EXPECT_TRUE(symbol_is_unique(symbol_unique()));
}

TEST(Registry, RenamingWhileTheOldNameIsHeldRegistersANewCopy)
{
    listener *a = listener_new(listener_class("reg_rename"));
    symbol *oldname = gensym("reg_rename_old"), *newname = gensym("reg_rename_new");
    object_register(nobox(), oldname, a);
    object_register(nobox(), oldname, a);   // held twice
    object *copy = static_cast<object *>(object_register(nobox(), newname, a));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &a->ob);
    EXPECT_EQ(object_findregistered(nobox(), oldname), a);
    EXPECT_EQ(object_findregistered(nobox(), newname), copy);
    object_release(copy);
    object_release(a);
    EXPECT_EQ(object_findregistered(nobox(), oldname), nullptr);
}

TEST(Registry, RenamingAnObjectHeldOnceMovesIt)
{
    listener *a = listener_new(listener_class("reg_move"));
    object_register(nobox(), gensym("reg_move_a"), a);
    EXPECT_EQ(object_register(nobox(), gensym("reg_move_b"), a), a);
    EXPECT_EQ(object_findregistered(nobox(), gensym("reg_move_a")), nullptr);
    EXPECT_EQ(object_findregistered(nobox(), gensym("reg_move_b")), a);
    object_release(a);
}

TEST(Registry, SecondNamespaceIsRefusedAndTheFirstRegistrationStays)
{
    listener *a = listener_new(listener_class("reg_ns"));
    object_register(nobox(), gensym("reg_ns_name"), a);
    PostCapture cap;
    EXPECT_EQ(object_register(gensym("reg_ns_other"), gensym("reg_ns_name"), a), nullptr);
    EXPECT_NE(cap.text().find("object_register: object already registered in nobox, cannot reregister in "
                              "reg_ns_other"),
              std::string::npos);
    EXPECT_EQ(object_findregistered(nobox(), gensym("reg_ns_name")), a);
    object_release(a);
}

TEST(Registry, SingleSymbolFormFindsButNeverRegisters)
{
    listener *a = listener_new(listener_class("reg_single"));
    symbol *ns = gensym("reg_single_ns");
    object_register(ns, gensym("foo"), a);
    symbol *single = reg_object_singlesym(ns, gensym("foo"));
    ASSERT_NE(single, nullptr);
    EXPECT_STREQ(single->s_name, "obj:reg_single_ns:foo");
    EXPECT_EQ(reg_object_singlesym(ns, gensym("nothing_here")), nullptr);
    EXPECT_EQ(object_findregistered(ns, single), a);

    symbol *sns = nullptr, *sname = nullptr;
    EXPECT_EQ(reg_object_singlesym_split(single, &sns, &sname), 0);
    EXPECT_EQ(sns, ns);
    EXPECT_EQ(sname, gensym("foo"));
    for (const char *bad : {"obj:reg_single_ns", "obj:reg_single_ns:bar", "foo", "obj::foo"}) {
        EXPECT_EQ(reg_object_singlesym_split(gensym(bad), &sns, &sname), -1) << bad;
        EXPECT_EQ(sns, nullptr);
        EXPECT_EQ(sname, nullptr);
    }
    {
        PostCapture cap;
        EXPECT_EQ(object_findregistered(nobox(), single), nullptr);
        EXPECT_NE(cap.text().find("object_findregistered: looking for single sym registered object "
                                  "obj:reg_single_ns:foo in namespace:nobox, but found in reg_single_ns"),
                  std::string::npos);
    }
    listener *b = listener_new(listener_class("reg_single"));
    {
        PostCapture cap;
        EXPECT_EQ(object_register(ns, single, b), b);
        EXPECT_NE(cap.text().find("trying to register object using single symbol registered object syntax"),
                  std::string::npos);
    }
    EXPECT_EQ(object_findregisteredbyptr(nullptr, &sname, b), -1);
    freeobject(&b->ob);
    object_release(a);
}

TEST(Registry, OverlongSingleSymbolPartsAreRefused)
{
    std::string text = "obj:nobox:" + std::string(3000, 'n');
    symbol *ns = nullptr, *name = nullptr;
    EXPECT_EQ(reg_object_singlesym_split(gensym(text.c_str()), &ns, &name), -1);
}

TEST(Registry, RegisterUniqueNumbersFromTheBaseName)
{
    plixclass *c = listener_class("reg_numbered");
    symbol *ns = gensym("reg_numbered_ns");
    listener *n = listener_new(c), *n1 = listener_new(c), *n2 = listener_new(c);
    EXPECT_EQ(object_register_unique(ns, gensym("N"), n), gensym("N"));
    object_register(ns, gensym("N[1]"), n1);
    EXPECT_EQ(object_register_unique(ns, gensym("N"), n2), gensym("N[2]"));
    EXPECT_EQ(object_findregistered(ns, gensym("N[2]")), n2);

    listener *x3 = listener_new(c), *x = listener_new(c);
    object_register(ns, gensym("x[3]"), x3);
    EXPECT_EQ(object_register_unique(ns, gensym("x[3]"), x), gensym("x[1]"));
    EXPECT_EQ(object_register_unique(ns, nullptr, x), nullptr);

    long count = 0;
    symbol **names = nullptr;
    EXPECT_EQ(object_register_getnames(ns, &count, &names), 0);
    EXPECT_EQ(count, 5);
    sysmem_freeptr(names);
    EXPECT_EQ(object_register_getnames(gensym("reg_numbered_none"), &count, &names), -1);
    for (listener *o : {n, n1, n2, x3, x})
        object_release(o);
}

TEST(Registry, RetainKeepsAnObjectThroughOneRelease)
{
    listener *a = listener_new(listener_class("reg_retain"));
    long before = g_listener_frees;
    EXPECT_EQ(object_retain(a), 0);
    object_release(a);
    EXPECT_EQ(g_listener_frees, before);
    EXPECT_EQ(a->ob.o_magic, OB_MAGIC);
    object_release(a);
    EXPECT_EQ(g_listener_frees, before + 1);
}

TEST(Registry, RecycledUniqueNamesComeBackOldestFirstOnceMoreThanTenThousandWait)
{
    plixclass *c = listener_class("reg_recycle");
    std::vector<listener *> objs;
    std::vector<symbol *> names;
    for (int i = 0; i < REG_UNIQUE_POOL_REUSE + 1; i++) {
        listener *o = listener_new(c);
        object_register(nobox(), nullptr, o);
        symbol *ns = nullptr, *name = nullptr;
        object_findregisteredbyptr(&ns, &name, o);
        objs.push_back(o);
        names.push_back(name);
    }
    for (listener *o : objs)
        object_release(o);
    // Names recycled by earlier tests may come first; ours then follow in the order they were given up.
    std::set<symbol *> mine(names.begin(), names.end());
    std::vector<symbol *> back;
    for (int i = 0; i < 4 * REG_UNIQUE_POOL_REUSE && back.empty(); i++) {
        symbol *s = symbol_unique();
        if (mine.count(s))
            back.push_back(s);
    }
    for (int i = 0; i < 200; i++) {
        symbol *s = symbol_unique();
        if (mine.count(s))
            back.push_back(s);
    }
    ASSERT_EQ(back.size(), 1u);   // only one of ours can come back: then 10,000 wait again
    EXPECT_EQ(back[0], names[0]);
}

TEST(Registry, UniqueNamesFromManyThreadsNeverRepeat)
{
    constexpr int threads = 4, each = 3000;
    std::vector<std::vector<symbol *>> got(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&got, t] {
            for (int i = 0; i < each; i++)
                got[t].push_back(symbol_unique());
        });
    for (auto &th : pool)
        th.join();
    std::set<symbol *> all;
    for (auto &v : got)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), (size_t)threads * each);
}

TEST(Registry, RecycledNamesTakenFromManyThreadsWhileOthersAreGivenUpNeverRepeat)
{
    // The running count follows "u" and three random digits; a name drawn later with a count no higher than
    // the last one handed out here came from the pool.
    auto count_of = [](symbol *s) { return std::strtoll(s->s_name + 4, nullptr, 10); };
    plixclass *c = listener_class("reg_recycle_threads");
    std::vector<listener *> objs;
    long long cutoff = 0;
    for (int i = 0; i < REG_UNIQUE_POOL_REUSE + 4000; i++) {
        listener *o = listener_new(c);
        object_register(nobox(), nullptr, o);
        symbol *ns = nullptr, *name = nullptr;
        object_findregisteredbyptr(&ns, &name, o);
        objs.push_back(o);
        cutoff = std::max(cutoff, count_of(name));
    }
    // Most go into the pool now; the rest are given up while four threads draw names.
    const size_t early = REG_UNIQUE_POOL_REUSE + 2000;
    for (size_t i = 0; i < early; i++)
        object_release(objs[i]);
    constexpr int threads = 4, each = 1000;
    std::vector<std::vector<symbol *>> got(threads);
    std::vector<std::thread> pool;
    pool.emplace_back([&objs, from = early] {
        for (size_t i = from; i < objs.size(); i++)
            object_release(objs[i]);
    });
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&got, t] {
            for (int i = 0; i < each; i++)
                got[t].push_back(symbol_unique());
        });
    for (auto &th : pool)
        th.join();
    std::set<symbol *> all;
    size_t reused = 0;
    for (auto &v : got)
        for (symbol *s : v) {
            all.insert(s);
            reused += count_of(s) <= cutoff;
        }
    EXPECT_EQ(all.size(), (size_t)threads * each);
    EXPECT_GE(reused, 2000u);
}

TEST(Registry, ObjectsWithoutAnExtraTableAreReleasedAtOnce)
{
    EXPECT_EQ(object_release_canfree(nullptr), 1);
    EXPECT_EQ(object_findregisteredbyptr(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(object_register(nobox(), gensym("reg_null"), nullptr), nullptr);
    EXPECT_EQ(object_findregistered(nobox(), nullptr), nullptr);
    EXPECT_EQ(object_findregistered(nobox(), gensym("")), nullptr);
}

} // namespace
