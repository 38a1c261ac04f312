// The application look-and-feel painted into plain images with theme colours put in place for each test:
// bar and toolbar backgrounds (and a theme that lacks their colour), text button outlines (corners, width,
// alpha, hover stroke) and text colour, the rounded path, the window border, the slider text box, the caret,
// fonts and the inert toolbar overflow button.
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/containers/hashtab.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/DummyButton.h"
#include "ui/services/lookandfeel/PlixCaretComponent.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace PlixLookAndFeel_tests {
namespace {

// The tolerance of 3 absorbs rounding in solid areas; the half-covered rows of the bar lines pass
// 6 instead.
bool plixLookAndFeelNear(juce::Colour a, juce::Colour b, int tolerance = 3) { return colours_near(a, b, tolerance); }

// Fill, top and bottom line are opaque and differ strongly, so a swapped pair of lines or a line
// painted over by the fill would change the sampled rows.
const juce::Colour kFill(0xff336699), kTop(0xffcc0000), kBottom(0xff00cc00), kText(0xff202020);

TEST(PlixLookAndFeel, ConstructorColours)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    EXPECT_EQ(lf.findColour(juce::PopupMenu::headerTextColourId), juce::Colours::grey);
    EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack);
    // The panel is a light grey that lets a little through. Alpha is stored in eight bits, so 0.95
    // becomes about 242 / 255 = 0.949, which is why it is compared with a tolerance and not
    // exactly.
    const auto panel = lf.findColour(PlixLookAndFeel::menuPanelColourId);
    EXPECT_EQ(panel.getRed(), 198);
    EXPECT_EQ(panel.getGreen(), 198);
    EXPECT_EQ(panel.getBlue(), 198);
    EXPECT_NEAR(panel.getFloatAlpha(), 0.95f, 0.005f);
    EXPECT_EQ((int)PlixLookAndFeel::menuPanelColourId, 41156609);
    // These three are the starting values for menu layout: a line height of 1.5 times the font, no
    // extra inset, and the first of the two panel styles.
    EXPECT_DOUBLE_EQ(lf.getLineHeightFactor(), 1.5);
    EXPECT_EQ(lf.getHorizontalInset(), 0);
    EXPECT_EQ(lf.getStyleNumber(), 1);
}

TEST(PlixLookAndFeel, BarBackgroundInTheThemesTabColours)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedThemeColour fill("patcher_inactive_tab", kFill), top("patcher_tab_top_line", kTop),
        bottom("patcher_tab_bottom_line", kBottom);
    PlixLookAndFeel lf;
    juce::Toolbar toolbar;
    // Bars and toolbars have separate entry points but must look the same, so both passes share
    // the checks below. Each gets a new transparent image, so the second cannot pass on what the
    // first one painted.
    for (bool viaToolbar : {false, true}) {
        SCOPED_TRACE(viaToolbar);
        juce::Image img(juce::Image::ARGB, 100, 30, true);
        juce::Graphics g(img);
        if (viaToolbar)
            lf.paintToolbarBackground(g, 100, 30, toolbar);
        else
            lf.paintBarBackground(g, 100, 30, true, false);
        if (!viaToolbar)
            plix_gui_harness::saveImage(img, "PlixLookAndFeel-bar");
        EXPECT_TRUE(plixLookAndFeelNear(img.getPixelAt(50, 15), kFill));
        // The lines lie on pixel edges (y 1 and 29), so each shares two rows with the fill.
        EXPECT_TRUE(plixLookAndFeelNear(img.getPixelAt(50, 1), kFill.interpolatedWith(kTop, 0.5f), 6));
        // A one-pixel line centred on y 29 covers half of row 28: (51, 102, 153) mixed with (0,
        // 204, 0) gives about (25, 153, 76).
        EXPECT_TRUE(plixLookAndFeelNear(img.getPixelAt(50, 28), kFill.interpolatedWith(kBottom, 0.5f), 6));
    }
}

TEST(PlixLookAndFeel, AThemeWithoutTheBarColourLeavesBarsUnfilled)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // nullopt stands for a theme without this colour, while the top line's colour is still there.
    // That lets the test tell a skipped fill from a bar that was not drawn at all.
    ScopedThemeColour fill("patcher_inactive_tab", std::nullopt), top("patcher_tab_top_line", kTop);
    PlixLookAndFeel lf;
    juce::Image img(juce::Image::ARGB, 100, 30, true);
    juce::Graphics g(img);
    lf.paintBarBackground(g, 100, 30, false, false);
    EXPECT_EQ(img.getPixelAt(50, 15).getAlpha(), 0);
    // Any alpha will do: without a fill beneath it, the line covers its row only in part and stays
    // partly transparent.
    EXPECT_GT(img.getPixelAt(50, 1).getAlpha(), 0);
}

