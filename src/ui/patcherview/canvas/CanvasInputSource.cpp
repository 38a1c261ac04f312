/*
** The desktop's pointer and modifiers, read when asked (never cached: a key may change between events).
*/
#include "ui/patcherview/canvas/CanvasInputSource.h"

CanvasInputSource::~CanvasInputSource() = default;

juce::ModifierKeys CanvasInputSource::getModifiers() { return juce::ModifierKeys::getCurrentModifiersRealtime(); }

juce::Point<int> CanvasInputSource::getMousePosition() { return juce::Desktop::getMousePosition(); }

CanvasInputSource &CanvasInputSource::getDesktopSource()
{
    static CanvasInputSource desktop;
    return desktop;
}
