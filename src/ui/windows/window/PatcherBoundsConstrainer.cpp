/*
** The bounds constrainer of a document window (see PatcherBoundsConstrainer.h). The frame is held by a safe
** pointer: a frame deleted before its window leaves the bounds as proposed. Invariant: the limits kept here
** are ordered (minimum <= maximum) and within 50 .. 32768.
*/
#include "ui/windows/window/PatcherBoundsConstrainer.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/frame/PatcherFrameComponent.h"

#include <cassert>

// Limits the size of the patcher area inside a window by converting between window and patcher
// bounds through the frame. refresh derives whole-window limits for the library and stores the top
// inset; checkBounds later relies on that inset, so refresh has to run again whenever the layout
// around the patcher changes. Whether a frame existed is settled once, at construction, and picks
// the path in every later call.
PatcherBoundsConstrainer::PatcherBoundsConstrainer(object *owner)
{
    assert(systhread_ismainthread());
    PatcherFrameComponent *answer = nullptr;
    if (owner && zgetfn(owner, psym_getframecomponent))
        object_method(owner, psym_getframecomponent, &answer);
    frame = answer;
    hadFrame = answer != nullptr;
    setSizeLimits(limits[0], limits[1], limits[2], limits[3]);
}

PatcherBoundsConstrainer::~PatcherBoundsConstrainer() = default;

// With a frame, the library's limits stay as they were until the next refresh, because the
// enlargement depends on the window's current layout.
void PatcherBoundsConstrainer::setPatcherLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    assert(minWidth <= maxWidth && minHeight <= maxHeight);
    limits[0] = minWidth, limits[1] = minHeight, limits[2] = maxWidth, limits[3] = maxHeight;
    if (!hadFrame)
        setSizeLimits(minWidth, minHeight, maxWidth, maxHeight);
}

PatcherFrameComponent *PatcherBoundsConstrainer::getFrame() const noexcept
{
    return frame.getComponent();
}

bool PatcherBoundsConstrainer::refresh(juce::Component &window, int inset)
{
    topInset = inset;
    int extraW = 0, extraH = 0;
    if (auto *peer = window.getPeer())
        if (const auto border = peer->getFrameSizeIfPresent()) {
            extraW += (*border).getLeftAndRight();
            extraH += (*border).getTopAndBottom();
        }
    if (auto *f = frame.getComponent()) {
        // A 4096 square probe measures what the frame puts around the patcher area. If it answers
        // 4000 by 3950 with inset 24 and no native border, the extras are 96 and 146 + 24 = 170,
        // so a 50 by 50 minimum becomes 146 by 220.
        const auto area = f->getPatcherComponentBoundsForWindowBounds(juce::Rectangle<int>(0, 0, 4096, 4096));
        extraW += 4096 - area.getWidth();
        extraH += 4096 - area.getHeight() + inset;
    } else if (hadFrame) {
        return false;
    } else {
        extraW = extraH = 0; // plain constraining: the limits are the window's own
    }
    const int old[4] = {getMinimumWidth(), getMinimumHeight(), getMaximumWidth(), getMaximumHeight()};
    const int now[4] = {limits[0] + extraW, limits[1] + extraH, limits[2] + extraW, limits[3] + extraH};
    // False for unchanged limits lets resized() skip sending size hints again.
    if (old[0] == now[0] && old[1] == now[1] && old[2] == now[2] && old[3] == now[3])
        return false;
    setSizeLimits(now[0], now[1], now[2], now[3]);
    return true;
}

juce::Rectangle<int> PatcherBoundsConstrainer::clampDraggedEdges(juce::Rectangle<int> area, int minWidth,
                                                                 int minHeight, int maxWidth, int maxHeight, bool top, bool left,
                                                                 bool bottom, bool right)
{
    if (top || bottom) {
        const int h = juce::jlimit(minHeight, maxHeight, area.getHeight());
        // withTop keeps the bottom edge: y 100, height 30 and minimum 50 give top 80, bottom still
        // 130. If both edges are flagged, top wins.
        area = top ? area.withTop(area.getBottom() - h) : area.withHeight(h);
    }
    if (left || right) {
        const int w = juce::jlimit(minWidth, maxWidth, area.getWidth());
        area = left ? area.withLeft(area.getRight() - w) : area.withWidth(w);
    }
    return area;
}

void PatcherBoundsConstrainer::checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previous,
                                           const juce::Rectangle<int> &limitsArea, bool top, bool left,
                                           bool bottom, bool right)
{
    // Tests hadFrame, not the live pointer, so losing the frame never switches to plain window
    // limits.
    if (!hadFrame) {
        juce::ComponentBoundsConstrainer::checkBounds(bounds, previous, limitsArea, top, left, bottom, right);
        return;
    }
    auto *f = frame.getComponent();
    auto *peer = f ? f->getPeer() : nullptr;
    if (!f || !peer)
        return;
    const auto optional = peer->getFrameSizeIfPresent();
    const auto border = optional ? *optional : juce::BorderSize<int>();
    // The proposed bounds include the native border, so it comes off before the frame converts
    // them and goes back on at the end.
    const auto content = border.subtractedFrom(bounds);
    const auto frameBounds = content.withTrimmedTop(topInset);
    auto patcher = f->getPatcherComponentBoundsForWindowBounds(frameBounds);
    patcher = clampDraggedEdges(patcher, limits[0], limits[1], limits[2], limits[3], top, left, bottom, right);
    auto back = f->getBoundsForPatcherComponentBounds(patcher);
    // withTop holds the bottom edge, so the height grows by the inset trimmed earlier.
    back = back.withTop(back.getY() - topInset);
    bounds = border.addedTo(back);
}
