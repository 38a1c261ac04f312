/*
** The disable screen follows the canvas's size through a component listener, so no resize of the canvas
** can uncover a corner of the disabled patcher.
*/
#include "ui/patcherview/overlays/PatcherComponentDisableScreen.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"

#include <cassert>

PatcherComponentDisableScreen::PatcherComponentDisableScreen(PatcherComponent &c) : canvas(c)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(true, true);
    setAlwaysOnTop(true);
    canvas.addAndMakeVisible(*this);
    setBounds(canvas.getLocalBounds());
    canvas.addComponentListener(this);
}

PatcherComponentDisableScreen::~PatcherComponentDisableScreen()
{
    assert(systhread_ismainthread());
    canvas.removeComponentListener(this);
}

void PatcherComponentDisableScreen::componentMovedOrResized(juce::Component &, bool, bool wasResized)
{
    if (wasResized)
        setBounds(canvas.getLocalBounds());
    assert(getBounds() == canvas.getLocalBounds());
}

void PatcherComponentDisableScreen::paint(juce::Graphics &g)
{
    g.fillAll(juce::Colour((juce::uint8)245, (juce::uint8)245, (juce::uint8)245, 0.7f));
}
