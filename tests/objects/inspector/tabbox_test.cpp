// The tab box made from the inspector window's construction text in a real patcher: its tabs and flags read
// back; "int", "symbol" and "activetab" choose a tab and notify "activetab" and "activetabname" once each per
// change, the new name readable at either; a missing tab is refused and changes nothing; a new tab list keeps the choice within it; a press
// chooses the tab under the mouse, a drag calls the drag callback with the name and left edge of the tab under
// it, and the release with no name.
#include <gtest/gtest.h>

#include "objects/inspector/tabbox.h"

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tabbox_test {

/* Records the attribute notices of the box it watches, in order. */
struct watcher {
    object ob;
    std::vector<std::string> *seen;
    object *watched;
};

plixclass *s_watcher = nullptr;

void *watcher_notify(watcher *w, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("attr_modified") && data && w->seen)
    {
        // Each notice with the name the box reads at that moment: a listener of either sees the new tab.
        symbol *now = object_attr_getsym(w->watched, gensym("activetabname"));
        w->seen->push_back(std::string(attr_getname((t_attr *)data)->s_name) + ":" + (now ? now->s_name : ""));
    }
    return nullptr;
}

struct drag_call {
    object *box;
    std::string name;   // "-" for none
    double offset;
};

void record_drag(void *arg, object *box, symbol *name, double offset)
{
    static_cast<std::vector<drag_call> *>(arg)->push_back({box, name ? name->s_name : "-", offset});
}

struct TabBox : ::testing::Test {
    t_jpatcher *p = nullptr;
    object *tab = nullptr;
    watcher *w = nullptr;
    std::vector<std::string> seen;

    void SetUp() override
    {
        tabbox_initclass();
        if (!s_watcher) {
            s_watcher = class_new("tabbox_test_watcher", nullptr, nullptr, (long)sizeof(watcher), nullptr, 0, 0);
            class_addmethod(s_watcher, PLIX_METHOD(watcher_notify), "notify", A_CANT, 0);
            class_register(gensym("nobox"), s_watcher);
        }
        p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(p, nullptr);
        // The inspector window's text, blanks and tabs as it writes them.
        tab = newobject_sprintf((object *)p,
                                "@plixclass tab\t\t\t\t\t\t\t  @patching_rect 0. 0. %.6f %.6f\t\t\t\t\t\t\t  "
                                "@fontsize 11.6\t\t\t\t\t\t\t  @fontname \"DejaVu Sans\" @fontface bold\t\t\t\t"
                                "\t\t\t  @tabs Basic Layout Recent \"All \xE2\x96\xBE\" @mode 1\t\t\t\t\t\t\t  "
                                "@valign 1 @segmented 1\t\t\t\t\t\t\t  @colorselectedtext 1",
                                400.0, 30.0);
        ASSERT_NE(tab, nullptr);
        w = (watcher *)object_alloc(s_watcher);
        ASSERT_NE(w, nullptr);
        w->seen = &seen;
        w->watched = tab;
        object_attach_byptr_register(w, tab, gensym("box"));
        ASSERT_EQ(object_attach_byptr(w, tab), 0);   // registered: attached once more is still once
    }
    void TearDown() override
    {
        if (w) {
            if (tab)
                object_detach_byptr(w, tab);
            object_free(w);
        }
        if (p)
            object_free(p);
    }
    long active() { return object_attr_getlong(tab, gensym("activetab")); }
    std::string activename()
    {
        symbol *s = object_attr_getsym(tab, gensym("activetabname"));
        return s ? s->s_name : "";
    }
};

TEST_F(TabBox, ConstructionTextGivesTabsAndFlags)
{
    ASSERT_EQ(tabbox_count(tab), 4);
    long n = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(tab, gensym("tabs"), &n, &av), 0);
    std::vector<std::string> names;
    for (long i = 0; i < n; i++)
        names.push_back(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    EXPECT_EQ(names, (std::vector<std::string>{"Basic", "Layout", "Recent", "All \xE2\x96\xBE"}));
    for (const char *f : {"mode", "valign", "segmented", "colorselectedtext"})
        EXPECT_EQ(object_attr_getlong(tab, gensym(f)), 1) << f;
    EXPECT_EQ(active(), 0);
    EXPECT_EQ(activename(), "Basic");
    EXPECT_EQ(jbox_get_fontsize((t_jbox *)tab), 11.6);
    EXPECT_STREQ(jbox_get_fontname((t_jbox *)tab)->s_name, "DejaVu Sans");
}

