/*
** How the application look-and-feel draws popup menus: the panel behind the items, each item and the ideal
** item size. Item heights and text margins follow the look-and-feel's line-height factor and horizontal inset
** (0: the item height), so a menu with its own look-and-feel lays itself out by changing those two. The font
** is always asked through the virtual getPopupMenuFont, so derived look-and-feels substitute theirs.
** Main thread only.
*/
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include "graphics/svg/DrawableRemapper.h"

#include <cmath>

namespace {

constexpr int separatorWidth = 50;
constexpr int separatorHeightWithoutStandard = 10;
constexpr float fontShrinkFactor = 1.3f;  // the font is never taller than item height / 1.3
constexpr float standardHeightFontCap = 1.5f;
constexpr float inactiveOpacity = 0.3f;
constexpr float panelCornerSize = 3.0f;

} // namespace

int PlixLookAndFeel::getPopupMenuBorderSize() { return 1; }

int PlixLookAndFeel::getMenuWindowFlags()
{
    int flags = juce::ComponentPeer::windowIsSemiTransparent;
    if (styleNumber != 2)
        flags |= juce::ComponentPeer::windowHasDropShadow;
    return flags;
}

void PlixLookAndFeel::drawPopupMenuBackground(juce::Graphics &g, int width, int height)
{
    g.setColour(findColour(menuPanelColourId));
    if (styleNumber == 2) {
        g.fillRect(0, 0, width, height);
        g.setColour(findColour(juce::PopupMenu::textColourId));
        g.drawRect(0, 0, width, height, 1);
    } else {
        // The menu window is transparent, so the corners show what lies behind.
        g.fillRoundedRectangle(0.0f, 0.0f, (float)width, (float)height, panelCornerSize);
    }
}

void PlixLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator,
                                                int standardMenuItemHeight, int &idealWidth, int &idealHeight)
{
    if (isSeparator) {
        idealWidth = separatorWidth;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : separatorHeightWithoutStandard;
        return;
    }
    juce::Font font(getPopupMenuFont());
    if (standardMenuItemHeight > 0) {
        idealHeight = standardMenuItemHeight;
        const float cap = (float)standardMenuItemHeight / standardHeightFontCap;
        if (font.getHeight() > cap)
            font.setHeight(cap);
    } else {
        // Halves round to even, so a factor of 1.5 on an odd height does not drift upward.
        idealHeight = (int)std::nearbyint((double)font.getHeight() * lineHeightFactor);
    }
    const int margin = horizontalInset != 0 ? horizontalInset : idealHeight;
    idealWidth = font.getStringWidth(text) + 2 * margin;
}

void PlixLookAndFeel::drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String &text, const juce::String &shortcutKeyText,
                                        const juce::Drawable *icon, const juce::Colour *textColour)
{
    const float w = (float)area.getWidth();
    const int h = area.getHeight();
    const float m = (float)h / 2.0f;

    if (isSeparator) {
        g.setColour(juce::Colours::black.withAlpha((juce::uint8)51));
        g.drawLine(5.5f, m, w - 5.5f, m, 1.0f);
        g.setColour(juce::Colours::white.withAlpha((juce::uint8)102));
        g.drawLine(5.5f, m + 1.0f, w - 5.5f, m + 1.0f, 1.0f);
        return;
    }

    juce::Colour colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    if (isHighlighted) {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(1, 1, area.getWidth() - 2, h - 2);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    const juce::Colour itemColour = colour;  // the icon's colour, never faded
    g.setColour(colour);
    if (!isActive)
        g.setOpacity(inactiveOpacity);

    juce::Font font(getPopupMenuFont());
    if (font.getHeight() > (float)h / fontShrinkFactor)
        font.setHeight((float)h / fontShrinkFactor);
    g.setFont(font);

    const int left = horizontalInset != 0 ? horizontalInset : h;

    if (icon != nullptr) {
        DrawableRemapper remapper(icon);
        remapper.setSingleMapColor(itemColour);
        if (auto copy = remapper.createRemappedCopy()) {
            const float x = styleNumber == 2 ? (float)left : 2.0f;
            const juce::Rectangle<float> box(x, 2.0f, (float)(h - 4), (float)(h - 4));
            copy->drawWithin(g, box, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                             1.0f);
        }
    } else if (isTicked && styleNumber != 2) {
        const juce::Path tick = juce::LookAndFeel_V2::getTickShape(1.0f);
        const float ascent = font.getAscent();
        const juce::Rectangle<float> box(2.0f, m - ascent / 2.0f, (float)(left - 4), ascent);
        g.fillPath(tick, tick.getTransformToScaleToFit(box, true));
    }

    g.drawFittedText(text, left, 0, area.getWidth() - 4 - left, h, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty()) {
        juce::Font shortcutFont(font);
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, left, 0, area.getWidth() - 8 - left, h, juce::Justification::centredRight, true);
    }

    if (hasSubMenu) {
        const float a = getPopupMenuFont().getAscent() * 0.6f;
        const float x = w - (float)h * 0.6f;
        juce::Path arrow;
        arrow.addTriangle(x, m - a / 2.0f, x, m + a / 2.0f, x + 0.6f * a, m);
        g.fillPath(arrow);
    }
}
