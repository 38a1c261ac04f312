// The colour selector with swatches in a real window, driven by real mouse input and looked at on the
// screen: a click on a swatch makes its colour the current one (the display shows it), "store" then a click
// on a swatch stores the current colour there and switches "store" off, a drag in the colour space sends a
// change after a silent set, a notation button cannot be switched off, and an embedded selector stays where
// it is when its background is dragged. Colours set without alpha come back opaque; an equal colour sends
// nothing.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/GuiModal.h"
#include "ui/colours_near.h"

#include "files/dialogs/dialogfolders.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "ui/windows/dialogs/filedialogs.h"

#include "ui/windows/colours/ColourSelectorWithSwatches.h"
#include "ui/windows/colours/ColourSwatches.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace ColourSelectorGui_tests {
namespace {

namespace gh = plix_gui_harness;

struct Counter : juce::ChangeListener {
    int changes = 0;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { changes++; }
};

struct Window : juce::Component, juce::DragAndDropContainer {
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

/* Answers the next file panel from inside its modal loop: types the name into its field and presses Return. */
struct PanelAnswer : juce::Timer {
    explicit PanelAnswer(juce::String n) : name(std::move(n)) { startTimer(50); }
    void timerCallback() override
    {
        auto *box = gh::findShown<juce::FileChooserDialogBox>();
        if (!box || !box->hasKeyboardFocus(true))
            return;
        auto *field = gh::editableTextIn(*box);
        if (!field || !field->hasKeyboardFocus(false))
            return;
        stopTimer();
        gh::pressKey("a", gh::ctrl);
        gh::typeText(name);
        gh::pressKey("Return");
        if (name.containsChar('/'))
            gh::pressKey("Return");   // the first Return takes the panel to the folder
        answered = true;
    }
    juce::String name;
    bool answered = false;
};

std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "save" writes the 56 swatches where the panel says; "load" reads a file chosen in its panel into them
// (another swatch changed in between comes back) and marks the table changed.
TEST_F(GuiColourSelector, SaveWritesTheSwatchesAndLoadReadsThemBack)
{
    filedialogs_reset();
    fileutils_cleardialogpaths();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("swatches_gui_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "mine.plixswatches").string();
    const t_jrgba stored{0.25, 0.5, 0.75, 1.0};
    swatches_set(4, &stored);

    auto *save = dynamic_cast<juce::Button *>(selector->getChild(6));
    auto *load = dynamic_cast<juce::Button *>(selector->getChild(5));
    ASSERT_TRUE(save && load);
    {
        PanelAnswer answer(file.c_str());
        gh::click(gh::centreOf(*save));
        ASSERT_TRUE(gh::waitFor([&] { return answer.answered && juce::Component::getNumCurrentlyModalComponents() == 0; }))
            << "the save panel was not answered";
    }
    ASSERT_TRUE(gh::settle());
    const std::string written = file_text(file);
    ASSERT_NE(written.find("swatches"), std::string::npos) << written;
    EXPECT_NE(written.find("0.75"), std::string::npos) << "the fifth swatch's colour is in the file";

    const t_jrgba other{1, 0, 0, 1};
    swatches_set(4, &other);
    swatches_reset();   // flags cleared: the load alone marks the table changed
    swatches_set(4, &other);
    {
        PanelAnswer answer(file.c_str());
        gh::click(gh::centreOf(*load));
        ASSERT_TRUE(gh::waitFor([&] { return answer.answered && juce::Component::getNumCurrentlyModalComponents() == 0; }))
            << "the open panel was not answered";
    }
    ASSERT_TRUE(gh::settle());
    const t_jrgba back = swatches_get(4);
    EXPECT_NEAR(back.red, 0.25, 1e-6);
    EXPECT_NEAR(back.blue, 0.75, 1e-6);
    EXPECT_TRUE(swatches_changed());
    juce::Component *five = swatch(4);
    ASSERT_NE(five, nullptr);
    const juce::Colour expected = juce::Colour::fromFloatRGBA(0.25f, 0.5f, 0.75f, 1.0f);
    const juce::Colour shown = shownOnceNear(*five, {five->getWidth() - 2, five->getHeight() - 2}, expected);
    EXPECT_TRUE(colours_near(shown, expected, 2)) << "the cell shows the loaded colour: " << shown.toString();
    std::error_code ec;
    fs::remove_all(dir, ec);
    filedialogs_reset();
}

// The colour display dragged out starts a colour drag of the current colour.
TEST_F(GuiColourSelector, TheDisplayDraggedOutIsAColourDrag)
{
    selector->setCurrentColour(juce::Colour(0xff2040c0), true);
    juce::Component *display = selector->getChild(9);
    ASSERT_NE(display, nullptr);
    const juce::Point<int> from = gh::centreOf(*display);
    const int windows = juce::Desktop::getInstance().getNumComponents();
    gh::moveTo(from);
    gh::buttonDown();
    for (int i = 1; i <= 6; i++)
        gh::moveTo(from + juce::Point<int>(8 * i, 8 * i));
    ASSERT_TRUE(gh::waitFor([&] { return window->isDragAndDropActive(); }, 3000)) << "no drag started";
    const juce::String description = window->getCurrentDragDescription().toString();
    t_jdrag *d = jdrag_fromstring(description.toRawUTF8());
    const long items = d ? jdrag_itemcount(d) : -1;
    symbol *key = d ? jdrag_getkey(d) : nullptr;
    gh::buttonUp();
    ASSERT_TRUE(gh::settle());
    // The drag's image window goes (it slides back first) before the next test shows its windows.
    ASSERT_TRUE(gh::waitFor([&] {
        return !window->isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= windows;
    }, 5000));
    ASSERT_TRUE(gh::settle());
    ASSERT_NE(d, nullptr) << "the description is the live drag's: " << description;
    EXPECT_EQ(items, 1);
    ASSERT_NE(key, nullptr) << "a colour drag is keyed by its colour";
    EXPECT_NE(juce::String(key->s_name).containsIgnoreCase("2040c0"), false) << key->s_name;
}

} // namespace
} // namespace ColourSelectorGui_tests
