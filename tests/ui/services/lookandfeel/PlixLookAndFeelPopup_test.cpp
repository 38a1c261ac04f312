// Popup menus as the application look-and-feel draws them, checked on pixels of plain images: the panel of
// both styles, separators, highlighted and inactive items, ticks and icons by style, the text margin, the
// shortcut text and the submenu arrow; and the ideal item sizes (line-height factor, inset, standard height,
// minimum width) and window flags. Each drawing is also saved as a PNG into the build tree.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/popup/JPopupMenuLookAndFeel.h"
#include "ui/colours_near.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace PlixLookAndFeelPopup_tests {
namespace {

namespace gh = plix_gui_harness;

// The channels are chosen for the checks: kText has no red, so red betrays an icon that was not
// recoloured; kHighText has full green on a highlight with none, so green measures highlighted
// text.
const juce::Colour kPanel(0xff336699), kText(0xff0000c0), kHighText(0xffffff00), kHighBg(0xffc00000);

// A look-and-feel with a fixed 14-high font and known colours.
struct TestLookAndFeel : JPopupMenuLookAndFeel {
    TestLookAndFeel()
    {
        // The height is fixed at 14 so that the default line-height factor of 1.5 gives rows 21
        // high, the height most drawings here use.
        setFont(juce::Font(14.0f, juce::Font::bold));
        setColour(menuPanelColourId, kPanel);
        setColour(juce::PopupMenu::textColourId, kText);
        setColour(juce::PopupMenu::highlightedTextColourId, kHighText);
        setColour(juce::PopupMenu::highlightedBackgroundColourId, kHighBg);
    }
};

bool plixLookAndFeelPopupNear(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return colours_near(a, b, tolerance);
}

// The inner block ends the Graphics before the image is saved and read. The paint function runs
// before draw returns, so callers can capture their locals by reference.
juce::Image draw(int w, int h, const juce::String &name, const std::function<void(juce::Graphics &)> &paint)
{
    juce::Image img(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(img);
        paint(g);
    }
    gh::saveImage(img, "popup_" + name);
    return img;
}

// The columns in [x0, x1) of rows [y0, y1) where a pixel differs from the colour by more than the tolerance.
std::vector<int> columnsDiffering(const juce::Image &img, juce::Colour from, int x0, int x1, int y0, int y1)
{
    // Each column is added at most once and in rising order, so front() is the leftmost inked
    // column and back() the rightmost. The result is empty when nothing differs, which callers
    // must rule out before using either.
    std::vector<int> out;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (!plixLookAndFeelPopupNear(img.getPixelAt(x, y), from, 8)) {
                out.push_back(x);
                break;
            }
    return out;
}

int maxAlpha(const juce::Image &img, int x0, int x1, int y0, int y1)
{
    // An empty region gives 0. As the images start fully transparent, a result of 0 for a real
    // region means that nothing was painted there.
    int a = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            a = std::max(a, (int)img.getPixelAt(x, y).getAlpha());
    return a;
}

class PopupDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE takes a set createInstance as the sign of a standalone application, so it is filled
        // in before the GUI starts. The factory returns null, so no application object is made,
        // and one already installed is kept.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        // One GUI session serves the whole suite. It is held by a raw pointer because it must
        // start and stop at set times, not when static objects are built and destroyed;
        // TearDownTestSuite deletes it after the last test.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *PopupDrawing::gui_ = nullptr;

TEST_F(PopupDrawing, PanelIsRoundedInStyleOneAndSquareWithAnOutlineInStyleTwo)
{
    TestLookAndFeel lf;
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        lf.setStyleNumber(style);
        const auto img = draw(60, 40, "panel_style" + juce::String(style),
                              [&](juce::Graphics &g) { lf.drawPopupMenuBackground(g, 60, 40); });
        EXPECT_TRUE(plixLookAndFeelPopupNear(img.getPixelAt(30, 20), kPanel));
        // Column 1 is the first one inside a one-pixel outline, so it must show the panel in both
        // styles; a thicker outline in style two would fail here.
        EXPECT_TRUE(plixLookAndFeelPopupNear(img.getPixelAt(1, 20), kPanel));
        if (style == 1) {
            EXPECT_LT(img.getPixelAt(0, 0).getAlpha(), 128); // the corner shows what lies behind
            EXPECT_LT(img.getPixelAt(59, 39).getAlpha(), 128);
            EXPECT_TRUE(plixLookAndFeelPopupNear(img.getPixelAt(0, 20), kPanel)); // no outline
        } else {
            // Both corners, the left edge and the top edge carry the menu's text colour at full
            // strength, which shows at once that the outline is there and that its corners are
            // square.
            for (auto p : std::initializer_list<juce::Point<int>>{{0, 0}, {59, 39}, {0, 20}, {30, 0}})
                EXPECT_TRUE(plixLookAndFeelPopupNear(img.getPixelAt(p.x, p.y), kText)) << p.toString();
        }
        const int flags = lf.getMenuWindowFlags();
        EXPECT_NE(flags & juce::ComponentPeer::windowIsSemiTransparent, 0);
        // Both styles ask for a window that can be see-through, but only the rounded one asks for
        // a drop shadow.
        EXPECT_EQ((flags & juce::ComponentPeer::windowHasDropShadow) != 0, style == 1);
        EXPECT_EQ(lf.getPopupMenuBorderSize(), 1);
    }
}

