// Toolbar controls off the desktop: the value every control keeps, which clicks a control ignores, the colours
// by the state of its window, the small pop-up menu's selection rules and drawing, the zoom menu's items and
// texts, and the "caption" class's single bubble.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"
#include "ui/windows/toolbars/ToolbarCaptionContainer.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/controls/BasicMenu.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"
#include "ui/windows/toolbars/controls/ToolbarViewZoomMenuComponent.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/controls/viewzoommenu.h"

#include <string>
#include <vector>

namespace toolbarcontrols_tests {
namespace {

// Exercises toolbar controls without a visible toolbar: components are built directly or through
// toolbarcontrol_make, then judged by their getters, by counters or by the pixels they draw. The
// suite shares one GUI initialiser, created before the first test and deleted after the last,
// because components, images and timers need it alive. ControlInWindow stands in for a control in
// an active or inactive window, and MenuHost gives BasicMenu a component to draw in and counts the
// choices it reports. Objects made through the kernel are freed by the tests themselves, after
// their components are gone.
class ToolbarControls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI library started as the application starts it (a standalone application).
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *ToolbarControls::gui_ = nullptr;

/* A control whose window is active or not as the test says. */
class ControlInWindow : public ToolbarControlComponent {
public:
    explicit ControlInWindow(bool active) : ToolbarControlComponent(nullptr, nullptr, nullptr), windowActive(active) {}
    // Replaces the lookup of a real window. The colour getters are expected to follow this answer.
    bool isToolbarActive() const override { return windowActive; }
    bool windowActive;
};

// Builds a press by hand at (5, 5), as one click without a drag; the five zeros are pressure,
// orientation, rotation and the two tilts. The component is both target and originator, so it must
// outlive the event.
juce::MouseEvent pressWith(juce::Component &c, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {5.0f, 5.0f}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                            {5.0f, 5.0f}, juce::Time::getCurrentTime(), 1, false);
}

TEST_F(ToolbarControls, TheValueIsClampedAndOnlyAChangeRepaints)
{
    ControlInWindow c(true);
    // The cases run on one control, so each starts from the value the last one left. Setting 200
    // stores 127, the top of the range, and setting 127 next changes nothing and must not repaint.
    struct Case {
        int set, stored;
        bool repaints;
    } cases[] = {{200, 127, true}, {127, 127, false}, {-5, 0, true}, {0, 0, false}, {64, 64, true}, {64, 64, false}};
    for (const auto &k : cases) {
        // Only the difference counts, since the control may have asked for repaints before this
        // call.
        const int before = c.getRepaintRequests();
        c.setValue(k.set);
        EXPECT_EQ(c.getValue(), k.stored) << k.set;
        EXPECT_EQ(c.getRepaintRequests() - before, k.repaints ? 1 : 0) << k.set;
    }
}

TEST_F(ToolbarControls, RightAndControlClicksAreEditClicks)
{
    // The check looks at the event, not at a toolbar control, so a plain component is enough.
    juce::Component c;
    c.setSize(20, 20);
    // Control turns a left click into an edit click, as if it were the right button; Shift does
    // not.
    struct Case {
        juce::ModifierKeys mods;
        bool edit;
    } cases[] = {
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), false},
        {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), true},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier), false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ToolbarControlComponent::checkEditClick(pressWith(c, k.mods)), k.edit) << k.mods.getRawFlags();
}

TEST_F(ToolbarControls, ColoursFollowTheWindowAndTheComponentState)
{
    const auto on = toolbar_namedcolour("toolbar_enabled_on", juce::Colour(0xff262626));
    const auto off = toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff1a1a1a));
    const auto inactive = toolbar_namedcolour("toolbar_disabled_inactive", juce::Colour(0xffa6a6a6));
    // With equal colours, the rows for inactive windows and disabled controls would pass even if
    // the state were ignored.
    ASSERT_NE(on, inactive) << "the table below needs colours that differ";
    // The on and off colours need both an active window and an enabled control; lacking either,
    // both become the inactive colour. The disabled and background colours follow the window
    // alone, so the third row still expects those of an active window.
    struct Case {
        bool active, enabled;
        juce::Colour on, off, disabled, background;
    } cases[] = {
        {true, true, on, off, toolbar_disabled(true), toolbar_background(true)},
        {false, true, inactive, inactive, toolbar_disabled(false), toolbar_background(false)},
        {true, false, inactive, inactive, toolbar_disabled(true), toolbar_background(true)},
        {false, false, inactive, inactive, toolbar_disabled(false), toolbar_background(false)},
    };
    for (const auto &k : cases) {
        ControlInWindow c(k.active);
        c.setEnabled(k.enabled);
        juce::Colour gotOn, gotOff, disabled, background;
        c.getEnabledColors(gotOn, gotOff);
        c.getDisabledColor(disabled);
        c.getBackgroundColor(background);
        EXPECT_EQ(gotOn, k.on) << k.active << k.enabled;
        EXPECT_EQ(gotOff, k.off) << k.active << k.enabled;
        EXPECT_EQ(disabled, k.disabled) << k.active << k.enabled;
        EXPECT_EQ(background, k.background) << k.active << k.enabled;
    }
}

