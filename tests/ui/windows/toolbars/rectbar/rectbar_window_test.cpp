// A rectangle bar box in a locked patcher window under openbox, driven by the real mouse and looked at on the
// screen: the rectangle under the mouse grows to the box's height and shows its caption after the caption delay,
// a click toggles its state (its owner hears the click and the change and the screen shows the new colour), and
// leaving the box brings the bar back to its normal height with the caption gone.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"
#include "ui/windows/toolbars/ToolbarCaptionContainer.h"
#include "ui/windows/toolbars/rectbar/rectbar.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/toolbars/toolbaritems_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <string>
#include <vector>

namespace rectbar_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;
namespace th = toolbaritems_helper;

class GuiRectBar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        patcherview_initclass();   // views exist only where the interface's loop runs
        pump_ = new twh::ApplicationPump(false);
    }
    static void TearDownTestSuite()
    {
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        const std::string text = R"({"patcher": {"rect": [80, 80, 420, 260], "boxes": [{"box": {"plixclass": )"
                                 R"("rectbar", "id": "obj-1", "patching_rect": [30, 30, 180, 24]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("rectbar.plixpat", text, patcher, view, frame, window));
        object_attr_setlong(view, gensym("locked"), 1);
        long count = 0;
        atom *boxes = nullptr;
        ASSERT_EQ(jpatcher_getboxes(patcher, &count, &boxes), 0);
        ASSERT_EQ(count, 1);
        bar = (t_rectbar *)atom_getobj(boxes);
        sysmem_freeptr(boxes);
        ASSERT_EQ(object_classname(bar), gensym("rectbar"));
        owner = th::rectbarowner_new((object *)bar, &heard);
        ASSERT_NE(owner, nullptr);
        // Three rectangles of 60 pixels: off, on (state 1) and in the second colour (state 2).
        addrect("one", 0, 60, 0);
        addrect("two", 60, 120, 1);
        addrect("three", 120, 180, 2);
        PatcherComponent *canvas = frame->getActivePatcherComponent();
        ASSERT_NE(canvas, nullptr);
        box = dynamic_cast<juce::Component *>(canvas->boxComponentFromBox(bar));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(gh::waitFor([this] { return box->isShowing(); }));
        // The bar on the screen: its patching rectangle in the canvas (not scrolled), painted once.
        barArea = juce::Rectangle<int>(30, 30, 180, 24) + canvas->getScreenPosition();
        ASSERT_TRUE(box->getScreenBounds().contains(barArea));
        ASSERT_TRUE(gh::waitFor([this] { return gh::grabScreen(barArea).getPixelAt(150, 2).getSaturation() > 0.3f; }))
            << "the bar never painted its rectangles";
    }
    void TearDown() override
    {
        gh::moveTo({5, 5});
        if (owner)
            object_free(owner);
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    void addrect(const char *name, double left, double right, long state)
    {
        atom av[4];
        atom_setsym(av, gensym(name));
        atom_setfloat(av + 1, left);
        atom_setfloat(av + 2, right);
        atom_setlong(av + 3, state);
        object_method_typed(bar, gensym("addrect"), 4, av, nullptr);
    }
    long value(const char *name)
    {
        long v = -1;
        object_method(bar, gensym("getvalue"), gensym(name), &v);
        return v;
    }
    juce::Image screen(const char *name)
    {
        const juce::Image image = gh::grabScreen(barArea);
        gh::saveImage(image, name);
        return image;
    }
    juce::Point<int> at(int x, int y) const { return barArea.getPosition() + juce::Point<int>(x, y); }
    ToolbarCaptionComponent *caption() const { return bar->r_caption->c_container->getCaptionComponent(); }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_rectbar *bar = nullptr;
    juce::Component *box = nullptr;
    juce::Rectangle<int> barArea;
    object *owner = nullptr;
    std::vector<std::string> heard;
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};

