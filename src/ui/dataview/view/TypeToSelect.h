/*
** The table component's small decisions as plain functions, so that a table of cases can test them
** headless: what a typed key does to type-to-select, and where a cell's info button sits.
** Invariants: times are 32-bit millisecond counts compared with wrap-around; a step never both uses a
** key up and appends it.
*/
#ifndef PLIX_UI_DATAVIEW_VIEW_TYPETOSELECT_H
#define PLIX_UI_DATAVIEW_VIEW_TYPETOSELECT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

struct TypeToSelectStep {
    bool restart;  // empty the search text and end the data view's navigation first
    bool usedUp;   // the key is consumed and nothing else happens
    bool append;   // the key's character joins the search text (and the time is noted)
};

/** A key reaching type-to-select: lastTyped is the time of the last appended character, now the current
    count; rowGiven whether a row is selected. A space with a row selected, and a tab always, are used up. */
TypeToSelectStep typeToSelectStep(uint32_t lastTyped, uint32_t now, bool rowGiven, int keyCode,
                                  juce::juce_wchar character);

/** The info button within a cell w x h whose text is textWidth wide after indent: a square half a row
    high just right of the text, never closer than 4 pixels to the cell's right edge. */
juce::Rectangle<int> infoButtonRect(int textWidth, double indent, int w, int h);

#endif
