// The find bar of a patcher window end to end, with real input under a window manager: Ctrl+F opens the bar
// with its field focused; typing "+ 1" shows "3 matches" and the subpatchers that have matches; Return flashes
// the results; Next and Prev select them in turn, scrolling one below the window into view and wrapping; Select
// All selects the three; a click on the second result text pops up the subpatchers and choosing one opens its
// window with the bar searching it; Escape closes the bar.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/overlays/TingeComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace guiviewfind_tests {
namespace {

namespace gh = plix_gui_harness;

// The text goes into the JSON unescaped, so it must hold no quotes or backslashes. The "patcher"
// key is written only when inner is given; that is what makes a box such as "p one" carry a
// subpatcher.
std::string box(const char *id, const char *text, int x, int y, const std::string &inner = {})
{
    return R"({"box": {"id": ")" + std::string(id) + R"(", "plixclass": "newobj", "text": ")" + text +
           R"(", "patching_rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", 60, 22]" +
           (inner.empty() ? "" : R"(, "patcher": )" + inner) + "}}";
}

// The rect is the ready-made number list, such as "150, 150, 520, 320". Boxes are joined with
// commas between them only, so an empty list gives a valid empty array.
std::string patcher(const std::string &rect, const std::vector<std::string> &boxes)
{
    std::string all;
    for (const auto &b : boxes)
        all += (all.empty() ? "" : ", ") + b;
    return R"({"rect": [)" + rect + R"(], "boxes": [)" + all + "]}";
}

/* The main-thread pump the application installs: each request runs its queue's service from the message loop. */
void pumpSysqelem()
{
    // callAsync only posts the call, so the queue is serviced on a later turn of the message loop
    // and not inside the code that asked for it.
    juce::MessageManager::callAsync([] { sysqelem_dequeue(); });
}
void pumpSched()
{
    juce::MessageManager::callAsync([] { sched_dequeue(); });
}
void pumpPoll() {}
// The initialisers go by position: scheduler, poll, queue elements. All three functions have the
// same signature, so swapping two would still compile and service the wrong queue.
const plixapplication_pump s_pump = {pumpSched, pumpPoll, pumpSysqelem};

class GuiViewFind : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // The project root is two levels above the fixtures directory. If the file can't be opened
        // there, the text stays empty and the check below stops the set-up.
        const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        // This assignment replaces the whole structure, so it comes before the two calls that fill
        // seams; made after them, it would wipe whatever they had put there.
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();   // a command typed runs through the command interface, as in the application
        jmenu_fillseams();
        jm_setbar(jm_getbar());
        plixapplication_setpump(&s_pump);
    }
    static void TearDownTestSuite()
    {
        // The pump goes first, so no new service calls are posted while the menus are taken down.
        // The settle further on runs the message loop once more while the session still exists.
        plixapplication_setpump(nullptr);
        jmenu_shutdown();
        jm_shutdown();
        // The list is read afresh on each turn, because destroying a bar changes it; the loop ends
        // once no live model is left.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        // Three "+ 1" here (one far below the window), one in "p one", three in "p two".
        const std::string one = patcher("700, 150, 300, 200", {box("obj-1", "+ 1", 20, 20)});
        const std::string two = patcher("720, 420, 300, 200", {box("obj-1", "+ 1", 20, 20), box("obj-2", "+ 1", 20, 60),
                                                               box("obj-3", "+ 1", 20, 100)});
        const std::string text =
            R"({"patcher": )" +
            patcher("150, 150, 520, 320",
                    {box("obj-1", "+ 1", 30, 40), box("obj-2", "print x", 30, 90), box("obj-3", "+ 1", 200, 40),
                     box("obj-4", "+ 1", 30, 1400), box("obj-5", "p one", 300, 120, one),
                     box("obj-6", "p two", 300, 170, two)}) +
            "}";
        top = (t_jpatcher *)jpatcher_load_frombuffer("find.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(top, nullptr);
        object_method(top, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(top);
        ASSERT_NE(view, nullptr);
        frame = frameOf(view);
        ASSERT_NE(frame, nullptr);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        object_attr_setlong(view, gensym("locked"), 0);
        // Only the top patcher's own list is walked. The subpatchers use the ids "obj-1" to
        // "obj-3" as well, but their boxes are in lists of their own and can't get into the
        // results.
        for (t_llelem *e = top->p_boxes->l_head; e; e = e->next) {
            auto *b = (t_jbox *)e->thing;
            const char *id = b->b_id->s_name;
            if (!std::strcmp(id, "obj-1") || !std::strcmp(id, "obj-3") || !std::strcmp(id, "obj-4"))
                results.push_back(b);   // in the patcher's order, as the results are
            if (!std::strcmp(id, "obj-4"))
                far = b;
        }
        ASSERT_EQ(results.size(), 3u);
        ASSERT_TRUE(gh::settle());
        // The canvas has the keyboard, as after a click into it.
        gh::click(window->getScreenBounds().getCentre() + juce::Point<int>(100, 60));
        // The test sends Ctrl+F as a real key press, which goes to whatever holds the keyboard, so
        // focus has to be inside the canvas before the test body starts.
        ASSERT_TRUE(gh::waitFor([this] { return patcherview_getcanvas(view)->hasKeyboardFocus(true); }));
    }
    void TearDown() override
    {
        // Running slides and fades are stopped where they are, without jumping to their end
        // positions, before the components they move go away with the patcher.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        // GoogleTest calls TearDown even after a failed assertion in SetUp, so the patcher may
        // never have been loaded.
        if (top)
            object_free(top);
        gh::settle();
    }
    static PatcherFrameComponent *frameOf(t_patcherview *v)
    {
        juce::Component *c = nullptr;
        object_method(v, gensym("getframecomponent_nosearch"), &c);
        return dynamic_cast<PatcherFrameComponent *>(c);
    }
    // Sorted by address, so that selections compare equal whatever order the view lists them in;
    // an expected list of several boxes must be sorted the same way. A failed read gives an empty
    // list.
    std::vector<void *> selected()
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<void *> out;
        if (object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av) == 0)
            for (long i = 0; i < ac; i++)
                out.push_back(atom_getobj(&av[i]));
        sysmem_freeptr(av);
        std::sort(out.begin(), out.end());
        return out;
    }
    // True only when the whole box lies inside the visible part of the canvas, given as x, y,
    // width and height. The far box spans y 1400 to 1422, so with the view at the top its lower
    // edge is well past the limit. If the rectangle stays all zero, no box of positive size counts
    // as visible.
    bool visible(t_jbox *b)
    {
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(view, gensym("visiblecanvasrect"), 4, r);
        const t_rect &p = b->b_patching_rect;
        return p.x >= r[0] && p.y >= r[1] && p.x + p.width <= r[0] + r[2] && p.y + p.height <= r[1] + r[3];
    }
    // Counts the component itself and everything nested below it, so the depth at which a tint is
    // placed doesn't matter.
    static int tinges(juce::Component &c)
    {
        int n = dynamic_cast<TingeComponent *>(&c) != nullptr ? 1 : 0;
        for (auto *child : c.getChildren())
            n += tinges(*child);
        return n;
    }

    t_jpatcher *top = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    // Plain pointers to boxes of top, usable only until TearDown frees it. The position in this
    // list is the result number the test steps through.
    std::vector<t_jbox *> results;
    t_jbox *far = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiViewFind::session_ = nullptr;

