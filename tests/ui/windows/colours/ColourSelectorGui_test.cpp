// The colour selector with swatches in a real window, driven by real mouse input and looked at on the
// screen: a click on a swatch makes its colour the current one (the display shows it), "store" then a click
// on a swatch stores the current colour there and switches "store" off, a drag in the colour space sends a
// change after a silent set, a notation button cannot be switched off, and an embedded selector stays where
// it is when its background is dragged. Colours set without alpha come back opaque; an equal colour sends
// nothing.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"

#include "ui/windows/colours/ColourSelectorWithSwatches.h"
#include "ui/windows/colours/ColourSwatches.h"

#include <memory>

namespace ColourSelectorGui_tests {
namespace {

namespace gh = plix_gui_harness;

struct Counter : juce::ChangeListener {
    int changes = 0;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { changes++; }
};

struct Window : juce::Component {
    explicit Window(juce::Component &content)
    {
        setBounds(100, 100, 340, 460);
        content.setTopLeftPosition(20, 20);
        addAndMakeVisible(content);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::darkgrey); }
};

class GuiColourSelector : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        swatches_reset();
        selector = std::make_unique<ColourSelectorWithSwatches>(31, 4, 4);
        selector->addChangeListener(&counter);
        window = std::make_unique<Window>(*selector);
        ASSERT_TRUE(gh::showAndWait(*window, false));
        ASSERT_TRUE(gh::settle());
        counter.changes = 0;
    }
    void TearDown() override
    {
        window.reset();
        selector.reset();
        swatches_reset();
        gh::settle();
    }
    juce::Component *swatch(int index)
    {
        for (auto *c : selector->getChildren())
            if (auto *s = dynamic_cast<SwatchComponent *>(c); s && s->getIndex() == index)
                return s;
        return nullptr;
    }
    /* Waits (bounded) until the screen shows a colour near c at a point of a component; answers what it shows. */
    static juce::Colour shownOnceNear(const juce::Component &comp, juce::Point<int> local, juce::Colour c)
    {
        juce::Colour shown;
        gh::waitFor([&] {
            shown = onScreen(comp, local);
            return colours_near(shown, c, 2);
        }, 3000);
        return shown;
    }
    /* The colour the screen shows at a point of a component (its local coordinates). */
    static juce::Colour onScreen(const juce::Component &c, juce::Point<int> local)
    {
        const juce::Point<int> p = c.localPointToGlobal(local);
        return gh::grabScreen({p.x, p.y, 1, 1}).getPixelAt(0, 0);
    }

    static gh::Session *session_;
    Counter counter;
    std::unique_ptr<ColourSelectorWithSwatches> selector;
    std::unique_ptr<Window> window;
};
gh::Session *GuiColourSelector::session_ = nullptr;

TEST_F(GuiColourSelector, AClickOnASwatchMakesItsColourTheCurrentOne)
{
    juce::Component *nine = swatch(8);
    ASSERT_NE(nine, nullptr);
    gh::click(gh::centreOf(*nine));
    ASSERT_TRUE(gh::settle());
    const juce::Colour expected = juce::Colour::fromFloatRGBA(0.811765f, 0.372549f, 0.372549f, 1.0f);
    EXPECT_TRUE(colours_near(selector->getCurrentColour(), expected, 1)) << selector->getCurrentColour().toString();
    EXPECT_GE(counter.changes, 1);
    juce::Component *display = selector->getChild(9);
    ASSERT_NE(display, nullptr);
    const juce::Colour shown = shownOnceNear(*display, display->getLocalBounds().getCentre(), expected);
    gh::saveImage(gh::grabScreen(window->getScreenBounds()), "colourselector_swatchclick");
    EXPECT_TRUE(colours_near(shown, expected, 2)) << shown.toString();
}

TEST_F(GuiColourSelector, StoreThenASwatchStoresTheColourAndEndsStoreMode)
{
    selector->setCurrentColour(juce::Colour(0xff2040c0), true);
    ASSERT_TRUE(gh::settle());
    auto *store = dynamic_cast<juce::Button *>(selector->getChild(4));
    ASSERT_NE(store, nullptr);
    gh::click(gh::centreOf(*store));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(selector->isInStoreMode());
    EXPECT_TRUE(store->getToggleState());

    juce::Component *three = swatch(2);
    ASSERT_NE(three, nullptr);
    gh::click(gh::centreOf(*three));
    gh::moveTo(window->getScreenBounds().getBottomRight() - juce::Point<int>(5, 5));   // off the cell: no number
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(selector->isInStoreMode());
    EXPECT_FALSE(store->getToggleState());
    EXPECT_TRUE(swatches_changed());
    EXPECT_TRUE(colours_near(selector->getSwatchColour(2), juce::Colour(0xff2040c0), 1));
    const juce::Colour shown = shownOnceNear(*three, three->getLocalBounds().getCentre(), juce::Colour(0xff2040c0));
    EXPECT_TRUE(colours_near(shown, juce::Colour(0xff2040c0), 2)) << shown.toString();
}

