/*
** A patcher window toolbar without items: thickness, pinned state and visibility after its item count.
*/
#include "ui/windows/frame/PatcherToolbarComponent.h"

#include "ui/windows/frame/MessageThreadCheck.h"

#include <cassert>

PatcherToolbarComponent::PatcherToolbarComponent(int pos) : position(pos)
{
    assert(onMessageThread());
    assert(pos >= bottom && pos <= right);
    if (isHorizontal())
        setSize(0, thickness);
    else
        setSize(thickness, 0);
    setVisible(false);
}

PatcherToolbarComponent::~PatcherToolbarComponent() = default;

void PatcherToolbarComponent::setThickness(int newThickness)
{
    thickness = juce::jmax(0, newThickness);
    if (isHorizontal())
        setSize(getWidth(), thickness);
    else
        setSize(thickness, getHeight());
}

void PatcherToolbarComponent::setNumItems(int count)
{
    numItems = juce::jmax(0, count);
    setVisible(numItems > 0);
}

bool PatcherToolbarComponent::shouldBeShowing(int toolbarMode) const noexcept
{
    switch (toolbarMode) {
    case 1:
        return true;
    case 2:
        return pinned;
    default:
        return false;
    }
}

void PatcherToolbarComponent::hideIfShownOnDemand(bool)
{
    // On-demand toolbars appear with their items; until then there is nothing shown to hide.
    if (shownOnDemand && !pinned)
        shownOnDemand = false;
}

juce::Component *PatcherToolbarComponent::getItemForCommand(const juce::String &) const
{
    return nullptr;
}

void PatcherToolbarComponent::updateAllItemPositions()
{
    // The items are this component's children: laying it out again places them for the commands now shown.
    resized();
    repaint();
}
