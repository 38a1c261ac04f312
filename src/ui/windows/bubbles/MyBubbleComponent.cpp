/*
** The speech-bubble shape (see MyBubbleComponent.h). Placement decides in BubblePlacement; this file turns a
** tip and a content rectangle into paths and bounds, and paints them.
*/
#include "ui/windows/bubbles/MyBubbleComponent.h"

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <cassert>
#include <cmath>

namespace
{

// Position and size are rounded separately, so x 10.4 with width 20.3 becomes 10 and 20, ending at
// 30 where the path reaches 30.7. The outer spacing added by the caller gives room for such
// fractions and for the outline's outer half.
juce::Rectangle<int> bubbleRoundedBounds (const juce::Path& path)
{
    const auto b = path.getBounds();
    return { (int) std::lround (b.getX()), (int) std::lround (b.getY()), (int) std::lround (b.getWidth()),
             (int) std::lround (b.getHeight()) };
}

} // namespace

MyBubbleComponent::MyBubbleComponent()
{
    // The library's tooltip text colour.
    outline = getLookAndFeel().findColour (juce::TooltipWindow::textColourId).withAlpha (0.4f);
    setAlwaysOnTop (true);
    // Both flags are off, for the bubble and its children, so the mouse reaches what lies beneath.
    // A subclass that wants clicks or mouse enter and exit calls must turn them on again.
    setInterceptsMouseClicks (false, false);
}

MyBubbleComponent::~MyBubbleComponent() = default;

// Only stores the values: a bubble already placed keeps its shape until the next setPosition.
void MyBubbleComponent::setMargins (int horizontal, int vertical, int extra) noexcept
{
    horizontalMargin = horizontal;
    verticalMargin = vertical;
    extraHeight = extra;
}

void MyBubbleComponent::setColours (juce::Colour top, juce::Colour bottom, juce::Colour outlineColour)
{
    fillTop = top;
    fillBottom = bottom;
    outline = outlineColour;
    // From here on paint uses the gradient instead of the look-and-feel's colour, whatever the
    // three colours are.
    coloursSet = true;
}

// Takes effect at the next point placement. The spacing outlives the circle: it still widens the
// bounds when the circle is off or its radius is 0.
void MyBubbleComponent::setUseCircle (bool use, double radius, double spacing, int place, bool blue)
{
    useCircle = use;
    circleRadius = (float) radius;
    outerSpacing = (float) spacing;
    circleConnectionPlace = place;
    circleColour = (blue ? juce::Colours::blue : juce::Colours::red).withAlpha (0.3f);
}

juce::Rectangle<int> MyBubbleComponent::getDisplayAreaAt (juce::Point<int> point) const
{
    // totalArea includes the strips taken by docks and task bars, so a bubble may be placed over
    // them.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (point))
        return display->totalArea;
    // With no display the area is empty at the origin; placement still runs and yields a
    // rectangle.
    return {};
}

// Asks the subclass at every placement, so changed content is measured anew. With the default
// margins, content of 100 by 20 gives 116 by 36.
juce::Point<int> MyBubbleComponent::getMarginedContentSize()
{
    int w = 0, h = 0;
    getContentSize (w, h);
    return bubble_contentsize ({ w, h }, horizontalMargin, verticalMargin, minimumWidth);
}

void MyBubbleComponent::getAvailableSpace (int& left, int& right, int& above, int& below, juce::Rectangle<int> r)
{
    const auto s = bubble_availablespace (getDisplayAreaAt ({ r.getX() + r.getWidth() / 2,
                                                              r.getY() + r.getHeight() / 2 }),
                                          r);
    left = s.left;
    right = s.right;
    above = s.above;
    below = s.below;
}

void MyBubbleComponent::setPosition (juce::Rectangle<int> target)
{
    // Cleared before updatePathAndBounds reads it, so the bounds hold the body alone. Later point
    // placements also go without a circle until setUseCircle is called again.
    useCircle = false;
    const auto size = getMarginedContentSize();
    const auto display = getDisplayAreaAt ({ target.getX() + target.getWidth() / 2,
                                             target.getY() + target.getHeight() / 2 });
    const auto place = bubble_placeatrect (display, target, size, extraHeight, arrowGap);
    updatePathAndBounds (place.tip.x, place.tip.y, place.content);
}

