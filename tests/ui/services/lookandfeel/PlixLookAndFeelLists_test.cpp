// The look-and-feel's tabs, scroll bars, table headers and sectioned list rows, painted into plain images with
// theme colours put in place for each test: tab widths, fills, separators and text colours; when a scroll
// bar's thumb shows and in which grey; the header's column lines, sort arrows and text limit; list rows'
// icons and texts; section headers' gradient, triangle and extra text.
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "graphics/fonts/textmeasure.h"
#include "graphics/themes/jcolor.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/containers/hashtab.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace PlixLookAndFeelLists_tests {
namespace {

// The file's pixel checks go through this wrapper. The default tolerance of 4 suits flat fills;
// blended or anti-aliased pixels get a wider one passed in, from 8 for half-covered lines up to
// 100 for text.
bool plixLookAndFeelListsNear(juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return colours_near(a, b, tolerance);
}

// Whether any pixel of the region is within tolerance of the colour.
bool anyNear(const juce::Image &img, juce::Rectangle<int> r, juce::Colour c, int tolerance = 24)
{
    // Clipping keeps the scan to real pixels. A region wholly outside the image becomes empty and
    // gives false, so an EXPECT_FALSE on a misplaced region would pass without looking at
    // anything; keep the rectangles inside the image.
    r = r.getIntersection(img.getBounds());
    for (int y = r.getY(); y < r.getBottom(); y++)
        for (int x = r.getX(); x < r.getRight(); x++)
            if (plixLookAndFeelListsNear(img.getPixelAt(x, y), c, tolerance))
                return true;
    return false;
}

// Whether any pixel of the region differs from the colour by more than the tolerance.
bool anyOff(const juce::Image &img, juce::Rectangle<int> r, juce::Colour c, int tolerance = 24)
{
    // The clip matters more here than in anyNear: JUCE reads a pixel outside the image as
    // transparent black, which would count as differing from an opaque colour.
    r = r.getIntersection(img.getBounds());
    for (int y = r.getY(); y < r.getBottom(); y++)
        for (int x = r.getX(); x < r.getRight(); x++)
            if (!plixLookAndFeelListsNear(img.getPixelAt(x, y), c, tolerance))
                return true;
    return false;
}

// These tab colours are opaque and far apart, so that a line mixed half and half with a fill still
// differs clearly from the fill alone. kPost is the text colour of the list rows, black on a white
// row.
const juce::Colour kActive(0xff3060c0), kInactive(0xff60a030), kTopLine(0xffc00000), kBottomLine(0xff00c0c0),
    kTextActive(0xfff0f000), kTextInactive(0xff400040), kPost(0xff000000), kBlack(0xff000000);

TEST(PlixLookAndFeelLists, TabWidthIsTheNamePlusThirtyAndAtLeastSixtyFromTwoCharacters)
{
    // JUCE's GUI side must be running before a component or look-and-feel is made, and must stop
    // after they are gone. Being the first local in each test, this object is destroyed last.
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel(&lf);
    // The expected widths are measured with this font, so it has to match the one the
    // look-and-feel uses for tabs in typeface, height and weight; a change there needs the same
    // change here.
    const juce::Font font(textmeasure_fontname("Lucida Grande"), 13.6f, juce::Font::bold);
    struct Case {
        const char *name;
        int minimum;
    } const cases[] = {{"W", 0}, {"  i  ", 0}, {"ab", 60}, {"a rather longer tab name", 60}};
    // The name is trimmed before measuring, so "  i  " counts as one character and gets no
    // minimum. For two characters or more the minimum applies: if "ab" measured 16, then 16 + 30 =
    // 46 would be raised to 60.
    for (const Case &c : cases) {
        bar.clearTabs();
        bar.addTab(c.name, juce::Colours::grey, 0);
        auto *button = bar.getTabButton(0);
        ASSERT_NE(button, nullptr);
        const int text = juce::roundToInt(font.getStringWidthFloat(juce::String(c.name).trim()));
        EXPECT_EQ(lf.getTabButtonBestWidth(*button, 24), juce::jmax(text + 30, c.minimum)) << c.name;
    }
    // The bar still holds the tab from the last pass, the longest name, so this puts an upper
    // bound on the widest of the four cases.
    EXPECT_LT(lf.getTabButtonBestWidth(*bar.getTabButton(0), 24), 400);
    EXPECT_EQ(lf.getTabButtonOverlap(24), 0);
    EXPECT_EQ(lf.getTabButtonSpaceAroundImage(), 0);
    bar.setLookAndFeel(nullptr);
}

// The button's own size decides the image's size, so callers must size the button first. The image
// starts transparent, and the returned Image is a counted handle to the same pixels, so nothing
// drawn is lost on return.
juce::Image paintTab(PlixLookAndFeel &lf, juce::TabBarButton &b, bool over)
{
    juce::Image img(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g(img);
    lf.drawTabButton(b, g, over, false);
    return img;
}

TEST(PlixLookAndFeelLists, TabsFillByFrontnessWithLinesAndASeparatorOnlyBehind)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The overrides are named locals so that they last for the whole test; a temporary would end
    // at its own statement, before any tab was painted.
    ScopedThemeColour a("patcher_active_tab", kActive), i("patcher_inactive_tab", kInactive),
        t("patcher_tab_top_line", kTopLine), bl("patcher_tab_bottom_line", kBottomLine),
        ta("patcher_tab_text_active", kTextActive), ti("patcher_tab_text_inactive", kTextInactive);
    PlixLookAndFeel lf;
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel(&lf);
    bar.addTab("One", juce::Colours::grey, 0);
    bar.addTab("Two", juce::Colours::grey, 1);
    bar.setCurrentTabIndex(0, false);
    bar.setBounds(0, 0, 300, 30);
    auto *front = bar.getTabButton(0), *behind = bar.getTabButton(1);
    // The sizes are set by hand after the bar's setBounds, because laying out the bar sizes its
    // buttons too. The pixel positions below rely on exactly 100 by 30.
    front->setSize(100, 30);
    behind->setSize(100, 30);
    const juce::Image f = paintTab(lf, *front, false), b = paintTab(lf, *behind, false);
    plix_gui_harness::saveImage(b, "PlixLookAndFeelLists-tab");
    EXPECT_TRUE(plixLookAndFeelListsNear(f.getPixelAt(5, 15), kActive));
    EXPECT_TRUE(plixLookAndFeelListsNear(b.getPixelAt(5, 15), kInactive));
    // The top line straddles rows 0 and 1, the bottom line rows 28 and 29.
    EXPECT_TRUE(plixLookAndFeelListsNear(f.getPixelAt(5, 1), kActive.interpolatedWith(kTopLine, 0.5f), 8));
    // A one-pixel line centred on y 29 covers half of row 28, hence the half-and-half blend. Here
    // (96, 160, 48) mixed with (0, 192, 192) gives about (48, 176, 120).
    EXPECT_TRUE(plixLookAndFeelListsNear(b.getPixelAt(5, 28), kInactive.interpolatedWith(kBottomLine, 0.5f), 8));
    // The separator at the right edge, only behind the front.
    EXPECT_TRUE(plixLookAndFeelListsNear(b.getPixelAt(99, 15), kInactive.interpolatedWith(kTopLine, 0.5f), 8));
    EXPECT_TRUE(plixLookAndFeelListsNear(f.getPixelAt(99, 15), kActive));
    // Text colours: the front's own, and the inactive one made brighter under the mouse.
    EXPECT_TRUE(anyNear(f, {20, 5, 60, 20}, kTextActive));
    // The region spans x 20 to 79 and y 5 to 24, which keeps it clear of the top and bottom lines
    // and of the separator in column 99, so a match can come only from the text.
    EXPECT_TRUE(anyNear(b, {20, 5, 60, 20}, kTextInactive));
    // brighter(0.37) moves each channel towards 255, leaving 1/1.37 of the distance: 64 becomes
    // about 115 and 0 about 68. The tolerance of 8 keeps that apart from the plain inactive
    // colour, which must no longer appear.
    const juce::Image hover = paintTab(lf, *behind, true);
    EXPECT_TRUE(anyNear(hover, {20, 5, 60, 20}, kTextInactive.brighter(0.37f), 8));
    EXPECT_FALSE(anyNear(hover, {20, 5, 60, 20}, kTextInactive, 8));
    bar.setLookAndFeel(nullptr);
}

// The look-and-feel with a fade-out time, as the canvas's has.
struct FadingLookAndFeel : PlixLookAndFeel {
    // With this time a bar under the look-and-feel answers true to fadesOut(), which the test
    // checks before it draws. That answer goes with another thumb inset, thickness and pair of
    // colours.
    int getScrollbarFadeOutTime() override { return 500; }
};

TEST(PlixLookAndFeelLists, ScrollBarThumbsShowOnlyWhenThereIsSomethingToScroll)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Colour over(0xff2080f0), notOver(0xfff08020);
    ScopedThemeColour o("scrollbar_fading_mouseover", over), n("scrollbar_fading_nonmouseover", notOver);
    PlixLookAndFeel plain;
    FadingLookAndFeel fading;
    EXPECT_EQ(plain.getDefaultScrollbarWidth(), 15);
    struct Case {
        bool fades, fits, mouse;
        int thumbSize;
        std::optional<juce::Colour> thumb;   // the colour at the thumb's middle; none: nothing painted
    } const cases[] = {
        {false, false, false, 60, juce::Colour(193, 193, 193)},
        {false, false, true, 60, juce::Colour(125, 125, 125)},
        {false, true, false, 60, std::nullopt},          // the content fits
        {true, true, false, 60, notOver},                 // a fading bar shows its thumb anyway
        {true, false, true, 60, over},
        {false, false, false, 8, std::nullopt},           // a thumb of 8 is empty
        {true, false, false, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fades << c.fits << c.mouse << c.thumbSize);
        juce::ScrollBar bar(true);
        PlixLookAndFeel &lf = c.fades ? fading : plain;
        bar.setLookAndFeel(&lf);
        bar.setRangeLimits(0, 100);
        // The limits are 0 to 100. A visible range of 40 leaves 60 to scroll, while a visible
        // range of 100 fills the limits and leaves nothing, which is what "fits" means here.
        bar.setCurrentRange(0, c.fits ? 100 : 40);
        EXPECT_EQ(bar.fadesOut(), c.fades);
        juce::Image img(juce::Image::ARGB, 15, 200, true);
        {
            juce::Graphics g(img);
            // The thumb's start, 20, and its size are handed in directly and are not worked out
            // from the bar's range, so a case can combine any thumb size with a bar that fits or
            // does not.
            lf.drawScrollbar(g, bar, 0, 0, 15, 200, true, 20, c.thumbSize, c.mouse, false);
        }
        // The thumb's column depends on the style: a fading one starts at 2 and is 7 wide, so its
        // middle is x 2 + 3 = 5; a plain one starts at 4 and is 8 wide, giving x 4 + 4 = 8. A size
        // of 60 puts the middle at y 20 + 30 = 50.
        const int inset = c.fades ? 2 : 4, thickness = c.fades ? 7 : 8;
        const juce::Colour mid = img.getPixelAt(inset + thickness / 2, 20 + c.thumbSize / 2);
        if (c.thumb) {
            EXPECT_TRUE(plixLookAndFeelListsNear(mid, *c.thumb)) << mid.toString();
        } else {
            // With no thumb expected the whole image is searched, not just the middle, so a thumb
            // drawn elsewhere would also fail.
            EXPECT_FALSE(anyOff(img, img.getBounds(), juce::Colours::transparentBlack, 8));
        }
        // No track: outside the thumb's column nothing is painted.
        EXPECT_FALSE(anyOff(img, {inset + thickness + 1, 0, 15 - inset - thickness - 1, 200},
                            juce::Colours::transparentBlack, 8));
        bar.setLookAndFeel(nullptr);
    }
}

