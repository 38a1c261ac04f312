/*
** Where the eleven boxes of a console search row go: nine widths (criterion, gap, "is", gap, value, gap,
** minus, gap, plus) fitted to the window's width less 10 by the GUI library's stretchable-object resizer, and
** from them the rectangles of the row's panel, separator, labels, icons and buttons. Plain values, any thread.
** Invariants: a row is 30 pixels tall at y = 30 x its index; the labels and buttons of one item share a
** rectangle, as do each icon and its button.
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_SEARCHROWLAYOUT_H
#define PLIX_UI_WINDOWS_CONSOLE_SEARCHROWLAYOUT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

struct SearchRowLayout {
    /** The fitted widths s0 .. s8. */
    std::array<double, 9> widths{};
    juce::Rectangle<double> panel, separator, criterion, is, value, minus, plus;

    /** The layout of the row at index in a window view of that width. */
    static SearchRowLayout fit(double windowWidth, int index);
};

#endif
