/*
** The auto-targeting decisions of ConnectTargetRules.h. The order is the behaviour: the box the cords come
** from takes the hover before any port, and a port one pending cord may not reach is no target at all.
*/
#include "ui/patcherview/connect/ConnectTargetRules.h"

ConnectTarget connectTarget(const ConnectTargetFacts &f)
{
    if (f.overFixedBox)
        return ConnectTarget::fixedBox;
    return f.portFound && f.allConnect ? ConnectTarget::port : ConnectTarget::none;
}

std::array<double, 10> connectDragCone(double x, double y, double ux, double uy)
{
    const double back = 50.0 * ux * ux + 30.0 * uy * uy;
    const double sx = x - back * ux, sy = y - back * uy;
    return {sx + 200.0 * ux,
            sy + 200.0 * uy,
            sx,
            sy,
            sx + 20.0 * ux - 200.0 * uy,
            sy + 20.0 * uy + 200.0 * ux,
            sx,
            sy,
            sx + 20.0 * ux + 200.0 * uy,
            sy + 20.0 * uy - 200.0 * ux};
}
