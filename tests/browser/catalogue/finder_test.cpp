// The object category finder through the application object's "oblist" and "findertest": categories and
// classes in case-insensitive order with equal names kept in order of arrival, the lists answered as new
// blocks, and the posted listing.
#include <gtest/gtest.h>

#include "browser/catalogue/finder.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <string>
#include <vector>

namespace {

// The application object is whatever the symbol "plix" is bound to, null when nothing is; SetUp
// checks this before a test sends it a message.
object *app()
{
    return gensym("plix")->s_thing;
}

// Files a class by message, as the application object receives it, not by calling the finder
// directly. The third atom is surplus and must not disturb the filing.
void oblist(const char *category, const char *classname)
{
    atom av[3];
    atom_setsym(av, gensym(category));
    atom_setsym(av + 1, gensym(classname));
    atom_setsym(av + 2, gensym("ignored"));
    object_method_typed(app(), gensym("oblist"), 3, av, nullptr);
}

// Copies the names and then frees the block, which belongs to the caller. With a count of 0 the
// finder leaves the pointer untouched, so there is nothing to free.
std::vector<std::string> names_of(long count, symbol **names)
{
    std::vector<std::string> out;
    for (long i = 0; i < count; i++)
        out.push_back(names[i]->s_name);
    if (count)
        sysmem_freeptr(names);
    return out;
}

std::vector<std::string> categories()
{
    long count = -1;
    symbol **names = nullptr;
    finder_getcategories(&count, &names);
    return names_of(count, names);
}

std::vector<std::string> classes(const char *category)
{
    long count = -1;
    symbol **names = nullptr;
    finder_getclasses(gensym(category), &count, &names);
    return names_of(count, names);
}

class Finder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(app(), nullptr) << "the application object is bound to \"plix\"";
        // The finder's lists outlive a single test, so they are emptied before and after each one;
        // otherwise classes filed earlier would appear in the exact comparisons.
        finder_reset_for_tests();
    }
    void TearDown() override { finder_reset_for_tests(); }
};

TEST_F(Finder, EqualNamesWithoutRegardToCaseKeepTheirOrderOfArrival)
{
    oblist("Math", "abs");
    oblist("math", "Abs");
    oblist("Math", "ABS");
    oblist("Control", "gate");
    oblist("Math", "Zeta");
    oblist("Math", "alpha");
    // "Math" and "math" compare equal in the ordering but remain two categories, with the one
    // filed first in front.
    EXPECT_EQ(categories(), (std::vector<std::string>{"Control", "Math", "math"}));
    // abs was filed before ABS and stays before it. In plain character order ABS and Zeta would
    // both precede abs.
    EXPECT_EQ(classes("Math"), (std::vector<std::string>{"abs", "ABS", "alpha", "Zeta"}));
    EXPECT_EQ(classes("math"), (std::vector<std::string>{"Abs"}));
}

TEST_F(Finder, AClassFiledTwiceIsListedTwice)
{
    oblist("Data", "coll");
    oblist("Data", "coll");
    EXPECT_EQ(classes("Data"), (std::vector<std::string>{"coll", "coll"}));
}

TEST_F(Finder, AnUnknownCategoryAnswersNothingAndLeavesTheArrayAlone)
{
    oblist("Data", "coll");
    long count = -1;
    // A pointer to a local array marks the output: if it comes back unchanged, the finder
    // allocated nothing and wrote nothing.
    symbol *sentinel[1] = {gensym("untouched")};
    symbol **names = sentinel;
    finder_getclasses(gensym("Never"), &count, &names);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, sentinel);
    finder_reset_for_tests();
    count = -1;
    finder_getcategories(&count, &names);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, sentinel);
}

TEST_F(Finder, FindertestPostsEachCategoryThenItsClasses)
{
    {
        // The inner block ends this capture before anything is filed, so the second capture starts
        // with its own text.
        PostCapture none;
        object_method_typed(app(), gensym("findertest"), 0, nullptr, nullptr);
        EXPECT_EQ(none.text().find("cat:"), std::string::npos) << "nothing filed, nothing posted";
    }
    oblist("b", "two");
    oblist("A", "one");
    oblist("b", "One");
    PostCapture capture;
    object_method_typed(app(), gensym("findertest"), 0, nullptr, nullptr);
    const std::string out = capture.text();
    // Filed as b, A, b, the listing still comes out sorted: A before b, and One before two,
    // without regard to case. Searching for the text allows for other posts around it.
    EXPECT_NE(out.find("cat: A\n one\ncat: b\n One\n two\n"), std::string::npos) << out;
}

TEST_F(Finder, AClassWithoutANameOrCategoryIsRefused)
{
    PostCapture capture;
    oblist("", "abs");
    oblist("Math", "");
    // The class with an empty name must not leave its category "Math" behind either.
    EXPECT_TRUE(categories().empty());
    const std::string out = capture.text();
    EXPECT_NE(out.find("oblist: refused a class without a category"), std::string::npos) << out;
    EXPECT_NE(out.find("oblist: refused a class without a name"), std::string::npos) << out;
}

} // namespace
