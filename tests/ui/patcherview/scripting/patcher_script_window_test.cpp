// "script" sent to a patcher shown in its own real window under a window manager: boxes and a cord made by a
// thread other than the main one (as a timer's scheduler would send them) while the user drags another box with
// real input, then the scripted box moved and deleted; after each step the canvas's picture of itself shows the
// boxes and the cord where the script put them, and nothing where they were (looked at locked, where the canvas
// draws no grid), and the box components sit on the screen where the script put them.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

#include "files/search/search.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace patcher_script_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

struct Word {
    Word(const char *s) : sym(s), number(false) {}
    Word(int n) : value(n), number(true) {}
    const char *sym = nullptr;
    int value = 0;
    bool number;
};

void patcher_script_window_script(t_jpatcher *p, std::initializer_list<Word> words)
{
    std::vector<atom> av;
    for (const Word &w : words) {
        atom a;
        if (w.number)
            atom_setlong(&a, w.value);
        else
            atom_setsym(&a, gensym(w.sym));
        av.push_back(a);
    }
    typedmess((object *)p, gensym("script"), (short)av.size(), av.data());
}

class GuiPatcherScript : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
    }
    static void TearDownTestSuite()
    {
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        pump = std::make_unique<twh::ApplicationPump>(false);   // serves what other threads defer
        patcherview_initclass();
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 640, 420], "toolbarvisible": 1, "toolbarid": "patchereditor", "boxes": [{"box": {"id": "obj-1", "plixclass": "newobj",)"
            R"( "text": "t b", "varname": "mine", "patching_rect": [40.0, 40.0, 40.0, 22.0]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("script.plixpat", text, patcher, view, frame, window));
        if (view->v_locked) {   // a patcher with boxes opens locked: the user unlocks it to drag a box
            ASSERT_NO_FATAL_FAILURE(clickLock(false));
        }
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (patcher != nullptr)
            object_free(patcher);
        pump.reset();
        PatcherComponent::s_boxfadetime = savedFade;
        gh::settle();
    }
    /* A click on the toolbar's lock button, until the patcher is locked or unlocked as asked. */
    void clickLock(bool locked)
    {
        auto *lock = frame->getToolbarItemForCommand("lock");
        ASSERT_NE(lock, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return lock->isEnabled(); }));
        gh::click(gh::centreOf(*lock));
        ASSERT_TRUE(gh::waitFor([&] { return (view->v_locked != 0) == locked; })) << "the click (un)locked it";
        gh::moveTo(screen(600, 380));
        ASSERT_TRUE(gh::settle());
    }
    PatcherComponent &canvas() { return view->v_canvasview->getCanvas(); }
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        canvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    t_jbox *named(const char *name) { return jpatcher_getnamedbox(patcher, gensym(name)); }
    static t_rect rectOf(t_jbox *b)
    {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        return r;
    }
    long cords() const { return (long)linklist_getsize(patcher->p_lines); }
    /* The canvas as it paints itself now, and where a canvas point lies in that picture. */
    juce::Image picture() { return canvas().createComponentSnapshot(canvas().getLocalBounds(), true, 1.0f); }
    juce::Point<int> local(double x, double y) { return canvas().getLocalPoint(nullptr, screen(x, y)); }
    static bool differs(juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) > 12 || std::abs(a.getGreen() - b.getGreen()) > 12 ||
               std::abs(a.getBlue() - b.getBlue()) > 12;
    }
    /* How many pixels of a canvas rectangle differ from the canvas background (read in a corner no box or cord
       reaches). */
    int drawnIn(double x, double y, double w, double h)
    {
        const juce::Image shot = picture();
        const auto tl = local(x, y), br = local(x + w, y + h), corner = local(600, 380);
        if (!shot.isValid() || !shot.getBounds().contains(corner))
            return -1;
        const juce::Colour bg = shot.getPixelAt(corner.x, corner.y);
        int n = 0;
        for (int yy = std::max(0, tl.y); yy < std::min(shot.getHeight(), br.y); yy++)
            for (int xx = std::max(0, tl.x); xx < std::min(shot.getWidth(), br.x); xx++)
                n += differs(shot.getPixelAt(xx, yy), bg) ? 1 : 0;
        return n;
    }

    std::unique_ptr<twh::ApplicationPump> pump;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    int savedFade = 0;
    static gh::Session *session_;
    static short icons_;
};
gh::Session *GuiPatcherScript::session_ = nullptr;
short GuiPatcherScript::icons_ = 0;

