// The pure parts of mouse handling, by tables: the open-rectangle edges, the automatic scroll step, the
// rubber band, the pointer record's layout, the kernel modifier word, which pointers reach an object, the
// pressed-pointer set's user gesture, and the cursor hider's thresholds.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/patcher_editing.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/mouse/CanvasMouseGeometry.h"
#include "ui/patcherview/mouse/MouseHider.h"

#include <cstddef>

namespace MouseGeometry_tests {
namespace {

TEST(CanvasMouseGeometry, OpenRectEdgesAreTakenWithinTwoUnits)
{
    struct Case {
        OpenRectEdges e;
        double x, y;
        bool width, height;
    } cases[] = {
        {{true, true, 300, 200}, 300, 100, true, false},    // on the right edge
        {{true, true, 300, 200}, 302, 100, true, false},    // two units out still counts
        {{true, true, 300, 200}, 303, 100, false, false},   // three do not
        {{true, true, 300, 200}, 150, 198, false, true},    // bottom edge
        {{true, true, 300, 200}, 301, 201, true, true},     // the corner takes both
        {{true, true, 300, 200}, 300, 203, false, false},   // below the bottom end of the right edge
        {{false, true, 300, 200}, 300, 100, false, false},  // the owner forbids width
        {{true, false, 300, 200}, 150, 200, false, false},  // and height
        {{true, true, 300, 0}, 300, 5000, true, false},     // no height: the right edge runs all the way
        {{true, true, 0, 200}, 0, 100, false, false},       // no width: no right edge
    };
    for (const auto &c : cases) {
        bool w = !c.width, h = !c.height;
        openRectEdgesAt(c.e, c.x, c.y, w, h);
        EXPECT_EQ(w, c.width) << c.x << "," << c.y;
        EXPECT_EQ(h, c.height) << c.x << "," << c.y;
    }
}

TEST(CanvasMouseGeometry, AutoScrollStepsAFifthOfTheOvershootAndAtMost100PastTheFarEdge)
{
    struct Case {
        int p, visible, step;
    } cases[] = {
        {200, 400, 0}, {0, 400, 0}, {400, 400, 0},   // inside and on the edges
        {410, 400, 2}, {404, 400, 0},                // towards 0
        {904, 400, 100},                             // 504 past: still a fifth
        {905, 400, 100}, {1000, 400, 100},           // 600 past the right edge: 100
        {-600, 400, -120},                           // 600 past the left edge: no limit
        {-3, 400, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(autoScrollStep(c.p, c.visible), c.step) << c.p;
}

TEST(CanvasMouseGeometry, RubberBandIncludesBothCorners)
{
    EXPECT_EQ(rubberBandRect({10, 10}, {10, 10}), juce::Rectangle<int>(10, 10, 1, 1));
    EXPECT_EQ(rubberBandRect({30, 40}, {10, 15}), juce::Rectangle<int>(10, 15, 21, 26));
    EXPECT_EQ(rubberBandRect({10, 40}, {30, 15}), juce::Rectangle<int>(10, 15, 21, 26));
}

TEST(BoxPointerRecord, FieldsSitAtTheOffsetsObjectsRead)
{
    struct Case {
        size_t offset, expected;
    } cases[] = {
        {offsetof(t_pointer_record, kind), 0},         {offsetof(t_pointer_record, index), 8},
        {offsetof(t_pointer_record, x), 16},           {offsetof(t_pointer_record, y), 24},
        {offsetof(t_pointer_record, modifiers), 32},   {offsetof(t_pointer_record, pressure), 40},
        {offsetof(t_pointer_record, orientation), 48}, {offsetof(t_pointer_record, rotation), 56},
        {offsetof(t_pointer_record, tiltx), 64},       {offsetof(t_pointer_record, tilty), 72},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.offset, c.expected);
}

TEST(BoxPointerRecord, KernelModifiersFollowTheLinuxKeys)
{
    using M = juce::ModifierKeys;
    struct Case {
        int mods;
        long word;
    } cases[] = {
        {0, 0},
        {M::ctrlModifier, kmod_command},   // Ctrl is the command key, never control
        {M::shiftModifier, kmod_shift},
        {M::altModifier, kmod_option},
        {M::leftButtonModifier, kmod_leftbutton},
        {M::rightButtonModifier, kmod_rightbutton | kmod_contextual},   // the right button is the popup click
        {M::middleButtonModifier, kmod_middlebutton},
        {M::ctrlModifier | M::leftButtonModifier, kmod_command | kmod_leftbutton},   // Ctrl-click is no popup
    };
    for (const auto &c : cases)
        EXPECT_EQ(kernel_modifiers(M(c.mods)), c.word) << c.mods;
}

TEST(BoxPointerSet, OnlyThePressedPointerReachesAOnePointerObject)
{
    BoxPointerSet none, first;
    first.record({0, 0});
    const BoxPointerSet::Pointer p0{0, 0}, p1{1, 1};
    struct Case {
        const BoxPointerSet *pressed;
        BoxPointerSet::Pointer p;
        bool multitouch, dragOrUp, sends;
    } cases[] = {
        {&none, p0, false, false, true},    // a move with nothing pressed
        {&none, p0, false, true, false},    // a release that never pressed here
        {&first, p0, false, true, true},    // the pressing pointer's drag
        {&first, p1, false, false, false},  // a second finger, even its press
        {&first, p1, false, true, false},
        {&first, p1, true, true, true},     // a multitouch object sees every pointer
        {&none, p1, true, true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(box_pointer_may_send(*c.pressed, c.p, c.multitouch, c.dragOrUp), c.sends)
            << c.p.second << " " << c.multitouch << " " << c.dragOrUp;
    first.release({0, 0});
}

TEST(BoxPointerSet, TheFirstPressOpensAGestureAndTheLastReleaseEndsOnlyItsOwn)
{
    ASSERT_EQ(usergesture_get(), nullptr);
    {
        BoxPointerSet s;
        s.record({0, 0});
        t_usergesture *g = usergesture_get();
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(s.gestureOpenedHere());
        s.record({0, 1});
        s.record({0, 0});   // twice: kept once
        s.release({0, 0});
        EXPECT_EQ(usergesture_get(), g);   // one pointer still down
        s.release({0, 1});
        EXPECT_EQ(usergesture_get(), nullptr);
    }
    // A gesture opened by someone else is neither taken over nor ended.
    t_usergesture *other = usergesture_begin(0);
    {
        BoxPointerSet s;
        s.record({0, 0});
        EXPECT_FALSE(s.gestureOpenedHere());
        s.release({0, 0});
        EXPECT_EQ(usergesture_get(), other);
    }
    usergesture_end();
    // A set deleted while pressed ends its gesture.
    {
        BoxPointerSet s;
        s.record({0, 0});
    }
    EXPECT_EQ(usergesture_get(), nullptr);
}

class MouseHiderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        hider = MouseHider::getInstance();
        hider->pointerPosition = [this] { return pointer; };
        hider->setCursorVisible = [this](bool v) { visible = v; };
    }
    void TearDown() override
    {
        hider->showCursor();
        // The hider outlives the fixture: it must not call back into it.
        hider->pointerPosition = [] { return juce::Point<float>(); };
        hider->setCursorVisible = [](bool) {};
    }
    juce::MouseEvent anyEvent()
    {
        auto s = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(s, {}, {}, 0, 0, 0, 0, 0, &dummy, &dummy, now, {}, now, 1, false);
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
    MouseHider *hider = nullptr;
    juce::Point<float> pointer{100, 100};
    bool visible = true;
    juce::Component dummy;
};
juce::ScopedJuceInitialiser_GUI *MouseHiderTest::gui_ = nullptr;

TEST_F(MouseHiderTest, AMoveOfThreePixelsKeepsItHiddenFourShowIt)
{
    hider->hideUntilMouseMoves();
    EXPECT_TRUE(hider->isHidden());
    EXPECT_FALSE(visible);
    pointer = {103, 100};
    hider->mouseMove(anyEvent());
    EXPECT_TRUE(hider->isHidden());
    pointer = {100, 97};
    hider->mouseMove(anyEvent());
    EXPECT_TRUE(hider->isHidden());
    pointer = {104, 100};
    hider->mouseMove(anyEvent());
    EXPECT_FALSE(hider->isHidden());
    EXPECT_TRUE(visible);
}

TEST_F(MouseHiderTest, APressOrADragShowsItAtOnce)
{
    for (int kind = 0; kind < 2; ++kind) {
        hider->hideUntilMouseMoves();
        ASSERT_FALSE(visible);
        if (kind == 0)
            hider->mouseDown(anyEvent());
        else
            hider->mouseDrag(anyEvent());
        EXPECT_FALSE(hider->isHidden()) << kind;
        EXPECT_TRUE(visible) << kind;
    }
}

} // namespace
} // namespace MouseGeometry_tests
