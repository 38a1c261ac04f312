/*
** Highlights the inlet or outlet under the mouse and marks the box under the mouse for its frame drawing,
** unless the command key is held (leaving always clears). Invariant: the marked box is held through a safe
** pointer, so a box component deleted while marked is never touched. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_HIGHLIGHT_BOXIOCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_HIGHLIGHT_BOXIOCOMPONENTLISTENER_H

#include "ui/patcherview/listeners/PatcherComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxHighlightTarget;

class BoxIOComponentListener : public PatcherComponentListener {
public:
    BoxIOComponentListener() = default;

    juce::Component *getHoveredBox() const noexcept { return hovered.getComponent(); }

    void mouseEnterOutletArea(PatcherComponent *) override;
    void mouseExitOutletArea(PatcherComponent *) override;
    void mouseEnterInletArea(PatcherComponent *) override;
    void mouseExitInletArea(PatcherComponent *) override;
    void mouseEnterBox(PatcherComponent *) override;
    void mouseExitBox(PatcherComponent *) override;

private:
    juce::Component::SafePointer<juce::Component> hovered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxIOComponentListener)
};

#endif
