/*
** A popup following its owner's window. Invariant: the follower is a listener of the followed window
** exactly while that window exists and the follower does.
*/
#include "ui/windows/popupholder/WindowFollower.h"

WindowFollower::WindowFollower(juce::Component *followingComponent, juce::Component *target, int edgeSet)
    : edges(edgeSet)
{
    // Assigned rather than constructed: the weak reference's constructor names its parameter after the
    // kernel's global type.
    following = followingComponent;
    if (target != nullptr)
        followed = target->getTopLevelComponent();
    if (followed != nullptr) {
        followed->addComponentListener(this);
        if (following != nullptr) {
            const juce::Point<int> offset =
                measureOffset(following->getScreenBounds(), followed->getScreenBounds(), edges);
            xOffset = offset.x;
            yOffset = offset.y;
        }
    }
}

WindowFollower::~WindowFollower()
{
    if (followed != nullptr)
        followed->removeComponentListener(this);
}

juce::Point<int> WindowFollower::measureOffset(juce::Rectangle<int> popup, juce::Rectangle<int> target, int edgeSet)
{
    // On an axis without an edge to follow the popup keeps its own coordinate: it is measured from 0.
    const int x = (edgeSet & left) != 0 ? popup.getX() - target.getX()
                  : (edgeSet & right) != 0 ? popup.getX() - target.getRight()
                                           : popup.getX();
    const int y = (edgeSet & top) != 0 ? popup.getY() - target.getY()
                  : (edgeSet & bottom) != 0 ? popup.getY() - target.getBottom()
                                            : popup.getY();
    return {x, y};
}

juce::Point<int> WindowFollower::followingPosition(juce::Rectangle<int> target, int edgeSet, juce::Point<int> offset)
{
    const int baseX = (edgeSet & left) != 0 ? target.getX() : (edgeSet & right) != 0 ? target.getRight() : 0;
    const int baseY = (edgeSet & top) != 0 ? target.getY() : (edgeSet & bottom) != 0 ? target.getBottom() : 0;
    return {baseX + offset.x, baseY + offset.y};
}

void WindowFollower::componentMovedOrResized(juce::Component &c, bool, bool)
{
    if (following != nullptr && &c == followed.getComponent())
        following->setTopLeftPosition(followingPosition(c.getScreenBounds(), edges, {xOffset, yOffset}));
}

void WindowFollower::componentBroughtToFront(juce::Component &c)
{
    if (following != nullptr && &c == followed.getComponent())
        following->toFront(false);
}

void WindowFollower::componentVisibilityChanged(juce::Component &c)
{
    if (following != nullptr && &c == followed.getComponent())
        following->setVisible(c.isVisible());
}

void WindowFollower::componentBeingDeleted(juce::Component &c)
{
    if (&c == followed.getComponent())
        c.removeComponentListener(this);
    followed = nullptr;
}
