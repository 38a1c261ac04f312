/*
** The desktop's pointer, read when asked, and the modifiers as the input events so far left them.
*/
#include "ui/patcherview/canvas/CanvasInputSource.h"

CanvasInputSource::~CanvasInputSource() = default;

/* The modifiers as of the last input event handled, never the device's state now. Hit tests run for every
   event (and inside the press itself); asking the X server there reads buttons the queue has not delivered
   yet, and the GUI library then takes that state for its own: a press and release queued together lose
   the drag between them, and the release ends the gesture where the press began. */
juce::ModifierKeys CanvasInputSource::getModifiers() { return juce::ModifierKeys::currentModifiers; }

juce::Point<int> CanvasInputSource::getMousePosition() { return juce::Desktop::getMousePosition(); }

CanvasInputSource &CanvasInputSource::getDesktopSource()
{
    static CanvasInputSource desktop;
    return desktop;
}