TEST_F(GuiPatcherScript, ScriptedBoxesAndCordsAreDrawnWhereTheScriptPutThemWhileTheUserDragsABox)
{
    t_jbox *mine = named("mine");
    ASSERT_NE(mine, nullptr);

    // The script comes from another thread, as a timer's would: each edit waits for the main thread.
    std::thread other([this] {
        patcher_script_window_script(patcher, {"newdefault", "a", 300, 40, "t", "b"});
        patcher_script_window_script(patcher, {"newdefault", "b", 300, 200, "t", "b"});
        patcher_script_window_script(patcher, {"connect", "a", 0, "b", 0});
    });
    const auto from = screen(60, 51);
    gh::drag(from, from + juce::Point<int>(0, 120), 12);
    other.join();
    ASSERT_TRUE(gh::waitFor([this] { return named("a") && named("b") && cords() == 1; }))
        << "the scripted boxes and cord were made on the main thread";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(mine).y, 160) << "the user's drag moved the user's box";
    EXPECT_EQ(rectOf(mine).x, 40);
    EXPECT_EQ(rectOf(named("a")).x, 300);
    EXPECT_EQ(rectOf(named("b")).y, 200);

    // Looked at locked, where the canvas shows no grid: only boxes and cords differ from its background.
    ASSERT_NO_FATAL_FAILURE(clickLock(true));
    const t_rect a = rectOf(named("a")), b = rectOf(named("b"));
    auto *ca = view->v_canvasview->getNotices().componentOf(named("a"));
    ASSERT_NE(ca, nullptr);
    const auto shown = ca->getScreenBounds().getCentre(), put = screen(a.x + a.width / 2, a.y + a.height / 2);
    EXPECT_LE(shown.getDistanceFrom(put), 1) << "box a is shown where the script put it";
    EXPECT_GT(drawnIn(a.x, a.y, a.width, a.height), (int)(a.width * a.height / 2)) << "box a is drawn";
    EXPECT_GT(drawnIn(b.x, b.y, b.width, b.height), (int)(b.width * b.height / 2)) << "box b is drawn";
    // The cord runs down from a's left outlet to b's left inlet: across the middle of the gap it is drawn.
    const double midY = (a.y + a.height + b.y) / 2;
    EXPECT_GT(drawnIn(a.x - 10, midY - 2, 60, 4), 0) << "the cord crosses the gap between the boxes";
    EXPECT_EQ(drawnIn(420, midY - 2, 60, 4), 0) << "and nothing beside it";
    gh::saveSnapshot(*frame, "patcher_script_made");

    // Moved by script: drawn at its new place, its old one empty; the cord follows.
    patcher_script_window_script(patcher, {"move", "b", 460, 200});
    ASSERT_TRUE(gh::waitFor([&] { return rectOf(named("b")).x == 460 && drawnIn(b.x, b.y, b.width, b.height) == 0; }))
        << "the old place of b is empty again: b at " << rectOf(named("b")).x << "," << rectOf(named("b")).y
        << ", drawn there " << drawnIn(b.x, b.y, b.width, b.height);
    EXPECT_GT(drawnIn(460, 200, b.width, b.height), (int)(b.width * b.height / 2)) << "b is drawn where it went";
    EXPECT_GT(drawnIn(a.x, midY - 2, 460 - a.x + 10, 4), 0) << "the cord runs to b's new place";
    gh::saveSnapshot(*frame, "patcher_script_moved");

    // Deleted by script: the box and its cord leave the screen.
    patcher_script_window_script(patcher, {"delete", "a"});
    ASSERT_TRUE(gh::waitFor([&] { return named("a") == nullptr && cords() == 0; }));
    ASSERT_TRUE(gh::waitFor([&] { return drawnIn(a.x, a.y, a.width, a.height) == 0; })) << "box a is gone";
    EXPECT_EQ(drawnIn(a.x - 10, midY - 2, 460 - a.x + 10, 4), 0) << "and its cord with it";
    EXPECT_GT(drawnIn(460, 200, b.width, b.height), (int)(b.width * b.height / 2)) << "b stays";
    gh::saveSnapshot(*frame, "patcher_script_deleted");
}

