/*
** The press state of one canvas: which source pressed, on what, where, and what the press has started
** (rubber band, cord segment drag, open-rectangle sizing, drag-scroll, a transaction). A press runs from a
** mouse-down (down set) to the end of its mouse-up (down clear, sourceIndex -1). Invariants: sourceIndex
** is -1 exactly while no press is in progress; at most one of rubber band, segment drag, open-rectangle
** sizing and drag-scroll is active. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_CANVASMOUSESTATE_H
#define PLIX_UI_PATCHERVIEW_MOUSE_CANVASMOUSESTATE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

struct CanvasMouseState {
    bool down = false;
    int sourceType = 0;
    int sourceIndex = -1;
    juce::Component::SafePointer<juce::Component> downComponent;
    int kind = 0, previousKind = 0;
    long index = 0;
    juce::ModifierKeys downMods;
    juce::Point<int> downPosition, lastPosition;   // world coordinates
    juce::Time downTime;
    std::vector<juce::Point<int>> history;          // world positions of this press, for connecting
    juce::Rectangle<int> dragRect;
    bool rubberBand = false;
    bool lockedAtDown = false;
    bool inCanvasDrag = false;
    bool connectionEnded = false;
    bool transactionOpen = false;
    juce::Component::SafePointer<juce::Component> draggedCord;
    int segmentIndex = 0;
    bool firstSegmentMove = false;
    bool sizingWidth = false, sizingHeight = false, sizingDeviceWidth = false;
    juce::Rectangle<double> openRectAtDown;
    bool popupToggle = false;
    bool cordAddedAtDown = false;
    bool dragScroll = false;
    juce::Point<int> dragScrollOffset;
    // Over boxes:
    juce::Component::SafePointer<juce::Component> downBox;
    bool selectionExtended = false;
    bool editOnUp = false;
    bool contextualUpHandled = false;
    bool unlockedInteraction = false;
    bool wasDragged = false;
    bool duplicateTried = false;   // an Alt-drag asked for copies once this press

    /* The press ends: nothing is down, no source. */
    void end()
    {
        down = false;
        sourceIndex = -1;
        downComponent = nullptr;
        downBox = nullptr;
    }
    bool isSizingOpenRect() const noexcept { return sizingWidth || sizingHeight; }
    /* The invariants above. */
    bool isValid() const noexcept
    {
        return down == (sourceIndex != -1) &&
               (int)rubberBand + (int)(draggedCord != nullptr) + (int)isSizingOpenRect() + (int)dragScroll <= 1;
    }
};

#endif
