// Class registration and lookup: namespaces, duplicates, box classes, aliases, copies, on-demand loading.
#include "kernel/objcore_helper.h"

#include <cstring>

#include "kernel/memory/sysmem.h"

namespace {

// Bare classes are built here without methods, registered under a namespace and looked up again by
// exact name, by alias, by copy or with looser matching. The registry outlives a single test, so
// the tests use distinct class names. Two tests replace hooks in g_obex_seams, one for loading and
// one for suffixes, and must put the defaults back before they end, or later lookups would run
// through the replacements.
plixclass *plain(const char *name)
{
    return class_new(name, nullptr, nullptr, sizeof(object), nullptr, 0);
}

TEST(ClassReg, SecondRegistrationOfANameIsRefusedAndTheFirstStays)
{
    plixclass *a = plain("classreg_foo");
    plixclass *b = plain("classreg_foo");
    EXPECT_EQ(class_register(gensym("nobox"), a), 0);
    // In "nobox" a taken name is answered with -3, and the lookup below still finds the first
    // class.
    EXPECT_EQ(class_register(gensym("nobox"), b), -3);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("classreg_foo")), a);
    EXPECT_EQ(class_register(gensym("nobox"), nullptr), -2);
}

TEST(ClassReg, NullNamespaceMeansNobox)
{
    plixclass *a = plain("classreg_nullns");
    EXPECT_EQ(class_register(nullptr, a), 0);
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("classreg_nullns")), a);
    EXPECT_EQ(class_namespace(a), gensym("nobox"));
    long n = 0;
    symbol **names = nullptr;
    // The list also holds classes registered elsewhere, so the test searches it instead of
    // checking its length. The array belongs to the caller and is freed below; the symbols in it
    // are not.
    class_namespace_getclassnames(nullptr, &n, &names);
    bool seen = false;
    for (long i = 0; i < n; i++)
        seen = seen || names[i] == gensym("classreg_nullns");
    EXPECT_TRUE(seen);
    sysmem_freeptr(names);
}

TEST(ClassReg, BoxClassGetsFlagAndSendboxEvenWhenTheNameIsTaken)
{
    plixclass *a = plain("classreg_boxed");
    plixclass *b = plain("classreg_boxed");
    EXPECT_EQ(class_register(gensym("box"), a), 0);
    EXPECT_TRUE(a->c_flags & CLASS_FLAG_BOX);
    // The helper adds no methods, so this entry can only have come from the registration.
    EXPECT_NE(class_fastmess(a, gensym("sendbox")), nullptr);
    EXPECT_EQ(class_fastmess(a, gensym("sendbox"))->m_type[0], A_GIMME);
    // Unlike "nobox", the box namespace answers 0 for a taken name, so the result does not tell
    // whether b can be found; the lookup shows that a stays.
    EXPECT_EQ(class_register(gensym("box"), b), 0);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("classreg_boxed")), a);
}

long s_loads;
// Always reports failure, so a lookup that reaches it still ends in null and the count alone tells
// whether loading was tried.
long counting_loader(symbol *)
{
    s_loads++;
    return -1;
}
// Cuts the name in place and returns 1 if it did. "foo.so" becomes "foo", while a bare ".so" has
// length 3, fails the n > 3 test and stays whole, so the result is never empty through cutting.
long strip_so(char *name)
{
    size_t n = std::strlen(name);
    if (n > 3 && std::strcmp(name + n - 3, ".so") == 0) {
        name[n - 3] = 0;
        return 1;
    }
    return 0;
}

TEST(ClassReg, LoadingOnDemandGoesThroughTheLoaderButNeverForPatchers)
{
    s_loads = 0;
    g_obex_seams.class_load = counting_loader;
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("patcher")), nullptr);
    EXPECT_EQ(s_loads, 0);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("classreg_unknown")), nullptr);
    EXPECT_EQ(s_loads, 1);
    EXPECT_EQ(class_findbyname(nullptr, nullptr), nullptr);
    g_obex_seams.class_load = g_obex_seams_defaults.class_load;
    // With the default loader back in place, a direct load of an unknown name also answers -1, and
    // s_loads is no longer involved.
    EXPECT_EQ(class_load(gensym("classreg_unknown")), -1);
}

TEST(ClassReg, SuffixAndCaseFreeLookups)
{
    plixclass *a = plain("classreg_lower");
    class_register(nullptr, a);
    g_obex_seams.stripsuffix = strip_so;
    EXPECT_EQ(class_getifloaded(nullptr, gensym("classreg_lower.so")), a);
    EXPECT_EQ(class_getifloaded_casefree(nullptr, gensym("ClassReg_Lower")), a);
    EXPECT_EQ(class_getifloaded_casefree(nullptr, gensym("ClassReg_Lower.so")), a);
    g_obex_seams.stripsuffix = g_obex_seams_defaults.stripsuffix;
    // The same name that matched above now fails, which shows that the suffix is cut by the hook
    // and not by the lookup itself.
    EXPECT_EQ(class_getifloaded(nullptr, gensym("classreg_lower.so")), nullptr);
    EXPECT_EQ(class_getifloaded(nullptr, gensym("CLASSREG_LOWER")), nullptr);
}

TEST(ClassReg, AliasObjectsBelongToTheAliasedClass)
{
    plixclass *a = plain("classreg_original");
    class_register(nullptr, a);
    EXPECT_EQ(class_alias(a, gensym("classreg_alias")), 0);
    plixclass *alias = class_findbyname(nullptr, gensym("classreg_alias"));
    ASSERT_NE(alias, nullptr);
    EXPECT_NE(alias, a);
    EXPECT_TRUE(alias->c_flags & CLASS_FLAG_ALIAS);
    object *x = static_cast<object *>(object_alloc(alias));
    // The alias is a class of its own, yet an object allocated from it reports the name of the
    // original.
    EXPECT_EQ(object_classname(x), gensym("classreg_original"));
    object_free(x);
}

TEST(ClassReg, CopyIntoBoxKeepsTheSourceTableAlive)
{
    plixclass *a = plain("classreg_copysrc");
    class_register(nullptr, a);
    messlist *before = a->c_messlist;
    // The null source namespace again means "nobox", where the class was registered above.
    EXPECT_EQ(class_copy(nullptr, gensym("classreg_copysrc"), gensym("box"), gensym("classreg_copydst")), 0);
    EXPECT_EQ(a->c_messlist, before);
    EXPECT_EQ(a->c_messlist[1].m_sym, gensym("classname")); // still readable: not released by the copy
    plixclass *copy = class_findbyname(gensym("box"), gensym("classreg_copydst"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->c_flags & CLASS_FLAG_ALIAS);
    EXPECT_EQ(class_copy(nullptr, gensym("classreg_missing"), nullptr, nullptr), -1);
}

TEST(ClassReg, PathsMarkExternalClasses)
{
    plixclass *a = plain("classreg_path");
    // Path 0 is refused with -2 and leaves the class internal; a nonzero path such as 12 makes it
    // external.
    EXPECT_EQ(class_setpath(a, 0), -2);
    EXPECT_EQ(class_getpath(a), 0);
    EXPECT_EQ(class_isexternal(a), 0);
    EXPECT_EQ(class_setpath(a, 12), 0);
    EXPECT_EQ(class_getpath(a), 12);
    EXPECT_EQ(class_isexternal(a), 1);
    EXPECT_EQ(class_setpath(nullptr, 3), -1);
}

} // namespace