TEST(PlixLookAndFeelLists, TableHeaderLinesArrowsAndTextLimit)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Colour bg(0xff303030), arrow(0xff00ff00), text(0xffffffff);
    ScopedThemeColour b("toolbar_background_active", bg), a("toolbar_enabled_on", arrow), t("plixwindow_posttext", text);
    PlixLookAndFeel lf;
    juce::TableHeaderComponent header;
    header.setLookAndFeel(&lf);
    // The widths fix the sample points further down: columns of 100 and 80 end at x 100 and 180,
    // so their closing lines fall in pixel columns 99 and 179. The header itself is 300 wide, with
    // the rest empty.
    header.addColumn("First", 1, 100);
    header.addColumn("Second", 2, 80);
    header.setSize(300, 40);
    {
        juce::Image img(juce::Image::ARGB, 300, 40, true);
        juce::Graphics g(img);
        lf.drawTableHeaderBackground(g, header);
        plix_gui_harness::saveImage(img, "PlixLookAndFeelLists-header");
        // Each channel goes a fifth of the way to white, 48 + 0.2 * 207, about 89, which is well
        // clear of the background's 48.
        const juce::Colour line = bg.interpolatedWith(juce::Colours::white, 0.2f);
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(50, 20), bg));
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(50, 39), line));
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(99, 20), line));  // after the first column
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(179, 20), line)); // after the second
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(140, 20), bg));
    }
    struct Case {
        int flags;
        bool arrowHigh, arrowLow;   // arrow pixels near the top and near the bottom of its box
    } const cases[] = {{0, false, false},
                       {juce::TableHeaderComponent::sortedForwards, false, true},
                       {juce::TableHeaderComponent::sortedBackwards, true, false}};
    // Thirty wide letters overflow a 100-pixel column whatever the typeface, so the text's right
    // end is set by the limit and not by its own length.
    const juce::String name = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        juce::Image img(juce::Image::ARGB, 100, 40, true);
        {
            juce::Graphics g(img);
            // The sort flags are passed straight to the drawing call, so the header's own sort
            // state plays no part.
            lf.drawTableHeaderColumn(g, header, name, 1, 100, 40, false, false, c.flags);
        }
        // a = 12, the arrow's box spans x 79 to 91 and y 16 to 24; forwards has its base low, backwards high.
        EXPECT_EQ(anyNear(img, {80, 17, 2, 1}, arrow, 40), c.arrowHigh);
        // Both probes sit at the left end of the arrow's box. Only the triangle's base reaches
        // that far out, as its tip lies in the middle, so the row that shows the colour tells
        // which way the arrow points.
        EXPECT_EQ(anyNear(img, {80, 23, 2, 1}, arrow, 40), c.arrowLow);
        // Without an arrow the text may run to x 94; with one it must stop at 79, where the
        // arrow's box begins. The arrow is green and the text white, so the arrow is not mistaken
        // for text in the check beyond the limit.
        const int limit = c.flags ? 79 : 94;
        EXPECT_TRUE(anyNear(img, {limit - 20, 0, 20, 40}, text, 100)) << "text runs up to its limit";
        EXPECT_FALSE(anyNear(img, {limit + 1, 0, 100 - limit - 1, 40}, text, 60)) << "and no further";
        EXPECT_FALSE(anyNear(img, {0, 0, 8, 40}, text, 60));
    }
    header.setLookAndFeel(nullptr);
}

