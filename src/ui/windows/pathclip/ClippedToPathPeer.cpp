/*
** The private peer of a path-clipped component's holder. Invariant: every answer about place, focus and
** rendering is the clipped component's (or its real window's); nothing here is a window.
*/
#include "ui/windows/pathclip/ClippedToPathPeer.h"

#include "ui/windows/pathclip/ClippedToPathComponent.h"

ClippedToPathPeer::ClippedToPathPeer(juce::Component &holder, ClippedToPathComponent &clippedComponent)
    : juce::ComponentPeer(holder, 0), clipped(clippedComponent)
{
}

juce::Rectangle<int> ClippedToPathPeer::getBounds() const
{
    return {clipped.getScreenX(), clipped.getScreenY(), clipped.getWidth(), clipped.getHeight()};
}

juce::Point<float> ClippedToPathPeer::localToGlobal(juce::Point<float> relativePosition)
{
    return clipped.localPointToGlobal(relativePosition);
}

juce::Point<float> ClippedToPathPeer::globalToLocal(juce::Point<float> screenPosition)
{
    return clipped.getLocalPoint(nullptr, screenPosition);
}

bool ClippedToPathPeer::contains(juce::Point<int> localPos, bool) const
{
    return clipped.hitTest(localPos.x, localPos.y);
}

bool ClippedToPathPeer::isFocused() const
{
    return clipped.hasKeyboardFocus(true);
}

void ClippedToPathPeer::grabFocus()
{
    if (juce::ComponentPeer *windowPeer = clipped.getPeer())
        windowPeer->grabFocus();
}

// The X11 window peer asks nothing of an input method for its text targets: keys reach the focused
// content through the clipped component's window as they are, so there is nothing to pass on.
void ClippedToPathPeer::textInputRequired(juce::Point<int>, juce::TextInputTarget &) {}

void ClippedToPathPeer::repaint(const juce::Rectangle<int> &area)
{
    clipped.contentAreaChanged(area);
}

juce::StringArray ClippedToPathPeer::getAvailableRenderingEngines()
{
    if (juce::ComponentPeer *windowPeer = clipped.getPeer())
        return windowPeer->getAvailableRenderingEngines();
    return {};
}
