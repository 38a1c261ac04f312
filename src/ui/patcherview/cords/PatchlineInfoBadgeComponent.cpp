/*
** The channel-count badge paints a rounded square of the cord's paint colour darkened by 0.2 with the count
** in white; nothing while the cord is hidden in a locked canvas.
*/
#include "ui/patcherview/cords/PatchlineInfoBadgeComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineModel.h"

#include <cassert>

juce::String PatchlineInfoBadgeComponent::channelLabel(bool hasChannels, long channels)
{
    return hasChannels ? juce::String((juce::int64)channels) : juce::String();
}

void PatchlineInfoBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    assert(systhread_ismainthread());
    PatchlineModel &model = line.getModel();
    if (!model.isLive())
        return; // a cord on its way out is not read
    if (model.isHidden() && line.getCanvas().getLocked())
        return;
    long channels = 0;
    const bool has = model.getChannels(channels);
    const juce::String label = channelLabel(has, channels);
    juce::Path square;
    square.addRoundedRectangle(0.0f, 0.0f, size, size, 4.0f);
    g.setColour(model.getPaintColour().darker(0.2f));
    g.fillPath(square, transform);
    paintLabel(g, transform, label, labelFontSize(label, true), juce::Colours::white);
}