// A text button painted alone (so in no window, which counts as an inactive one).
juce::Image paintButton(PlixLookAndFeel &lf, juce::TextButton &b, bool over)
{
    juce::Image img(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g(img);
    // Red is handed in as the background colour to show that it is not used: the tests expect the
    // button's middle to stay fully transparent.
    lf.drawButtonBackground(g, b, juce::Colours::red, over, false);
    return img;
}

TEST(PlixLookAndFeel, TextButtonOutlineCornersAndWidth)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedThemeColour text("plixwindow_posttext", kText);
    PlixLookAndFeel lf;
    // A side connected to a neighbour loses its rounded corners. Only a connection on the right
    // also widens the outline past the last column, so the left-connected button still has ink in
    // column 59 and the right-connected one has none.
    struct Case {
        int connected;
        bool squareLeft, squareRight;
        bool rightColumnDrawn;  // the last column: drawn only when the outline is one pixel narrower
    } cases[] = {
        {0, false, false, true},
        {juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true, false},
        {juce::Button::ConnectedOnLeft, true, false, true},
        {juce::Button::ConnectedOnRight, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connected);
        juce::TextButton b("b");
        b.setSize(60, 24);
        // The edges must be set before painting, since the outline's shape is chosen from them at
        // that moment.
        b.setConnectedEdges(c.connected);
        const auto img = paintButton(lf, b, false);
        // Row 2 is the top edge; its first and last pixels are there only for square corners.
        EXPECT_EQ(img.getPixelAt(1, 2).getAlpha() > 100, c.squareLeft);
        // A rounded corner curves away from the ends of row 2 and leaves at most a faint pixel
        // there. The limit of 100 lies between that and the outline's normal alpha, about 217 for
        // an enabled button.
        EXPECT_EQ(img.getPixelAt(58, 2).getAlpha() > 100, c.squareRight);
        EXPECT_EQ(img.getPixelAt(59, 12).getAlpha() > 100, c.rightColumnDrawn);
        EXPECT_GT(img.getPixelAt(0, 12).getAlpha(), 100);  // the left edge is always drawn
        EXPECT_EQ(img.getPixelAt(30, 12).getAlpha(), 0);    // never filled
    }
}

TEST(PlixLookAndFeel, TextButtonAlphaAndHoverStroke)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedThemeColour text("plixwindow_posttext", kText);
    PlixLookAndFeel lf;
    // Enabling sets the alpha and the mouse sets the thickness, each without affecting the other,
    // so the four cases cover all combinations. A disabled button still gets the thicker stroke.
    struct Case {
        bool enabled, over;
        float alpha;
        bool row3;  // the hover stroke is two pixels thick, half a pixel further in
    } cases[] = {{true, false, 0.85f, false}, {false, false, 0.5f, false}, {true, true, 0.85f, true},
                 {false, true, 0.5f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.over);
        juce::TextButton b("b");
        b.setSize(60, 24);
        b.setEnabled(c.enabled);
        const auto img = paintButton(lf, b, c.over);
        // The middle of the top edge is far from the corners. A plain stroke covers y 2 to 3 and a
        // hover stroke y 2 to 4, so row 2 is fully covered in both and shows the outline's true
        // alpha; only row 3 tells them apart.
        EXPECT_NEAR(img.getPixelAt(30, 2).getFloatAlpha(), c.alpha, 0.02f);
        EXPECT_EQ(img.getPixelAt(30, 3).getAlpha() > 100, c.row3);
    }
}

TEST(PlixLookAndFeel, TextButtonTextTakesThePostTextColour)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedThemeColour text("plixwindow_posttext", kText);
    PlixLookAndFeel lf;
    juce::TextButton b("OK");
    b.setSize(60, 24);
    juce::Image img(juce::Image::ARGB, 60, 24, true);
    juce::Graphics g(img);
    // drawButtonText stores the colour it picks on the button itself, so the test reads it back
    // from there and not from pixels. Each further call overwrites it, which makes the order of
    // calls and checks matter.
    lf.drawButtonText(g, b, false, false);
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOffId), kText);
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOnId), kText);
    lf.drawButtonText(g, b, true, false);
    // Under the mouse the colour is slightly brighter: each channel of 32 goes to about 52.
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOffId), kText.brighter(0.1f));
    b.setEnabled(false);
    lf.drawButtonText(g, b, true, false);
    // Once the button is disabled the mouse no longer brightens the text: the same call with the
    // mouse over it puts the plain colour back.
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOnId), kText);
}