void MyBubbleComponent::setPosition (int x, int y, juce::Rectangle<int> target)
{
    if (centreMode)
    {
        setPositionUsingCenterMode (x, y, target);
        return;
    }
    // The display is looked up by the spot, not by the target's centre, so a target spanning two
    // displays gets its bubble on the one pointed at.
    const auto place = bubble_placeatpoint (getDisplayAreaAt ({ x, y }), { x, y }, target,
                                            getMarginedContentSize(), bias, false);
    updatePathAndBounds (place.tip.x, place.tip.y, place.content);
}

void MyBubbleComponent::setPositionUsingCenterMode (int x, int y, juce::Rectangle<int> target)
{
    const auto place = bubble_placeatpoint (getDisplayAreaAt ({ x, y }), { x, y }, target,
                                            getMarginedContentSize(), bias, true);
    updatePathAndBounds (place.tip.x, place.tip.y, place.content);
}

// Builds everything in the caller's coordinates, then moves it to local ones by the bounds'
// origin. A body of 116 by 36 at (100, 50) without arrow or circle and with spacing 3 gives bounds
// (97, 47, 122, 42) and a content area starting at (3, 3).
void MyBubbleComponent::updatePathAndBounds (int tipX, int tipY, juce::Rectangle<int> content)
{
    contentArea = content;
    bodyPath.clear();
    circlePath.clear();
    const auto body = content.toFloat().withHeight ((float) (content.getHeight() + extraHeight));
    const bool circled = useCircle && circleRadius != 0.0f;
    if (circled)
        circlePath.addEllipse ((float) tipX - circleRadius, (float) tipY - circleRadius, 2.0f * circleRadius,
                               2.0f * circleRadius);
    if (showArrow)
    {
        const juce::Point<float> tip ((float) tipX, (float) tipY);
        // addBubble draws the arrow only if the tip lies inside this area, whose right and bottom
        // edges are exclusive; the 1 by 1 rectangle keeps a tip to the right or below inside.
        const auto maximum = body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f));
        bodyPath.addBubble (body, maximum, tip, cornerRadius, 6.0f);
    }
    else
    {
        bodyPath.addRoundedRectangle (body, cornerRadius, cornerRadius);
    }
    auto bounds = bubbleRoundedBounds (bodyPath);
    if (circled)
        bounds = bounds.getUnion (bubbleRoundedBounds (circlePath));
    const int spacing = (int) std::lround (outerSpacing);
    // A negative spacing shrinks the bounds, so the sizes are held at 0 or more.
    bounds = { bounds.getX() - spacing, bounds.getY() - spacing, juce::jmax (0, bounds.getWidth() + 2 * spacing),
               juce::jmax (0, bounds.getHeight() + 2 * spacing) };
    const auto shift = juce::AffineTransform::translation ((float) -bounds.getX(), (float) -bounds.getY());
    bodyPath.applyTransform (shift);
    circlePath.applyTransform (shift);
    contentArea.translate (-bounds.getX(), -bounds.getY());
    // Comes after the paths and content area are local, so whatever the resize triggers reads
    // matching values.
    setBounds (bounds);
    // The shape can change while the bounds stay equal, in which case setBounds alone would not
    // redraw it.
    repaint();
}

void MyBubbleComponent::paint (juce::Graphics& g)
{
    // Hides the content as well as the body; the component itself stays visible.
    if (! showBubble)
        return;
    if (coloursSet)
    {
        // Spans the whole path, so with an arrow above or below the gradient runs through the
        // arrow too.
        const auto b = bodyPath.getBounds();
        g.setGradientFill (juce::ColourGradient (fillTop, 0.0f, b.getY(), fillBottom, 0.0f, b.getBottom(), false));
    }
    else
    {
        g.setColour (PlixLookAndFeel::interfaceColour ("toolbar_background_active"));
    }
    g.fillPath (bodyPath);
    g.setColour (outline);
    g.strokePath (bodyPath, juce::PathStrokeType (1.33f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    const auto area = contentArea;
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (area.getPosition());
    // The clip includes the extra height although paintContent is told the height without it, so a
    // subclass can draw in that strip. The saved state undoes both origin and clip.
    g.reduceClipRegion (0, 0, area.getWidth(), area.getHeight() + extraHeight);
    paintContent (g, area.getWidth(), area.getHeight());
}
