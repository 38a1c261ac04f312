// Sizing with real input: a width-only text box dragged by its handle while Shift goes down, up and down
// again through the X server. Shift makes the height and the font follow the width; letting it go mid-drag
// brings the starting font size back; the whole drag is one undo step.
#include "canvaswindow_helper.h"

#include "patcher/patcher_editing.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"
#include "ui/patcherview/mouse/movefixture_helper.h"

namespace MoveSizeGui_tests {
namespace {

namespace gh = plix_gui_harness;

// One harness session serves the whole suite, while CanvasWindowTest gives each test its own
// patcher and window. The test runs a single gesture from press to release in four moves, letting
// the canvas settle before it reads the model, and then steps back and forward through the undo
// history. Every move is measured from the same starting point, so the offsets replace each other
// instead of adding up: the width is 60 plus the latest offset.
class GuiMoveSize : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    static gh::Session *session_;
};
gh::Session *GuiMoveSize::session_ = nullptr;

TEST_F(GuiMoveSize, ShiftHeldPartOfAHandleDragScalesTheFontOnlyWhileItIsHeld)
{
    t_jbox *b = movetesttext_new(patcher, 100, 100, 60, 30);
    ASSERT_NE(b, nullptr);
    show();
    const double font = jbox_get_fontsize(b);
    ASSERT_GT(font, 0);
    select({b});
    BoxSizingComponent *handle = nullptr;
    for (BoxSizingComponent *h : canvas().getBoxSizingComponents(dynamic_cast<BoxComponent *>(
             canvas().boxComponentFromBox(b))))
        if (h->getPositionMode() == SizingMode::bottomRight)
            handle = h;
    ASSERT_NE(handle, nullptr);
    // The handle was picked by where it sits; this checks what it sizes, because the width and
    // height expected below depend on it.
    ASSERT_EQ(handle->getSizingMode(), SizingMode::right) << "a width-only box's corner sizes its width";
    const auto from = gh::centreOf(*handle);

    gh::moveTo(from);
    gh::buttonDown(1);
    gh::moveTo(from + juce::Point<int>(20, 0));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(b).width, 80);
    EXPECT_EQ(rectOf(b).height, 30) << "without Shift only the width changes";
    EXPECT_EQ(jbox_get_fontsize(b), font);

    gh::holdModifiers(gh::shift, true);
    gh::moveTo(from + juce::Point<int>(60, 0));
    ASSERT_TRUE(gh::settle());
    const t_rect scaled = rectOf(b);
    EXPECT_EQ(scaled.width, 120);
    EXPECT_GT(scaled.height, 30) << "with Shift the height follows";
    // The box starts at y 100 with height 30, so its middle is at 115 and has to stay there while
    // the height grows.
    EXPECT_NEAR(scaled.y + scaled.height / 2, 115, 1) << "evenly above and below";
    // The font grows in the ratio of the heights: a height of 45 would give one and a half times
    // the starting font.
    EXPECT_NEAR(jbox_get_fontsize(b), font * scaled.height / 30, 0.01);

    gh::holdModifiers(gh::shift, false);
    gh::moveTo(from + juce::Point<int>(50, 0));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(b).width, 110);
    EXPECT_EQ(rectOf(b).height, 30);
    EXPECT_EQ(jbox_get_fontsize(b), font) << "letting Shift go brings the starting font back";

    // Shift goes down again before the last move and comes up only after the button, so the drag
    // ends while the font is scaled.
    gh::holdModifiers(gh::shift, true);
    gh::moveTo(from + juce::Point<int>(30, 0));
    gh::buttonUp(1);
    gh::holdModifiers(gh::shift, false);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(b).width, 90);
    const double ended = jbox_get_fontsize(b);
    EXPECT_GT(ended, font);
    EXPECT_FALSE(canvas().isGestureInProgress());

    // A single undo has to bring back the width, the height and the font together.
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(rectOf(b).width, 60);
    EXPECT_EQ(rectOf(b).height, 30);
    EXPECT_EQ(jbox_get_fontsize(b), font);
    EXPECT_FALSE(jpatchercontroller_canundo(controller())) << "the drag is one step";
    ASSERT_EQ(jpatchercontroller_redo(controller()), 0);
    EXPECT_EQ(jbox_get_fontsize(b), ended);
}

} // namespace
} // namespace MoveSizeGui_tests
