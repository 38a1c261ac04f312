// The canvas's view aids off the desktop: the view offset puts the asked canvas point at the viewport's
// top-left even where no box reaches (the extent takes the view's new minimum span first); revealing scrolls
// only a viewport that shows both scroll bars; a tint through the canvas is answered only when kept; the
// background follows the lock; a box's mapping is asked of the parameters with its patcher, box and kind.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/TingeComponent.h"

#include <cmath>
#include <memory>

namespace ViewAids_tests {
namespace {

// Drives a canvas view through its scrolling, tint, parameter-mapping and colour calls, and checks
// the result through the canvas, its host interface and the overlays. Tests first put boxes into
// the patcher and then call show, which builds the view on it. Two pieces of process-wide state
// are touched, the box fade time and the table of parameter functions, and TearDown puts both
// back.
class ViewAids : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // The view goes first because it was built on the patcher freed on the next line.
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
        // A test may have installed a function that reads s_asked, which is null outside that
        // test, so the defaults have to return before another one runs.
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
    }
    // Kept out of SetUp so that a test can fill the patcher first and choose the scroll bars. A
    // further call replaces the view.
    void show(bool scrollBars)
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        auto &c = view->getCanvas();
        c.getViewport()->setScrollBarsShown(scrollBars, scrollBars);
        c.setSize(400, 300);
        c.initBoundsAndVisibility();
        view->setLocked(false);
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    PatcherCanvasHost &host() { return *view; }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *ViewAids::gui_ = nullptr;

TEST_F(ViewAids, TheOffsetPutsTheNegatedPointAtTheTopLeftWhereverItLies)
{
    mousetestbox_new(patcher, 50, 50, 40, 20);
    show(true);
    struct Case {
        double x, y;
    };
    // Above and left of every box, far below and right of them, and back at the origin.
    for (const Case &c : {Case{100, 50}, Case{-900, -700}, Case{0, 0}}) {
        SCOPED_TRACE(juce::String(c.x) + "," + juce::String(c.y));
        // The offset is the negated top-left point: (-900, -700) shows canvas point (900, 700)
        // there, well past the only box, which ends at (90, 70). For the origin -c.x is negative
        // zero, which still compares equal to 0.
        canvas().updateOffset(c.x, c.y);
        EXPECT_EQ(canvas().getVisibleCanvasRect().getPosition(), juce::Point<double>(-c.x, -c.y));
        const juce::var span = host().getViewAttribute("minimumviewspan");
        ASSERT_TRUE(span.isArray());
        ASSERT_EQ(span.size(), 4);
        // The span is left, top, width and height; the last two stay at the size given in show,
        // whatever the offset.
        EXPECT_EQ((double)span[0], -c.x);
        EXPECT_EQ((double)span[1], -c.y);
        EXPECT_EQ((double)span[2], 400);
        EXPECT_EQ((double)span[3], 300);
    }
    canvas().updateOffset(std::nan(""), 0);   // refused: nothing moves
    EXPECT_EQ(canvas().getVisibleCanvasRect().getPosition(), juce::Point<double>(0, 0));
}

TEST_F(ViewAids, RevealingScrollsOnlyAViewportShowingBothScrollBars)
{
    mousetestbox_new(patcher, 50, 50, 40, 20);
    // This box lies far outside the 400 by 300 view, so the rectangle is out of sight until
    // something scrolls to it.
    mousetestbox_new(patcher, 1500, 1200, 40, 20);
    for (bool bars : {false, true}) {
        SCOPED_TRACE(bars);
        show(bars);
        const juce::Rectangle<double> far(1500, 1200, 40, 20);
        canvas().reveal(far, false, false);
        EXPECT_FALSE(canvas().getVisibleCanvasRect().contains(far)) << "not asked to reveal";
        canvas().reveal(far, true, false);
        // One check for both rounds: with scroll bars the rectangle must have come into view,
        // without them it must not.
        EXPECT_EQ(canvas().getVisibleCanvasRect().contains(far), bars);
        // A tint reveals the same way and is answered only when kept.
        TingeComponent *kept = canvas().tinge({60, 60, 10, 10}, true, false, false, true);
        ASSERT_NE(kept, nullptr);
        // A tint that is not kept goes by itself, so the caller gets no pointer that could dangle.
        // It is not counted as held either, hence the 1 below.
        EXPECT_EQ(canvas().tinge({60, 60, 10, 10}, false, false, false, false), nullptr);
        ASSERT_NE(host().getCanvasOverlays(), nullptr);
        EXPECT_EQ(host().getCanvasOverlays()->getNumHeldTinges(), 1);
        canvas().fadeTingeAndDelete(kept, -1);
        EXPECT_EQ(host().getCanvasOverlays()->getNumHeldTinges(), 0);
        view.reset();
    }
}

struct Asked {
    object *patcher = nullptr, *box = nullptr;
    symbol *kind = nullptr;
    int calls = 0;
};
// The replaced entry is a plain function pointer and carries no context, so the record is reached
// through this global. It must be set before mappedUnderMidi can be called.
Asked *s_asked = nullptr;
long mappedUnderMidi(object *p, object *b, symbol *kind)
{
    s_asked->patcher = p, s_asked->box = b, s_asked->kind = kind, s_asked->calls++;
    // gensym returns the same pointer for the same name, so comparing pointers compares names.
    return kind == gensym("midi");
}

TEST_F(ViewAids, ABoxsMappingIsAskedOfTheParametersAndTheBackgroundFollowsTheLock)
{
    t_jbox *b = &mousetestbox_new(patcher, 50, 50, 40, 20)->b;
    show(false);
    BoxComponent *bc = view->getNotices().componentOf(b);
    ASSERT_NE(bc, nullptr);
    EXPECT_FALSE(canvas().isBoxMapped(bc, gensym("midi"))) << "no parameters yet: nothing is mapped";
    Asked asked;
    s_asked = &asked;
    g_canvas_parameterseams.parameter_map_ismapped = mappedUnderMidi;
    EXPECT_FALSE(canvas().isBoxMapped(nullptr, gensym("midi")));
    EXPECT_EQ(asked.calls, 0) << "no box, no question";
    EXPECT_TRUE(canvas().isBoxMapped(bc, gensym("midi")));
    EXPECT_EQ(asked.patcher, (object *)patcher);
    EXPECT_EQ(asked.box, (object *)b);
    // The function is still asked here but answers 0 for this kind, so the result follows its
    // answer and not merely its presence.
    EXPECT_FALSE(canvas().isBoxMapped(bc, gensym("key")));
    // mappedUnderMidi stays installed until TearDown and would now dereference null, so no mapping
    // may be asked for after this line.
    s_asked = nullptr;

    for (bool locked : {false, true}) {
        view->setLocked(locked);
        EXPECT_EQ(canvas().getCurrentBackgroundColour(), host().getBackgroundColour(locked)) << locked;
    }
    EXPECT_EQ(PatcherComponent::getAssistanceBackgroundColor(), PatcherComponent::s_assistanceBackground);
    EXPECT_EQ(PatcherComponent::getAssistanceTextColor(), PatcherComponent::s_assistanceText);
}

} // namespace
} // namespace ViewAids_tests
