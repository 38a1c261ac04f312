// What the patcher's own classes register (methods, attributes and their attribute-attributes, in order)
// stays as the fixtures record it, whatever the set-up code is made of: the box header for each group of
// box flags, and the registered cord, placeholder and object-box classes.
#include <gtest/gtest.h>

#include <string>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/symbol.h"
#include "patcher/classdump_helper.h"
#include "patcher/patcher_boxes.h"

namespace registration_test {

namespace {

std::string fixture(const std::string &name)
{
    std::string tests = PLIX_TEST_FIXTURES;   // tests/fixtures: this suite keeps its own beside its tests
    tests.erase(tests.rfind('/'));
    return tests + "/patcher/box/fixtures/classdump_" + name + ".txt";
}

TEST(ClassRegistration, BoxHeaderForEachFlagGroupIsAsRecorded)
{
    struct {
        const char *name;
        long flags;
    } cases[] = {
        {"plain", 0},
        {"textfield", JBOX_TEXTFIELD | JBOX_FIXWIDTH | JBOX_TEXTJUSTIFICATIONATTR | JBOX_COLOR | JBOX_BOXVIEW},
        {"fontattr", JBOX_FONTATTR | JBOX_FIXWIDTH | JBOX_LEGACYCOLOR},
        {"lockclick", JBOX_IGNORELOCKCLICK | JBOX_COLOR | JBOX_MULTITOUCH},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        std::string classname = std::string("classdump_") + k.name;
        plixclass *c = class_new(classname.c_str(), nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        ASSERT_NE(c, nullptr);
        jbox_initclass(c, k.flags);
        EXPECT_EQ(classdump_compare(c, fixture(std::string("jbox_") + k.name)), "");
        class_free(c);
    }
}

TEST(ClassRegistration, PatcherClassesAreAsRecorded)
{
    struct {
        const char *ns;
        const char *name;
    } cases[] = {{"nobox", "jpatchline"}, {"box", "jbogus"}, {"box", "juibogus"}, {"box", "newobj"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        plixclass *c = class_findbyname(gensym(k.ns), gensym(k.name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(classdump_compare(c, fixture(k.name)), "");
    }
}

} // namespace

} // namespace registration_test
