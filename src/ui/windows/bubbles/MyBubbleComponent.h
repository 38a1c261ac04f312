/*
** The speech-bubble shape behind hints, readouts and message bubbles: a rounded body, optionally with an arrow
** whose tip points at a spot, placed beside a target on the side where it fits; subclasses size and paint
** the content inside the body. Invariants: the component's bounds are the shape's bounds grown by the outer
** spacing; both paths and the content area are in local coordinates; it intercepts no clicks and stays
** above other windows unless a subclass says otherwise. Main thread only.
*/
#pragma once

#include "ui/windows/bubbles/BubblePlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MyBubbleComponent : public juce::Component
{
public:
    /** Where a circle around the tip joins the body: kept for the bubble's users, not used in drawing. */
    enum CircleConnectionPlace
    {
        circleConnectionNone = 0
    };

    MyBubbleComponent();
    ~MyBubbleComponent() override;

    void paint (juce::Graphics& g) override;

    /** The content's size before the margins. */
    virtual void getContentSize (int& width, int& height) = 0;
    /** Paints the content in an area of that size at the origin. */
    virtual void paintContent (juce::Graphics& g, int width, int height) = 0;

    /** Margins added to the content size, and the body's height below the content. */
    void setMargins (int horizontal, int vertical, int extraHeight = 0) noexcept;
    /** The least body width (0: none); applies after the margins. */
    void setMinimumWidth (int width) noexcept { minimumWidth = width; }
    void setRound (double radius) noexcept { cornerRadius = (float) radius; }
    void setShowBubble (bool show) noexcept { showBubble = show; }
    void setShowArrow (bool show) noexcept { showArrow = show; }
    /** Side preference of point placement: -1 left, 1 right, 0 none. */
    void setBias (int newBias) noexcept { bias = newBias; }
    /** A vertical gradient from top to bottom for the body, and its outline colour. */
    void setColours (juce::Colour top, juce::Colour bottom, juce::Colour outline);
    /** A circle of that radius around the tip (it widens the bounds only); blue or red at alpha 0.3. */
    void setUseCircle (bool use, double radius, double outerSpacing, int place, bool blue);

    /** Points at the whole rectangle (parent or screen coordinates); turns the circle off. */
    void setPosition (juce::Rectangle<int> target);
    /** Points at the spot (x, y) beside the rectangle; in centre mode centres on the rectangle. */
    void setPosition (int x, int y, juce::Rectangle<int> target);
    void setPositionUsingCenterMode (int x, int y, juce::Rectangle<int> target);
    /** The room around the rectangle on the display that holds its centre. */
    void getAvailableSpace (int& left, int& right, int& above, int& below, juce::Rectangle<int> target);
    /** Builds the paths around the content rectangle and the tip, and takes their bounds. */
    void updatePathAndBounds (int tipX, int tipY, juce::Rectangle<int> content);

    /** The content size with margins and minimum width applied. */
    juce::Point<int> getMarginedContentSize();

    const juce::Path& getBodyPath() const noexcept { return bodyPath; }
    juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }
    int getArrowGap() const noexcept { return arrowGap; }
    void setArrowGap (int gap) noexcept { arrowGap = gap; }
    bool isShowingArrow() const noexcept { return showArrow; }
    juce::Colour getCircleColour() const noexcept { return circleColour; }
    int getCircleConnectionPlace() const noexcept { return circleConnectionPlace; }

    /** Set by the bubble's user: point placement centres the bubble under or over the target. */
    bool centreMode = false;

protected:
    /** The whole area of the display that holds the point (tests give a fixed one). */
    virtual juce::Rectangle<int> getDisplayAreaAt (juce::Point<int> point) const;

private:
    juce::Path bodyPath;
    juce::Rectangle<int> contentArea;
    float cornerRadius = 3.0f;
    int horizontalMargin = 16;
    int verticalMargin = 16;
    int arrowGap = 10;
    bool useCircle = false;
    float circleRadius = 0.0f;
    float outerSpacing = 3.0f;
    int circleConnectionPlace = circleConnectionNone;
    int extraHeight = 0;
    int minimumWidth = 0;
    juce::Path circlePath;
    juce::Colour circleColour { juce::Colours::red.withAlpha (0.3f) };
    bool showBubble = true;
    int bias = 0;
    bool showArrow = false;
    juce::Colour fillTop, fillBottom, outline;
    bool coloursSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyBubbleComponent)
};
