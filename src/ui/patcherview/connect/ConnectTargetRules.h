/*
** The decisions of auto-targeting while cords are drawn, as plain functions: which hover state the search
** for the port the pending cords head for ends in, and the cone ahead of the pointer's motion in which that
** search looks. They read nothing but their arguments, so the connector and the tests ask the same
** questions. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_CONNECT_CONNECTTARGETRULES_H
#define PLIX_UI_PATCHERVIEW_CONNECT_CONNECTTARGETRULES_H

#include <array>

/* What the hover state becomes while cords are drawn. */
enum class ConnectTarget { fixedBox, port, none };

/* What the first rule that applies looks at, in that order. */
struct ConnectTargetFacts {
    bool overFixedBox = false;  // the pointer is over the box the cords come from
    bool portFound = false;     // a port of a box near the pointer, and ahead of its motion, was the nearest
    bool allConnect = false;    // every pending cord may connect to that port (at its own spacing)
};

ConnectTarget connectTarget(const ConnectTargetFacts &f);

/* The cone ahead of a pointer at (x, y) moving in the unit direction (ux, uy): its two lines as five points
   (x, y pairs: the tip, the start, the first wing, the start, the second wing). The start lies behind the
   pointer, further back along the horizontal than the vertical; the tip 200 units ahead of the start, the
   wings 200 to either side 20 ahead of it. */
std::array<double, 10> connectDragCone(double x, double y, double ux, double uy);

#endif
