/*
** A small pop-up menu control mixed into a host component: it draws the selected item's text (or a fallback
** text) with a down arrow and, when pressed, pops up its labelled values below itself; a choice selects the
** item and calls itemSelected. Invariants: selected is -1 or the index of an item; the host outlives the
** menu (it is the host's own base, or its member). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_BASICMENU_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_BASICMENU_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <string>
#include <vector>

struct MenuItem {
    std::string text;   /* UTF-8 */
    double value = 0;
};

class BasicMenu {
public:
    enum ArrowPlacement { arrowAfterText = 1, arrowAtRightEdge = 2 };
    static constexpr float fontHeightPoints = 13.0f;

    BasicMenu() = default;
    virtual ~BasicMenu() = default;

    void addMenuItem(const std::string &text, double value);
    /* Selects the first item of exactly that value and repaints; false (selection kept) when none has it. */
    bool setSelectedItemByValue(double value);
    /* As setSelectedItemByValue; when none has the value, selects none and shows text instead. */
    void setSelectedItemByValueWithText(double value, const juce::String &text);
    /* The selected item's value; 0 when none is selected. */
    double getSelectedValue() const;
    void clearMenu();

    int getSelectedIndex() const noexcept { return selected; }
    const std::vector<MenuItem> &getItems() const noexcept { return items; }
    /* What the menu shows: the selected item's text, else the fallback text. */
    juce::String getShownText() const;
    const juce::String &getFallbackText() const noexcept { return fallbackText; }

    /* The menu's font: the system font, bold, 13. */
    static juce::Font menuFont();
    /* Draws text and arrow in the colour (remembers the font's height). */
    void paintMenu(juce::Graphics &g, juce::Colour colour);
    /* Where the arrow's tip goes for a text of that width in a host of that size. */
    juce::Point<float> arrowTip(float textWidth, int hostWidth, int hostHeight) const;
    /* Pops the items up below the host and takes the choice; nothing for a popup-menu click. */
    void mouseDownMenu(const juce::MouseEvent &e);
    /* The user chose item id (index + 1; anything else chooses nothing): attaches the owner to the view's
       command target, selects the item and calls itemSelected. */
    void menuItemChosen(long id);

    /* Whether the menu's popup is up now. */
    bool isMenuShowing() const noexcept { return menuShowing; }

    /* Called after the user picked an item; nothing here. */
    virtual void itemSelected() {}

protected:
    /* The command target of the view's window ("getwind", then "getassoc"); null without one. */
    object *commandTarget() const;

    std::vector<MenuItem> items;
    float fontHeight = fontHeightPoints;
    juce::Component *host = nullptr;
    object *owner = nullptr;
    object *view = nullptr;
    int selected = -1;
    juce::String fallbackText;
    int arrowPlacement = arrowAfterText;
    int textMargin = 0;
    bool ellipsis = false;
    bool menuShowing = false;
};

#endif
