/*
** Keeps a popup at a fixed offset from a window: it listens to the window (a top-level component) and moves
** the popup with it, brings it to the front with it and shows and hides it with it. The offsets are measured
** once, when the follower is made, from the edges named by the edge set. Invariants: both components are
** held weakly, so either may go first; the follower stops listening when it goes. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_POPUPHOLDER_WINDOWFOLLOWER_H
#define PLIX_UI_WINDOWS_POPUPHOLDER_WINDOWFOLLOWER_H

#include <juce_gui_basics/juce_gui_basics.h>

class WindowFollower : public juce::ComponentListener {
public:
    /* The edges of the followed window the popup keeps its distance from. */
    enum Edges { left = 1, right = 2, top = 4, bottom = 8 };

    /* following: the popup; target: any component of the window to follow (its top-level one is followed). */
    WindowFollower(juce::Component *following, juce::Component *target, int edges);
    ~WindowFollower() override;

    /* The followed window, null once it has gone. */
    juce::Component *getFollowed() const noexcept { return followed.getComponent(); }
    /* Takes a new edge set; the offsets measured at making stay. */
    void setEdges(int newEdges) noexcept { edges = newEdges; }
    int getEdges() const noexcept { return edges; }
    juce::Point<int> getOffset() const noexcept { return {xOffset, yOffset}; }

    /* The popup's top-left for the followed window at bounds, offsets as measured and edges as given. */
    static juce::Point<int> followingPosition(juce::Rectangle<int> followedBounds, int edges, juce::Point<int> offset);
    /* The offsets of the popup at popup from the followed window at followedBounds; on an axis whose edges
       are not in the set, the popup's own coordinate, so that it stays there. */
    static juce::Point<int> measureOffset(juce::Rectangle<int> popup, juce::Rectangle<int> followedBounds, int edges);

    void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront(juce::Component &c) override;
    void componentVisibilityChanged(juce::Component &c) override;
    void componentBeingDeleted(juce::Component &c) override;

private:
    juce::Component::SafePointer<juce::Component> following, followed;
    int edges = 0;
    int xOffset = 0, yOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WindowFollower)
};

#endif
