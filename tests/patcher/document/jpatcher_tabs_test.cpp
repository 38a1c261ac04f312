// Patcher tabs without views: subpatchers asked to show on their parent's tab join its tab list after the
// root tab, ordered by their boxes left to right; moving a box reorders them; the root tab follows
// "showrootpatcherontab"; the last subpatcher tab leaving takes the root tab and the list with it; every
// change of the list is told "tabschanged".
#include <gtest/gtest.h>

#include "patcher/patcher_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace jpatcher_tabs_tests {
namespace {

std::vector<std::string> tab_names(t_jpatcher *p)
{
    std::vector<std::string> out;
    for (long i = 0; p->p_tabs && i < (long)linklist_getsize(p->p_tabs); i++) {
        symbol *s = object_attr_getsym(linklist_getindex(p->p_tabs, i), gensym("tabname"));
        out.push_back(s ? s->s_name : "?");
    }
    return out;
}

class PatcherTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = test_patcher_new();
        ASSERT_NE(top, nullptr);
        object_attr_setsym(top, csym_title, gensym("top"));
        for (const char *text : {"p one", "p two"}) {
            t_jbox *b = object_box(top, text);
            ASSERT_NE(b, nullptr) << text;
            boxes.push_back(b);
            subs.push_back((t_jpatcher *)jbox_getobject(b));
        }
        place(boxes[0], 200, 40);
        place(boxes[1], 40, 80);
    }
    void TearDown() override
    {
        if (top)
            object_free(top);
    }
    static void place(t_jbox *b, double x, double y)
    {
        t_rect r = b->b_patching_rect;
        r.x = x;
        r.y = y;
        jbox_set_patching_rect(b, &r);
    }
    t_jpatcher *top = nullptr;
    std::vector<t_jbox *> boxes;
    std::vector<t_jpatcher *> subs;
};

TEST_F(PatcherTabs, TabsFollowTheirBoxesLeftToRightAfterTheRoot)
{
    ASSERT_EQ(object_attr_getlong(subs[0], psym_showontab), 0);
    object_attr_setlong(subs[0], psym_showontab, 1);
    EXPECT_EQ(object_attr_getlong(subs[0], psym_showontab), 1);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "one"}));
    object_attr_setlong(subs[1], psym_showontab, 1);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "two", "one"}));
    EXPECT_EQ(jpatcher_gettabpatcherbyindex(top, 2), subs[0]);
    EXPECT_EQ(jpatcher_gettabpatcherbyindex(top, 3), nullptr);
    EXPECT_EQ(jpatcher_gettabpatcherbyname(top, object_attr_getsym(subs[1], csym_name)), subs[1]);
    EXPECT_EQ(jpatcher_gettabpatcherbyname(top, gensym("none such")), nullptr);

    // Moved right of the other, at equal left below it, then above it.
    place(boxes[1], 300, 80);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "one", "two"}));
    place(boxes[1], 200, 80);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "one", "two"}));
    place(boxes[1], 200, 10);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "two", "one"}));

    object_attr_setlong(top, psym_showrootpatcherontab, 0);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"two", "one"}));
    object_attr_setlong(top, psym_showrootpatcherontab, 1);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "two", "one"}));
}

TEST_F(PatcherTabs, TheLastTabLeavingTakesTheRootTabAndTheList)
{
    object_attr_setlong(subs[0], psym_showontab, 1);
    object_attr_setlong(subs[1], psym_showontab, 1);
    object_attr_setlong(subs[1], psym_showontab, 0);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "one"}));
    object_attr_setlong(subs[0], psym_showontab, 0);
    EXPECT_EQ(top->p_tabs, nullptr);
    // Shown again, the tab comes back with a new root tab.
    object_attr_setlong(subs[0], psym_showontab, 1);
    EXPECT_EQ(tab_names(top), (std::vector<std::string>{"top (root)", "one"}));
    // A subpatcher freed with its box leaves the list.
    object_free(boxes[0]);
    EXPECT_EQ(top->p_tabs, nullptr);
}

} // namespace
} // namespace jpatcher_tabs_tests
