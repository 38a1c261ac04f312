// The Watchpoint List's row model headless, on the real patcher loader, cords and watchpoints: a "tapviewer"
// box made in the fixture patcher "debugchain" (a "trigger b b" whose right outlet feeds "print first" and
// whose left feeds "trigger b" -> "print second") keeps one data-view row per watchpoint, and its cells,
// menus and menu choices read and change the watchpoints as a user of the window would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_helper.h"
#include "console/debugger/msgstack.h"
#include "console/debugger/tapwindow.h"
#include "console/debugger/wiretap.h"
#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

namespace tapwindow_tests {
namespace {

struct TapWindowTest : ::testing::Test {
    t_jpatcher *p = nullptr;
    object *trig = nullptr, *first = nullptr, *inner = nullptr, *second = nullptr;
    t_jpatchline *c12 = nullptr, *c13 = nullptr, *c34 = nullptr;
    object *viewer = nullptr;
    t_jpatchercontroller *controller = nullptr;

    void SetUp() override
    {
        ASSERT_NE(fresh_console(), nullptr);
        p = fixture_patcher_of("debugchain.plixpat");
        ASSERT_NE(p, nullptr);
        trig = object_in(p, "obj-1");
        first = object_in(p, "obj-2");
        inner = object_in(p, "obj-3");
        second = object_in(p, "obj-4");
        ASSERT_TRUE(trig && first && inner && second);
        c12 = jpatcher_linefromobjects(p, trig, first, 1, 0);
        c13 = jpatcher_linefromobjects(p, trig, inner, 0, 0);
        c34 = jpatcher_linefromobjects(p, inner, second, 0, 0);
        ASSERT_TRUE(c12 && c13 && c34);
        controller = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(controller, nullptr) << "the fixture's patcher has no editing controller";
        ASSERT_EQ(wiretap_count(), 0) << "no watchpoint is left from another test";
        ASSERT_EQ(tapviewer_get(), nullptr) << "no viewer is left from another test";
    }
    void TearDown() override
    {
        if (viewer)
            object_free(viewer);
        EXPECT_EQ(tapviewer_get(), nullptr);
        for (t_jpatchline *l : {c12, c13, c34})
            if (l)
                jpatchline_removewiretap(l);
        trace_enable(0);
        if (p)
            object_free(p);
    }
    /* The viewer box made in the fixture patcher, as the window's controller makes it. */
    void makeViewer()
    {
        viewer = newobject_sprintf((object *)p, "@plixclass tapviewer @patching_rect 0. 0. 380. 400. "
                                                "@rowheight 21.");
        ASSERT_NE(viewer, nullptr) << "no tapviewer box";
        ASSERT_EQ(tapviewer_get(), viewer);
        ASSERT_NE(tapviewer_getdataview(viewer), nullptr);
    }
    t_jdataview *dv() { return tapviewer_getdataview(viewer); }
    t_wiretap *tapOf(t_jpatchline *l) { return reinterpret_cast<t_wiretap *>(l->l_wiretap); }
    void *rowOf(t_jpatchline *l) { return tapviewer_rowof(viewer, tapOf(l)); }
    std::string text(const char *col, t_jpatchline *l, long size = 256)
    {
        std::vector<char> buf((size_t)size + 8, 'x');
        jdataview_getcelltext(dv(), gensym(col), rowOf(l), buf.data(), size);
        EXPECT_EQ(buf[(size_t)size + 7], 'x') << "written past the caller's size";
        return std::string(buf.data());
    }
    long action(t_jpatchline *l)
    {
        atom a[4];
        long n = 4;
        jdataview_getcellvalue(dv(), gensym("action"), rowOf(l), &n, a);
        return n == 1 ? (long)atom_getlong(a) : -1;
    }
    /* The menu of a cell as "item" or "(item)" for a disabled one, joined by blanks. */
    std::string menu(const char *col, t_jpatchline *l, long *current = nullptr)
    {
        atom items[16];
        long n = 16;
        char *enabled = nullptr;
        long cur = -2;
        jdataview_getcellmenu(dv(), gensym(col), rowOf(l), &n, items, &enabled, &cur);
        std::string out;
        for (long i = 0; i < n; i++) {
            const std::string item = atom_getsym(items + i)->s_name;
            out += (i ? " " : "") + (enabled && !enabled[i] ? "(" + item + ")" : item);
        }
        sysmem_freeptr(enabled);
        if (current)
            *current = cur;
        return out;
    }
    void choose(const char *col, t_jpatchline *l, long index)
    {
        atom a;
        atom_setlong(&a, index);
        jdataview_setcellvalue(dv(), gensym(col), rowOf(l), 1, &a);
    }
};

// A row for each watchpoint whether it was made before the viewer or after; a watchpoint taken off its cord
// takes its row with it, and freeing the viewer leaves the watchpoints alone.
TEST_F(TapWindowTest, TheViewerKeepsOneRowPerWatchpoint)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH), PLIX_ERR_NONE);
    ASSERT_EQ(jpatchline_addwiretap(c34, 7, WIRETAP_BREAK), PLIX_ERR_NONE);
    makeViewer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(jdataview_getnumrows(dv()), 2);
    ASSERT_NE(rowOf(c12), nullptr);
    ASSERT_NE(rowOf(c34), nullptr);
    ASSERT_EQ(jpatchline_addwiretap(c13, 0, WIRETAP_WATCH | WIRETAP_POST), PLIX_ERR_NONE);
    EXPECT_EQ(jdataview_getnumrows(dv()), 3) << "a watchpoint made while the window is open gets its row";
    EXPECT_NE(rowOf(c13), nullptr);
    jpatchline_removewiretap(c34);
    EXPECT_EQ(jdataview_getnumrows(dv()), 2) << "a removed watchpoint's row goes";
    object_free(viewer);
    viewer = nullptr;
    EXPECT_EQ(wiretap_count(), 2) << "the watchpoints outlive the window";
}

