/*
** Cord hover: the mark follows the canvas's hover target; reaching a box, an inlet or an outlet, or the
** cord's freeing, always unmarks. Only segments between two midpoints get a drag cursor: the first and
** last segments end at a port and cannot be dragged sideways.
*/
#include "ui/patcherview/highlight/PatchlinePatcherComponentListener.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <cassert>

PatchlinePatcherComponentListener::PatchlinePatcherComponentListener(PatcherComponent &c) : canvas(c) {}

PatchlinePatcherComponentListener::~PatchlinePatcherComponentListener()
{
    stopTimer();
}

// The coordinates are compared exactly, so a segment even slightly off the axis counts as slanted.
// From (10, 20) to (50, 20) only x differs, which gives the up-down cursor; two equal points fall
// through to left-right.
juce::MouseCursor::StandardCursorType PatchlinePatcherComponentListener::segmentCursor(juce::Point<double> a,
                                                                                       juce::Point<double> b)
{
    if (a.x != b.x && a.y != b.y)
        return juce::MouseCursor::UpDownLeftRightResizeCursor;
    if (a.x != b.x)
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::MouseCursor::LeftRightResizeCursor;
}

void PatchlinePatcherComponentListener::mouseEnterLine(PatcherComponent *)
{
    assert(systhread_ismainthread());
    // Unmarking first covers a move straight from one cord or segment to another: the old mark and
    // resize cursor go even when the new target is no cord, or is an end segment that sets no
    // cursor.
    handleMouseExitLine();
    auto *line = dynamic_cast<PatchlineComponent *>(canvas.getListeners().getHoverTarget());
    if (!line)
        return;
    hovered = line;
    line->setMouseIsOver(true);

    const auto midpoints = line->getModel().getMidpoints();
    const int n = (int)midpoints.size();
    const int s = canvas.getListeners().getHoverIndex();
    // Segment s runs from midpoint s - 1 to midpoint s. With three midpoints, indices 1 and 2 pass
    // and use the pairs 0-1 and 1-2, while 0 and 3 are the end segments; with fewer than two
    // midpoints no index passes.
    if (s > 0 && s < n)
        if (auto *content = canvas.getContentComponent())
            content->setMouseCursor(segmentCursor(midpoints[(size_t)s - 1], midpoints[(size_t)s]));
}

void PatchlinePatcherComponentListener::handleMouseExitLine()
{
    // Null when nothing is marked or the marked cord is already deleted; the cursor is then left
    // as it is, so a repeated call changes nothing.
    if (auto *line = hovered.getComponent()) {
        line->setMouseIsOver(false);
        hovered = nullptr;
        if (auto *content = canvas.getContentComponent())
            content->setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    hovered = nullptr;
    stopTimer();
}

void PatchlinePatcherComponentListener::mouseExitLine(PatcherComponent *)
{
    handleMouseExitLine();
}

void PatchlinePatcherComponentListener::mouseEnterOutletArea(PatcherComponent *)
{
    handleMouseExitLine();
}

void PatchlinePatcherComponentListener::mouseEnterInletArea(PatcherComponent *)
{
    handleMouseExitLine();
}

void PatchlinePatcherComponentListener::mouseEnterBox(PatcherComponent *)
{
    handleMouseExitLine();
}

void PatchlinePatcherComponentListener::freeingLine(PatcherComponent *, juce::Component *line)
{
    // Freeing any other cord leaves the mark and the cursor alone.
    if (line != nullptr && line == hovered.getComponent())
        handleMouseExitLine();
}

void PatchlinePatcherComponentListener::timerCallback()
{
    handleMouseExitLine();
}
