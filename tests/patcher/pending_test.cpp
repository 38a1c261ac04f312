// Contracts of the patcher's services that hold before and after their code lands: the patcher's subject
// headers build as C++ with every service and editing call, null arguments are refused with the documented -1,
// failures clear the out-parameters the callers read, look-ups without a table answer what they were given,
// an error bar with no view to show it in still reaches the console, and every message of the patcher, box and
// cord classes whose feature is not built yet answers "not available yet" or is not understood: none is silent.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher_helper.h"
#include "pendingmsg.h"
#include "kernel/objects/dispatch.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace pending_test {

TEST(PendingServices, NullArgumentsAreRefused)
{
    struct Case {
        const char *what;
        std::function<t_plixerr()> call;
    };
    const Case cases[] = {
        {"box list without outs", [] { return jpatcher_getboxes(nullptr, nullptr, nullptr); }},
        {"patcher dictionary into null", [] { return jpatcher_appendtodictionary(nullptr, nullptr); }},
        {"grid size of no patcher", [] { return jpatcher_get_gridsize(nullptr, nullptr, nullptr); }},
        {"filter without selector", [] { return jpatcher_apply_selector(nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"sort without comparison", [] { return jpatcher_sortboxes(nullptr, 0, nullptr, nullptr); }},
        {"z-order sort without patcher", [] { return jpatcher_sortboxes_byzorder(nullptr, 0, 0, nullptr); }},
        {"cords without outs", [] { return jpatcher_getsemiconnectedlines(nullptr, 0, nullptr, nullptr, nullptr); }},
        {"find without text", [] { return jpatcher_find(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr); }},
        {"cord dictionaries without out", [] { return jpatcher_linestodictionaries(nullptr, 0, nullptr, nullptr); }},
        {"view message to no patcher", [] { return jpatcher_view(nullptr, nullptr, 0, nullptr); }},
        {"formatted cord without boxes",
         [] { return jpatcher_connectobj_withlineformat(nullptr, nullptr, 0, nullptr, 0, nullptr); }},
        {"paste from no patcher", [] { return jpatcher_pastefrompatcher(nullptr, nullptr); }},
        {"box group without a view", [] { return jpatcher_newboxgroup(nullptr, 0, nullptr); }},
    };
    for (const Case &k : cases)
        EXPECT_EQ(k.call(), -1) << k.what;
}

TEST(PendingServices, FailuresClearTheOutParameters)
{
    long count = 7;
    atom *argv = reinterpret_cast<atom *>(&count);
    EXPECT_EQ(jpatcher_getnewobjects(nullptr, &count, &argv), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(argv, nullptr);

    symbol *name = gensym("stale");
    t_fourcc type = PLIX_FOURCC('J', 'S', 'O', 'N');
    EXPECT_EQ(jpatcher_getdependencyat(nullptr, 0, &name, &type), -1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(type, 0u);

    double x = 3, y = 4;
    EXPECT_NE(jpatchline_getstartpoint(nullptr, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 3, y = 4;
    EXPECT_NE(jpatchline_getendpoint(nullptr, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(PendingServices, LookUpsWithoutATableAnswerWhatTheyWereGiven)
{
    symbol *id = gensym("obj-12");
    EXPECT_EQ(jpatcher_getnamechange(nullptr, id), id);
    const char *text = "metro 100";
    EXPECT_EQ(substitute_lookup(gensym("no-substitution-for-this-class"), text), text);
}

TEST(PendingServices, AnErrorBarWithoutAViewReachesTheConsole)
{
    PostCapture cap;
    jpatcher_error_obtrusive(nullptr, nullptr, "cannot open abstraction", nullptr, nullptr, nullptr);
    jpatcher_error_obtrusive_owner(nullptr, nullptr, "owned error", nullptr, 0, nullptr, nullptr, nullptr);
    std::string out = cap.text();
    EXPECT_NE(out.find("error: cannot open abstraction"), std::string::npos) << out;
    EXPECT_NE(out.find("error: owned error"), std::string::npos) << out;
}

TEST(PendingMessages, EachPostsNotAvailableYetAndNoneIsSilent)
{
    testbox_setup();
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 80, 1, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    t_jpatchline *l = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    ASSERT_NE(l, nullptr);
    // Every view sends this as it is shown, hidden or retitled: with no workspace store, nothing is told.
    EXPECT_EQ(posted_by((object *)p, "notifyplixworkspacechange"), "");
    // A box's "reference" is built: with no window showing its patcher it says so.
    EXPECT_EQ(posted_by((object *)a, "reference"), "error: reference: no window shows this box\n");
    object_free(p);

    static plixclass *viewclass = [] {
        plixclass *c = class_new("pendingtest_boxview", nullptr, nullptr, sizeof(t_jbox), nullptr, 0);
        jbox_initclass(c, JBOX_BOXVIEW);
        return c;
    }();
    object *v = (object *)object_alloc(viewclass);
    ASSERT_NE(v, nullptr);
    // Every box component of such a box sends this as it goes (every object box on every window close): no
    // contained view can have been made, so there is nothing to free and nothing to say.
    EXPECT_EQ(posted_by(v, "freepatcherview"), "");
    object_free(v);
}

// Every row a class table marks pending is registered (on a box class when its flags fit) and answers with its
// one line: the tables are the list of what waits, so a row marked there cannot be silent.
TEST(PendingMessages, EveryRowMarkedPendingInTheClassTablesSaysSo)
{
    testbox_setup();
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 80, 1, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    t_jpatchline *l = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    ASSERT_NE(l, nullptr);
    static plixclass *viewclass = [] {
        plixclass *c = class_new("pendingtest_tableview", nullptr, nullptr, sizeof(t_jbox), nullptr, 0);
        jbox_initclass(c, JBOX_BOXVIEW);
        return c;
    }();
    object *v = (object *)object_alloc(viewclass);
    ASSERT_NE(v, nullptr);
    struct Table {
        const char *file;
        std::vector<object *> receivers;
    };
    const Table tables[] = {
        {"src/patcher/box/jboxmessages.tsv", {(object *)a, v}},
        {"src/patcher/document/jpatchermessages.tsv", {(object *)p}},
        {"src/patcher/cords/jpatchlinemessages.tsv", {(object *)l}},
    };
    for (const Table &t : tables) {
        SCOPED_TRACE(t.file);
        const std::vector<std::string> selectors = pending_selectors(t.file, 0, 3);
        for (const std::string &s : selectors) {
            SCOPED_TRACE(s);
            bool registered = false;
            for (object *x : t.receivers) {
                const std::string posted = posted_by(x, s.c_str());
                if (posted == "<unregistered>")
                    continue;
                registered = true;
                EXPECT_EQ(posted, not_available_line(s.c_str()));
            }
            EXPECT_TRUE(registered);
        }
    }
    object_free(v);
    object_free(p);
}

// The patcher's "resolveconflicts" asks the windows layer for its collective's conflict window, for itself.
TEST(PendingMessages, ResolveConflictsAsksTheWindowsLayerForThePatchersWindow)
{
    static std::vector<t_jpatcher *> asked;
    asked.clear();
    const jpatcher_seams saved = g_jpatcher_seams;
    g_jpatcher_seams.resolveconflicts_show = [](t_jpatcher *x) { asked.push_back(x); };
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("resolveconflicts"));
    g_jpatcher_seams = saved;
    EXPECT_EQ(asked, std::vector<t_jpatcher *>{p});
    object_free(p);
}

// A box without its "notify" method is skipped by the kernel's notices, as the box did nothing with them; sent
// by hand, the kernel says it does not understand. (A cord hears its wiretap's notices.)
TEST(PendingMessages, BoxesLeaveNotifyUnregistered)
{
    testbox_setup();
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 80, 1, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    t_jpatchline *l = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    ASSERT_NE(l, nullptr);
    for (object *o : {(object *)a}) {
        EXPECT_EQ(posted_by(o, "notify"), "<unregistered>");
        PostCapture cap;
        atom rv;
        object_method_typed(o, gensym("notify"), 0, nullptr, &rv);
        EXPECT_NE(cap.text().find("doesn't understand \"notify\""), std::string::npos);
    }
    object_free(p);
}

} // namespace pending_test