TEST_F(TabBox, EachWayOfChoosingNotifiesNumberThenNameOncePerChange)
{
    struct step {
        const char *how;
        long want;
        const char *name;
        bool changes;
    } const steps[] = {
        {"int 2", 2, "Recent", true},           {"int 2", 2, "Recent", false},
        {"symbol Layout", 1, "Layout", true},   {"attr 3", 3, "All \xE2\x96\xBE", true},
        {"float 0.9", 0, "Basic", true},        {"int 4", 0, "Basic", false},
        {"int -1", 0, "Basic", false},          {"symbol Colour", 0, "Basic", false},
        {"float 1e300", 0, "Basic", false},
    };
    for (const step &s : steps) {
        seen.clear();
        std::string how = s.how;
        std::string arg = how.substr(how.find(' ') + 1);
        if (how.rfind("int", 0) == 0)
            object_method_long(tab, gensym("int"), std::stol(arg), nullptr);
        else if (how.rfind("float", 0) == 0)
            object_method_float(tab, gensym("float"), std::stod(arg), nullptr);
        else if (how.rfind("symbol", 0) == 0)
            object_method_sym(tab, gensym("symbol"), gensym(arg.c_str()), nullptr);
        else
            object_attr_setlong(tab, gensym("activetab"), std::stol(arg));
        EXPECT_EQ(active(), s.want) << s.how;
        EXPECT_EQ(tabbox_active(tab), s.want) << s.how;
        EXPECT_EQ(activename(), s.name) << s.how;
        // Through the attribute the attribute call's own notice of the number comes last.
        const std::string n = std::string("activetab:") + s.name, m = std::string("activetabname:") + s.name;
        std::vector<std::string> want;
        if (s.changes)
            want = how.rfind("attr", 0) == 0 ? std::vector<std::string>{m, n} : std::vector<std::string>{n, m};
        EXPECT_EQ(seen, want) << s.how;
    }
}

TEST_F(TabBox, NewTabListKeepsTheChoiceWithinIt)
{
    object_method_long(tab, gensym("int"), 3, nullptr);
    atom two[2];
    atom_setsym(two, gensym("One"));
    atom_setlong(two + 1, 7);
    seen.clear();
    ASSERT_EQ(object_attr_setvalueof(tab, gensym("tabs"), 2, two), 0);
    EXPECT_EQ(active(), 1);
    EXPECT_EQ(activename(), "7");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "activetabname:7"), seen.end());
    ASSERT_EQ(object_attr_setvalueof(tab, gensym("tabs"), 0, nullptr), 0);
    EXPECT_EQ(tabbox_active(tab), -1);
    EXPECT_EQ(tabbox_activename(tab), nullptr);
    object_method_long(tab, gensym("int"), 0, nullptr);   // refused: no tabs
    EXPECT_EQ(tabbox_active(tab), -1);
    std::vector<atom> many(tabbox_maxtabs + 1);
    for (auto &a : many)
        atom_setsym(&a, gensym("t"));
    EXPECT_NE(object_attr_setvalueof(tab, gensym("tabs"), (long)many.size(), many.data()), 0);
    EXPECT_EQ(tabbox_count(tab), 0);
}

TEST_F(TabBox, PressChoosesTheTabUnderTheMouseAndADragTellsTheDragCallback)
{
    std::vector<drag_call> calls;
    object_method(tab, gensym("setdragcallback"), reinterpret_cast<void *>(record_drag), &calls);
    typedef long (*mousefn)(object *, object *, t_pt, long);
    auto down = reinterpret_cast<mousefn>(reinterpret_cast<void *>(zgetfn(tab, gensym("mousedown"))));
    auto drag = reinterpret_cast<mousefn>(reinterpret_cast<void *>(zgetfn(tab, gensym("mousedrag"))));
    auto up = reinterpret_cast<mousefn>(reinterpret_cast<void *>(zgetfn(tab, gensym("mouseup"))));
    ASSERT_TRUE(down && drag && up);
    // 400 wide, four tabs of 100.
    EXPECT_EQ(down(tab, nullptr, t_pt{350, 10}, 0), 1);
    EXPECT_EQ(active(), 3);
    EXPECT_TRUE(calls.empty()) << "a press alone chooses and reports nothing";
    EXPECT_EQ(drag(tab, nullptr, t_pt{340, 12}, 0), 1);
    EXPECT_EQ(drag(tab, nullptr, t_pt{120, 10}, 0), 1);
    EXPECT_EQ(active(), 3);   // a drag only reports: the press chose
    EXPECT_EQ(up(tab, nullptr, t_pt{120, 10}, 0), 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].box, tab);
    EXPECT_EQ(calls[0].name, "All \xE2\x96\xBE");
    EXPECT_EQ(calls[0].offset, 300);
    EXPECT_EQ(calls[1].name, "Layout");
    EXPECT_EQ(calls[1].offset, 100);
    EXPECT_EQ(calls[2].name, "-");
    EXPECT_EQ(calls[2].offset, 0);
    // Outside every tab nothing is chosen and nothing is reported.
    calls.clear();
    EXPECT_EQ(down(tab, nullptr, t_pt{400, 10}, 0), 0);
    EXPECT_EQ(up(tab, nullptr, t_pt{400, 10}, 0), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(active(), 3);
    EXPECT_EQ(down(tab, nullptr, t_pt{0, 10}, 0), 1);
    EXPECT_EQ(active(), 0);
    up(tab, nullptr, t_pt{0, 10}, 0);
}

} // namespace tabbox_test
