/*
** The theme-coloured popup menu: its colours are read from the theme once, when it is made.
*/
#include "ui/windows/popup/DarkStylePopupMenu.h"

// The look and feel is this menu's own, so its colours reach no other menu. It is filled before it
// is attached. A null headerColour gives the theme's header colour.
DarkStylePopupMenu::DarkStylePopupMenu (double fontSize, const juce::Colour* headerColour)
    : lookAndFeel (std::make_unique<JPopupMenuLookAndFeel>())
{
    auto& lf = *lookAndFeel;
    lf.setColour (PlixLookAndFeel::menuPanelColourId, PlixLookAndFeel::interfaceColour ("menu_background"));
    lf.setColour (juce::PopupMenu::textColourId, PlixLookAndFeel::interfaceColour ("menu_text"));
    lf.setColour (juce::PopupMenu::headerTextColourId,
                  headerColour != nullptr ? *headerColour : PlixLookAndFeel::interfaceColour ("menu_headertext"));
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId,
                  PlixLookAndFeel::interfaceColour ("menu_highlighted_background"));
    lf.setColour (juce::PopupMenu::highlightedTextColourId, PlixLookAndFeel::interfaceColour ("menu_highlighted_text"));
    // A size of exactly 0 stands for the default of 10.5.
    lf.setFont (JPopupMenuLookAndFeel::menuFont (nullptr, true, fontSize != 0.0 ? fontSize : 10.5));
    setLookAndFeel (&lf);
}

DarkStylePopupMenu::~DarkStylePopupMenu()
{
    // The menu lets go of the look and feel before the member that owns it is destroyed.
    clear();
    setLookAndFeel (nullptr);
}

// The base assignment takes over the other menu's look and feel along with its items, so this
// menu's own is attached again afterwards.
DarkStylePopupMenu& DarkStylePopupMenu::operator= (const juce::PopupMenu& other)
{
    if (&other != this)
    {
        juce::PopupMenu::operator= (other);
        setLookAndFeel (lookAndFeel.get());
    }
    return *this;
}
