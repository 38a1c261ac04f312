/*
** The magnifier's settings button (see SettingsButtonComponent.h).
*/
#include "ui/windows/magnifier/SettingsButtonComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <cassert>

// Paints a downward triangle scaled to the component's size and hands a press to the listener at
// mouse down, without waiting for the release. Keyboard focus is declined, so a click does not
// move it here.
SettingsButtonComponent::SettingsButtonComponent(SettingsButtonComponentListener &l) : listener(l)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

void SettingsButtonComponent::mouseDown(const juce::MouseEvent &)
{
    assert(systhread_ismainthread());
    listener.settingsButtonClicked();
}

void SettingsButtonComponent::paint(juce::Graphics &g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    juce::Path triangle;
    // At 20 by 10 the corners are (4, 3), (16, 3) and (10, 7).
    triangle.addTriangle(0.2f * w, 0.3f * h, 0.8f * w, 0.3f * h, 0.5f * w, 0.7f * h);
    g.setColour(PlixLookAndFeel::interfaceColour("toolbar_enabled_off"));
    g.fillPath(triangle);
}
