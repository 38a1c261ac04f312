/*
** A popup menu coloured from the interface colour theme ("menu_background", "menu_text", "menu_headertext"
** or a given header colour, "menu_highlighted_background", "menu_highlighted_text") in the bold system font,
** for components that show menus of their own. It owns its look-and-feel, which outlives the menu's items
** (destroyed after them) and stays set across assignment. Main thread only.
*/
#pragma once

#include "ui/services/popup/JPopupMenuLookAndFeel.h"

#include <memory>

class DarkStylePopupMenu : public juce::PopupMenu
{
public:
    /** fontSize 0: 10.5. headerColour null: the theme's "menu_headertext". */
    explicit DarkStylePopupMenu (double fontSize = 0.0, const juce::Colour* headerColour = nullptr);
    ~DarkStylePopupMenu();

    DarkStylePopupMenu& operator= (const juce::PopupMenu& other);

    JPopupMenuLookAndFeel& getMenuLookAndFeel() noexcept { return *lookAndFeel; }

private:
    // The destructor empties the menu first, so its items never outlive this.
    std::unique_ptr<JPopupMenuLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (DarkStylePopupMenu)
};
