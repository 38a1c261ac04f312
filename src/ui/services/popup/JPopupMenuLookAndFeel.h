/*
** The look-and-feel each popup menu carries: the application's, with a font and a minimum item width and
** height of the menu's own. Items come out at least the minimum width wide and, separators aside, the minimum
** height high (0: no minimum); everything else is drawn as the application draws popups. Main thread only.
*/
#pragma once

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

class JPopupMenuLookAndFeel : public PlixLookAndFeel
{
public:
    JPopupMenuLookAndFeel();
    ~JPopupMenuLookAndFeel() override;

    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** A font of the drawing interface's sizes: the family (null: the system font's) at that size. */
    static juce::Font menuFont (const char* family, bool bold, double size);

    void setFont (const juce::Font& f) { font = f; }
    void setMinimumItemWidth (int w) noexcept { minimumItemWidth = w; }
    int getMinimumItemWidth() const noexcept { return minimumItemWidth; }
    void setMinimumItemHeight (int h) noexcept { minimumItemHeight = h; }
    int getMinimumItemHeight() const noexcept { return minimumItemHeight; }

private:
    juce::Font font;
    int minimumItemWidth = 0;
    int minimumItemHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JPopupMenuLookAndFeel)
};
