/*
** The audio power item's component (see ToolbarAudioPowerComponent.h).
*/
#include "ui/windows/toolbars/audio/ToolbarAudioPowerComponent.h"

#include "graphics/svg/DrawableRemapper.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/audio/audiomixer.h"
#include "ui/windows/toolbars/audio/toolbaraudiopower.h"

#include <cassert>

// Keeps a power icon in step with the audio engine and switches audio on a click. A timer, run
// only while the component shows, compares the model's started state with lastStarted and asks for
// a repaint when they differ; paint then turns that state into a colour and recolours the icon for
// it. The model is asked afresh at each of these points, and lastStarted serves only to spot a
// change.
ToolbarAudioPowerComponent::ToolbarAudioPowerComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c), icon(PatcherToolbarItemComponent::createDrawableForIcon(gensym("audiopower.svg")))
{
    updatePolling();
}

ToolbarAudioPowerComponent::~ToolbarAudioPowerComponent()
{
    stopTimer();
}

// The cast holds because toolbaraudiopower_createcomponent passes its own object as the owner.
_toolbaraudiopower *ToolbarAudioPowerComponent::model() const
{
    return (_toolbaraudiopower *)getOwner();
}

juce::Colour ToolbarAudioPowerComponent::getStateColour() const
{
    // Disabled wins over running audio, and the model is not asked at all.
    if (!isEnabled()) {
        juce::Colour disabled;
        getDisabledColor(disabled);
        return disabled;
    }
    t_toolbaraudiopower *x = model();
    if (x && toolbaraudiopower_started(x)) {
        // p_owner is set here, since toolbaraudiopower_started is true only with an owner; the
        // view may still be null, and then the owner alone decides what is local.
        object *view = getItem() != nullptr ? getItem()->getActivePatcherview() : nullptr;
        return audiomixer_islocal(view, x->p_owner) ? toolbar_namedcolour("local_audiocolor", juce::Colour(0xffe0a33a))
                                                     : toolbar_namedcolour("audiocolor", juce::Colour(0xff4fb14a));
    }
    juce::Colour on, off;
    getEnabledColors(on, off);
    return off;
}

void ToolbarAudioPowerComponent::pollState()
{
    assert(systhread_ismainthread());
    t_toolbaraudiopower *x = model();
    const bool started = x && toolbaraudiopower_started(x);
    if (started != lastStarted) {
        lastStarted = started;
        requestRepaint();
    }
}

void ToolbarAudioPowerComponent::updatePolling()
{
    if (isShowing()) {
        // Starting a running timer would restart its interval, so repeated visibility callbacks
        // leave it alone.
        if (!isTimerRunning())
            startTimer(pollMs);
    } else {
        stopTimer();
    }
}

void ToolbarAudioPowerComponent::enablementChanged()
{
    requestRepaint();
}

void ToolbarAudioPowerComponent::paint(juce::Graphics &g)
{
    // 3.
    if (!icon)
        return;
    const juce::Colour state = getStateColour();
    juce::Colour background;
    getBackgroundColor(background);
    if (!recoloured || state != recolouredState || background != recolouredBackground) {
        // Each copy starts from the untouched icon: an earlier copy may have no black or white
        // left to map.
        DrawableRemapper remap(icon.get());
        remap.setMapColor(juce::Colours::black, state);
        remap.setMapColor(juce::Colours::white, background);
        recoloured = remap.createRemappedCopy();
        recolouredState = state;
        recolouredBackground = background;
    }
    if (!recoloured)
        return;
    const auto area = getItem() != nullptr ? getItem()->getContentCenterArea(0, 0)
                                           : juce::Rectangle<int>((getWidth() - 16) / 2, (getHeight() - 16) / 2, 16, 16);
    recoloured->drawWithin(g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void ToolbarAudioPowerComponent::mouseDown(const juce::MouseEvent &e)
{
    // 1.
    if (checkEditClick(e) || e.mods.isAltDown())
        return;
    t_toolbaraudiopower *x = model();
    if (!x || !toolbaraudiopower_toggle(x))
        return;
    // Takes the new state over at once, so that the next poll does not repaint for the same
    // change.
    lastStarted = toolbaraudiopower_started(x);
    requestRepaint();
}
