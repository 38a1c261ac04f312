/*
** The output gain meter item's component (see ToolbarMeterSliderComponent.h).
*/
#include "ui/windows/toolbars/audio/ToolbarMeterSliderComponent.h"

#include "kernel/objects/object.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/audio/MeterScale.h"
#include "ui/windows/toolbars/audio/audiomixer.h"
#include "ui/windows/toolbars/audio/toolbarmeterslider.h"

#include <cassert>

// Draws two level meters with a gain knob over them and turns mouse positions into gain. Levels
// come in by the timer: pollLevels reads the model's peaks and stores them as levels, and paint
// lights the rows. The gain goes both ways, out from mouseDown through the model and in through
// updateGainSliderPosition, which must have run the model's setup before there is a gain to set or
// a meter to poll.
ToolbarMeterSliderComponent::ToolbarMeterSliderComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c)
{
    if (isEnabled())
        updateGainSliderPosition();
    updatePolling();
}

ToolbarMeterSliderComponent::~ToolbarMeterSliderComponent()
{
    stopTimer();
}

_toolbarmeterslider *ToolbarMeterSliderComponent::model() const
{
    return (_toolbarmeterslider *)getOwner();
}

void ToolbarMeterSliderComponent::updateGainSliderPosition()
{
    if (t_toolbarmeterslider *x = model()) {
        // Setup comes first: without a gain object the gain reads as 0 and the knob would drop to
        // the bottom.
        toolbarmeterslider_setup(x);
        setValue(meter_scale::valueFromGain(toolbarmeterslider_getgain(x)));
    }
}

void ToolbarMeterSliderComponent::pollLevels()
{
    assert(systhread_ismainthread());
    t_toolbarmeterslider *x = model();
    double peaks[2];
    // Without a meter the last levels stay; silence, by contrast, arrives as -200 dB and gives
    // level 0 (100 x 10 ^ (-10 / 4.817) is about 0.84, cut to 0).
    if (!x || !toolbarmeterslider_getpeaks(x, peaks))
        return;
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        const int level = meter_scale::levelFromDecibels(peaks[i]);
        // The or keeps a change of the left channel when the right one is unchanged.
        changed = changed || level != levels[i];
        levels[i] = level;
    }
    if (changed)
        requestRepaint();
}

void ToolbarMeterSliderComponent::updatePolling()
{
    if (isEnabled() && isShowing()) {
        if (!isTimerRunning())
            startTimer(pollMs);
    } else {
        stopTimer();
    }
}

void ToolbarMeterSliderComponent::enablementChanged()
{
    if (isEnabled())
        updateGainSliderPosition();
    updatePolling();
    requestRepaint();
}

bool ToolbarMeterSliderComponent::isLocalAudio() const
{
    t_toolbarmeterslider *x = model();
    return audiomixer_islocal(getItem() != nullptr ? getItem()->getActivePatcherview() : nullptr,
                              x ? x->m_owner : nullptr);
}

void ToolbarMeterSliderComponent::mouseDown(const juce::MouseEvent &e)
{
    // 1.
    if (checkEditClick(e) || !isEnabled())
        return;
    // 2. and 3.
    const int v = e.getNumberOfClicks() >= 2 || e.mods.isAltDown()
                      ? meter_scale::unityValue
                      : meter_scale::valueFromKnobY(e.getPosition().y, getHeight());
    // Drags and releases come through here too. In a slider 100 high, y 50 gives (84 - 42) / 84 x
    // 127 = 63.5, cut to 63. The gain sent below is that of the value setValue kept.
    setValue(v);
    // 4.
    if (t_toolbarmeterslider *x = model())
        toolbarmeterslider_setgain(x, meter_scale::gainFromValue(getValue()));
}

void ToolbarMeterSliderComponent::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    const float m = (float)w * 0.5f;
    const int H = meter_scale::meterHeight(h);
    // At width 24 the bars start at 3 and 14, 7 wide each, with 4 pixels between them.
    const int xs[2] = {(int)(m - 9.0f), (int)(m + 2.0f)};
    // 1.
    juce::Colour disabled, background;
    getDisabledColor(disabled);
    getBackgroundColor(background);
    g.setColour(disabled);
    for (int x : xs)
        g.fillRect(x, 0, 7, H);
    // 2.
    juce::Colour c = isLocalAudio() ? toolbar_namedcolour("local_audiocolor", juce::Colour(0xffe0a33a))
                                    : toolbar_namedcolour("audiocolor", juce::Colour(0xff4fb14a));
    // Derived before the greying below, so that a disabled item greys both colours the same way.
    juce::Colour t = c.brighter(0.65f);
    if (!isEnabled()) {
        c = c.withSaturation(0.0f).darker(0.4f);
        t = t.withSaturation(0.0f).darker(0.4f);
    }
    // 3.
    for (int i = 0; i < 2; ++i)
        for (const auto &row : meter_scale::rows(H, levels[i])) {
            if (row.separator) {
                g.setColour(background);
                g.fillRect(xs[i], row.y, 7, 1);
            }
            if (row.lit) {
                g.setColour(row.top ? t : c);
                g.fillRect(xs[i], row.segmentY, 7, row.segmentHeight);
            }
        }
    // 4.
    t_toolbarmeterslider *x = model();
    if (!x || !x->m_owner)
        return;
    // Uses the full height h, not H, as valueFromKnobY does, so the knob lands where the press
    // was: value 63 in a height of 100 gives 42 + 8 = 50.
    const int ky = meter_scale::knobY(getValue(), h), kx = (int)m;
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillEllipse((float)(kx - 3), (float)(ky - 3), 10.0f, 10.0f);
    juce::Colour on, off;
    getEnabledColors(on, off);
    g.setColour(off);
    g.fillEllipse((float)(kx - 5), (float)(ky - 5), 10.0f, 10.0f);
}