// What the cells show: the sender's class, the patcher's title, the last value, the count and the history
// before the newest; a text longer than the caller's size is cut, never written past.
TEST_F(TapWindowTest, CellsShowTheSenderPatcherValueCountAndHistory)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH), PLIX_ERR_NONE);
    makeViewer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(text("classname", c12), "trigger");
    // The fixture's patcher has no title of its own: it goes by its name, its file's without the extension.
    EXPECT_EQ(text("patchername", c12), "debugchain");
    EXPECT_EQ(text("value", c12), "");
    EXPECT_EQ(text("count", c12), "0");
    trace_enable(1);
    for (int i = 0; i < 3; i++)
        object_method(trig, csym_bang);
    EXPECT_EQ(text("value", c12), "bang");
    EXPECT_EQ(text("count", c12), "3");
    EXPECT_EQ(text("history", c12), "bang bang");
    struct Case {
        const char *col;
        long size;
        const char *shown;
    } cases[] = {{"value", 3, "ba"}, {"classname", 5, "trig"}, {"count", 1, ""}, {"history", 6, "bang "}};
    for (const Case &k : cases)
        EXPECT_EQ(text(k.col, c12, k.size), k.shown) << k.col << " in " << k.size << " bytes";
}

// The action cell's value is the menu item whose flags the watchpoint holds; flags no item has select none.
TEST_F(TapWindowTest, TheActionCellNamesTheFlagsItem)
{
    struct Case {
        long flags;
        long index;
    } cases[] = {{WIRETAP_WATCH, 1},
                 {WIRETAP_BREAK, 2},
                 {WIRETAP_WATCH | WIRETAP_BREAK, 3},
                 {WIRETAP_WATCH | WIRETAP_POST, 4},
                 {WIRETAP_POST, -1},
                 {WIRETAP_WATCH | WIRETAP_BREAK | WIRETAP_POST, -1}};
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH), PLIX_ERR_NONE);
    makeViewer();
    ASSERT_FALSE(HasFatalFailure());
    for (const Case &k : cases) {
        jpatchline_addwiretap(c12, 0, k.flags);
        EXPECT_EQ(action(c12), k.index) << "flags " << k.flags;
        long current = -2;
        EXPECT_EQ(menu("action", c12, &current), "none watch break break/watch print");
        EXPECT_EQ(current, k.index) << "flags " << k.flags;
    }
    EXPECT_EQ(tapviewer_actionflags(5), -1) << "an index past the menu has no flags";
}

