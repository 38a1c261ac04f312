/*
** The sizing handle's mouse entry points: it has no gesture of its own, so the press, drag and release go to
** the canvas's box mouse handling as a press on the box's sizing handle (kind 4, detail: the sizing mode).
** The handle hides while the gesture runs; its drag and release still reach it, as the pointer keeps the
** component it pressed. Main thread only.
*/
#include "ui/patcherview/handles/BoxSizingComponent.h"

#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/services/menus/jm.h"

#include "app/prefs/prefs.h"

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e)
{
    box.getCanvas().mouseDown(e, &box, 4, (long)sizingMode, false, false);
}

void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e)
{
    box.getCanvas().mouseDrag(e, &box);
}

void BoxSizingComponent::mouseUp(const juce::MouseEvent &e)
{
    box.getCanvas().mouseUp(e, &box);
}

void BoxSizingComponent::mouseEnter(const juce::MouseEvent &)
{
    if (g_plix_layoutbubbles)
        g_jm_commandseams.jclue_writemessage("jpatcher", "growbox");
}

void BoxSizingComponent::mouseExit(const juce::MouseEvent &)
{
    g_jm_commandseams.jclue_clear();
}
