/*
** The rounded resizable window (see RoundedResizableWindow.h).
*/
#include "ui/windows/patcherholder/RoundedResizableWindow.h"

// Fills a rounded rectangle through a colour hook that subclasses can override, with the border
// drawn over it unless the window is full screen.
RoundedResizableWindow::RoundedResizableWindow(const juce::String &name, bool addToDesktop)
    : juce::ResizableWindow(name, juce::Colours::white.withAlpha(0.4f), addToDesktop)
{
}

juce::Colour RoundedResizableWindow::getBackgroundColor() { return getBackgroundColour(); }

void RoundedResizableWindow::paint(juce::Graphics &g)
{
    g.setColour(getBackgroundColor());
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 15.0f);
    if (!isFullScreen())
        getLookAndFeel().drawResizableWindowBorder(g, getWidth(), getHeight(), getBorderThickness(), *this);
}

void RoundedResizableWindow::resized()
{
    // The base class places the corner resizer too, so it must run first; a 300 by 200 window then
    // puts it at 276, 176.
    juce::ResizableWindow::resized();
    if (resizableCorner != nullptr)
        resizableCorner->setBounds(getWidth() - 24, getHeight() - 24, 18, 18);
}
