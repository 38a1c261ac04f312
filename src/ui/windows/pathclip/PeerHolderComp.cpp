/*
** The holder of a path-clipped component's content. Invariant: its peer is always a ClippedToPathPeer; its children are
** not its own.
*/
#include "ui/windows/pathclip/PeerHolderComp.h"

#include "ui/windows/pathclip/ClippedToPathComponent.h"
#include "ui/windows/pathclip/ClippedToPathPeer.h"

PeerHolderComp::PeerHolderComp(ClippedToPathComponent &owner)
    : clipped(owner)
{
    setVisible(true);
}

PeerHolderComp::~PeerHolderComp() = default;

juce::ComponentPeer *PeerHolderComp::createNewPeer(int, void *)
{
    return new ClippedToPathPeer(*this, clipped);
}

void PeerHolderComp::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (juce::Component *parent = clipped.getParentComponent())
        parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
}
