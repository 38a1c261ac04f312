// Contracts of the patcher's services that hold before and after their code lands: the umbrella header
// builds as C++ with every service and editing call, null arguments are refused with the documented -1,
// failures clear the out-parameters the callers read, look-ups without a table answer what they were given,
// and an error bar with no view to show it in still reaches the console.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher.h"
#include "postcapture.h"

TEST(PendingServices, NullArgumentsAreRefused)
{
    t_jrgba c = {};
    std::vector<atom> three = atoms({0.5, 0.5, 0.5});
    struct Case {
        const char *what;
        std::function<t_plixerr()> call;
    };
    const Case cases[] = {
        {"box list without outs", [] { return jpatcher_getboxes(nullptr, nullptr, nullptr); }},
        {"patcher dictionary into null", [] { return jpatcher_appendtodictionary(nullptr, nullptr); }},
        {"grid size of no patcher", [] { return jpatcher_get_gridsize(nullptr, nullptr, nullptr); }},
        {"colour attribute without out", [] { return object_attr_getcolor(nullptr, gensym("color"), nullptr); }},
        {"colour from three atoms", [&] { return jrgba_attr_set(&c, 3, three.data()); }},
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

    object *o = reinterpret_cast<object *>(&count);
    const char *message = "stale";
    EXPECT_EQ(jpatcher_get_obtrusiveerror(nullptr, 0, &o, &message, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(message, nullptr);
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
