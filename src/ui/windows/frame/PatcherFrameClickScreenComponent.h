/*
** A screen an object lays over a patcher window's canvas to catch clicks: a press on it sends the object
** "clickinscreen". Invariants: takes clicks itself, never passes them to children; the object outlives it
** (the object removes its screen before it goes).
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERFRAMECLICKSCREENCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERFRAMECLICKSCREENCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

class PatcherFrameComponent;

class PatcherFrameClickScreenComponent : public juce::Component {
public:
    PatcherFrameClickScreenComponent(PatcherFrameComponent &frame, object *owner);
    ~PatcherFrameClickScreenComponent() override;

    object *getOwner() const noexcept { return owner; }
    void mouseDown(const juce::MouseEvent &) override;

private:
    PatcherFrameComponent &frame;
    object *owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameClickScreenComponent)
};

#endif
