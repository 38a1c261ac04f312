/*
** The canvas's list of box sizing handles, kept per box component so that freeing one box's handles (which
** happens on every change of its selection) costs only that box's handles. The canvas owns them; each
** handle is a child of the hide-when-dragging layer for its life. Only selected boxes (and cords, whose end
** handles their components keep) that meet what the view shows have them: selecting 10,000 boxes and their
** cords made 60,000 components nobody could see, each cord's two placed along its path, and a margin around
** the view still made twice as many as the view shows. A scroll makes those of what comes into view.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"

#include <cassert>
#include <vector>

BoxSizingComponent *PatcherComponent::createBoxSizingComponent(BoxComponent &box, SizingMode sizing,
                                                               SizingMode position)
{
    assert(systhread_ismainthread());
    auto handle = std::make_unique<BoxSizingComponent>(box, sizing, position);
    auto *raw = handle.get();
    sizingHandles[&box].push_back(std::move(handle));
    return raw;
}

void PatcherComponent::freeBoxSizingComponentsForBoxComponent(BoxComponent *box)
{
    assert(systhread_ismainthread());
    if (box == nullptr)
        return;
    auto it = sizingHandles.find(box);
    if (it == sizingHandles.end())
        return;
    auto handles = std::move(it->second);
    sizingHandles.erase(it);
    while (!handles.empty())
        handles.pop_back();
}

std::vector<BoxSizingComponent *> PatcherComponent::getBoxSizingComponents(const BoxComponent *box) const
{
    std::vector<BoxSizingComponent *> out;
    if (auto it = sizingHandles.find(box); it != sizingHandles.end())
        for (const auto &h : it->second)
            out.push_back(h.get());
    return out;
}

int PatcherComponent::getNumBoxSizingComponents() const
{
    int n = 0;
    for (const auto &entry : sizingHandles)
        n += (int)entry.second.size();
    return n;
}

namespace {
// World pixels beyond each side of the shown area where what a zoom left behind is put in place: a short
// scroll finds it placed already.
constexpr int placementAreaMargin = 256;
} // namespace

juce::Rectangle<int> PatcherComponent::getSizingHandleArea() const
{
    const juce::Rectangle<int> everything(0, 0, worldSize, worldSize);
    if (viewport == nullptr || world == nullptr || viewport->getMaximumVisibleWidth() <= 0 ||
        viewport->getMaximumVisibleHeight() <= 0)
        return everything;
    const auto shown = viewport->getViewArea() - world->getPosition();
    return shown.getIntersection(everything);
}

juce::Rectangle<int> PatcherComponent::getPlacementArea() const
{
    const juce::Rectangle<int> everything(0, 0, worldSize, worldSize);
    const auto shown = getSizingHandleArea();
    return shown == everything ? everything : shown.expanded(placementAreaMargin).getIntersection(everything);
}

bool PatcherComponent::isInSizingHandleArea(const ZoomableComponent &box) const
{
    return getSizingHandleArea().intersects(box.getPlacedBounds());
}

void PatcherComponent::updateSizingHandlesInView()
{
    assert(systhread_ismainthread());
    if (sizingHandlesHeld)
        return;
    updateComponentsInView();
    const auto area = getSizingHandleArea();
    if (!deferredPlacements.empty())
        placeDeferred(getPlacementArea());
    // Only members with components can have handles (those without are far from the area): whichever is
    // fewer is walked, the components or the members, either of which may be every box of a big patcher.
    std::vector<PatcherCanvasBox *> selected;
    if (selectedBoxes.getNumSelected() < getNumBoxComponents()) {
        for (PatcherCanvasBox *c : selectedBoxes.getMadeComponents())
            selected.push_back(c);
    } else {
        for (PatcherCanvasBox *c : getBoxComponents())
            if (selectedBoxes.contains(c))
                selected.push_back(c);
    }
    for (PatcherCanvasBox *c : selected) {
        const bool has = sizingHandles.count(c) != 0;
        const bool in = area.intersects(c->getPlacedBounds());
        if (in && !has)
            selectedBoxes.updateComponent(c);
        else if (!in && has && !gestureInProgress)
            freeBoxSizingComponentsForBoxComponent(dynamic_cast<BoxComponent *>(c));
    }
    std::vector<PatchlineComponent *> selectedLines;
    if (selectedCords.getNumSelected() < getNumCordComponents()) {
        for (PatcherCanvasCord *c : selectedCords.getMadeComponents())
            if (auto *cord = dynamic_cast<PatchlineComponent *>(c))
                selectedLines.push_back(cord);
    } else {
        for (PatcherCanvasCord *c : getCordComponents())
            if (auto *cord = dynamic_cast<PatchlineComponent *>(c); cord != nullptr && selectedCords.contains(c))
                selectedLines.push_back(cord);
    }
    for (PatchlineComponent *cord : selectedLines)
        cord->updateHandlesForArea(area, !gestureInProgress);
}

void PatcherComponent::updateHandlesOfMovedCord(PatchlineComponent &cord)
{
    assert(systhread_ismainthread());
    if (sizingHandlesHeld || cord.getNumHandles() != 0 || !selectedCords.contains(&cord))
        return;
    cord.updateHandlesForArea(getSizingHandleArea(), false);
}

void PatcherComponent::updateSizingHandlesOfMovedBox(BoxComponent &box)
{
    assert(systhread_ismainthread());
    // A box the scaling overlay frames moved by other means (an undo): the frame follows, once for them all.
    if (scalingOverlay && selectedBoxes.contains(&box))
        scalingOverlay->boxMoved();
    if (sizingHandlesHeld || sizingHandles.count(&box) != 0 || !selectedBoxes.contains(&box))
        return;
    if (isInSizingHandleArea(box))
        selectedBoxes.updateComponent(&box);
}
