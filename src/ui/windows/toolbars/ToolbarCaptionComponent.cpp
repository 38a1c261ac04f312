/*
** A toolbar caption window (see ToolbarCaptionComponent.h).
*/
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/PatcherToolbarLayout.h"
#include "ui/windows/toolbars/ToolbarCaptionContainer.h"
#include "ui/windows/toolbars/ToolbarTiming.h"

#include <cassert>

ToolbarCaptionComponent::ToolbarCaptionComponent(ToolbarCaptionContainer *c, const juce::String &t,
                                                 juce::Rectangle<int> a, int pos, juce::Rectangle<int> clip,
                                                 juce::Colour textC, juce::Colour backC, bool tabs)
    : container(c), text(t), anchor(a), position(pos), textColour(textC), backgroundColour(backC), overTabs(tabs)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    // A temporary window is above the application's windows already; asking the window manager for "always on
    // top" as well fails on a display without one.
    setOpaque(true);
    const int width = captionFont().getStringWidth(text) + toolbar_layout::captionPadding;
    setBounds(toolbar_layout::captionBounds(position, width, anchor, clip));
}

ToolbarCaptionComponent::~ToolbarCaptionComponent()
{
    stopTimer();
    if (isOnDesktop())
        removeFromDesktop();
}

juce::Font ToolbarCaptionComponent::captionFont()
{
    return juce::Font(12.0f, juce::Font::bold);
}

void ToolbarCaptionComponent::setText(const juce::String &newText)
{
    if (newText == text)
        return;
    text = newText;
    const int width = captionFont().getStringWidth(text) + toolbar_layout::captionPadding;
    setBounds(toolbar_layout::captionResized(position, getBounds(), width));
    repaint();
}

void ToolbarCaptionComponent::show(bool immediately)
{
    if (immediately) {
        putOnDesktop();
        startTimer(toolbar_timing::captionCheckMs);
    } else {
        startTimer(toolbar_timing::captionDelayMs);
    }
}

void ToolbarCaptionComponent::putOnDesktop()
{
    setVisible(true);
    if (!isOnDesktop())
        // Not windowIgnoresMouseClicks: the X peer asks the server for an atom it does not have (BadAtom). The
        // caption sits beside its anchor, never over it, and its component takes no clicks.
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
}

void ToolbarCaptionComponent::paint(juce::Graphics &g)
{
    g.fillAll(backgroundColour);
    g.setColour(textColour);
    g.setFont(captionFont());
    g.drawText(text, toolbar_layout::captionTextInset, 0, getWidth() - toolbar_layout::captionTextInset, getHeight(),
               juce::Justification::centredLeft, false);
    if (overTabs) {
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, 1, getHeight());
        g.fillRect(getWidth() - 1, 0, 1, getHeight());
    }
}

void ToolbarCaptionComponent::timerCallback()
{
    if (!isVisible()) {
        putOnDesktop();
        startTimer(toolbar_timing::captionCheckMs);
        return;
    }
    const auto mouse = mouseSource ? mouseSource() : juce::Desktop::getMousePosition();
    if (anchor.contains(mouse))
        return;
    stopTimer();
    // The last thing this does: either call deletes it.
    if (container != nullptr)
        container->hideCaption();
    else
        delete this;
}