// Choosing an action is one undoable "Modify Watchpoint" step of the cord's patcher; undo brings back the
// flags, which the row shows at once; choosing the current action changes nothing and records nothing.
TEST_F(TapWindowTest, ChoosingAnActionIsOneUndoableStep)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_BREAK), PLIX_ERR_NONE);
    makeViewer();
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = jpatchercontroller_topundoname(controller);
    choose("action", c12, 2);
    EXPECT_EQ(jpatchercontroller_topundoname(controller), before) << "the current action recorded a step";
    choose("action", c12, 9);
    EXPECT_EQ(c12->l_wiretapflags, WIRETAP_BREAK) << "an index past the menu changed the flags";
    const long id = c12->l_wiretapid;
    choose("action", c12, 4);
    EXPECT_EQ(c12->l_wiretapflags, WIRETAP_WATCH | WIRETAP_POST);
    EXPECT_EQ(c12->l_wiretapid, id) << "the watchpoint keeps its number";
    EXPECT_EQ(action(c12), 4);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Modify Watchpoint");
    ASSERT_EQ(jpatchercontroller_undo(controller), PLIX_ERR_NONE);
    EXPECT_EQ(c12->l_wiretapflags, WIRETAP_BREAK);
    EXPECT_EQ(action(c12), 2) << "the row shows the undone flags";
}

// The badge's menu: its items and when they are enabled, and what each choice does; removal is one
// undoable "Remove Watchpoint" step, run from the system queue.
TEST_F(TapWindowTest, TheBadgeMenuResetsClearsTogglesAndRemoves)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH), PLIX_ERR_NONE);
    makeViewer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(menu("number", c12), "Remove Watchpoint Show in Patcher Reset Count (-) Disable History "
                                   "(Clear History) (Open History in Text Window)");
    trace_enable(1);
    object_method(trig, csym_bang);
    object_method(trig, csym_bang);
    EXPECT_EQ(menu("number", c12), "Remove Watchpoint Show in Patcher Reset Count (-) Disable History "
                                   "Clear History Open History in Text Window");
    choose("number", c12, 2);
    EXPECT_EQ(text("count", c12), "0");
    choose("number", c12, 5);
    EXPECT_EQ(tapOf(c12)->history->count, 0);
    EXPECT_EQ(text("history", c12), "");
    choose("number", c12, 4);
    EXPECT_EQ(tapOf(c12)->historyon, 0);
    object_method(trig, csym_bang);
    EXPECT_EQ(tapOf(c12)->history->count, 0) << "history off records nothing";
    EXPECT_EQ(text("count", c12), "1") << "the count goes on";
    EXPECT_EQ(menu("number", c12).find("Enable History") != std::string::npos, true) << menu("number", c12);
    choose("number", c12, 0);
    EXPECT_NE(c12->l_wiretap, nullptr) << "removed at once rather than from the queue";
    sysqelem_dequeue();
    EXPECT_EQ(c12->l_wiretap, nullptr);
    EXPECT_EQ(jdataview_getnumrows(dv()), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Remove Watchpoint");
    ASSERT_EQ(jpatchercontroller_undo(controller), PLIX_ERR_NONE);
    EXPECT_NE(c12->l_wiretap, nullptr);
    EXPECT_EQ(jdataview_getnumrows(dv()), 1) << "the watchpoint undone back gets its row again";
}

