/*
** The one place a canvas reads the pointer position and the held modifiers outside an event (the Shift
** that slows a presentation change, hover after scrolling). The desktop source reads the real ones; tests
** install their own. A source outlives every canvas that uses it.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_CANVASINPUTSOURCE_H
#define PLIX_UI_PATCHERVIEW_CANVAS_CANVASINPUTSOURCE_H

#include <juce_gui_basics/juce_gui_basics.h>

class CanvasInputSource {
public:
    virtual ~CanvasInputSource();

    /* The modifier keys and buttons held, as of the last input event handled. */
    virtual juce::ModifierKeys getModifiers();
    /* The pointer's position on the screen now. */
    virtual juce::Point<int> getMousePosition();

    /* The source that asks the desktop. */
    static CanvasInputSource &getDesktopSource();
};

#endif
