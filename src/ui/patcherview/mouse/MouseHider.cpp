/*
** The pointer is compared with where it was hidden rather than counted in events, so small jitter while
** typing never brings it back.
*/
#include "ui/patcherview/mouse/MouseHider.h"

#include "kernel/threads/systhread.h"

#include <cassert>

// Hiding registers this object as a global mouse listener and notes where the pointer was; the
// listener callbacks then end the hiding through showCursor. The hidden flag lets repeated calls
// on either side pass without effect, so the listener and the cursor are switched in pairs.
MouseHider *MouseHider::s_instance = nullptr;

MouseHider::MouseHider()
{
    pointerPosition = [] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(); };
    setCursorVisible = [](bool visible) {
        if (visible)
            juce::Desktop::getInstance().getMainMouseSource().showMouseCursor(juce::MouseCursor::NormalCursor);
        else
            juce::Desktop::getInstance().getMainMouseSource().hideCursor();
    };
}

MouseHider *MouseHider::getInstance()
{
    assert(systhread_ismainthread());
    if (s_instance == nullptr)
        s_instance = new MouseHider();
    return s_instance;
}

MouseHider::~MouseHider()
{
    // Takes this object off the desktop's listener list before it is destroyed.
    showCursor();
    if (s_instance == this)
        s_instance = nullptr;
}

void MouseHider::hideUntilMouseMoves()
{
    if (hidden)
        return;
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    hiddenAt = pointerPosition();
    setCursorVisible(false);
    hidden = true;
}

void MouseHider::showCursor()
{
    if (!hidden)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    setCursorVisible(true);
    hidden = false;
}

void MouseHider::mouseMove(const juce::MouseEvent &)
{
    // The distance is a straight line: 2 across and 2 down is about 2.8 and stays hidden, 3 across
    // and 1 down is about 3.2 and shows.
    if (pointerPosition().getDistanceFrom(hiddenAt) > 3.0f)
        showCursor();
}

void MouseHider::mouseDown(const juce::MouseEvent &)
{
    showCursor();
}

void MouseHider::mouseDrag(const juce::MouseEvent &)
{
    showCursor();
}
