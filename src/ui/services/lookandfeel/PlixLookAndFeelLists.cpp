/*
** The application look-and-feel's tabs, scroll bars, table headers and sectioned list rows. Tabs sit edge to
** edge (no overlap, no space around images); scroll bars have no arrow buttons and no track; interface
** colours are looked up at each paint, the header gradient's colours are fixed. Main thread only.
*/
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include "graphics/colour/jrgba.h"
#include "graphics/fonts/textmeasure.h"
#include "graphics/themes/jcolor.h"
#include "kernel/symbols/symbol.h"

namespace {

// Measures and paints tabs, scroll bar thumbs, table headers and the rows and section headers of
// lists. drawTabButton makes a shape, fills it and puts the text on top, each through its own
// overridable method. The two table header methods take their ground and text colours through
// headerColour, which has a fallback where interfaceColour has none. paintSectionHeader lays down
// fillHeaderBackground first, then the triangle and the words. Several paint methods start with
// this thread check, which looks for the message manager without creating one and passes when
// there is none.
void assertMessageThreadIfRunning()
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
            juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread());
}

} // namespace

int PlixLookAndFeel::getTabButtonSpaceAroundImage() { return 0; }

int PlixLookAndFeel::getTabButtonOverlap(int) { return 0; }

int PlixLookAndFeel::getTabButtonBestWidth(juce::TabBarButton &button, int tabDepth)
{
    const juce::String name = button.getButtonText().trim();
    // The width is measured in this font, while drawTabButtonText draws in another, so changing
    // the size there does not change the tab widths.
    const juce::Font font(textmeasure_fontname("Lucida Grande"), 13.6f, juce::Font::bold);
    const int width = juce::roundToInt(font.getStringWidthFloat(name)) + 2 * getTabButtonOverlap(tabDepth) + 30;
    // Names of two or more characters get at least 60 pixels: a text 22 wide gives 22 + 30 = 52,
    // raised to 60. A single character 10 wide keeps its 40.
    return name.length() >= 2 ? juce::jmax(width, 60) : width;
}

void PlixLookAndFeel::drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool isMouseOver, bool isMouseDown)
{
    assertMessageThreadIfRunning();
    juce::Path shape;
    // The shape must exist before the fill, which also takes the positions of its lines from the
    // shape's bounds, and the text comes last or the fill would cover it.
    createTabButtonShape(button, shape, isMouseOver, isMouseDown);
    fillTabButtonShape(button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText(button, g, isMouseOver, isMouseDown);
}

void PlixLookAndFeel::drawTabAreaBehindFrontButton(juce::TabbedButtonBar &, juce::Graphics &, int, int) {}

void PlixLookAndFeel::createTabButtonShape(juce::TabBarButton &button, juce::Path &path, bool, bool)
{
    path.addRectangle(0.0f, 0.0f, (float)button.getWidth(), (float)button.getHeight());
}

void PlixLookAndFeel::fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &path, bool,
                                         bool)
{
    const bool front = button.isFrontTab();
    const auto r = path.getBounds();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    g.setColour(interfaceColour(front ? "patcher_active_tab" : "patcher_inactive_tab"));
    g.fillPath(path);
    g.setColour(interfaceColour("patcher_tab_top_line"));
    g.drawLine(x, y + 1, x + w, y + 1, 1.0f);
    // Drawn while the top line's colour is still set, so the separator shares it. It stops 3
    // pixels short of the top and bottom edges.
    if (!front)
        g.drawLine(x + w, y + 3, x + w, y + h - 3, 1.0f);  // the separator at its right edge
    g.setColour(interfaceColour("patcher_tab_bottom_line"));
    g.drawLine(x, y + h - 1, x + w, y + h - 1, 1.0f);
}

void PlixLookAndFeel::drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool isMouseOver,
                                        bool isMouseDown)
{
    int length = button.getWidth(), depth = button.getHeight();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    // For tabs at the sides the text's length runs along the button's height, so the two measures
    // change places.
    if (orientation == juce::TabbedButtonBar::TabsAtLeft || orientation == juce::TabbedButtonBar::TabsAtRight)
        std::swap(length, depth);
    juce::Font font = systemFont(12.6f, true);
    // The underline marks keyboard focus on the tab itself; focus in a child component does not
    // count.
    font.setUnderline(button.hasKeyboardFocus(false));
    juce::Colour c;
    if (button.isFrontTab())
        c = interfaceColour("patcher_tab_text_active");
    else {
        c = interfaceColour("patcher_tab_text_inactive");
        // Only tabs at the back brighten under the mouse; the front tab keeps its colour.
        if (isMouseOver || isMouseDown)
            c = c.brighter(0.37f);
    }
    g.setColour(c);
    g.setFont(font);
    // One line of text is allowed per 12 pixels of depth, so 24 gives two and 23 gives one. The
    // lower bound of 1 keeps a tab less than 12 deep from asking for no lines.
    g.drawFittedText(button.getButtonText().trim(), 0, 0, length, depth, juce::Justification::centred,
                     juce::jmax(1, depth / 12));
}

