/*
** The box scaling overlay's arithmetic (see BoxScalingGeometry.h).
*/
#include "ui/patcherview/editmenu/BoxScalingGeometry.h"

#include "data/translate/translate.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace BoxScalingGeometry {

// The order settles ties as well as painting: partAt returns the first square that holds the
// point, so where squares overlap on a small frame the earlier entry wins. On a frame of no width
// and height all eight coincide and topLeft is hit.
const SizingMode handlePositions[8] = {SizingMode::topLeft,     SizingMode::top,    SizingMode::topRight,
                                       SizingMode::right,       SizingMode::bottomRight, SizingMode::bottom,
                                       SizingMode::bottomLeft,  SizingMode::left};

namespace {

/* The nearest whole number, halves to the even one. */
double roundHalfEven(double v)
{
    // floor rather than truncation keeps frac in [0, 1) for negative values too: -2.5 gives down
    // -3 and frac 0.5, and ends at the even -2.
    const double down = std::floor(v), frac = v - down;
    if (frac > 0.5)
        return down + 1;
    if (frac < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

/* Where v lies in [from, from + span] mapped onto [to, to + newSpan]; onto `to` when span is empty. */
double mapAxis(double v, double from, double span, double to, double newSpan) noexcept
{
    // An infinite or NaN span also lands here, since the division below could not give a finite
    // position.
    if (!(span != 0) || !std::isfinite(span))
        return to;
    // v is not clamped, so a point outside the old span lands outside the new one. A negative
    // newSpan mirrors: v = 100 in [0, 100] with to = 50 and newSpan = -20 gives 30.
    return to + (v - from) * newSpan / span;
}

} // namespace

juce::Rectangle<float> handleBounds(SizingMode part, double w, double h, double a)
{
    // Squares are centred on the frame's outline, so with a = 6 the topLeft one runs from -3 to 3
    // and half of it lies outside the frame.
    const double b = a / 2;
    double x = 0, y = 0;
    switch (part) {
    case SizingMode::topLeft: x = -b, y = -b; break;
    case SizingMode::top: x = w / 2 - b, y = -b; break;
    case SizingMode::topRight: x = w - b, y = -b; break;
    case SizingMode::right: x = w - b, y = roundHalfEven(h / 2) - b; break;
    case SizingMode::bottomRight: x = w - b, y = h - b; break;
    case SizingMode::bottom: x = roundHalfEven(w / 2) - b, y = h - b; break;
    case SizingMode::bottomLeft: x = -b, y = h - b; break;
    case SizingMode::left: x = -b, y = h / 2 - b; break;
    case SizingMode::move: return {0.0f, 0.0f, (float)w, (float)h};
    default: return {};
    }
    return {(float)x, (float)y, (float)a, (float)a};
}

SizingMode partAt(double fx, double fy, double w, double h, double a, bool allowMove, bool inComponent)
{
    for (SizingMode m : handlePositions) {
        const juce::Rectangle<float> r = handleBounds(m, w, h, a);
        if (fx >= r.getX() && fy >= r.getY() && fx < r.getRight() && fy < r.getBottom())
            return m;
    }
    // Handles were tried first, so they win over the frame. The frame rectangle is not tested
    // here: a point in the component's margin also answers move.
    return allowMove && inComponent ? SizingMode::move : SizingMode::none;
}

Edges draggedEdges(SizingMode part, const t_rect &start, double dx, double dy)
{
    // Edges are rebuilt from the start frame and the whole offset at each call, so steps of a drag
    // do not accumulate. Parts 8 and 9 match no test below and return the start edges.
    Edges e{start.x, start.y, start.x + start.width, start.y + start.height};
    const int p = (int)part;
    // A corner appears in one horizontal and one vertical test, a side handle in just one. Nothing
    // keeps the edges ordered: dragging left past right makes the new width negative.
    if (p == 0 || p == 6 || p == 7)
        e.left += dx;
    if (p == 2 || p == 3 || p == 4)
        e.right += dx;
    if (p == 0 || p == 1 || p == 2)
        e.top += dy;
    if (p == 4 || p == 5 || p == 6)
        e.bottom += dy;
    return e;
}

bool scalesSizes(Mode mode, bool command, bool nogrow) noexcept
{
    // Command flips the mode's default. Any mode but objects counts as spacing here, makeSpace
    // included.
    return !nogrow && (command != (mode == Mode::objects));
}

juce::Point<double> mapPoint(double x, double y, const t_rect &f, const Edges &e) noexcept
{
    return {mapAxis(x, f.x, f.width, e.left, e.right - e.left), mapAxis(y, f.y, f.height, e.top, e.bottom - e.top)};
}

t_rect scaledBox(const t_rect &box, const t_rect &f, const Edges &e, bool scaleSize, Grow grow) noexcept
{
    const juce::Point<double> at = mapPoint(box.x, box.y, f, e);
    t_rect r{at.x, at.y, box.width, box.height};
    if (!scaleSize)
        return r;
    // The size is the distance between both mapped edges. With a frame of 0 to 100 stretched to
    // 200, a box at 10 of width 20 maps to 20 and 60, so its width becomes 40.
    r.width = mapAxis(box.x + box.width, f.x, f.width, e.left, e.right - e.left) - at.x;
    switch (grow) {
    case Grow::widthOnly:
        // No start width to take a proportion of: the height stays.
        r.height = box.width > 0 ? box.height * r.width / box.width : box.height;
        break;
    case Grow::square: r.height = r.width; break;
    case Grow::both: r.height = mapAxis(box.y + box.height, f.y, f.height, e.top, e.bottom - e.top) - at.y; break;
    }
    assert(std::isfinite(r.x) || !std::isfinite(box.x));
    return r;
}

const char *scalingLabel(Mode mode, bool command) noexcept
{
    return (mode == Mode::objects && command) || (mode == Mode::spacing && !command) ? "scale spacing" : "scale";
}

std::string readout(bool moving, const t_rect &frame, const t_rect &start)
{
    char text[256];
    if (moving) {
        // The two escaped bytes are the UTF-8 delta. The letter after them must not be a hex
        // digit, or the escape would swallow it.
        std::snprintf(text, sizeof text, "\xce\x94x=%.0f \xce\x94y=%.0f", frame.x - start.x, frame.y - start.y);
        return text;
    }
    const double w = start.width != 0 ? 100.0 * frame.width / start.width : 100.0;
    const double h = start.height != 0 ? 100.0 * frame.height / start.height : 100.0;
    std::snprintf(text, sizeof text, "%s=%.1f%% %s=%.1f%%", str_tr("width"), w, str_tr("height"), h);
    return text;
}

bool takenBelowAndRight(double x, double y, const t_rect &box) noexcept
{
    // Both axes must pass, and there is no far limit. A box at x = 100 of width 50 is taken up to
    // x = 133.
    return x <= box.x + 0.66 * box.width && y <= box.y + 0.66 * box.height;
}

} // namespace BoxScalingGeometry
