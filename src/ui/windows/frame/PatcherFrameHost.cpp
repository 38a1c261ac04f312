/*
** The window answers a patcher window frame gets when its view does not answer them itself: full screen and
** the usable display area from the GUI library, the command modifier from the current modifier keys.
*/
#include "ui/windows/frame/PatcherFrameHost.h"

bool PatcherFrameHost::isWindowFullScreen(const juce::Component &frame)
{
    auto *top = frame.getTopLevelComponent();
    if (auto *window = dynamic_cast<juce::ResizableWindow *>(top))
        return window->isFullScreen();
    if (auto *peer = top != nullptr ? top->getPeer() : nullptr)
        return peer->isFullScreen();
    return false;
}

juce::Rectangle<int> PatcherFrameHost::getUsableDisplayArea(juce::Point<int> screenPoint)
{
    if (auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screenPoint))
        return display->userArea;
    if (auto *display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return {};
}

bool PatcherFrameHost::isCommandDown()
{
    return juce::ModifierKeys::currentModifiers.isCommandDown();
}