// A solid 12 by 12 square, so that one pixel at its centre is enough to identify it after it has
// been drawn into a row.
juce::Image icon(juce::Colour c)
{
    juce::Image img(juce::Image::ARGB, 12, 12, true);
    juce::Graphics g(img);
    g.fillAll(c);
    return img;
}

TEST(PlixLookAndFeelLists, ListRowsPlaceIconsAndTextsAndDropTextWhenTooNarrow)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedThemeColour t("plixwindow_posttext", kPost);
    PlixLookAndFeel lf;
    const juce::Colour rowBg(0xffffffff), i1(0xffff0000), i2(0xff0000ff);
    const juce::Image first = icon(i1), second = icon(i2);
    const juce::Font font(textmeasure_fontname("Arial"), 13.0f, juce::Font::plain);
    // One icon puts the text at 36 and a second moves it by 18 to 54. The narrow rows end just
    // short of those places, 34 before 36 and 52 before 54, so no text may be drawn.
    struct Case {
        int width;
        bool withSecond;
        int textX;        // -1: no text
    } const cases[] = {{300, false, 36}, {300, true, 54}, {34, false, -1}, {52, true, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << c.withSecond);
        juce::Image img(juce::Image::ARGB, c.width, 20, true);
        {
            juce::Graphics g(img);
            // The row colour reaches paintRowItem only as the context's current colour, so it must
            // be set just before the call; the pixel at (2, 2) shows that it was used for the
            // background.
            g.setColour(rowBg);
            lf.paintRowItem(g, c.width, 20, false, false, font, first, c.withSecond ? &second : nullptr, "Text",
                            "more", true);
        }
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(2, 2), rowBg));
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(24, 10), i1));
        if (c.withSecond) {
            EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(42, 10), i2));
        }
        // The icons end at x 30 and 48, each 6 pixels before the text. Starting the search there
        // keeps icon pixels out of it, and those 6 columns must stay free of text.
        const int afterIcons = c.withSecond ? 48 : 30;
        if (c.textX < 0) {
            EXPECT_FALSE(anyNear(img, {afterIcons, 0, c.width - afterIcons, 20}, kPost, 100));
        } else {
            EXPECT_FALSE(anyNear(img, {afterIcons, 0, c.textX - afterIcons, 20}, kPost, 100));
            EXPECT_TRUE(anyNear(img, {c.textX, 0, 30, 20}, kPost, 100));
        }
    }
    // The secondary text follows the bold text after " - ".
    juce::Image img(juce::Image::ARGB, 300, 20, true);
    {
        juce::Graphics g(img);
        g.setColour(rowBg);
        // An invalid image stands in for the first icon. Its place is still kept, since the text
        // is expected from x 36 as before.
        lf.paintRowItem(g, 300, 20, false, false, font, juce::Image(), nullptr, "Text", "more", true);
    }
    // The first text is drawn bold, so its end has to be measured with the boldened font. The
    // plain font would generally give a different end and shift both regions below.
    const int end = 36 + juce::roundToInt(font.boldened().getStringWidthFloat("Text"));
    EXPECT_TRUE(anyNear(img, {end + 2, 0, 40, 20}, kPost, 100));
    EXPECT_FALSE(anyNear(img, {end + 60, 0, 300 - end - 60, 20}, kPost, 100));
}

