/*
** NativeDialogWindow (see NativeDialogWindow.h). The window never owns its content, so a caller's content
** outlives the run and its answers can be read after the window is gone.
*/
#include "ui/windows/dialogs/NativeDialogWindow.h"

#include "kernel/threads/systhread.h"

#include <cassert>

NativeDialogWindow::NativeDialogWindow(const juce::String &title, juce::Colour background, bool escapeKeyCloses,
                                       bool resizable, bool bottomRightResizer)
    : juce::DialogWindow(title, background, escapeKeyCloses, true)
{
    setUsingNativeTitleBar(true);
    setResizable(resizable, resizable && bottomRightResizer);
}

void NativeDialogWindow::closeButtonPressed()
{
    setVisible(false);
}

int NativeDialogWindow::showModalDialog(const juce::String &title, juce::Component *content,
                                        juce::Component *centreAround, juce::Colour background,
                                        bool escapeKeyCloses, bool resizable, bool bottomRightResizer)
{
    assert(systhread_ismainthread());
    if (!content)
        return 0;
    NativeDialogWindow w(title, background, escapeKeyCloses, resizable, bottomRightResizer);
    w.setContentNonOwned(content, true);
    w.centreAroundComponent(centreAround, w.getWidth(), w.getHeight());
    w.setVisible(true);
    const int r = w.runModalLoop();
    w.clearContentComponent();
    return r;
}
