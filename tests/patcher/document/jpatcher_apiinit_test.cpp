// The interface classes' set-up table: its rows keep the set-up order, the patcher module fills the rows of
// the classes it brings, a set-up function runs once however often the set-up is asked for, and filling is
// refused for a name that is no row or a row filled already.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "files/formats/fileformat.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/jpatcher_apiinit.h"
#include "patcher/patcher_services.h"

namespace jpatcher_apiinit_test {

namespace {

// Reads the set-up table through its row count, row pointers and fill function, without building a
// table of its own. Two linear searches by name give a row's pointer, for the state checks, or its
// position, for the order checks. The tests take the table as start-up left it and add only two
// more set-up calls and three fills that must be refused, so the expected run counts do not depend
// on which test goes first.
const t_jpatcher_api_row *row_named(const char *name)
{
    for (long i = 0; i < jpatcher_api_rowcount(); i++)
        if (std::strcmp(jpatcher_api_row(i)->name, name) == 0)
            return jpatcher_api_row(i);
    return nullptr;
}

// Gives -1 for a name without a row, which the order check has to rule out because -1 sorts before
// every real position.
long index_of(const char *name)
{
    for (long i = 0; i < jpatcher_api_rowcount(); i++)
        if (std::strcmp(jpatcher_api_row(i)->name, name) == 0)
            return i;
    return -1;
}

} // namespace

// The tests' start-up ran the start-up list, and with it the set-up.
TEST(PatcherApiTable, RowsKeepTheSetUpOrderAndEachNameIsOneRow)
{
    const long n = jpatcher_api_rowcount();
    // Fatal, because an empty table would let the loop below pass without checking a row.
    ASSERT_GT(n, 90);
    std::set<std::string> names;
    const std::set<std::string> layers = {"data", "objects", "patcher", "console", "browser", "params", "devices", "ui"};
    // Starting at 2 makes that the lowest group the first row may have. Each row then raises the
    // floor: after groups 2, 2, 5 a following 4 fails.
    long group = 2;
    for (long i = 0; i < n; i++) {
        const t_jpatcher_api_row *r = jpatcher_api_row(i);
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(r->name);
        EXPECT_GE(r->group, group) << "groups never go back";
        EXPECT_LE(r->group, 13);
        group = r->group;
        EXPECT_TRUE(names.insert(r->name).second) << "one row per name";
        // Fatal, since the next line builds a std::string from the layer and must not get a null
        // pointer.
        ASSERT_TRUE(r->layer != nullptr);
        EXPECT_TRUE(layers.count(r->layer)) << "every row names the layer its class comes from: " << r->layer;
    }
    // Valid positions run from 0 to n - 1; the nearest one outside at either end must answer null.
    EXPECT_EQ(jpatcher_api_row(-1), nullptr);
    EXPECT_EQ(jpatcher_api_row(n), nullptr);
    // Pairs the set-up order puts one before the other.
    const char *before[][2] = {{"jpatcher_initclass", "jgraphics_init"},
                               {"jgraphics_init", "patcherview_initclass"},
                               {"undomanager_initclass", "jnewobj_initclass"},
                               {"jbogus_initclass", "boxlayer_initclass"},
                               {"toolbaraudiopower_initclass", "jpatcher_registerfileformats"},
                               {"jpatcher_registerfileformats", "jboxgroup_initclass"},
                               {"jboxgroup_initclass", "chooser_initclass"}};
    for (auto &pair : before) {
        SCOPED_TRACE(std::string(pair[0]) + " before " + pair[1]);
        // Only the first name needs this check: if the second is missing, its -1 is below any real
        // position and the comparison fails.
        ASSERT_GE(index_of(pair[0]), 0);
        EXPECT_LT(index_of(pair[0]), index_of(pair[1]));
    }
}

TEST(PatcherApiTable, TheModulesFillTheirRowsAndTheRestIsMarkedAbsent)
{
    // These rows count as filled although the set-up has no function to run for them, hence a run
    // count of 0.
    for (const char *made : {"jpatcher_initclass", "jpatchline_initclass", "jnewobj_initclass", "jboxgroup_initclass",
                             "patcherview_initclass", "jwind_initclass", "jbpatcher_initclass", "localize_init",
                             "jdatatest_initclass", "refbarwindow_initclass", "jinspector_initclass",
                             "chooser_initclass", "snapshotwindow_initclass", "tourguide_initclass"}) {
        SCOPED_TRACE(made);
        const t_jpatcher_api_row *r = row_named(made);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, JPATCHER_API_OWNSTARTUP);
        EXPECT_EQ(r->runs, 0) << "its own start-up made it";
    }
    for (const char *run : {"jgraphics_init", "jpatcher_registerfileformats", "mgraphics_initclass", "qd_initclass"}) {
        SCOPED_TRACE(run);
        const t_jpatcher_api_row *r = row_named(run);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, JPATCHER_API_SETUP);
        EXPECT_EQ(r->runs, 1);
    }
    // An absent class still has its row, so the look-up succeeds and only the state tells it
    // apart.
    for (const char *absent : {"jglbox_initclass", "jaudiowrapper_initclass"}) {
        SCOPED_TRACE(absent);
        const t_jpatcher_api_row *r = row_named(absent);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, JPATCHER_API_ABSENT) << "not built yet, and said so";
    }
}

TEST(PatcherApiTable, ASecondSetUpRunsNothingAgainAndFillingIsRefusedWhereItMakesNoSense)
{
    // Start-up already ran the set-up, so a function that is not held to one run would show a
    // count of 2 or 3 here.
    jpatcher_api_init();
    jpatcher_api_init();
    for (long i = 0; i < jpatcher_api_rowcount(); i++) {
        const t_jpatcher_api_row *r = jpatcher_api_row(i);
        SCOPED_TRACE(r->name);
        EXPECT_LE(r->runs, 1);
        EXPECT_EQ(r->runs, r->state == JPATCHER_API_SETUP ? 1 : 0);
    }
    EXPECT_EQ(jpatcher_api_fill("jpatcher_initclass", nullptr), -1) << "filled already";
    EXPECT_EQ(jpatcher_api_fill("no_such_initclass", nullptr), -1);
    EXPECT_EQ(jpatcher_api_fill(nullptr, nullptr), -1);
}

TEST(PatcherApiTable, TheJsonSuffixIsAFileFormatOnceSetUp)
{
    // Compares the type found by suffix with the type found by format name, so no type code is
    // spelled out here.
    EXPECT_EQ(fileformat_suffixtotype(gensym(".json")), fileformat_symtofiletype(gensym("JSON"), nullptr));
}

} // namespace jpatcher_apiinit_test
