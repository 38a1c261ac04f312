/*
** The channel-count badge of a multichannel signal cord: a rounded square with the cord's channel count, in
** the cord's colour darkened, at the same place as the watchpoint badge. Shown while the cord is hovered or
** while another part asks for it. Invariants: those of the watchpoint badge (its cord component owns it and
** outlives it). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEINFOBADGECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEINFOBADGECOMPONENT_H

#include "ui/patcherview/cords/PatchlineBadgeComponent.h"

class PatchlineInfoBadgeComponent : public PatchlineBadgeComponent {
public:
    using PatchlineBadgeComponent::PatchlineBadgeComponent;

    /* The label: the first channel count formatted as a whole number, empty without one. */
    static juce::String channelLabel(bool hasChannels, long channels);

    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineInfoBadgeComponent)
};

#endif
