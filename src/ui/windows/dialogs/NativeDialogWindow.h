/*
** A dialog window with the system's own title bar, run modally around a content component it does not own.
** Its close button hides it, which ends a modal run as cancelled (0). Main thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NativeDialogWindow : public juce::DialogWindow
{
public:
    NativeDialogWindow(const juce::String &title, juce::Colour background, bool escapeKeyCloses, bool resizable,
                       bool bottomRightResizer);

    /* The close button hides the window: a modal run ends with 0. */
    void closeButtonPressed() override;

    /* Runs a window with the content (not owned: the window takes its size and follows its size changes)
       centred around the component (the screen when null); the value the modal state ended with. The window
       is deleted before this returns. */
    static int showModalDialog(const juce::String &title, juce::Component *content, juce::Component *centreAround,
                               juce::Colour background, bool escapeKeyCloses, bool resizable,
                               bool bottomRightResizer);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NativeDialogWindow)
};