/* A BasicMenu hosted by a plain component, counting its choices. */
class MenuHost : public juce::Component, public BasicMenu {
public:
    MenuHost()
    {
        // BasicMenu is a mix-in and not a component itself, so it has to be told which component
        // it belongs to.
        host = this;
        // The arrow test below relies on this margin for the place of the tip.
        textMargin = 8;
        setSize(80, 24);
    }
    void itemSelected() override { ++selections; }
    void paint(juce::Graphics &g) override { paintMenu(g, juce::Colours::black); }
    int selections = 0;
};

TEST_F(ToolbarControls, BasicMenuSelectsByExactValueAndFallsBackToText)
{
    // With nothing selected the value is 0.0, the same as an item of value 0 would give, so the
    // index of -1 is the sure sign.
    MenuHost m;
    EXPECT_EQ(m.getSelectedIndex(), -1);
    EXPECT_EQ(m.getSelectedValue(), 0.0) << "nothing selected";
    m.addMenuItem("one", 1.0);
    m.addMenuItem("half", 0.5);
    // A second item of value 0.5, to show that a search by value stops at the first match, index
    // 1.
    m.addMenuItem("another half", 0.5);
    EXPECT_TRUE(m.setSelectedItemByValue(0.5));
    EXPECT_EQ(m.getSelectedIndex(), 1) << "the first item of that value";
    EXPECT_FALSE(m.setSelectedItemByValue(0.25));
    EXPECT_EQ(m.getSelectedIndex(), 1) << "no match keeps the selection";
    // With no item of value 0.25 the selection is dropped and the given text is shown instead.
    // This differs from setSelectedItemByValue, which keeps the old selection when nothing
    // matches.
    m.setSelectedItemByValueWithText(0.25, "quarter");
    EXPECT_EQ(m.getSelectedIndex(), -1);
    EXPECT_EQ(m.getShownText(), "quarter");
    EXPECT_EQ(m.getSelectedValue(), 0.0);
    // Here an item matches, so its own text wins and the one passed in is ignored.
    m.setSelectedItemByValueWithText(1.0, "unused");
    EXPECT_EQ(m.getShownText(), "one");
    // A choice selects its item and tells the host; ids outside the items choose nothing.
    for (long id : {0L, 4L, -1L})
        m.menuItemChosen(id);
    // This covers the earlier calls too: selecting by value from code never tells the host, only a
    // choice from the menu does.
    EXPECT_EQ(m.selections, 0);
    // Ids count from 1 and indices from 0, so id 2 is index 1. With three items, 4 is the first id
    // past the end, and 0 is what a JUCE pop-up reports when it is dismissed.
    m.menuItemChosen(2);
    EXPECT_EQ(m.getSelectedIndex(), 1);
    EXPECT_EQ(m.getSelectedValue(), 0.5);
    EXPECT_EQ(m.selections, 1);
    m.clearMenu();
    EXPECT_TRUE(m.getItems().empty());
    EXPECT_EQ(m.getSelectedIndex(), -1);
}

TEST_F(ToolbarControls, AMenuWithNoTextDrawsOnlyItsArrowRightOfTheMargin)
{
    MenuHost m;
    // The image starts fully transparent, so any alpha above zero is something the menu drew.
    juce::Image image(juce::Image::ARGB, m.getWidth(), m.getHeight(), true);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g(image);
        m.paintEntireComponent(g, false);
    }
    juce::PNGImageFormat png;
    // The picture is only for looking at; no check depends on its being written.
    juce::File shot = juce::File::getCurrentWorkingDirectory().getChildFile("basicmenu_arrow_only.png");
    if (auto out = shot.createOutputStream())
        png.writeImageToStream(image, *out);
    // The arrow is placed after the text, and the text is 0 wide here, so the tip lies at 8 + 0 +
    // 8 = 16.
    const auto tip = m.arrowTip(0.0f, m.getWidth(), m.getHeight());
    EXPECT_FLOAT_EQ(tip.x, 8.0f + 8.0f) << "text margin + no text + 8";
    // Inside the triangle, a pixel below its base's middle is drawn; the text's place and the rest are empty.
    const int ax = (int)tip.x, ay = (int)(tip.y - 2.5f);
    EXPECT_GT(image.getPixelAt(ax, ay).getAlpha(), 128) << ax << "," << ay;
    int drawnElsewhere = 0;
    // Every pixel more than 4 away from the sample point, across or down, must be empty. With the
    // tip at x = 16, nothing may be drawn left of 12 or right of 20, wherever it is in height.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0 && (std::abs(x - ax) > 4 || std::abs(y - ay) > 4))
                ++drawnElsewhere;
    EXPECT_EQ(drawnElsewhere, 0);
}

