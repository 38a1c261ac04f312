/*
** The theme-coloured popup menu: its colours are read from the theme once, when it is made.
*/
#include "ui/services/popup/DarkStylePopupMenu.h"

DarkStylePopupMenu::DarkStylePopupMenu (double fontSize, const juce::Colour* headerColour)
    : lookAndFeel (std::make_unique<JPopupMenuLookAndFeel>())
{
    auto& lf = *lookAndFeel;
    // The theme's colours where it has them; the look-and-feel's own for the names it lacks.
    PlixLookAndFeel::setInterfaceColour (lf, PlixLookAndFeel::menuPanelColourId, "menu_background");
    PlixLookAndFeel::setInterfaceColour (lf, juce::PopupMenu::textColourId, "menu_text");
    if (headerColour != nullptr)
        lf.setColour (juce::PopupMenu::headerTextColourId, *headerColour);
    else
        PlixLookAndFeel::setInterfaceColour (lf, juce::PopupMenu::headerTextColourId, "menu_headertext");
    PlixLookAndFeel::setInterfaceColour (lf, juce::PopupMenu::highlightedBackgroundColourId, "menu_highlighted_background");
    PlixLookAndFeel::setInterfaceColour (lf, juce::PopupMenu::highlightedTextColourId, "menu_highlighted_text");
    lf.setFont (JPopupMenuLookAndFeel::menuFont (nullptr, true, fontSize != 0.0 ? fontSize : 10.5));
    setLookAndFeel (&lf);
}

DarkStylePopupMenu::~DarkStylePopupMenu()
{
    clear();
    setLookAndFeel (nullptr);
}

DarkStylePopupMenu& DarkStylePopupMenu::operator= (const juce::PopupMenu& other)
{
    if (&other != this)
    {
        juce::PopupMenu::operator= (other);
        setLookAndFeel (lookAndFeel.get());
    }
    return *this;
}
