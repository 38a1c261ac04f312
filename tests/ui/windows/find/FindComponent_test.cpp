// The find bar off the desktop: the search field's width for the room the buttons leave, the places of the
// bar's children (Prev keeps its place when Select All is hidden; the second result label ends left of
// Done, never over it), result texts that lay the bar out again, enablement of the three buttons together,
// and the flags the bar keeps for its master.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/find/CloseButton.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/FindComponent.h"

namespace findcomponent_tests {
namespace {

using R = juce::Rectangle<int>;

// The bar is tested at two levels: the static formulas with plain numbers, and real bars that are
// sized and then asked for their children's bounds. The bars are locals of the tests, so they are
// gone before the shared JUCE initialiser is deleted at the end of the suite.
class FindBar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Setting a factory makes JUCE treat the test program as a standalone application;
        // returning null from it keeps any application object from being created.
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
juce::ScopedJuceInitialiser_GUI *FindBar::gui_ = nullptr;

TEST_F(FindBar, TheFieldTakesAThirdOfTheRoomBetweenItsBounds)
{
    struct Case {
        int room, width;
    };
    // The width is a third of the room, held between 100 and 250: 640 / 3 gives 213, 753 / 3 = 251
    // is cut to 250, and 299 / 3 = 99 is raised to 100. Negative room, when the buttons need more
    // than the bar has, also gives 100.
    const Case cases[] = {{1000, 250}, {753, 250}, {752, 250}, {640, 213}, {300, 100}, {299, 100}, {-50, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(FindComponent::fieldWidthFor(c.room), c.width);
    }
}

TEST_F(FindBar, TheLayoutPlacesEachChild)
{
    // Select All 40, Prev 30, Next 37 and Done 13: 120 in all.
    const FindComponent::TextWidths widths{40, 30, 37, 50, 20};
    struct Case {
        int w;
        R field, selectAll, prev, next, done, result1, result2;
    };
    // Children run from the left with gaps of 5: the field ends at 5 + 213 = 218, Select All
    // starts at 223 and Prev at 223 + 40 + 5 = 268. Done starts 18 before the right edge. The
    // labels are placed from the right: a text of 20 makes a label of 46, ending 5 before Done,
    // 782 - 5 - 46 = 731, and the first label ends where the second starts.
    const Case cases[] = {
        // 800 - 120 - 40 = 640: a field of 213.
        {800, R(5, 3, 213, 20), R(223, 3, 40, 20), R(268, 3, 30, 20), R(303, 3, 37, 20), R(782, 6, 13, 13),
         R(655, 2, 76, 20), R(731, 2, 46, 20)},
        {1200, R(5, 3, 250, 20), R(260, 3, 40, 20), R(305, 3, 30, 20), R(340, 3, 37, 20), R(1182, 6, 13, 13),
         R(1055, 2, 76, 20), R(1131, 2, 46, 20)},
        {300, R(5, 3, 100, 20), R(110, 3, 40, 20), R(155, 3, 30, 20), R(190, 3, 37, 20), R(282, 6, 13, 13),
         R(155, 2, 76, 20), R(231, 2, 46, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        const auto l = FindComponent::layoutFor(c.w, FindComponent::kHeight, widths);
        EXPECT_EQ(l.field, c.field);
        EXPECT_EQ(l.selectAll, c.selectAll);
        EXPECT_EQ(l.prev, c.prev);
        EXPECT_EQ(l.next, c.next);
        EXPECT_EQ(l.done, c.done);
        EXPECT_EQ(l.result1, c.result1);
        EXPECT_EQ(l.result2, c.result2);
        // In the 300 wide bar the first label starts at 155, on top of Prev. Overlap with the
        // buttons is therefore allowed, and Done is the one that must stay clear of the labels.
        EXPECT_FALSE(l.result2.intersects(l.done)) << "Done stays clickable";
        EXPECT_EQ(l.result1.getRight(), l.result2.getX());
    }
}

TEST_F(FindBar, HidingSelectAllLeavesItsGapAndTheButtonOutOfTheBar)
{
    // Both starting states are tried, since a bar built without Select All has to reserve the same
    // gap as one that loses it later.
    for (bool shownAtFirst : {true, false}) {
        SCOPED_TRACE(shownAtFirst ? "shown at first" : "hidden at first");
        FindComponent bar(shownAtFirst);
        bar.setSize(800, FindComponent::kHeight);
        // Hidden here means taken out of the bar's children, not just made invisible, so the
        // parent is what gets checked.
        EXPECT_EQ(bar.getSelectAllButton().getParentComponent() == &bar, shownAtFirst);
        const R prev = bar.getPrevButton().getBounds(), next = bar.getNextButton().getBounds();
        bar.setSelectAllVisible(!shownAtFirst);
        EXPECT_EQ(bar.getSelectAllButton().getParentComponent() == &bar, !shownAtFirst);
        EXPECT_EQ(bar.isSelectAllShown(), !shownAtFirst);
        // Setting the size a component already has causes no resize. Going to 801 and back forces
        // two fresh layouts at the end of which the bounds can be compared.
        bar.setSize(801, FindComponent::kHeight);
        bar.setSize(800, FindComponent::kHeight);
        EXPECT_EQ(bar.getPrevButton().getBounds(), prev);
        EXPECT_EQ(bar.getNextButton().getBounds(), next);
        // The distance between the field and Prev still exceeds the width of Select All, whether
        // or not the button is in the bar.
        EXPECT_GT(prev.getX(), bar.getSearchField().getRight() + bar.getSelectAllButton().getWidth());
    }
}

TEST_F(FindBar, AResultTextLaysTheBarOutAgain)
{
    FindComponent bar(true);
    bar.setSize(900, FindComponent::kHeight);
    const int emptyWidth = bar.getResult1Label().getWidth();
    EXPECT_EQ(emptyWidth, 20 + 6) << "an empty label is its height and 6 wide";
    // No size is set after the texts, so the new label widths below can come only from the text
    // setters running the layout themselves.
    bar.setFindResult1Text("12 matches");
    bar.setFindResult2Text("(3 subpatchers have matches)");
    auto &l1 = bar.getResult1Label();
    auto &l2 = bar.getResult2Label();
    EXPECT_EQ(l1.getText(), "12 matches");
    EXPECT_EQ(l1.getWidth(), l1.getFont().getStringWidth("12 matches") + 26);
    // The width is measured with the label's own font. The expected value is built from that font
    // too, and so holds on machines with different fonts installed.
    EXPECT_EQ(l2.getWidth(), l2.getFont().getStringWidth("(3 subpatchers have matches)") + 26);
    EXPECT_TRUE(l2.getFont().isUnderlined());
    EXPECT_FALSE(l1.getFont().isUnderlined());
    EXPECT_EQ(l1.getRight(), l2.getX());
    EXPECT_LT(l2.getRight(), bar.getDoneButton().getX());
    // Done depends on the bar's width alone: 900 - 18 = 882, however long the result texts are.
    EXPECT_EQ(bar.getDoneButton().getBounds(), R(900 - 18, 6, 13, 13));
}

TEST_F(FindBar, InANarrowBarTheButtonsAndTheFieldStayAboveTheResultLabels)
{
    FindComponent bar(true);
    // getComponentAt finds nothing in an invisible component, so without this the lookups below
    // would return null.
    bar.setVisible(true);
    bar.setSize(420, FindComponent::kHeight);
    bar.setFindResult1Text("1234 matches");
    bar.setFindResult2Text("(12 subpatchers have matches)");
    // Taking Select All out and putting it back makes it a child anew, after the labels. It has to
    // come back above them in the stacking order.
    bar.setSelectAllVisible(false);
    bar.setSelectAllVisible(true);
    // Label widths depend on the font. If no label reached over Next, the lookups below would
    // succeed whatever the stacking order, so the overlap is required first.
    ASSERT_TRUE(bar.getResult1Label().getBounds().intersects(bar.getNextButton().getBounds()) ||
                bar.getResult2Label().getBounds().intersects(bar.getNextButton().getBounds()))
        << "the case needs labels reaching over the buttons";
    for (juce::Component *c : std::initializer_list<juce::Component *>{
             &bar.getSelectAllButton(), &bar.getPrevButton(), &bar.getNextButton(), &bar.getDoneButton()}) {
        SCOPED_TRACE(c->getName() + " " + c->getBounds().toString());
        // getComponentAt returns the frontmost component at a point, so a label lying over a
        // button would be returned in its place.
        EXPECT_EQ(bar.getComponentAt(c->getBounds().getCentre()), c);
    }
}

TEST_F(FindBar, EnablementMovesTheThreeButtonsTogetherAndTheFlagsAreKept)
{
    FindComponent bar(true);
    // All sixteen low bits are set until the master chooses otherwise. The bar hands back the
    // number it was given, here 5, unchanged.
    EXPECT_EQ(bar.getFindFlags(), 0xFFFFul);
    bar.setFindFlags(5);
    EXPECT_EQ(bar.getFindFlags(), 5ul);
    // Off, on, off covers a change in both directions. Done is outside the group and stays enabled
    // throughout.
    for (bool on : {false, true, false}) {
        bar.setFindEnablement(on);
        EXPECT_EQ(bar.getSelectAllButton().isEnabled(), on);
        EXPECT_EQ(bar.getPrevButton().isEnabled(), on);
        EXPECT_EQ(bar.getNextButton().isEnabled(), on);
        EXPECT_TRUE(bar.getDoneButton().isEnabled());
    }
    bar.setFindText("osc~ 440");
    EXPECT_EQ(bar.getFindText(), "osc~ 440");
    EXPECT_EQ(bar.getPrevButton().getButtonText(), "Prev");
    EXPECT_EQ(bar.getResult2Label().getName(), "SubpatcherResults");
}

} // namespace
} // namespace findcomponent_tests