int PlixLookAndFeel::getDefaultScrollbarWidth() { return 15; }

int PlixLookAndFeel::getScrollbarButtonSize(juce::ScrollBar &) { return 0; }

void PlixLookAndFeel::drawScrollbarButton(juce::Graphics &, juce::ScrollBar &, int, int, int, bool, bool, bool) {}

juce::ImageEffectFilter *PlixLookAndFeel::getScrollbarEffect() { return nullptr; }

void PlixLookAndFeel::drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int, int,
                                    bool isScrollbarVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                    bool isMouseDown)
{
    assertMessageThreadIfRunning();
    const bool fading = bar.fadesOut();
    // t is the thumb's thickness and i its inset across the bar. In a bar 15 wide the thumb covers
    // 4 to 12, or 2 to 9 when the bar fades.
    const float t = fading ? 7.0f : 8.0f, i = fading ? 2.0f : 4.0f;
    if (thumbSize <= 0)
        return;
    juce::Path thumb;
    // The thumb is drawn 4 pixels short at each end: a start of 10 and a size of 40 give a shape
    // from 14 to 46.
    if (isScrollbarVertical)
        thumb.addRoundedRectangle((float)x + i, (float)thumbStart + 4.0f, t, (float)thumbSize - 8.0f, 4.0f);
    else
        thumb.addRoundedRectangle((float)thumbStart + 4.0f, (float)y + i, (float)thumbSize - 8.0f, t, 4.0f);
    // A fading bar is finished in this branch, before the test for fitting content below. Its
    // light outline keeps the thumb visible over dark content.
    if (fading) {
        g.setColour(interfaceColour(isMouseOver || isMouseDown ? "scrollbar_fading_mouseover"
                                                               : "scrollbar_fading_nonmouseover"));
        g.fillPath(thumb);
        g.setColour(juce::Colours::white.withAlpha(0.92f));
        g.strokePath(thumb, juce::PathStrokeType(0.4f));
        return;
    }
    // A bar whose content fits shows no thumb.
    if (bar.getRangeLimit().getLength() <= bar.getCurrentRangeSize())
        return;
    // These greys are fixed, so unlike the fading thumb this one does not follow the theme.
    const juce::uint8 grey = isMouseOver || isMouseDown ? 125 : 193;
    g.setColour(juce::Colour(grey, grey, grey));
    g.fillPath(thumb);
}

// A header's colour: its own (its table's model gave it), else the interface colour of that name, else the
// default theme's, so that words never go transparent where no theme names the colour.
juce::Colour PlixLookAndFeel::headerColour(juce::TableHeaderComponent &header, int colourId, const char *name,
                                          juce::Colour fallback)
{
    // This asks only whether the colour was set on the header itself; one that comes from a
    // look-and-feel does not count.
    if (header.isColourSpecified(colourId))
        return header.findColour(colourId);
    t_jrgba on{};
    // A colour the theme names but makes fully transparent is treated like a missing one, so the
    // fallback is used.
    if (jcolor_getcolor(gensym(name), &on, nullptr) == PLIX_ERR_NONE && on.alpha > 0.0)
        return interfaceColour(name);
    return fallback;
}

void PlixLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header)
{
    assertMessageThreadIfRunning();
    const int width = header.getWidth(), height = header.getHeight();
    g.fillAll(headerColour(header, juce::TableHeaderComponent::backgroundColourId, "toolbar_background_active",
                           juce::Colour::fromFloatRGBA(0.85f, 0.85f, 0.85f, 1.0f)));
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(0, height - 1, width, 1);
    // Only visible columns are counted, and getColumnPosition takes an index among those. Each
    // separator stops one pixel above the bottom line, because the translucent white would show
    // brighter where the two crossed.
    for (int i = header.getNumColumns(true); --i >= 0;) {
        const auto r = header.getColumnPosition(i);
        g.fillRect(r.getRight() - 1, 0, 1, height - 1);
    }
}

void PlixLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header,
                                            const juce::String &columnName, int, int width, int height, bool,
                                            bool isMouseDown, int columnFlags)
{
    if (isMouseDown)
        g.fillAll(interfaceColour("toolbar_background_active"));
    int right = width - 6;
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards) {
        // The arrow scales with the height and points up for forwards, down for backwards. With
        // width 100 and height 20, right is 94, a is 6 and x0 is 86.5; forwards puts the base at y
        // = 12 and the tip at 8, backwards the base at 8 and the tip at 12.
        const float h = (float)height, a = 0.3f * h, x0 = (float)right - 1.25f * a, k = forwards ? 0.4f : 0.6f;
        juce::Path arrow;
        arrow.addTriangle(x0, h - k * h, x0 + a / 2.0f, k * h, x0 + a, h - k * h);
        g.setColour(interfaceColour("toolbar_enabled_on"));
        g.fillPath(arrow);
        // The name must end where the arrow begins; in the same example it gets the 78 pixels from
        // 8 to 86.
        right = (int)x0;
    }
    if (columnName.isNotEmpty()) {
        g.setColour(headerColour(header, juce::TableHeaderComponent::textColourId, "plixwindow_posttext",
                                 juce::Colour::fromFloatRGBA(0.12f, 0.12f, 0.12f, 1.0f)));
        g.setFont(systemFont(14.0f, true));
        g.drawFittedText(columnName, 8, 0, right - 8, height, juce::Justification::centredLeft, 1);
    }
}

