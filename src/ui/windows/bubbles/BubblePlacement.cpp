/*
** Bubble placement (see BubblePlacement.h). The order of the side tests is the behaviour: a later side wins
** a tie, and the point placement's screen-edge tests override the preference for the spot's side.
*/
#include "ui/windows/bubbles/BubblePlacement.h"

// The minimum is compared after the margins go in and touches the width alone: content 20 by 10
// with margins of 16 and a minimum of 50 gives 36, raised to 50, by 26.
juce::Point<int> bubble_contentsize (juce::Point<int> content, int horizontalMargin, int verticalMargin,
                                     int minimumWidth)
{
    int w = content.x + horizontalMargin;
    const int h = content.y + verticalMargin;
    if (minimumWidth > 0 && w < minimumWidth)
        w = minimumWidth;
    return { w, h };
}

// Nothing is clamped: a target reaching 50 pixels past the right edge gives a right space of -50,
// which still compares correctly as the worst side.
BubbleSpaces bubble_availablespace (juce::Rectangle<int> d, juce::Rectangle<int> r)
{
    return { r.getX() - d.getX(), d.getRight() - r.getRight(), r.getY() - d.getY(), d.getBottom() - r.getBottom() };
}

BubblePlace bubble_placeatrect (juce::Rectangle<int> display, juce::Rectangle<int> r, juce::Point<int> size,
                                int extraHeight, int gap)
{
    const int w = size.x, h = size.y, fullHeight = h + extraHeight;
    const auto s = bubble_availablespace (display, r);
    BubblePlace p;
    // Each test is strict, so a tie falls through: left and right at 300 with 100 above and below
    // picks right, and four equal spaces pick below.
    if (s.left > s.right && s.left > s.above && s.left > s.below)
    {
        p.tip = { r.getX() - gap, r.getY() + r.getHeight() / 2 };
        // The 6 pixels between tip and body leave room for the arrow. Centring uses the full
        // height, though the returned rectangle keeps only h.
        p.content = { p.tip.x - 6 - w, p.tip.y - fullHeight / 2, w, h };
    }
    else if (s.right > s.above && s.right > s.below)
    {
        p.tip = { r.getRight() + gap, r.getY() + r.getHeight() / 2 };
        p.content = { p.tip.x + 6, p.tip.y - fullHeight / 2, w, h };
    }
    else if (s.above > s.below)
    {
        p.tip = { r.getX() + r.getWidth() / 2, r.getY() - gap };
        // The extra height hangs below the content, so it is subtracted too: tip y 200, h 40 and
        // extra 10 start the content at 144 and end the body at 194.
        p.content = { p.tip.x - w / 2, p.tip.y - 6 - fullHeight, w, h };
    }
    else
    {
        p.tip = { r.getX() + r.getWidth() / 2, r.getBottom() + gap };
        p.content = { p.tip.x - w / 2, p.tip.y + 6, w, h };
    }
    return p;
}

BubblePlace bubble_placeatpoint (juce::Rectangle<int> d, juce::Point<int> spot, juce::Rectangle<int> r,
                                 juce::Point<int> size, int bias, bool centreMode)
{
    const int w = size.x, h = size.y;
    BubblePlace p;
    if (centreMode)
    {
        const int x = r.getX() + r.getWidth() / 2 - w / 2;
        // Centre mode prefers the place under the target and goes over it when the body plus its 8
        // pixel gap would pass the display's bottom. The bias has no say here.
        if (h + r.getBottom() + 8 > d.getBottom())
        {
            p.content = { x, r.getY() - 8 - h, w, h };
            p.tip = { spot.x, r.getY() };
        }
        else
        {
            p.content = { x, r.getBottom() + 8, w, h };
            p.tip = spot;
        }
        return p;
    }
    int x, y;
    const bool above = (spot.y < r.getY() + r.getHeight() / 2 && r.getY() - 8 - h > d.getY())
                       || spot.y + h + 8 > d.getBottom();
    if (above)
    {
        y = r.getY() - 8 - h;
        p.tip.y = spot.y - 5;
    }
    else
    {
        y = r.getBottom() + 8;
        p.tip.y = spot.y + 5;
    }
    // A bias of 1 only cancels the preference for left; the right edge still overrides it. With
    // the spot at 950, w 100 and a display ending at 1000, 1065 is too far, so the body goes left,
    // to x 835.
    const bool left = (spot.x < r.getX() + r.getWidth() / 2 && spot.x - w - 15 > d.getX() && bias != 1)
                      || spot.x + w + 15 > d.getRight() || bias == -1;
    if (left)
    {
        x = spot.x - 15 - w;
        p.tip.x = spot.x - 5;
    }
    else
    {
        x = spot.x + 15;
        p.tip.x = spot.x + 5;
    }
    p.content = { x, y, w, h };
    return p;
}
