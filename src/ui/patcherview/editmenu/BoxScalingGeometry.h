/*
** The arithmetic of the box scaling overlay, kept apart from the component so that it can be checked by
** tables: where its eight handles lie around the frame and which part a point hits, how a dragged part moves
** the frame's edges, where a box (or a cord's bend) goes when the frame is scaled, and the readout's texts.
** Invariants: every answer is finite for finite input -- an empty start frame (no width or no height) maps
** positions onto the new left or top edge rather than dividing by zero, and a box of no start width keeps
** its start height; parts are those of SizingMode (0-7 handles, 8 the frame, 9 nothing).
*/
#ifndef PLIX_UI_PATCHERVIEW_EDITMENU_BOXSCALINGGEOMETRY_H
#define PLIX_UI_PATCHERVIEW_EDITMENU_BOXSCALINGGEOMETRY_H

#include <juce_graphics/juce_graphics.h>

#include "graphics/jgraphics_types.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"

#include <string>

namespace BoxScalingGeometry {

/* What the overlay does: scale the boxes, scale the spacing between them, or make space below and to the
   right of a point. */
enum class Mode { objects = 0, spacing = 1, makeSpace = 2 };

/* How a box whose size is scaled keeps its shape: the width alone sets its height in proportion (neither
   "growy" nor "growboth"), its height is its width ("growy" alone), or both are scaled ("growboth"). */
enum class Grow { widthOnly, square, both };

/* The frame's edges while a part is dragged. */
struct Edges {
    double left = 0, top = 0, right = 0, bottom = 0;
};

/* The handles in the order they are hit-tested and painted. */
extern const SizingMode handlePositions[8];

/* The square of a handle (parts 0-7) or the frame itself (8), in coordinates from the frame's top-left, for a
   frame of width w and height h and handles of side a; any other part gives an empty rectangle. */
juce::Rectangle<float> handleBounds(SizingMode part, double w, double h, double a);

/* The part at a point in frame coordinates: the first handle of handlePositions whose square holds it (left
   and top edges inside, right and bottom outside), else move when moving is allowed and the point lies in the
   component (inComponent), else none. */
SizingMode partAt(double fx, double fy, double w, double h, double a, bool allowMove, bool inComponent);

/* The frame's edges when part is dragged by (dx, dy) canvas units from the start frame. */
Edges draggedEdges(SizingMode part, const t_rect &start, double dx, double dy);

/* Whether box sizes are scaled: never for a box that cannot grow; otherwise in mode objects unless Command
   is held, in mode spacing only while it is. */
bool scalesSizes(Mode mode, bool command, bool nogrow) noexcept;

/* Maps a point of the start frame into the frame with the new edges. */
juce::Point<double> mapPoint(double x, double y, const t_rect &startFrame, const Edges &e) noexcept;

/* The rectangle of a box that started at box when the frame went from startFrame to the edges e: its
   position is mapped; its size stays unless scaleSize, and is then scaled by the box's grow policy. */
t_rect scaledBox(const t_rect &box, const t_rect &startFrame, const Edges &e, bool scaleSize, Grow grow) noexcept;

/* The label of a scaling drag: "scale spacing" when (objects with Command) or (spacing without), else
   "scale". */
const char *scalingLabel(Mode mode, bool command) noexcept;

/* The readout of a drag: "Δx=%.0f Δy=%.0f" for a move, "width=%.1f%% height=%.1f%%" (the two words
   translated) for scaling; a start side of no length reads 100%. */
std::string readout(bool moving, const t_rect &frame, const t_rect &startFrame);

/* Whether the make-space square at (x, y) takes a box: x <= box x + 0.66 box width and y <= box y + 0.66
   box height. */
bool takenBelowAndRight(double x, double y, const t_rect &box) noexcept;

} // namespace BoxScalingGeometry

#endif
