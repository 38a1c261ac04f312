// Desktop UI windows through the plug-in calls: made hidden at the rounded rectangle as a temporary,
// transparent window that ignores keys; the owner paints through the drawing context (only while it
// paints), at the fade's opacity; "hittest" decides which points belong to the window; fades run on the
// window's own timer; null windows and rectangles are refused without harm. Under a window manager, as the
// application runs: on a bare display the GUI library names window properties its own start does not make.
#include <gtest/gtest.h>

#include "desktop_owner_helper.h"
#include "gui_harness/GuiHarness.h"
#include "graphics/jgraphics_types.h"
#include "kernel/system/jdesktopui.h"
#include "kernel/system/jinput.h"
#include "ui/windows/desktop/DesktopUIComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace desktop_window_tests {
namespace {

using namespace desktop_test;

class GuiDesktopUI : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { owner = owner_new(&heard, false); }
    void TearDown() override
    {
        jdesktopui_destroy(window);
        object_free(&owner->ob);
    }
    t_jdesktopui *make(t_rect r = {10.4, 20.6, 100.5, 50.2}, long flags = 0)
    {
        window = jdesktopui_new(&owner->ob, flags, &r);
        return window;
    }
    DesktopUIComponent *component() { return DesktopUIComponent::fromHandle(window); }
    juce::Colour pixel(int x, int y)
    {
        const auto image = component()->createComponentSnapshot(component()->getLocalBounds(), true, 1.0f);
        return image.getPixelAt(x, y);
    }

    static plix_gui_harness::Session *session_;
    std::vector<Message> heard;
    Owner *owner = nullptr;
    t_jdesktopui *window = nullptr;
};
plix_gui_harness::Session *GuiDesktopUI::session_ = nullptr;

TEST_F(GuiDesktopUI, MadeHiddenAtTheRoundedRectangleAsATransparentTemporaryWindow)
{
    ASSERT_NE(make({10.4, 20.6, 100.5, 50.2}, 77), nullptr);
    auto *c = component();
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(c->isOpaque());
    EXPECT_EQ(c->getFlags(), 77);
    ASSERT_NE(c->getPeer(), nullptr);
    EXPECT_EQ(c->getPeer()->getStyleFlags() & 1026, 1026);
    t_rect r{1, 1, 1, 1};
    jdesktopui_getrect(window, &r);
    EXPECT_EQ(juce::Rectangle<double>(r.x, r.y, r.width, r.height), juce::Rectangle<double>(10, 21, 101, 50));

    jdesktopui_setrect(window, nullptr);
    const t_rect moved{30.2, 40.7, 60.6, 20.4};
    jdesktopui_setrect(window, &moved);
    jdesktopui_setposition(window, 5.5, 6.4);
    jdesktopui_getrect(window, &r);
    EXPECT_EQ(juce::Rectangle<double>(r.x, r.y, r.width, r.height), juce::Rectangle<double>(6, 6, 61, 20));
}

TEST_F(GuiDesktopUI, NullWindowsAndRectanglesAreRefusedWithoutHarm)
{
    t_rect r{1, 2, 3, 4};
    jdesktopui_getrect(nullptr, &r);
    EXPECT_EQ(r.x + r.y + r.width + r.height, 0.0);
    EXPECT_EQ(jdesktopui_new(&owner->ob, 0, nullptr), nullptr);
    jdesktopui_getrect(nullptr, nullptr);
    jdesktopui_setvisible(nullptr, 1);
    jdesktopui_setfadetimes(nullptr, 100, 100);
    jdesktopui_redraw(nullptr);
    jdesktopui_redrawrect(nullptr, &r);
    jdesktopui_setalwaysontop(nullptr, 1);
    jdesktopui_destroy(nullptr);
    EXPECT_EQ(jdesktopui_get_jgraphics(nullptr), nullptr);
}

TEST_F(GuiDesktopUI, TheOwnerPaintsThroughTheContextAtTheFadesOpacity)
{
    make({0, 0, 40, 30});
    EXPECT_EQ(jdesktopui_get_jgraphics(window), nullptr);
    const auto full = pixel(20, 15);
    EXPECT_EQ(owner->paints, 1);
    EXPECT_NE(owner->contextDuringPaint, nullptr);
    EXPECT_EQ(jdesktopui_get_jgraphics(window), nullptr);
    EXPECT_EQ(full.getARGB(), 0xffff0000u);

    // Half way through a fade-out everything the owner draws is half transparent.
    jdesktopui_setfadetimes(window, 0, 200);
    jdesktopui_setvisible(window, 1);
    component()->setShownAt(false, 1000);
    component()->fadeTick(1100);
    ASSERT_FLOAT_EQ(component()->getOpacity(), 0.5f);
    const auto half = pixel(20, 15);
    EXPECT_NEAR(half.getAlpha(), 128, 2);
    EXPECT_EQ(half.getRed(), 255);
    component()->fadeTick(1200);
    EXPECT_FALSE(component()->isVisible());
}

