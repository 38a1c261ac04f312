/*
** The popup holder's placement rules (see PopupPlacement.h). The order of the steps is the behaviour: the
** side first, then the place across it, then the arrow's share of the size.
*/
#include "ui/windows/popupholder/PopupPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PopupPlacement {

namespace {

// Casting a double outside the int range is undefined in C++, so the value is clamped first: 3e9
// comes out as 2147483647.
int held(double v)
{
    // NaN has to be caught before the clamp, which would hand it on unchanged since each
    // comparison with it is false.
    if (std::isnan(v))
        return 0;
    return (int)std::clamp(v, (double)std::numeric_limits<int>::min(), (double)std::numeric_limits<int>::max());
}

// Across the side the popup sits on: from its start and length along that axis, the button's start and
// length, the owner's start and length.
int across(int length, int buttonStart, int buttonLength, double ownerStart, double ownerLength)
{
    // A popup shorter than twice the button is centred on it: length 50 beside a button at 100 of
    // length 30 starts at 100 + 15 - 25 = 90 and ends at 140, both 25 from the middle at 115.
    if (length < 2 * buttonLength)
        return buttonStart + buttonLength / 2 - length / 2;
    // A longer popup starts centred on the owner and is then slid just far enough to reach past
    // the button. With an owner of 0 to 800, length 200 and a button at 700 of length 30, the
    // centred start 300 ends at 500, short of 745, so the start becomes 545. The far end is
    // settled last, so it wins when the length cannot give 15 pixels at both ends.
    int start = (int)((ownerLength - length) * 0.5 + ownerStart);
    start = std::min(start, buttonStart - 15);
    if (start + length < buttonStart + buttonLength + 15)
        start = buttonStart + buttonLength + 15 - length;
    return start;
}

} // namespace

juce::BorderSize<int> borderSize(float thickness, bool drawArrow, int arrowSide, int arrowSize)
{
    const int t = juce::roundToInt(thickness);
    juce::BorderSize<int> b(t);
    if (!drawArrow)
        return b;
    // Only the arrow's side is deepened: thickness 3 with an arrow of 16 on top gives 19 above and
    // 3 on the other sides. An unknown side leaves the border even.
    switch (arrowSide) {
    case arrowTop: b.setTop(t + arrowSize); break;
    case arrowLeft: b.setLeft(t + arrowSize); break;
    case arrowBottom: b.setBottom(t + arrowSize); break;
    case arrowRight: b.setRight(t + arrowSize); break;
    default: break;
    }
    return b;
}

juce::Rectangle<int> enclosing(double x, double y, double width, double height)
{
    // The edges are rounded, not the size, so nothing is cut off: x 10.2 with width 5.5 runs from
    // 10 to 16, six pixels wide. A negative width or height collapses to zero at the left or top
    // edge through the max below.
    const int left = held(std::floor(x)), top = held(std::floor(y));
    const int right = held(std::ceil(x + width)), bottom = held(std::ceil(y + height));
    return juce::Rectangle<int>::leftTopRightBottom(left, top, std::max(left, right), std::max(top, bottom));
}

// With an arrow both sizes grow by twice its size, and the axis across the popup's side gives that
// back once the place is found. Take a 200 x 100 holder, arrow 16, no gap, a 30 x 30 button at
// (300, 50) on a bottom bar and an owner from 0 to 800: the size becomes 232 x 132, x is 284, then
// x moves to 300 and the width returns to 200. The bounds are (300, 80, 200, 132) and the tip is
// (315, 80).
Placed placeNearButton(const NearButton &f)
{
    const juce::Rectangle<int> &b = f.button;
    const int a = f.arrowSize, gap = f.toolbarOffset;
    int w = f.width, h = f.height;
    // 2.
    if (f.drawArrow) {
        w = std::max(0, w + 2 * a);
        h = std::max(0, h + 2 * a);
    }
    // 3. The side: below, above, left or right of the button.
    enum { below, above, left, right } side = right;
    switch (f.barPosition) {
    case barBottom: side = f.insideToolbar ? above : below; break;
    case barTop: side = f.insideToolbar ? below : above; break;
    case barLeft: side = f.insideToolbar ? right : left; break;
    case barRight: side = f.insideToolbar ? left : right; break;
    default: side = right; break;
    }
    Placed p;
    int x = 0, y = 0;
    // The arrow sits on the frame's side facing the button, opposite to the popup's own side: a
    // popup below carries it on top. Only one axis is set here; the other is filled in afterwards.
    switch (side) {
    case below: y = b.getBottom() + gap; p.tip.y = b.getBottom(); p.arrowSide = arrowTop; break;
    case above: y = b.getY() - h - gap; p.tip.y = b.getY(); p.arrowSide = arrowBottom; break;
    case left: x = b.getX() - w - gap; p.tip.x = b.getX(); p.arrowSide = arrowRight; break;
    case right: x = b.getRight() + gap; p.tip.x = b.getRight(); p.arrowSide = arrowLeft; break;
    }
    // 4, 5.
    if (side == below || side == above) {
        x = across(w, b.getX(), b.getWidth(), f.owner.getX(), f.owner.getWidth());
        p.tip.x = b.getX() + b.getWidth() / 2;
        if (f.drawArrow) {
            w = std::max(0, w - 2 * a);
            x += a;
        }
    } else {
        y = across(h, b.getY(), b.getHeight(), f.owner.getY(), f.owner.getHeight());
        p.tip.y = b.getY() + b.getHeight() / 2;
        if (f.drawArrow) {
            h = std::max(0, h - 2 * a);
            y += a;
        }
    }
    p.bounds = {x, y, w, h};
    return p;
}