void PlixLookAndFeel::paintRowItem(juce::Graphics &g, int width, int height, bool, bool, const juce::Font &font,
                                   const juce::Image &icon, const juce::Image *icon2, const juce::String &text,
                                   const juce::String &secondaryText, bool dash)
{
    assertMessageThreadIfRunning();
    g.fillRect(0, 0, width, height);  // in the colour the caller set
    g.setColour(interfaceColour("plixwindow_posttext"));
    if (icon.isValid())
        g.drawImageAt(icon, 18, 4);
    // The text starts in the second icon's column and moves on to 54 only when that icon is drawn.
    // A missing first icon leaves its space empty, so the texts of different rows stay aligned.
    int textX = 36;
    if (icon2 != nullptr && icon2->isValid()) {
        g.drawImageAt(*icon2, 36, 4);
        textX = 54;
    }
    const juce::Font bold = font.boldened();
    g.setFont(bold);
    if (textX < width)
        g.drawText(text, textX, 0, width - textX, height, juce::Justification::centredLeft, true);
    // The end is reckoned from the title's full bold width, even if the title was cut short. In a
    // row 200 wide, a title of 60 ends at 96 and leaves 104 for the secondary text; one of 170
    // would end at 206, so the secondary text is dropped.
    const int end = textX + juce::roundToInt(bold.getStringWidthFloat(text));
    if (end < width && secondaryText.isNotEmpty()) {
        g.setFont(font);
        g.drawText((dash ? " - " : " ") + secondaryText, end, 0, width - end, height,
                   juce::Justification::centredLeft, true);
    }
}

void PlixLookAndFeel::paintSectionHeader(juce::Graphics &g, int width, int height, bool selected,
                                         const juce::String &title, bool hasTriangle, bool open,
                                         const juce::Font &font, const juce::String &extraText, bool bottomLine)
{
    assertMessageThreadIfRunning();
    fillHeaderBackground(g, width, height, selected, bottomLine);
    const juce::Colour c = interfaceColour(selected ? "toolbar_enabled_off" : "toolbar_disabled_active");
    if (hasTriangle)
        drawDisclosureTriangle(g, c, 0, height, open, false);
    g.setFont(font);
    g.setColour(c);
    // The triangle reaches to x = 18, so 23 leaves a gap of 5 before the title.
    const int titleX = hasTriangle ? 23 : 4;
    g.drawText(title, titleX, 0, width - titleX, height, juce::Justification::centredLeft, true);
    if (open && extraText.isNotEmpty()) {
        // Right-aligned with a margin of 5: at width 200 a text 50 wide starts at 145. Beside a
        // triangle, a title 100 wide ends at 123 and the text is drawn; a title of 130 ends at 153
        // and it is not.
        const int x = width - 5 - juce::roundToInt(font.getStringWidthFloat(extraText));
        // Left out rather than drawn over the title.
        if (x > titleX + juce::roundToInt(font.getStringWidthFloat(title)))
            g.drawText(extraText, x, 0, width - x, height, juce::Justification::centredLeft, true);
    }
}

void PlixLookAndFeel::fillHeaderBackground(juce::Graphics &g, int width, int height, bool selected, bool bottomLine)
{
    juce::Colour top(236, 237, 250), upper(225, 228, 243), lower(219, 221, 239), bottom(189, 192, 212),
        line(153, 153, 153);
    if (selected) {
        top = top.darker(0.4f), upper = upper.darker(0.4f), lower = lower.darker(0.4f);
        bottom = bottom.darker(0.4f), line = line.darker(0.4f);
    }
    juce::ColourGradient gradient(top, 0.0f, 0.0f, bottom, 0.0f, (float)(height - 1), false);
    // The two stops almost coincide, which gives a sharp step at mid-height between two soft
    // gradients. The gradient ends at height - 1, so the bottom colour falls on the last row.
    gradient.addColour(0.5, upper);
    gradient.addColour(0.51, lower);
    g.setGradientFill(gradient);
    g.fillRect(0, 0, width, height);
    g.setColour(line);
    g.fillRect(0, 0, width, 1);
    if (bottomLine)
        g.fillRect(0, height - 1, width, 1);
}

void PlixLookAndFeel::drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int, int height, bool open,
                                             bool)
{
    // Only the centre follows the height; the size is fixed. At height 20 the open triangle has
    // its top edge at y = 6 and its tip at 14, pointing down, and the closed one runs from x = 10
    // to a tip at (17, 10), pointing right.
    const float m = (float)height / 2.0f;
    juce::Path p;
    if (open)
        p.addTriangle(9.0f, m - 4.0f, 13.5f, m + 4.0f, 18.0f, m - 4.0f);
    else
        p.addTriangle(10.0f, m - 4.5f, 17.0f, m, 10.0f, m + 4.5f);
    g.setColour(colour);
    g.fillPath(p);
}