TEST_F(GuiDesktopUI, WithoutPaintNothingIsDrawnAndWithoutHittestTheWholeRectangleCounts)
{
    // An owner of a class without "paint" or "hittest".
    static plixclass *bare = [] {
        plixclass *c = class_new("desktop_testowner_bare", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_register(csym_nobox, c);
        return c;
    }();
    object *plain = static_cast<object *>(object_alloc(bare));
    const t_rect r{0, 0, 40, 30};
    t_jdesktopui *w = jdesktopui_new(plain, 0, &r);
    auto *c = DesktopUIComponent::fromHandle(w);
    EXPECT_EQ(c->createComponentSnapshot(c->getLocalBounds(), true, 1.0f).getPixelAt(20, 15).getAlpha(), 0);
    EXPECT_TRUE(c->hitTest(1, 1));
    EXPECT_TRUE(c->hitTest(39, 29));
    jdesktopui_destroy(w);
    object_free(plain);

    make({0, 0, 40, 30});
    owner->rightHalfOnly = true;
    EXPECT_FALSE(component()->hitTest(5, 5));
    EXPECT_TRUE(component()->hitTest(25, 5));
}

TEST_F(GuiDesktopUI, AFadeInRunsOnTheWindowsOwnTimerAndEndsOpaque)
{
    make({0, 0, 40, 30});
    jdesktopui_setfadetimes(window, 100, 0);
    jdesktopui_setvisible(window, 1);
    EXPECT_TRUE(component()->isVisible());
    EXPECT_LT(component()->getOpacity(), 1.0f);
    // The message loop runs until the fade has ended; the fade's own timer ends it.
    EXPECT_TRUE(plix_gui_harness::waitFor([this] { return !component()->isFading(); }));
    EXPECT_EQ(component()->getOpacity(), 1.0f);
    EXPECT_TRUE(component()->isVisible());

    jdesktopui_setvisible(window, 0);
    EXPECT_FALSE(component()->isVisible()); // fade-out 0: at once
}

namespace gh = plix_gui_harness;

/* A shown window at a place on the screen, for real input; the window manager leaves such windows alone. */
DesktopUIComponent *showAt(t_jdesktopui *w)
{
    jdesktopui_setvisible(w, 1);
    auto *c = DesktopUIComponent::fromHandle(w);
    EXPECT_TRUE(gh::waitFor([c] { return c->isShowing() && c->getPeer() != nullptr; }));
    gh::settle();
    return c;
}

TEST_F(GuiDesktopUI, MouseMessagesCarryTheKernelsModifiersAndThePositionInTheWindow)
{
    std::vector<Message> wheelHeard;
    Owner *wheelOwner = owner_new(&wheelHeard, true);
    const t_rect r{300, 300, 120, 80};
    t_jdesktopui *w = jdesktopui_new(&wheelOwner->ob, 0, &r);
    auto *c = showAt(w);
    const juce::Point<int> inside = c->getScreenPosition() + juce::Point<int>(90, 40);

    gh::moveTo(inside - juce::Point<int>(200, 0));
    gh::moveTo(inside);
    gh::click(inside, 1, gh::ctrl);
    gh::buttonDown(4);
    gh::buttonUp(4);
    gh::moveTo(inside + juce::Point<int>(0, 200));

    // Moves come between the others as the library sees fit; they carry the position too.
    std::vector<std::string> kinds;
    bool movedInside = false;
    for (const auto &m : wheelHeard) {
        if (m.name != "mousemove")
            kinds.push_back(m.name);
        else
            movedInside = movedInside || (m.x == 90.0 && m.y == 40.0 && m.modifiers == 0);
    }
    EXPECT_TRUE(movedInside);
    EXPECT_EQ(kinds, (std::vector<std::string>{"mouseenter", "mousedown", "mouseup", "mousewheel", "mouseleave"}));
    for (const auto &m : wheelHeard) {
        if (m.name == "mousedown") {
            EXPECT_EQ(m.modifiers, PLIX_MOD_COMMAND | PLIX_MOD_LEFTBUTTON);
            EXPECT_EQ(m.x, 90.0);
            EXPECT_EQ(m.y, 40.0);
        }
        if (m.name == "mousewheel") {
            EXPECT_EQ(m.x, 90.0);
            EXPECT_GT(m.dy, 0.0);
        }
    }
    jdesktopui_destroy(w);
    object_free(&wheelOwner->ob);
}

TEST_F(GuiDesktopUI, AnOwnerWithoutTheWheelHearsNothingAndHittestDecidesWhatIsTheWindows)
{
    make({300, 300, 120, 80});
    owner->rightHalfOnly = true;
    auto *c = showAt(window);
    const auto origin = c->getScreenPosition();

    gh::click(origin + juce::Point<int>(90, 40));
    gh::buttonDown(4);
    gh::buttonUp(4);
    const auto onRight = names(heard);
    EXPECT_NE(std::find(onRight.begin(), onRight.end(), "mousedown"), onRight.end());
    EXPECT_EQ(std::find(onRight.begin(), onRight.end(), "mousewheel"), onRight.end());

    heard.clear();
    gh::click(origin + juce::Point<int>(20, 40));
    const auto onLeft = names(heard);
    EXPECT_EQ(std::find(onLeft.begin(), onLeft.end(), "mousedown"), onLeft.end());
}

} // namespace
} // namespace desktop_window_tests