TEST_F(GuiViewFind, TheBarFindsStepsSelectsFlashesAndGoesIntoASubpatcher)
{
    FindComponent *bar = frame->getFindBar();
    ASSERT_NE(bar, nullptr);
    // Checked first, so that the wait after Ctrl+F can't be met by a bar that was already open.
    ASSERT_FALSE(frame->isFindVisible());
    ASSERT_TRUE(gh::pressKey("f", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return frame->isFindVisible(); })) << "Ctrl+F opens the bar";
    // Both conditions are needed: before the slide starts nothing is animating either, and the
    // bar's position alone could be right while it is still moving.
    auto *slot = frame->getBarContainer(1);
    EXPECT_TRUE(gh::waitFor([&] {
        return !juce::Desktop::getInstance().getAnimator().isAnimating(slot) &&
               bar->getScreenY() >= frame->getScreenY();
    })) << "the bar slides out into the window: at " << bar->getScreenBounds().toString() << " in "
        << frame->getScreenBounds().toString();
    ASSERT_TRUE(gh::waitFor([&] { return bar->getSearchField().getEditor().hasKeyboardFocus(true); }));
    EXPECT_EQ(bar->getFindMaster(), (object *)view);

    ASSERT_TRUE(gh::typeText("+ 1"));
    // The first text counts the matches in this patcher alone. The four others, one in "p one" and
    // three in "p two", show up in the second text as two subpatchers, not as four matches.
    ASSERT_TRUE(gh::waitFor([&] { return bar->getResult1Label().getText() == "3 matches"; }))
        << "'" << bar->getResult1Label().getText() << "' for '" << bar->getFindText() << "', " << view->v_findruns
        << " runs";
    EXPECT_EQ(bar->getResult2Label().getText(), "(2 subpatchers have matches)");
    EXPECT_TRUE(bar->getNextButton().isEnabled());

    // Return flashes each result in a tint of its own.
    PatcherComponent *canvas = patcherview_getcanvas(view);
    // Two tints are enough here: two results lie near the top at y 40, while the third is at y
    // 1400, outside the window.
    ASSERT_TRUE(gh::pressKey("Return"));
    EXPECT_TRUE(gh::waitFor([&] { return tinges(*canvas) >= 2; })) << "the results flash";

    // Next and Prev select one result at a time, wrapping both ways; the one below the window is scrolled to.
    ASSERT_FALSE(visible(far));
    struct Step {
        juce::Component *button;
        int result;
    };
    // The first Next gives result 0, so typing and Return have not used up a step. The fourth Next
    // wraps from 2 to 0, and the first Prev wraps back from 0 to 2 before going on to 1.
    const Step steps[] = {{&bar->getNextButton(), 0}, {&bar->getNextButton(), 1}, {&bar->getNextButton(), 2},
                          {&bar->getNextButton(), 0}, {&bar->getPrevButton(), 2}, {&bar->getPrevButton(), 1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.result);
        gh::click(gh::centreOf(*s.button));
        // Comparing with a list of one also proves that the previous result was deselected.
        ASSERT_TRUE(gh::waitFor([&] { return selected() == std::vector<void *>{results[(size_t)s.result]}; }))
            << selected().size() << " selected; index " << view->v_findindex << " of " << view->v_findresultcount;
        EXPECT_TRUE(gh::waitFor([&] { return visible(results[(size_t)s.result]); })) << "scrolled into view";
    }
    gh::click(gh::centreOf(bar->getSelectAllButton()));
    // A copy is sorted, so results keeps the order the steps rely on.
    std::vector<void *> all(results.begin(), results.end());
    std::sort(all.begin(), all.end());
    ASSERT_TRUE(gh::waitFor([&] { return selected() == all; })) << "Select All";

    // The second result text offers both subpatchers; the second one chosen opens with the bar searching it.
    ASSERT_EQ(view->v_findsubcount, 2);
    // The sub-results are a flat list of pairs, the patcher's id followed by its number of
    // matches. The second subpatcher therefore has its id at index 2 and its count at index 3.
    t_jpatcher *chosen = jpatcher_frompatcherid(atom_getsym(&view->v_findsubresults[2]));
    ASSERT_NE(chosen, nullptr);
    // The script has to exist before the click that brings up the menu. The first Down highlights
    // the first entry, the second Down moves to the next, and Return chooses it.
    MenuScript script([](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(gh::centreOf(bar->getResult2Label()));
    ASSERT_TRUE(gh::waitFor([&] { return script.ran; })) << "no menu came up";
    t_patcherview *inner = nullptr;
    // The assignment inside the condition keeps the view that ended the wait, for use in the
    // checks below.
    ASSERT_TRUE(gh::waitFor([&] { return (inner = (t_patcherview *)jpatcher_get_firstview(chosen)) != nullptr; }));
    PatcherFrameComponent *innerFrame = frameOf(inner);
    ASSERT_NE(innerFrame, nullptr);
    FindComponent *innerBar = innerFrame->getFindBar();
    ASSERT_TRUE(gh::waitFor([&] { return innerFrame->isFindVisible(); }));
    EXPECT_EQ(inner->v_locked, 0);
    EXPECT_EQ(innerBar->getFindText(), "+ 1");
    // The expected count comes from the outer view's search, so this checks that the new window's
    // own search agrees with it. A count of 1 would read "1 match", any other such as 3 "3
    // matches".
    const long expected = atom_getlong(&view->v_findsubresults[3]);
    ASSERT_TRUE(gh::waitFor([&] {
        return innerBar->getResult1Label().getText() == juce::String(expected) + (expected == 1 ? " match" : " matches");
    })) << innerBar->getResult1Label().getText();

    // Escape in its field closes that bar.
    auto *innerWindow = jwind_getwindow((t_jwind *)inner->v_window);
    ASSERT_NE(innerWindow, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*innerWindow));
    // The field moves with the bar, so a click aimed at its centre during the slide could miss it.
    ASSERT_TRUE(gh::waitFor([&] {
        return !juce::Desktop::getInstance().getAnimator().isAnimating(innerFrame->getBarContainer(1));
    }));
    // The new window's field has the keys once the window manager has activated it; a click makes sure.
    if (!gh::waitFor([&] { return innerBar->getSearchField().getEditor().hasKeyboardFocus(true); }, 2000))
        gh::click(gh::centreOf(innerBar->getSearchField().getEditor()));
    // The earlier wait may run out without failing the test, as it only decides whether to click.
    // This one must succeed, or Escape would go to some other component.
    ASSERT_TRUE(gh::waitFor([&] { return innerBar->getSearchField().getEditor().hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::pressKey("Escape"));
    EXPECT_TRUE(gh::waitFor([&] { return !innerFrame->isFindVisible(); })) << "Escape closes the bar";
    // The view answers with a number passed as a pointer, so null means zero: the search is off in
    // the view itself, not just hidden in the frame.
    EXPECT_EQ(object_method(inner, gensym("find_active")), nullptr);
}

} // namespace
} // namespace guiviewfind_tests