TEST_F(GuiColourSelector, ADragInTheColourSpaceAfterASilentSetSendsAChange)
{
    selector->setCurrentColour(juce::Colours::red, true);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(counter.changes, 0) << "a silent set sends nothing";
    juce::Component *space = selector->getChild(7);
    ASSERT_NE(space, nullptr);
    const juce::Rectangle<int> r = space->getScreenBounds();
    // From the lower left (grey, dark) towards the middle: saturation and brightness follow the pointer.
    gh::drag(r.getTopLeft() + juce::Point<int>(20, r.getHeight() - 20), r.getCentre());
    ASSERT_TRUE(gh::settle());
    EXPECT_GE(counter.changes, 1);
    EXPECT_NEAR(selector->getSaturation(), 0.5f, 0.05f);
    EXPECT_NEAR(selector->getBrightness(), 0.5f, 0.05f);
    EXPECT_NEAR(selector->getHue(), 0.0f, 0.01f) << "the hue stays";
    const juce::Colour shown = shownOnceNear(*selector->getChild(9), {10, 10}, selector->getCurrentColour());
    EXPECT_TRUE(colours_near(shown, selector->getCurrentColour(), 2)) << shown.toString();
}

TEST_F(GuiColourSelector, ANotationButtonThatIsOnStaysOnAndAnotherTakesOver)
{
    auto *unit = dynamic_cast<juce::Button *>(selector->getChild(2));
    auto *hex = dynamic_cast<juce::Button *>(selector->getChild(3));
    ASSERT_TRUE(unit && hex);
    gh::click(gh::centreOf(*hex));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(selector->getDisplayMode(), JColourSelector::modeHex);
    EXPECT_TRUE(hex->getToggleState());
    EXPECT_FALSE(unit->getToggleState());
    gh::click(gh::centreOf(*hex));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(hex->getToggleState()) << "one of the three is always on";
    EXPECT_EQ(JColourSelector::defaultDisplayMode(), JColourSelector::modeHex);
    gh::click(gh::centreOf(*unit));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(selector->getDisplayMode(), JColourSelector::modeUnit);
}

TEST_F(GuiColourSelector, AnEmbeddedSelectorStaysWhenItsBackgroundIsDraggedAndAFreeOneMoves)
{
    // Left of the slider names: the selector's own background.
    const juce::Point<int> from = selector->localPointToGlobal(juce::Point<int>(3, 150));
    selector->setEmbedded(true);
    gh::drag(from, from + juce::Point<int>(10, 10));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(selector->getPosition(), juce::Point<int>(20, 20));
    selector->setEmbedded(false);
    gh::drag(from, from + juce::Point<int>(10, 10));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(selector->getPosition(), juce::Point<int>(30, 30));
}

TEST_F(GuiColourSelector, WithoutAlphaColoursAreOpaqueAndAnEqualColourSendsNothing)
{
    auto plain = std::make_unique<JColourSelector>(4 | 8, 4, 4);
    Counter heard;
    plain->addChangeListener(&heard);
    plain->setCurrentColour(juce::Colour(0x80336699));
    EXPECT_EQ(plain->getCurrentColour(), juce::Colour(0xff336699));
    ASSERT_TRUE(gh::settle());
    const int after = heard.changes;
    EXPECT_EQ(after, 1);
    plain->setCurrentColour(juce::Colour(0xff336699));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(heard.changes, after) << "the colour it has already";

    auto withAlpha = std::make_unique<JColourSelector>(1 | 4, 4, 4);
    withAlpha->setCurrentColour(juce::Colour(0x80336699), true);
    EXPECT_EQ(withAlpha->getCurrentColour(), juce::Colour(0x80336699));
    plain->removeChangeListener(&heard);
}

} // namespace
} // namespace ColourSelectorGui_tests
