/*
** Where a speech bubble goes: its content size from the content and the margins, and the tip of its arrow and
** its content rectangle for a target rectangle or a point, given the display area it must fit. Plain
** functions over integers so that tables can check them. Invariants: halves are integer divisions truncated
** toward zero; nothing here reads the screen.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The room around a target on its display. */
struct BubbleSpaces
{
    int left = 0, right = 0, above = 0, below = 0;
};

/** The arrow's tip and the content rectangle of a placed bubble. */
struct BubblePlace
{
    juce::Point<int> tip;
    juce::Rectangle<int> content;
};

/** The content size with the margins added, then raised to the minimum width (0: none). */
juce::Point<int> bubble_contentsize (juce::Point<int> content, int horizontalMargin, int verticalMargin,
                                     int minimumWidth);

/** The room left, right, above and below the target within the display area. */
BubbleSpaces bubble_availablespace (juce::Rectangle<int> display, juce::Rectangle<int> target);

/** Pointing at a whole target: the side with the most room (ties to the later of left, right, above, below);
    the tip sits gap pixels off the target; extraHeight lengthens the body below the content. */
BubblePlace bubble_placeatrect (juce::Rectangle<int> display, juce::Rectangle<int> target, juce::Point<int> size,
                                int extraHeight, int gap);

/** Pointing at a spot inside or near the target: above or below the target, left or right of the spot
    (bias -1 left, 1 right, 0 none); centre mode centres the bubble on the target. */
BubblePlace bubble_placeatpoint (juce::Rectangle<int> display, juce::Point<int> spot, juce::Rectangle<int> target,
                                 juce::Point<int> size, int bias, bool centreMode);
