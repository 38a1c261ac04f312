/*
** The menu cell (kind 5): the cell's current choice as text followed by small arrows; a click pops up a
** menu of choices. Three forms by option bits: the font menu (recent and favourite fonts, the font panel,
** clearing the font, adding it to the favourites), the style menu of the table's context object, and the
** plain menu whose items the client gives (its value the chosen item, or the item's index with bit 0x1).
** Invariants: the table's menu-open flag is set exactly while the cell's menu shows; the recent and favourite
** fonts are the sorted lists the last font menu showed, read only to map its result back to a font; every
** choice is one change for the client, whose end never reaches a table that went away. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_MENUCUSTOMCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_MENUCUSTOMCOMPONENT_H

#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/DataTableComponent.h"

class MenuCustomComponent : public DataTableComponent {
public:
    MenuCustomComponent(DataViewComponent &owner, long long optionValue, symbol *s);
    ~MenuCustomComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override {}
    void setState() override;
    bool returnKeyPressed() override;

    /** Shows the cell's menu and applies the choice. */
    void popupMenu();
    /** Fills facts with what the font menu shows for current (null: no value) and remembers the lists. */
    DataCellMenuPlan populateFontMenu(symbol *current);

    int getSelectedIndex() const noexcept { return selectedIndex; }

private:
    /** The text shown: the item at the selected index, or the first value atom. */
    juce::String cellText();

    int selectedIndex = 0;
    juce::StringArray recentFonts, favouriteFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MenuCustomComponent)
};

#endif