// A box made by script while the user holds a box pressed, before the drag has moved anything or in the middle
// of it, leaves the user's box selected and lets the drag move it (and only it); once the press is over, a new
// box clears the selection as before.
TEST_F(GuiPatcherScript, ABoxMadeByScriptWhileTheUserDragsABoxLeavesTheDragToMoveThatBox)
{
    struct Case {
        const char *when;
        int stepsBefore;   // drag steps taken before the script makes its box
    };
    const Case cases[] = {{"between the press and the first step", 0}, {"in the middle of the drag", 5}};
    const int steps = 12;
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        t_jbox *mine = named("mine");
        ASSERT_NE(mine, nullptr);
        const t_rect start = rectOf(mine);
        const auto from = screen(start.x + 20, start.y + 11);
        const auto to = from + juce::Point<int>(0, 120);
        gh::moveTo(from);
        gh::buttonDown();
        ASSERT_TRUE(gh::waitFor([&] { return canvas().getMouseState().down; })) << "the press reached the canvas";
        for (int i = 1; i <= c.stepsBefore; ++i)
            gh::moveTo(from + (to - from) * i / steps);
        if (c.stepsBefore > 0) {
            ASSERT_TRUE(gh::waitFor([&] { return rectOf(mine).y > start.y; })) << "the drag began moving the box";
        }
        ASSERT_TRUE(canvas().getSelectedBoxes().containsObject(mine)) << "the press selected the user's box";
        const std::string name = "s" + std::to_string(++made);
        patcher_script_window_script(patcher,
                                     {"newdefault", name.c_str(), 300, 40 * made, "t", "b"}); // on the main thread
        t_jbox *scripted = named(name.c_str());
        ASSERT_NE(scripted, nullptr);
        EXPECT_TRUE(canvas().getSelectedBoxes().containsObject(mine)) << "the new box left the press's selection";
        for (int i = c.stepsBefore + 1; i <= steps; ++i)
            gh::moveTo(from + (to - from) * i / steps);
        gh::buttonUp();
        ASSERT_TRUE(gh::waitFor([&] { return !canvas().getMouseState().down; })) << "the release reached the canvas";
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(rectOf(mine).y, start.y + 120) << "the user's drag moved the user's box";
        EXPECT_EQ(rectOf(mine).x, start.x);
        EXPECT_EQ(rectOf(scripted).y, 40 * made) << "and not the scripted one";
        EXPECT_TRUE(canvas().getSelectedBoxes().containsObject(mine)) << "the dragged box stays selected";

        // With no press in progress a new box clears the selection, as it always did.
        patcher_script_window_script(patcher, {"newdefault", ("after" + name).c_str(), 460, 40 * made, "t", "b"});
        ASSERT_NE(named(("after" + name).c_str()), nullptr);
        EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), 0);

        // Back where it was for the next case, by script.
        patcher_script_window_script(patcher, {"move", "mine", (int)start.x, (int)start.y});
        ASSERT_TRUE(gh::waitFor([&] { return rectOf(mine).y == start.y; }));
        ASSERT_TRUE(gh::settle());
    }
}

} // namespace
} // namespace patcher_script_window_tests
