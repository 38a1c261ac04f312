/*
** The state of one canvas's move or size gesture: the boxes it moves (in the reverse of the order they were
** given) with the rectangle and font size each started from, which kind runs, the dragged part, and whether
** the mover holds an open transaction. The boxes are the patcher's, not their components: a gesture over
** thousands of boxes makes no component for those far from the view. Invariants: at most one of moving and
** sizing is set; sizingMode is none exactly while sizing is clear; the box list is empty while neither runs,
** except between an end and its finish step; every box of the list has its start. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOVE_BOXGESTURESTATE_H
#define PLIX_UI_PATCHERVIEW_MOVE_BOXGESTURESTATE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/patcher_records.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"

#include <unordered_map>
#include <vector>

/* A weak reference to c. (Made by assignment: the constructor taking the component names its parameter
   "object", which the kernel's type of that name would shadow.) */
inline juce::Component::SafePointer<juce::Component> weakComponent(juce::Component *c)
{
    juce::Component::SafePointer<juce::Component> p;
    p = c;
    return p;
}

struct BoxGestureState {
    /* Where a box started: its rectangle of the kind the gesture changes, and its font size once the gesture
       scaled it (0 until then). */
    struct Start {
        t_rect rect{};
        double fontSize = 0;
    };
    /* The patcher's boxes; one freed during the gesture is no longer shown by the canvas and is passed over. */
    std::vector<void *> boxes;
    std::unordered_map<const void *, Start> starts;
    bool moving = false;
    bool firstMoveStep = false;
    bool sizing = false;
    SizingMode sizingMode = SizingMode::none;
    bool transactionOpen = false;
    bool duplicated = false; // the boxes are copies made by an Alt-drag: both rectangles move
    /* Drag-over feedback: the boxes that answer "testdragoverfeedback", found once when the gesture begins
       (a box freed since then has no component and is passed over). */
    std::vector<void *> dragoverCandidates;
    bool candidatesKnown = false;

    bool isValid() const noexcept { return !(moving && sizing) && ((sizingMode == SizingMode::none) == !sizing); }
};

#endif