gh::Session *GuiRectBar::session_ = nullptr;
twh::ApplicationPump *GuiRectBar::pump_ = nullptr;

TEST_F(GuiRectBar, TheRectangleUnderTheMouseGrowsShowsItsCaptionAndAClickTogglesIt)
{
    // At rest: the rectangles are 5 pixels high, the box below them shows the patcher.
    const juce::Image rest = screen("rectbar_rest");
    const juce::Colour patcherColour = rest.getPixelAt(90, 18), onColour = rest.getPixelAt(90, 2);
    EXPECT_FALSE(th::near(patcherColour, onColour, 20)) << th::rgb(patcherColour) << " " << th::rgb(onColour);
    EXPECT_FALSE(th::near(rest.getPixelAt(150, 2), onColour, 20)) << "state 2 draws in its own colour";

    // The mouse over "two": it grows to the box's height, drawn brighter, and its caption shows after the delay.
    gh::moveTo(at(90, 2));
    ASSERT_TRUE(gh::waitFor([&] { return bar->r_mouseover == 1; }));
    juce::Colour highlighted;
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image grown = screen("rectbar_hover");
        highlighted = grown.getPixelAt(90, 18);
        return th::near(highlighted, grown.getPixelAt(90, 2), 4) && !th::near(highlighted, patcherColour, 20) &&
               th::near(grown.getPixelAt(30, 18), patcherColour, 4) && th::near(grown.getPixelAt(150, 18), patcherColour, 4);
    })) << "only the rectangle under the mouse grows";
    EXPECT_GT(highlighted.getBrightness(), onColour.getBrightness()) << "the highlight is brighter";
    ASSERT_TRUE(gh::waitFor([&] { return caption() != nullptr && caption()->isShowing(); }));
    const juce::Rectangle<int> bubble = caption()->getScreenBounds();
    EXPECT_LE(bubble.getBottom(), barArea.getY() + 1) << "the caption sits above the bar";
    EXPECT_NEAR(bubble.getCentreX(), at(90, 0).x, 2) << "centred over its rectangle";
    const juce::Image shown = gh::grabScreen(bubble);
    gh::saveImage(shown, "rectbar_caption");
    int ink = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            ink += shown.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT(ink, 20) << "the caption's text is on the screen";
    EXPECT_EQ(heard, (std::vector<std::string>{"rectbar_track"}));

    // A click toggles "two" off: the owner hears the click and the change, the caption goes, the colour changes.
    heard.clear();
    gh::click(at(90, 2));
    ASSERT_TRUE(gh::waitFor([&] { return value("two") == 0; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"rectbar_click", "rectbar_modified two"}));
    EXPECT_EQ(caption(), nullptr) << "a press takes the caption away";
    ASSERT_TRUE(gh::waitFor([&] { return !th::near(screen("rectbar_clicked").getPixelAt(90, 18), highlighted, 20); }));
    EXPECT_EQ(value("one"), 0);
    EXPECT_EQ(value("three"), 2);

    // Leaving the box: nothing is highlighted, "two" (now off) is not drawn, the others keep their height.
    heard.clear();
    gh::moveTo(at(90, 80));
    ASSERT_TRUE(gh::waitFor([&] { return bar->r_mouseover == -1; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"rectbar_track"}));
    EXPECT_EQ(caption(), nullptr);
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image left = screen("rectbar_left");
        return th::near(left.getPixelAt(90, 18), patcherColour, 4) && !th::near(left.getPixelAt(90, 2), onColour, 20) &&
               th::near(left.getPixelAt(150, 2), rest.getPixelAt(150, 2), 4);
    }));
    // A second click on it, after coming back, turns it on again.
    gh::moveTo(at(95, 3));
    ASSERT_TRUE(gh::waitFor([&] { return bar->r_mouseover == 1; }));
    gh::click(at(95, 3));
    ASSERT_TRUE(gh::waitFor([&] { return value("two") == 1; }));
}

} // namespace
} // namespace rectbar_window_tests