TEST(PlixLookAndFeel, RoundedPathCorners)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case {
        bool tl, tr, bl, br;
    } cases[] = {{false, false, false, false}, {true, true, true, true}, {true, false, false, true},
                 {false, true, true, false}};
    // The four patterns are none, all, and the two diagonals. Between them every corner is seen
    // both square and round, and a swapped pair of corner arguments would fail on at least one.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tl << c.tr << c.bl << c.br);
        juce::Path p;
        createRoundedPath(p, 10, 20, 100, 40, 10, c.tl, c.tr, c.bl, c.br);
        // Rounding only cuts into the corners, so the bounds must equal the full rectangle in
        // every case.
        EXPECT_EQ(p.getBounds(), juce::Rectangle<float>(10, 20, 100, 40));
        // The probe lies one pixel in from the corner. With a radius of 10 the arc's centre is
        // (20, 30), and (11, 21) is about 12.7 away from it, so it falls outside a round corner
        // but inside a square one.
        EXPECT_EQ(p.contains(11, 21), !c.tl);
        EXPECT_EQ(p.contains(109, 21), !c.tr);
        EXPECT_EQ(p.contains(11, 59), !c.bl);
        EXPECT_EQ(p.contains(109, 59), !c.br);
        EXPECT_TRUE(p.contains(60, 40));
    }
}

TEST(PlixLookAndFeel, ResizableWindowBorderIsARoundedDarkGreyOutline)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    juce::ResizableWindow window("w", false);
    juce::Image img(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(img);
    lf.drawResizableWindowBorder(g, 200, 100, juce::BorderSize<int>(4), window);
    // The border is 4 thick, so a sample 2 pixels in from an edge hits its middle, away from soft
    // edges.
    EXPECT_TRUE(plixLookAndFeelNear(img.getPixelAt(100, 2), juce::Colours::darkgrey));
    EXPECT_TRUE(plixLookAndFeelNear(img.getPixelAt(2, 50), juce::Colours::darkgrey));
    EXPECT_EQ(img.getPixelAt(0, 0).getAlpha(), 0);  // rounded corner
    // The content area must stay untouched, as the border is drawn as an outline and not as a
    // filled shape.
    EXPECT_EQ(img.getPixelAt(100, 50).getAlpha(), 0);
}

TEST(PlixLookAndFeel, SliderTextBoxColours)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    const juce::Colour text(0xff112233), background(0xff445566), outline(0xff778899);
    // The bar style is the special case, since its text box lies over the bar itself: the label's
    // background is then clear and the editor's partly see-through. The horizontal slider stands
    // for the ordinary case with solid backgrounds.
    for (auto style : {juce::Slider::LinearBar, juce::Slider::LinearHorizontal}) {
        SCOPED_TRACE((int)style);
        juce::Slider slider(style, juce::Slider::TextBoxLeft);
        // The colours have to be on the slider before the text box is made, because
        // createSliderTextBox takes them from the slider it is given.
        slider.setColour(juce::Slider::textBoxTextColourId, text);
        slider.setColour(juce::Slider::textBoxBackgroundColourId, background);
        slider.setColour(juce::Slider::textBoxOutlineColourId, outline);
        // The caller owns the new label, so it goes straight into a unique_ptr; the caret and the
        // overflow button below are held the same way.
        std::unique_ptr<juce::Label> l(lf.createSliderTextBox(slider));
        const bool bar = style == juce::Slider::LinearBar;
        EXPECT_EQ(l->getName(), "n");
        EXPECT_TRUE(l->getText().isEmpty());
        EXPECT_EQ(l->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ(l->getFont().getHeight(), 14.0f);
        EXPECT_EQ(l->findColour(juce::Label::textColourId), text);
        EXPECT_EQ(l->findColour(juce::Label::backgroundColourId), bar ? juce::Colours::transparentBlack : background);
        EXPECT_EQ(l->findColour(juce::Label::outlineColourId), outline);
        EXPECT_EQ(l->findColour(juce::TextEditor::textColourId), text);
        // The editor that opens while typing keeps the slider's background colour in both styles,
        // only at 0.7 alpha over a bar, where the label itself has none.
        EXPECT_EQ(l->findColour(juce::TextEditor::backgroundColourId), background.withAlpha(bar ? 0.7f : 1.0f));
        EXPECT_EQ(l->findColour(juce::TextEditor::outlineColourId), outline);
    }
}

