/*
** The state of one canvas's move or size gesture: the boxes it moves (in the reverse of the order they were
** given), which kind runs, the dragged part, and whether the mover holds an open transaction. Invariants: at
** most one of moving and sizing is set; sizingMode is none exactly while sizing is clear; the box list is
** empty while neither runs, except between an end and its finish step. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOVE_BOXGESTURESTATE_H
#define PLIX_UI_PATCHERVIEW_MOVE_BOXGESTURESTATE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/handles/BoxSizingComponent.h"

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
    /* Box components; a component deleted during the gesture reads as null and is passed over. */
    std::vector<juce::Component::SafePointer<juce::Component>> boxes;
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