TEST_F(ToolbarControls, TheZoomMenuListsTheStepsAndShowsAnyZoom)
{
    ToolbarViewZoomMenuComponent z(nullptr, nullptr, nullptr);
    std::vector<std::string> texts;
    std::vector<double> values;
    for (const auto &i : z.getItems()) {
        texts.push_back(i.text);
        values.push_back(i.value);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%"}));
    EXPECT_EQ(values, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0}));
    EXPECT_EQ(z.getShownText(), "100%") << "made at 100%";
    // Text and selection are separate: a zoom that is no step still shows its percentage, rounded
    // to a whole number, with index -1. So 0.333 shows 33% and 1.257 shows 126%, while 2.0 is the
    // seventh step, index 6.
    struct Case {
        double zoom;
        const char *text;
        int selected;
    } cases[] = {{1.1, "110%", -1}, {0.5, "50%", 1}, {2.0, "200%", 6}, {0.333, "33%", -1}, {1.257, "126%", -1},
                 {4.0, "400%", 8}, {0.25, "25%", 0}};
    for (const auto &k : cases) {
        z.setZoomFactor(k.zoom);
        EXPECT_EQ(z.getShownText(), k.text) << k.zoom;
        EXPECT_EQ(z.getSelectedIndex(), k.selected) << k.zoom;
    }
}

TEST_F(ToolbarControls, ControlClassesAreMadeOnlyWhenBuilt)
{
    // The class has to be registered before toolbarcontrol_make can find it by name.
    viewzoommenu_initclass();
    ASSERT_NE(class_findbyname(csym_nobox, gensym("viewzoommenu")), nullptr);
    // Without an item the zoom menu observes no view and shows 100%.
    object *made = nullptr;
    std::unique_ptr<juce::Component> c(toolbarcontrol_make(nullptr, gensym("viewzoommenu"), nullptr, &made));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(made, nullptr);
    auto *zoom = dynamic_cast<ToolbarViewZoomMenuComponent *>(c.get());
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->getShownText(), "100%");
    // The component's owner is the very object handed back in made, which ties the two results
    // together.
    EXPECT_EQ(zoom->getOwner(), made);
    // The component is deleted first, as its owner must still exist while it goes.
    c.reset();
    object_free(made);
    // A class nobody made leaves the item without component or object.
    made = (object *)1;
    EXPECT_EQ(toolbarcontrol_make(nullptr, gensym("toolbarnosuchcontrol"), nullptr, &made), nullptr);
    EXPECT_EQ(made, nullptr);
}

TEST_F(ToolbarControls, TwoShowsLeaveOneBubbleWithTheSecondText)
{
    t_caption *x = caption_new();
    ASSERT_NE(x, nullptr);
    caption_hide(x);  // none shown: nothing happens
    EXPECT_EQ(x->c_container->getCaptionComponent(), nullptr);
    // Position and size, so the bottom edge is at 300 + 20 = 320, the limit used for the bubble
    // below.
    const t_rect target{300, 300, 40, 20};
    // Sent as a message, as boxes send it.
    object_method(x, csym_show, nullptr, &target, "Set to Default Value", nullptr, nullptr, (t_atom_long)0,
                  (t_atom_long)1);
    ToolbarCaptionComponent *first = x->c_container->getCaptionComponent();
    ASSERT_NE(first, nullptr);
    // A SafePointer turns null when its component is deleted. It is the way to tell that the first
    // bubble is gone, as the raw pointer would dangle after the second show.
    juce::Component::SafePointer<juce::Component> firstAlive;
    firstAlive = first;
    caption_show(x, nullptr, &target, "Second", nullptr, nullptr, 1, 0);
    ToolbarCaptionComponent *second = x->c_container->getCaptionComponent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(firstAlive.getComponent(), nullptr) << "the first bubble was deleted";
    EXPECT_EQ(second->getText(), "Second");
    EXPECT_FALSE(second->isVisible()) << "shown only after its delay";
    // Milliseconds. The test doesn't run the message loop in between, so the timer can't fire and
    // the bubble is still hidden.
    EXPECT_EQ(second->getTimerInterval(), 500);
    EXPECT_GE(second->getY(), 320) << "position 1: below the target";
    // Hiding removes a bubble that is still waiting for its delay, not only one already on screen.
    object_method(x, csym_hide);
    EXPECT_EQ(x->c_container->getCaptionComponent(), nullptr);
    object_free(x);
}

} // namespace
} // namespace toolbarcontrols_tests