juce::Rectangle<int> keepOnScreen(juce::Rectangle<int> bounds, juce::Rectangle<int> screen,
                                  juce::Rectangle<int> button)
{
    // On a screen 1920 wide, a 200-wide popup at x 1890 stays, as its reduced area starts at 1910;
    // at 1905 it is moved to 1720. A popup of 40 pixels or less in either direction has nothing
    // left after the reduction and so goes through the steps below each time.
    if (bounds.reduced(20).intersects(screen))
        return bounds;
    int x = bounds.getX(), y = bounds.getY();
    const int w = bounds.getWidth(), h = bounds.getHeight();
    // The right and bottom edges are corrected before the left and top, so a popup larger than the
    // screen ends up with its top-left corner visible.
    if (x + w > screen.getRight())
        x = screen.getRight() - w;
    if (x < screen.getX())
        x = screen.getX();
    if (y + h > screen.getBottom())
        y = screen.getBottom() - h;
    if (y < screen.getY())
        y = screen.getY();
    juce::Rectangle<int> out(x, y, w, h);
    // An empty button rectangle intersects nothing, so a popup without a button skips this move.
    // Otherwise the popup goes 5 pixels to the right if it ends before the screen's right edge
    // there, else to the left; its y is kept.
    if (out.intersects(button))
        out.setX(button.getRight() + 5 + w < screen.getRight() ? button.getRight() + 5 : button.getX() - w - 5);
    return out;
}

juce::Rectangle<int> growStrip(juce::Rectangle<int> r, int growPosition)
{
    switch (growPosition) {
    case 0: return r.withWidth(1);
    case 1: return r.withHeight(1);
    case 2: return {r.getRight() - 1, r.getY(), 1, r.getHeight()};
    case 3: return {r.getX(), r.getBottom() - 1, r.getWidth(), 1};
    default: return r;
    }
}

juce::Path borderPath(juce::Rectangle<int> body, float r, bool drawArrow, juce::Point<int> tipPoint, int arrowSide,
                      int arrowSize)
{
    juce::Path p;
    const float x = (float)body.getX(), y = (float)body.getY(), w = (float)body.getWidth(),
                h = (float)body.getHeight();
    if (w < 2 || h < 2)
        return p;
    const float half = (float)arrowSize / 2.0f;
    const juce::Point<float> tip = tipPoint.toFloat();
    const auto arrowOn = [&](int side) { return drawArrow && arrowSide == side; };
    const float pi = juce::MathConstants<float>::pi;
    // The outline runs clockwise from just after the top-left corner. Each arrow's three points
    // must follow that direction, which is why the bottom one goes from right to left and the left
    // one upwards; swapping them would make the outline cross itself.
    p.startNewSubPath(x + r, y);
    if (arrowOn(arrowTop)) {
        p.lineTo(tip.x - half, y);
        p.lineTo(tip);
        p.lineTo(tip.x + half, y);
    }
    p.lineTo(x + w - r, y);
    // With a radius of 0 the straight lines already meet at the corners, so the arcs are left out.
    // Arc angles are clockwise from the top, hence 0 to a quarter turn for this corner.
    if (r > 0)
        p.addArc(x + w - 2 * r, y, 2 * r, 2 * r, 0.0f, pi / 2);
    if (arrowOn(arrowRight)) {
        p.lineTo(x + w, tip.y - half);
        p.lineTo(tip);
        p.lineTo(x + w, tip.y + half);
    }
    p.lineTo(x + w, y + h - r);
    if (r > 0)
        p.addArc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, pi / 2, pi);
    if (arrowOn(arrowBottom)) {
        p.lineTo(tip.x + half, y + h);
        p.lineTo(tip);
        p.lineTo(tip.x - half, y + h);
    }
    p.lineTo(x + r, y + h);
    if (r > 0)
        p.addArc(x, y + h - 2 * r, 2 * r, 2 * r, pi, 3 * pi / 2);
    if (arrowOn(arrowLeft)) {
        p.lineTo(x, tip.y + half);
        p.lineTo(tip);
        p.lineTo(x, tip.y - half);
    }
    p.lineTo(x, y + r);
    if (r > 0)
        p.addArc(x, y, 2 * r, 2 * r, 3 * pi / 2, 2 * pi - 0.05f);
    p.closeSubPath();
    return p;
}

} // namespace PopupPlacement
