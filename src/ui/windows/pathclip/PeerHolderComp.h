/*
** The hidden holder of a path-clipped component's content: a component on a private desktop whose peer is
** a ClippedToPathPeer rather than a window, so that the content's repaints, focus and text input reach the
** clipped component. Invariant: it serves one clipped component, which owns it and outlives it. Main thread
** only.
*/
#ifndef PLIX_UI_WINDOWS_PATHCLIP_PEERHOLDERCOMP_H
#define PLIX_UI_WINDOWS_PATHCLIP_PEERHOLDERCOMP_H

#include <juce_gui_basics/juce_gui_basics.h>

class ClippedToPathComponent;

class PeerHolderComp : public juce::Component {
public:
    /* Visible from the start; owner is the clipped component it serves. */
    explicit PeerHolderComp(ClippedToPathComponent &owner);
    ~PeerHolderComp() override;

    /* Wheel events the content leaves go on to the clipped component's parent, so the view behind the
       lens scrolls. */
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;

protected:
    juce::ComponentPeer *createNewPeer(int styleFlags, void *nativeWindowToAttachTo) override;

private:
    ClippedToPathComponent &clipped;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PeerHolderComp)
};

#endif
