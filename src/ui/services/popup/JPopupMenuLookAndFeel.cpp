/*
** The per-menu look-and-feel: the font starts as the application's popup font and the minimum item width
** as 0; both are changed only through the popup-menu calls.
*/
#include "ui/services/popup/JPopupMenuLookAndFeel.h"

#include "app/prefs/prefs.h"
#include "graphics/fonts/jfont.h"
#include "kernel/symbols/symbol.h"

// Supplies the font and item sizes for a single menu, taking the application's popup look as its
// base. The menu asks for both while it is being measured, so a font or minimum set later does not
// resize a popup already on screen.
JPopupMenuLookAndFeel::JPopupMenuLookAndFeel()
{
    font = PlixLookAndFeel::getPopupMenuFont();
    font.setHeight (font.getHeight());
}

JPopupMenuLookAndFeel::~JPopupMenuLookAndFeel() = default;

juce::Font JPopupMenuLookAndFeel::getPopupMenuFont()
{
    return font;
}

void JPopupMenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                       int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    PlixLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // Minimums only raise the base class's measurement: with a minimum width of 120, an item
    // measured at 80 becomes 120 and one at 150 stays 150.
    if (minimumItemWidth != 0 && idealWidth < minimumItemWidth)
        idealWidth = minimumItemWidth;
    if (! isSeparator && minimumItemHeight != 0 && idealHeight < minimumItemHeight)
        idealHeight = minimumItemHeight;
}

juce::Font JPopupMenuLookAndFeel::menuFont (const char* family, bool bold, double size)
{
    if (family == nullptr)
    {
        // Without a usable preference name, Arial is taken.
        symbol* name = preferences_getsystemfontname();
        family = name != nullptr && name->s_name != nullptr && name->s_name[0] != '\0' ? name->s_name : "Arial";
    }
    return jfont_make_juce (family, false, bold, size);
}