// Saved column widths come from a file: each is kept within its column's bounds, a column that cannot be
// hidden shows whatever the file says, one that can is hidden by a width of 0.
TEST_F(TapWindowTest, RestoredWidthsStayWithinEachColumnsBounds)
{
    makeViewer();
    ASSERT_FALSE(HasFatalFailure());
    t_dictionary *d = dictionary_new();
    ASSERT_NE(d, nullptr);
    struct Case {
        const char *col;
        t_atom_long saved;
        long width;
        bool visible;
    } cases[] = {{"number", 200, 22, true},          {"action", 1000000000000LL, 80, true},
                 {"classname", 100, 100, true},      {"patchername", 49, 50, true},
                 {"value", 0, 75, true},             {"count", 0, 60, false},
                 {"history", -40, 30, true}};
    for (const Case &k : cases)
        dictionary_appendlong(d, gensym(k.col), k.saved);
    dictionary_appendlong(d, gensym("nosuchcolumn"), 5);
    tapviewer_restorewidths(viewer, d);
    object_free(d);
    for (const Case &k : cases) {
        t_jcolumn *c = jdataview_getnamedcolumn(dv(), gensym(k.col));
        ASSERT_NE(c, nullptr) << k.col;
        EXPECT_EQ(jcolumn_getwidth(c), k.width) << k.col;
        EXPECT_EQ(jcolumn_getvisible(c) != 0, k.visible) << k.col;
    }
}

// The quit frees the window's controller with its patcher and viewer, and leaves the watchpoints on their
// cords; a second shutdown, with none left, does nothing; the window can be shown again afterwards.
TEST_F(TapWindowTest, ShutdownFreesTheControllerItsPatcherAndViewer)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH), PLIX_ERR_NONE);
    ASSERT_EQ(tapcontroller_get(), nullptr) << "a controller is left from another test";
    object *shown = tapcontroller_show();
    ASSERT_NE(shown, nullptr) << "the window's controller could not be made";
    ASSERT_EQ(tapcontroller_get(), shown);
    ASSERT_NE(tapviewer_get(), nullptr) << "the controller made no viewer";
    EXPECT_NE(tapviewer_rowof(tapviewer_get(), tapOf(c12)), nullptr) << "the viewer has no row for the watchpoint";
    tapcontroller_shutdown();
    EXPECT_EQ(tapcontroller_get(), nullptr);
    EXPECT_EQ(tapviewer_get(), nullptr) << "the viewer outlived its controller";
    EXPECT_NE(tapOf(c12), nullptr) << "the watchpoint went with the window";
    EXPECT_EQ(wiretap_count(), 1);
    tapcontroller_shutdown();
    EXPECT_EQ(tapcontroller_get(), nullptr);
    ASSERT_NE(tapcontroller_show(), nullptr) << "the window could not be shown again";
    EXPECT_NE(tapviewer_rowof(tapviewer_get(), tapOf(c12)), nullptr);
    tapcontroller_shutdown();
    EXPECT_EQ(tapviewer_get(), nullptr);
}

// Badge colours by flags.
TEST(TapWindowBadge, ColoursFollowTheFlags)
{
    struct Case {
        long flags;
        int r, g, b;
    } cases[] = {{WIRETAP_WATCH | WIRETAP_POST, 95, 173, 210},
                 {WIRETAP_WATCH, 235, 161, 88},
                 {WIRETAP_WATCH | WIRETAP_BREAK, 235, 161, 88},
                 {WIRETAP_BREAK, 221, 70, 82},
                 {0, 204, 219, 204}};
    for (const Case &k : cases) {
        t_jrgba c{0, 0, 0, 0};
        tapviewer_badgecolor(k.flags, &c);
        EXPECT_EQ((int)(c.red * 255 + 0.5), k.r) << k.flags;
        EXPECT_EQ((int)(c.green * 255 + 0.5), k.g) << k.flags;
        EXPECT_EQ((int)(c.blue * 255 + 0.5), k.b) << k.flags;
        EXPECT_EQ(c.alpha, 1.0);
    }
}

} // namespace
} // namespace tapwindow_tests
