/*
** Where a popup holder goes: beside its toolbar button (or any anchor rectangle) on the side its toolbar
** gives, kept on the screen, and the strip it grows from; its border and the outline with an arrow. Plain
** functions of named facts, so the rules are tested as tables. Invariants: no function reads the screen or
** a component; sizes that come out are never negative.
*/
#ifndef PLIX_UI_WINDOWS_POPUPHOLDER_POPUPPLACEMENT_H
#define PLIX_UI_WINDOWS_POPUPHOLDER_POPUPPLACEMENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace PopupPlacement {

/* Sides of the frame that carry the arrow. */
enum ArrowSide { arrowTop = 0, arrowLeft = 1, arrowBottom = 2, arrowRight = 3 };

/* Toolbar positions. */
enum BarPosition { barBottom = 0, barTop = 1, barLeft = 2, barRight = 3 };

/* The holder's border on each side: the thickness rounded, and the arrow side deeper by the arrow. */
juce::BorderSize<int> borderSize(float thickness, bool drawArrow, int arrowSide, int arrowSize);

/* The smallest integer rectangle holding a rectangle of doubles: floor of the left and top, ceiling of the
   right and bottom, each held within the 32-bit range (NaN gives 0). */
juce::Rectangle<int> enclosing(double x, double y, double width, double height);

struct NearButton {
    juce::Rectangle<double> owner;   // the owner view's rectangle on the screen
    juce::Rectangle<int> button;     // the button's; empty when there is none
    int barPosition = barBottom;     // the toolbar the button sits on
    int width = 0, height = 0;       // the holder's size now
    bool drawArrow = false;
    int arrowSize = 16;
    int toolbarOffset = 0;           // the gap between button and popup
    bool insideToolbar = false;      // on the window's side of the toolbar rather than outside it
};

struct Placed {
    juce::Rectangle<int> bounds;
    juce::Point<int> tip;            // where the arrow points, on the button's edge at its middle
    int arrowSide = arrowTop;
};

/* Beside the button: narrow popups centred on it, wide ones centred on the owner but reaching at least 15
   pixels past the button on both sides. */
Placed placeNearButton(const NearButton &facts);

/* The bounds moved onto the screen area unless all but their outer 20 pixels still touch it, then moved
   beside the button when they would cover it. */
juce::Rectangle<int> keepOnScreen(juce::Rectangle<int> bounds, juce::Rectangle<int> screen,
                                  juce::Rectangle<int> button);

/* The one-pixel strip of bounds a popup grows from: 0 left column, 1 top row, 2 right column, 3 bottom
   row; any other value the whole bounds. */
juce::Rectangle<int> growStrip(juce::Rectangle<int> bounds, int growPosition);

/* The frame's outline around body with corner radius, with an arrow of depth arrowSize on arrowSide
   pointing at tip (all in the holder's coordinates). Empty when body is narrower or lower than 2. */
juce::Path borderPath(juce::Rectangle<int> body, float corner, bool drawArrow, juce::Point<int> tip,
                      int arrowSide, int arrowSize);

} // namespace PopupPlacement

#endif
