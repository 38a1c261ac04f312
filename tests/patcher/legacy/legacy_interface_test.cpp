// The older calls plug-ins use: a patcher from a "#N vpatcher" line (or the one handed over under "#PO"), the
// kind tests, what an object box's object understands, a box's scripting name, and the walk over the patchers
// of the windows when no window is open.
#include <gtest/gtest.h>

#include "patcher/patcher_helper.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/legacy/legacy.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

namespace legacy_interface_test {

namespace {
long count_patchers(t_jpatcher *, void *data)
{
    ++*(long *)data;
    return 0;
}
} // namespace

TEST(LegacyInterface, AVpatcherLineMakesALockedHiddenPatcherOfThatRectangle)
{
    auto *p = (t_jpatcher *)vpatcher_new(10, 20, 410, 320);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ispatcher((object *)p), 1);
    EXPECT_EQ(p->p_defrect.x, 10);
    EXPECT_EQ(p->p_defrect.y, 20);
    EXPECT_EQ(p->p_defrect.width, 400);
    EXPECT_EQ(p->p_defrect.height, 300);
    EXPECT_EQ(p->p_locked, 1);
    EXPECT_EQ(linklist_getsize(p->p_views), 0) << "made without showing";
    jpatcher_pop(p, 0);   // ends the build the line began

    // A patcher handed over under "#PO" is the answer, once.
    t_jpatcher *handed = test_patcher_new();
    psym_pound_PO->s_thing = (object *)handed;
    EXPECT_EQ(vpatcher_new(0, 0, 1, 1), (void *)handed);
    EXPECT_EQ(psym_pound_PO->s_thing, nullptr);
    object_free(handed);
    object_free(p);
}

TEST(LegacyInterface, KindTestsKnowsAndBoxNames)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *pack = object_box(P.p, "pack 1 2");
    ASSERT_NE(pack, nullptr);
    testbox_setup();
    t_testbox *t = testbox_new(P.p, 10, 10, 1, 1);
    ASSERT_NE(t, nullptr);

    EXPECT_EQ(ispatcher(nullptr), 0);
    EXPECT_EQ(isnewex(nullptr), 0);
    EXPECT_EQ(isbpatcher(nullptr), 0);
    EXPECT_EQ(ispatcher((object *)P.p), 1);
    EXPECT_EQ(isnewex((object *)pack), 1);
    EXPECT_EQ(isnewex((object *)t), 0);
    EXPECT_EQ(isbpatcher((object *)pack), 0);

    EXPECT_EQ(newex_knows((object *)pack, gensym("int")), -1);
    EXPECT_EQ(newex_knows((object *)pack, gensym("no_such_message_here")), 0);
    EXPECT_EQ(newex_knows((object *)t, gensym("int")), 0) << "only object boxes are asked";

    symbol *name = nullptr;
    EXPECT_EQ(patcher_boxname(nullptr, nullptr, &name), -1);
    EXPECT_EQ(patcher_boxname(nullptr, pack, nullptr), -1);
    jbox_setname(pack, gensym("packer"));
    EXPECT_EQ(patcher_boxname(nullptr, pack, &name), 0);
    EXPECT_EQ(name, gensym("packer"));
}

TEST(LegacyInterface, TheWalkOverWindowsVisitsNothingWithoutWindows)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    long visited = 0;
    EXPECT_EQ(patcher_eachdo(count_patchers, &visited), 0);
    EXPECT_EQ(visited, 0) << "a patcher without a window is not visited";
}

} // namespace legacy_interface_test