TEST(PlixLookAndFeelLists, SectionHeadersGradientTriangleAndExtraTextThatMustNotCoverTheTitle)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Colour off(0xff000080), disabled(0xff800000);
    ScopedThemeColour a("toolbar_enabled_off", off), b("toolbar_disabled_active", disabled);
    PlixLookAndFeel lf;
    const juce::Font font(textmeasure_fontname("Arial"), 12.0f, juce::Font::plain);
    {
        juce::Image img(juce::Image::ARGB, 200, 20, true);
        juce::Graphics g(img);
        lf.fillHeaderBackground(g, 200, 20, false, true);
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(100, 0), juce::Colour(153, 153, 153)));
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(100, 19), juce::Colour(153, 153, 153)));
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(100, 1), juce::Colour(236, 237, 250), 4));
        EXPECT_TRUE(plixLookAndFeelListsNear(img.getPixelAt(100, 18), juce::Colour(189, 192, 212), 6));
        juce::Image sel(juce::Image::ARGB, 200, 20, true);
        juce::Graphics gs(sel);
        lf.fillHeaderBackground(gs, 200, 20, true, false);
        // darker(0.4) divides each channel by 1.4, so 153 becomes about 109. The last row is no
        // grey line this time but the gradient's dark end, (189, 192, 212) turned into about (135,
        // 137, 151); both flags differ from the first painting.
        EXPECT_TRUE(plixLookAndFeelListsNear(sel.getPixelAt(100, 0), juce::Colour(153, 153, 153).darker(0.4f)));
        EXPECT_TRUE(plixLookAndFeelListsNear(sel.getPixelAt(100, 19), juce::Colour(189, 192, 212).darker(0.4f), 8));
    }
    // The narrowest header that still leaves the extra text out: it would end exactly where the title ends.
    const int tight = 23 + juce::roundToInt(font.getStringWidthFloat("Title text")) + 5 +
                      juce::roundToInt(font.getStringWidthFloat("extra"));
    // Extra text needs an open section and a gap after the title. If the title were 52 wide and
    // the extra text 27, tight would be 23 + 52 + 5 + 27 = 107: the extra text would start at 75,
    // right where the title ends, and is left out. One pixel more and it shows.
    struct Case {
        bool open, selected;
        int width;
        bool extraShown;
    } const cases[] = {{true, false, 300, true},
                       {false, false, 300, false},
                       {true, true, tight, false},
                       {true, true, tight + 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.open << c.selected << c.width);
        juce::Image img(juce::Image::ARGB, c.width, 20, true), bare(juce::Image::ARGB, c.width, 20, true);
        {
            juce::Graphics g(img), gb(bare);
            lf.paintSectionHeader(g, c.width, 20, c.selected, "Title text", true, c.open, font, "extra",
                                  false);
            // The second painting differs from the first in one argument only, the empty extra
            // text, so a pixel that differs between the two images must come from the extra text.
            lf.paintSectionHeader(gb, c.width, 20, c.selected, "Title text", true, c.open, font, "", false);
        }
        if (c.width == 300) {
            plix_gui_harness::saveImage(img, c.open ? "PlixLookAndFeelLists-section-open"
                                                    : "PlixLookAndFeelLists-section-closed");
        }
        // Selection swaps the ink of both the triangle and the title, so the same colour serves
        // all three checks below.
        const juce::Colour ink = c.selected ? off : disabled;
        // Open points down (wide at the top, y 6), closed points right (wide at the left, x 10 to 11).
        EXPECT_EQ(anyNear(img, {16, 6, 2, 1}, ink, 60), c.open);
        EXPECT_EQ(anyNear(img, {11, 12, 1, 1}, ink, 60), !c.open);
        EXPECT_TRUE(anyNear(img, {23, 0, 30, 20}, ink, 100));
        bool differs = false;
        // Pixels are compared exactly, without tolerance: apart from the extra text both images
        // come from the same calls, and even a faint trace of it should count.
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < c.width; x++)
                differs = differs || img.getPixelAt(x, y) != bare.getPixelAt(x, y);
        EXPECT_EQ(differs, c.extraShown);
    }
}

} // namespace
} // namespace PlixLookAndFeelLists_tests
