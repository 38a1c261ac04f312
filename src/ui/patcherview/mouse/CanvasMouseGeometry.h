/*
** The arithmetic of the canvas's mouse handling, kept apart so that it can be checked by tables: where the
** edges of the patcher's open rectangle can be taken, how far an automatic scroll steps, and the rectangle
** a rubber band spans. All pure; positions are in the units each function names.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_CANVASMOUSEGEOMETRY_H
#define PLIX_UI_PATCHERVIEW_MOUSE_CANVASMOUSEGEOMETRY_H

#include <juce_gui_basics/juce_gui_basics.h>

/* The open rectangle's size in canvas units (its edges lie at x = w and y = h) and what may be sized. */
struct OpenRectEdges {
    bool allowWidth = true, allowHeight = true;
    double w = 0, h = 0;
};

/* Whether canvas point (x, y) takes the right edge (width) and the bottom edge (height): within 2 units of
   the edge and not beyond the other edge's end (an edge of an empty size is taken anywhere along it). */
void openRectEdgesAt(const OpenRectEdges &edges, double x, double y, bool &width, bool &height);

/* The step of an automatic scroll along one axis for a pointer at p (viewport pixels) in a visible extent:
   0 inside; a fifth of the overshoot (towards 0) outside, but 100 beyond 504 pixels past the far edge. */
int autoScrollStep(int p, int visible);

/* The rubber band between two points: both corners included, so a click spans one pixel. */
juce::Rectangle<int> rubberBandRect(juce::Point<int> a, juce::Point<int> b);

#endif