TEST(PlixLookAndFeel, CaretStaysOnePixelWide)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    // The owner is declared before the caret so that it outlives it.
    juce::Component owner;
    std::unique_ptr<juce::CaretComponent> caret(lf.createCaretComponent(&owner));
    ASSERT_NE(dynamic_cast<PlixCaretComponent *>(caret.get()), nullptr);
    // The widths asked for are 2, 30 and 0, so the test covers narrowing as well as widening from
    // nothing.
    for (auto r : {juce::Rectangle<int>(5, 6, 2, 14), juce::Rectangle<int>(0, 0, 30, 20),
                   juce::Rectangle<int>(40, 3, 0, 9)}) {
        caret->setCaretPosition(r);
        // Position and height are kept and only the width is replaced: (0, 0, 30, 20) becomes (0,
        // 0, 1, 20), and (40, 3, 0, 9) becomes (40, 3, 1, 9).
        EXPECT_EQ(caret->getBounds(), juce::Rectangle<int>(r.getX(), r.getY(), 1, r.getHeight()));
    }
}

TEST(PlixLookAndFeel, Fonts)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    const auto menu = lf.getPopupMenuFont(), tip = lf.getTooltipFont();
    EXPECT_EQ(menu.getHeight(), 14.0f);
    EXPECT_TRUE(menu.isBold());
    EXPECT_EQ(tip.getHeight(), 13.0f);
    EXPECT_FALSE(tip.isBold());
    EXPECT_EQ(menu.getTypefaceName(), tip.getTypefaceName());

    // "Sans Serif" resolves to the default sans-serif typeface, keeping the style.
    for (int style : {juce::Font::plain, juce::Font::bold}) {
        const juce::Font generic("Sans Serif", 17.0f, style);
        const juce::Font sans(juce::Font::getDefaultSansSerifFontName(), 17.0f, style);
        // The second call names the base class to bypass the override, so the expected typeface
        // comes from JUCE's own lookup and not from the code under test.
        auto a = lf.getTypefaceForFont(generic), b = lf.juce::LookAndFeel::getTypefaceForFont(sans);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Names and styles are compared, not pointers, because the two lookups may return separate
        // objects for the same typeface.
        EXPECT_EQ(a->getName(), b->getName());
        EXPECT_EQ(a->getStyle(), b->getStyle());
    }
}

TEST(PlixLookAndFeel, ToolbarOverflowButtonIsInert)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PlixLookAndFeel lf;
    juce::Toolbar toolbar;
    std::unique_ptr<juce::Button> b(lf.createToolbarMissingItemsButton(toolbar));
    ASSERT_NE(dynamic_cast<DummyButton *>(b.get()), nullptr);
    EXPECT_EQ(b->getName(), "DummyToolbarMissingItemsButton");
    EXPECT_FALSE(b->getWantsKeyboardFocus());
    int clicks = 0;
    b->onClick = [&] { ++clicks; };
    b->triggerClick();
    // The size comes before the mouse event, so that its position (5, 5) lies inside the button
    // and cannot be ignored for falling outside.
    b->setSize(20, 20);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent e(source, {5, 5}, {}, 0, 0, 0, 0, 0, b.get(), b.get(), juce::Time(), {5, 5}, juce::Time(),
                             1, false);
    juce::Component &asComponent = *b;  // the handlers are protected in the button
    asComponent.mouseDown(e);
    asComponent.mouseUp(e);
    EXPECT_EQ(clicks, 0);
    // The button must also not change its state, since a pressed or hovering look would show that
    // the mouse had reached the normal button handling.
    EXPECT_EQ(b->getState(), juce::Button::buttonNormal);
    juce::Image img(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(img);
    // The component is painted in full through its own paint code, and the centre pixel must still
    // be transparent, so the button takes part in the toolbar's layout without being seen.
    b->paintEntireComponent(g, false);
    EXPECT_EQ(img.getPixelAt(10, 10).getAlpha(), 0);
}

} // namespace
} // namespace PlixLookAndFeel_tests