TEST_F(PopupDrawing, IdealSizesFollowFactorInsetStandardHeightAndMinimumWidth)
{
    // The last two fields say how the expected width is built: the font height the text is
    // measured with, and the margin added on each side. Separators have no text, so theirs stay 0
    // and are not read.
    struct Case {
        const char *why;
        float fontHeight;
        double factor;
        int inset, standard, minimum;
        bool separator;
        int height;   // expected
        float measuredFont;
        int margin;
    };
    // A separator takes half the standard height, 21 / 2 = 10 and 30 / 2 = 15, or 10 when there is
    // none. For text, 24 / 1.5 = 16 caps a font of 20, whereas 60 / 1.5 = 40 leaves one of 14
    // alone. The margin equals the item height unless the inset is larger, as 24 is over 20.
    const Case cases[] = {
        {"separator without standard height", 14, 1.5, 0, 0, 0, true, 10, 0, 0},
        {"separator with standard height 21", 14, 1.5, 0, 21, 0, true, 10, 0, 0},
        {"separator with standard height 30", 14, 1.5, 0, 30, 0, true, 15, 0, 0},
        {"14 high font: 21 high, text 21 from the edge", 14, 1.5, 0, 0, 0, false, 21, 14, 21},
        {"inset 24 and factor 1.4", 14, 1.4, 24, 0, 0, false, 20, 14, 24},
        {"15 * 1.5 = 22.5 rounds to even", 15, 1.5, 0, 0, 0, false, 22, 15, 22},
        {"13 * 1.5 = 19.5 rounds to even", 13, 1.5, 0, 0, 0, false, 20, 13, 20},
        {"standard height 24 caps the font at 16", 20, 1.5, 0, 24, 0, false, 24, 16, 24},
        {"standard height 60 leaves a 14 font", 14, 1.5, 0, 60, 0, false, 60, 14, 60},
        {"minimum width 200 for a short text", 14, 1.5, 0, 0, 200, false, 21, 14, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A new look-and-feel for each case keeps one row's factor, inset or minimum from leaking
        // into the next.
        TestLookAndFeel lf;
        lf.setFont(juce::Font(c.fontHeight, juce::Font::bold));
        lf.setLineHeightFactor(c.factor);
        lf.setHorizontalInset(c.inset);
        lf.setMinimumItemWidth(c.minimum);
        // Starting both at -1 makes a size that was never written show up as a failure.
        int w = -1, h = -1;
        lf.getIdealPopupMenuItemSize("Item", c.separator, c.standard, w, h);
        EXPECT_EQ(h, c.height);
        if (c.separator) {
            // A separator is 50 wide unless the minimum is larger. The loop then moves on, because
            // there is no text to measure.
            EXPECT_EQ(w, c.minimum > 50 ? c.minimum : 50);
            continue;
        }
        // The margin counts on both sides, so a 21-high item is its text width plus 42. The
        // minimum then applies to that sum, not to the text alone.
        const int natural = juce::Font(c.measuredFont, juce::Font::bold).getStringWidth("Item") + 2 * c.margin;
        EXPECT_EQ(w, std::max(natural, c.minimum));
    }
}

TEST_F(PopupDrawing, HighlightedItemsFillTheRowInsideOnePixelAndInactiveOnesFadeOnlyTheirText)
{
    TestLookAndFeel lf;
    // The alpha limits matter only for the two rows without highlight. Over an opaque highlight
    // the alpha says nothing about the text, so those rows carry the full range as filler and are
    // judged by their green channel.
    struct Case {
        bool active, highlighted;
        int minTextAlpha, maxTextAlpha;
    };
    const Case cases[] = {{true, false, 200, 255}, {false, false, 50, 100}, {true, true, 0, 255}, {false, true, 0, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(juce::String(c.active ? "active" : "inactive") + (c.highlighted ? " highlighted" : ""));
        const auto img = draw(200, 21, juce::String("item_") + (c.active ? "a" : "i") + (c.highlighted ? "h" : ""),
                              [&](juce::Graphics &g) {
                                  lf.drawPopupMenuItem(g, {0, 0, 200, 21}, false, c.active, c.highlighted, false,
                                                       false, "Wide Menu Item", {}, nullptr, nullptr);
                              });
        // Text is found as whatever differs from what lies under it, which is the highlight colour
        // or, without one, the empty image.
        const juce::Colour under = c.highlighted ? kHighBg : juce::Colours::transparentBlack;
        if (c.highlighted) {
            EXPECT_EQ(img.getPixelAt(0, 0).getAlpha(), 0);
            EXPECT_EQ(img.getPixelAt(199, 20).getAlpha(), 0);
            EXPECT_TRUE(plixLookAndFeelPopupNear(img.getPixelAt(1, 1), kHighBg)); // full strength also when inactive
            EXPECT_TRUE(plixLookAndFeelPopupNear(img.getPixelAt(198, 19), kHighBg));
        }
        // Nothing left of the margin (the item height, 21) and text just after it.
        const auto cols = columnsDiffering(img, under, c.highlighted ? 1 : 0, c.highlighted ? 199 : 200, 2, 19);
        // front() on an empty vector is undefined, so a drawing without text has to stop the test
        // here.
        ASSERT_FALSE(cols.empty());
        // The text starts at the margin of 21. The three extra pixels allow for the blank space a
        // letter may have on its left.
        EXPECT_GE(cols.front(), 21);
        EXPECT_LE(cols.front(), 24);
        if (!c.highlighted) {
            const int a = maxAlpha(img, 21, 200, 0, 21);
            EXPECT_GE(a, c.minTextAlpha);
            EXPECT_LE(a, c.maxTextAlpha);
        } else {
            // The text is drawn in the highlighted-text colour, faint when inactive.
            int best = 0;
            // The highlight has no green and the text has 255, so the strongest green tells how
            // opaque the text is: an opacity of 0.3, for example, would give about 77, inside the
            // range for inactive items.
            for (int x = 21; x < 200; ++x)
                for (int y = 2; y < 19; ++y)
                    best = std::max(best, (int)img.getPixelAt(x, y).getGreen());
            EXPECT_GT(best, c.active ? 200 : 40);
            EXPECT_LT(best, c.active ? 256 : 110);
        }
    }
}

TEST_F(PopupDrawing, TicksShowInStyleOneOnlyAndAnIconReplacesThem)
{
    // Red is used because the menu's text colour has none, so an icon drawn in its own colour
    // could not go unnoticed.
    juce::DrawablePath square; // a red square, drawn in the item's colour
    juce::Path p;
    p.addRectangle(0, 0, 10, 10);
    square.setPath(p);
    square.setFill(juce::Colours::red);
    // The icon's centre is its left edge plus half of its 20 pixels: 2 + 10 = 12 without an inset
    // and 30 + 10 = 40 with an inset of 30.
    struct Case {
        int style;
        bool icon;
        int inset;
        bool tickColumnInk;
        int iconCentreX; // -1: no icon
    };
    // Items 24 high: the tick column is x 2..20 (L = 24), the icon box (x, 2, 20, 20).
    const Case cases[] = {
        {1, false, 0, true, -1},
        {2, false, 0, false, -1},
        {1, true, 0, true, 12},
        {2, true, 30, false, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(juce::String("style ") + juce::String(c.style) + (c.icon ? " icon" : ""));
        TestLookAndFeel lf;
        lf.setStyleNumber(c.style);
        lf.setHorizontalInset(c.inset);
        const auto img = draw(200, 24, "tick_" + juce::String(c.style) + (c.icon ? "_icon" : ""),
                              [&](juce::Graphics &g) {
                                  lf.drawPopupMenuItem(g, {0, 0, 200, 24}, false, true, false, true, false, "x", {},
                                                       c.icon ? &square : nullptr, nullptr);
                              });
        // In the third case the ink in this column belongs to the icon, which takes the tick's
        // place. In the fourth the icon starts at 30, so the column stays empty although the item
        // is ticked.
        const bool ink = maxAlpha(img, 2, 20, 0, 24) > 100;
        EXPECT_EQ(ink, c.tickColumnInk);
        if (c.iconCentreX >= 0) {
            const auto centre = img.getPixelAt(c.iconCentreX, 12);
            EXPECT_TRUE(plixLookAndFeelPopupNear(centre, kText)) << centre.toDisplayString(true); // recoloured, not red
            // The whole item is searched, not just the icon's centre, so a red edge or a second
            // copy left in the original colour would be caught too.
            int red = 0;
            for (int x = 0; x < 200; ++x)
                for (int y = 0; y < 24; ++y)
                    red = std::max(red, (int)img.getPixelAt(x, y).getRed());
            EXPECT_LT(red, 40);
        }
    }
}

TEST_F(PopupDrawing, SeparatorIsADarkAndALightLineAcrossTheMiddle)
{
    TestLookAndFeel lf;
    const auto img = draw(100, 10, "separator", [&](juce::Graphics &g) {
        // The item is also marked active, highlighted, ticked and with a submenu, and has both
        // texts, to show that a separator ignores all of them.
        lf.drawPopupMenuItem(g, {0, 0, 100, 10}, true, true, true, true, true, "ignored", "ignored", nullptr, nullptr);
    });
    // Lines at y 5 and 6, each one pixel thick: the dark one over rows 4-5, the light one over rows 5-6.
    const auto dark = img.getPixelAt(50, 4), light = img.getPixelAt(50, 6);
    // A line centred on y 5 covers half of row 4 and one on y 6 half of row 6, so each sample sees
    // a single line at reduced alpha. Row 5 holds a part of both and is not sampled.
    EXPECT_GT(dark.getAlpha(), 10);
    EXPECT_LT(dark.getAlpha(), 60);
    EXPECT_LT(dark.getRed(), 30);
    EXPECT_GT(light.getAlpha(), 30);
    EXPECT_GT(light.getRed(), 220);
    for (int y : {0, 1, 2, 8, 9})
        EXPECT_EQ(maxAlpha(img, 0, 100, y, y + 1), 0) << y; // no highlight, text or arrow
    // The lines stop short of both ends: the first five columns and the last four stay empty.
    EXPECT_EQ(maxAlpha(img, 0, 5, 0, 10), 0);
    EXPECT_EQ(maxAlpha(img, 96, 100, 0, 10), 0);
}

TEST_F(PopupDrawing, ShortcutTextEndsNearTheRightAndTheSubmenuArrowSitsAtTheEnd)
{
    TestLookAndFeel lf;
    const auto withShortcut = draw(240, 21, "shortcut", [&](juce::Graphics &g) {
        lf.drawPopupMenuItem(g, {0, 0, 240, 21}, false, true, false, false, false, "A", "ctrl + Q", nullptr, nullptr);
    });
    const auto cols = columnsDiffering(withShortcut, juce::Colours::transparentBlack, 0, 240, 0, 21);
    ASSERT_FALSE(cols.empty());
    // The last inked column must lie between 226 and 232, which pins the shortcut to the right
    // edge while leaving room for the blank space after its last letter.
    EXPECT_LE(cols.back(), 240 - 8);
    EXPECT_GE(cols.back(), 240 - 14);

    const auto withArrow = draw(240, 21, "submenu", [&](juce::Graphics &g) {
        lf.drawPopupMenuItem(g, {0, 0, 240, 21}, false, false, false, false, true, "A", {}, nullptr, nullptr);
    });
    // The arrow starts at w - 0.6 h = 227.4, is 0.6 a wide and faint like the text of an inactive item.
    const int arrow = maxAlpha(withArrow, 226, 240, 0, 21);
    // The item is inactive on purpose: the arrow's alpha has to fall in about the same band as
    // inactive text, neither missing nor at full strength.
    EXPECT_GT(arrow, 40);
    EXPECT_LT(arrow, 100);
    // The stretch between the short text and the arrow must be empty, and so must the last two
    // columns, which bounds the arrow on both sides.
    EXPECT_EQ(maxAlpha(withArrow, 60, 226, 0, 21), 0);
    EXPECT_EQ(maxAlpha(withArrow, 238, 240, 0, 21), 0);
}

TEST_F(PopupDrawing, AnItemsOwnTextColourReplacesTheMenusUnlessHighlighted)
{
    TestLookAndFeel lf;
    const juce::Colour own(0xff00c000);
    for (bool highlighted : {false, true}) {
        const auto img = draw(120, 21, highlighted ? "owncolour_h" : "owncolour", [&](juce::Graphics &g) {
            lf.drawPopupMenuItem(g, {0, 0, 120, 21}, false, true, highlighted, false, false, "MMMM", {}, nullptr,
                                 &own);
        });
        int green = 0, blue = 0;
        for (int x = 21; x < 120; ++x)
            for (int y = 2; y < 19; ++y) {
                const auto c = img.getPixelAt(x, y);
                // The alpha limit drops the soft edges of the letters. The limit on red separates
                // the item's own green from the yellow highlighted text, which has just as much
                // green.
                if (c.getAlpha() > 200 && c.getGreen() > 150 && c.getRed() < 60)
                    ++green;
                // Of the colours in play only the menu's text colour has any blue, 192, so a
                // single such pixel would show that it had been used.
                if (c.getAlpha() > 200 && c.getBlue() > 150)
                    ++blue;
            }
        // Highlighting wins over the item's own colour: the green pixels must then all but vanish,
        // while blue stays at zero in both passes.
        EXPECT_EQ(green > 10, !highlighted);
        EXPECT_EQ(blue, 0); // never the menu's text colour
    }
}

} // namespace
} // namespace PlixLookAndFeelPopup_tests
