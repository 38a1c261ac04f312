// The output gain meter and the audio power button off the desktop, with the audio library's mixer objects and
// a mixer owner doubled: the gain scale, the knob's value from a press, the meter's rows and levels, the mixer
// objects made once for the owner and announced to each other, the knob following the gain, and the power
// button switching the owner's audio in the colours of its state.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/audio/MeterScale.h"
#include "ui/windows/toolbars/audio/ToolbarAudioPowerComponent.h"
#include "ui/windows/toolbars/audio/ToolbarMeterSliderComponent.h"
#include "ui/windows/toolbars/audio/toolbaraudiopower.h"
#include "ui/windows/toolbars/audio/toolbarmeterslider.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace audio_tests {
namespace {

namespace th = toolbaritems_helper;
namespace ms = meter_scale;

// Converts an amplitude ratio to decibels. A gain of 0 gives minus infinity, so the silent end of
// the scale is compared as a gain instead.
double decibels(double gain)
{
    return 20.0 * std::log10(gain);
}

TEST(MeterScale, ValuesGainsAndLevelsShareOneScale)
{
    // Value 127 stands for a gain of about 3.162, since 20 * log10(3.162) is 10. The tolerance
    // absorbs the rounding in the logarithm.
    EXPECT_NEAR(decibels(ms::gainFromValue(127)), 10.0, 0.01) << "the top is +10 dB";
    EXPECT_DOUBLE_EQ(ms::gainFromValue(100), 1.0) << "100 is unity";
    EXPECT_EQ(ms::gainFromValue(0), 0.0) << "the bottom is silence";
    // A value read back from its own gain is the value (the knob never creeps down by one).
    for (int v = 0; v <= 127; ++v)
        EXPECT_EQ(ms::valueFromGain(ms::gainFromValue(v)), v) << v;
    // The edges of the reverse mapping: a negative or NaN gain reads as 0, a gain of 100 (+40 dB)
    // stops at 127, and a tiny positive gain such as 1e-9 still reads as 1, so 0 is kept for
    // silence. NaN needs its own handling because converting it to an integer is undefined in C++.
    struct Gain {
        double gain;
        int value;
    } gains[] = {{-1, 0}, {0, 0}, {1e-9, 1}, {1, 100}, {100, 127}, {NAN, 0}};
    for (const auto &k : gains)
        EXPECT_EQ(ms::valueFromGain(k.gain), k.value) << k.gain;
    // Levels share the knob's fixed points, 0 dB at 100 and +10 dB at 127, but the steps between
    // are uneven: the first decibel above unity takes 6 of the 27 values. Input above the top
    // stops at 127, and NaN shows as an empty meter.
    struct Level {
        double db;
        int level;
    } levels[] = {{ms::silentDecibels, 0}, {-6, 86}, {0, 100}, {1, 106}, {10, 127}, {40, 127}, {NAN, 0}};
    for (const auto &k : levels)
        EXPECT_EQ(ms::levelFromDecibels(k.db), k.level) << k.db;
}

TEST(MeterScale, APressSetsTheValueAtItsHeightWithEightPixelsAtEachEnd)
{
    // In a height of 34 the knob travels from y 8 to y 26, so 18 pixels cover 127 values. A press
    // at 17 is 9 pixels above the bottom: 9 / 18 * 127 is 63.5, cut to 63. Presses outside the
    // travel, even outside the component, stop at an end. A height of 10 is less than the two
    // margins together, so no travel is left and a press gives one end or the other.
    struct Case {
        int y, h, value;
    } cases[] = {{0, 34, 127},  {7, 34, 127}, {8, 34, 127},  {17, 34, 63}, {26, 34, 0}, {33, 34, 0},
                 {-20, 34, 127}, {90, 34, 0}, {3, 10, 127}, {7, 10, 0}};
    for (const auto &k : cases)
        EXPECT_EQ(ms::valueFromKnobY(k.y, k.h), k.value) << k.y << " in " << k.h;
    // The knob is drawn at the ends of the same travel that a press is measured against: 8 from
    // the top, and 34 - 8 = 26.
    EXPECT_EQ(ms::knobY(127, 34), 8);
    EXPECT_EQ(ms::knobY(0, 34), 26);
}

/* A meter's rows as text from the top: ' ' unlit, 'c' lit in the colour, 't' lit bright; '-' marks a row with
   a separator. */
std::string rowsText(int height, int level)
{
    // The dash is written before its row's own character, so the text is longer than the number of
    // rows: a height of 32 gives 8 rows and 6 dashes, 14 characters.
    std::string s;
    for (const auto &r : ms::rows(height, level)) {
        s += r.separator ? "-" : "";
        // The bright flag is looked at only on a lit row; an unlit row in the bright zone prints
        // as a blank like any other.
        s += r.lit ? (r.top ? 't' : 'c') : ' ';
    }
    return s;
}

TEST(MeterScale, TheMetersRowsLightFromTheBottomBrightAboveUnity)
{
    EXPECT_EQ(ms::meterHeight(34), 32);
    EXPECT_EQ(ms::meterHeight(3), 0);
    // The lit rows are the level's share of the whole, rounded down. Level 50 of 127 over 8 rows
    // is 3.1, so 3 rows light; level 106 over 16 rows is 13.4, so 13 light, 12 in the colour and 1
    // bright.
    struct Case {
        int height, level;
        const char *rows;
    } cases[] = {
        {32, 0, "  - - - - - - "},
        {32, 127, "tt-c-c-c-c-c-c"},
        {32, 100, "  -c-c-c-c-c-c"},
        {32, 50, "  - - - -c-c-c"},
        {64, 106, "   t-c-c-c-c-c-c-c-c-c-c-c-c"},   // +1 dB lights the bright zone of a meter this tall
        {3, 127, ""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(rowsText(k.height, k.level), k.rows) << k.height << "/" << k.level;
}

// Each test gets a fresh fixture, so the recorded calls start empty. Tests make just the control
// they need, and the pointers of the other stay null.
class ToolbarAudio : public th::HeadlessGui {
protected:
    void SetUp() override
    {
        // The doubled classes get the recorder before the owner is made, as both report into the
        // same one.
        th::mixer_classes(&calls);
        owner = th::mixerowner_new("patcher7", &calls);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        // The order matters: components go first because they work on their toolbar objects, then
        // those objects, which refer to the owner, then the owner. The recorder is withdrawn last,
        // so that frees are still counted.
        meter.reset();
        power.reset();
        // A null pointer here is a control the test did not make, or one whose object it has
        // already freed and cleared.
        for (object *o : {meterObject, powerObject})
            if (o)
                object_free(o);
        object_free(owner);
        th::mixer_classes(nullptr);
    }
    // A failed ASSERT returns from this helper alone, not from the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop before using null pointers.
    void makeMeter()
    {
        meter.reset(toolbarcontrol_make(nullptr, gensym("toolbarmeterslider"), nullptr, &meterObject));
        ASSERT_NE(meter, nullptr);
        // At a height of 34 the meter is 32 pixels tall and the knob travels from 8 to 26, the
        // numbers the presses in the tests rely on.
        meter->setSize(30, 34);
        slider = dynamic_cast<ToolbarMeterSliderComponent *>(meter.get());
        ASSERT_NE(slider, nullptr);
        mx = (t_toolbarmeterslider *)meterObject;
    }
    void makePower()
    {
        power.reset(toolbarcontrol_make(nullptr, gensym("toolbaraudiopower"), nullptr, &powerObject));
        ASSERT_NE(power, nullptr);
        power->setSize(30, 34);
        button = dynamic_cast<ToolbarAudioPowerComponent *>(power.get());
        ASSERT_NE(button, nullptr);
        px = (t_toolbaraudiopower *)powerObject;
    }

    th::MixerCalls calls;
    object *owner = nullptr;
    std::unique_ptr<juce::Component> meter, power;
    object *meterObject = nullptr, *powerObject = nullptr;
    // These four are plain views of the controls held above. They own nothing and dangle once the
    // component is reset or its object freed.
    ToolbarMeterSliderComponent *slider = nullptr;
    ToolbarAudioPowerComponent *button = nullptr;
    t_toolbarmeterslider *mx = nullptr;
    t_toolbaraudiopower *px = nullptr;
};

TEST_F(ToolbarAudio, WithoutAnOwnerTheMeterMakesNothingShowsNoKnobAndStaysEmpty)
{
    ASSERT_NO_FATAL_FAILURE(makeMeter());
    EXPECT_EQ(mx->m_owner, nullptr);
    EXPECT_EQ(calls.made, 0) << "no mixer objects without an owner";
    // Peaks well above silence are on offer, so a level of 0 after polling shows that they were
    // not taken up without an owner.
    calls.peaks = {3.0, 3.0};
    slider->pollLevels();
    EXPECT_EQ(slider->getLevel(0), 0);
    EXPECT_FALSE(slider->isPolling()) << "a meter that is not showing polls nothing";
    const juce::Image image = th::paint(*slider, "meter_no_owner");
    // The meters are their empty colour from top to bottom; where the knob would be, nothing else.
    const auto empty = toolbar_disabled(false);
    for (int y : {2, 10, 22, 30})
        EXPECT_TRUE(th::near(image.getPixelAt(8, y), empty, 3)) << y << ": " << th::rgb(image.getPixelAt(8, y));
    // Value 0 would put the knob at y 26; the centre column, between the two meters, must still be
    // background there.
    EXPECT_TRUE(th::near(image.getPixelAt(15, ms::knobY(0, 34)), juce::Colours::white, 3)) << "no knob";
}

TEST_F(ToolbarAudio, TheOwnersMixerObjectsAreMadeOnceAnnouncedAndFreedWithTheItem)
{
    ASSERT_NO_FATAL_FAILURE(makeMeter());
    // The owner is set straight into the field. The second update must find the objects of the
    // first, so the count stays at 3 and does not reach 6.
    mx->m_owner = owner;
    slider->updateGainSliderPosition();
    slider->updateGainSliderPosition();
    EXPECT_EQ(calls.made, 3) << "the mixer, its gain control and the meter, once each";
    // The gain control is named after its owner, and the mixer is told the same name, which is how
    // the two are tied together.
    EXPECT_EQ(calls.gainNames, (std::vector<std::string>{"patcher7.OutputGain"}));
    EXPECT_EQ(calls.mixerMessages,
              (std::vector<std::string>{"patcher patcher7 audiooutput Output gaincontrol patcher7.OutputGain"}));
    EXPECT_EQ(calls.meterMessages, (std::vector<std::string>{"patcher patcher7 audiooutput Output"}));
    EXPECT_EQ(slider->getValue(), 100) << "the gain control starts at unity";
    meter.reset();
    // Clearing the pointer after the free keeps TearDown from freeing the object a second time.
    object_free(meterObject);
    meterObject = nullptr;
    EXPECT_EQ(calls.freed, 3);
}

TEST_F(ToolbarAudio, TheKnobSetsTheGainAndFollowsAGainSetElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(makeMeter());
    mx->m_owner = owner;
    slider->updateGainSliderPosition();
    ASSERT_NE(mx->m_gain, nullptr);
    // The cases run in order on one slider, so each starts from the value before it. The double
    // click gives 100 where a single press at 17 would give 63, and the last two presses, at the
    // top, must leave that 100 and not set 127.
    struct Case {
        float y;
        juce::ModifierKeys mods;
        int clicks, value;
    } cases[] = {
        {0, th::left(), 1, 127},
        {33, th::left(), 1, 0},
        {17, th::left(), 2, 100},   // a double click: unity
        {0, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1, 100},
        {0, th::right(), 1, 100},   // a right-click changes nothing
    };
    for (const auto &k : cases) {
        slider->mouseDown(th::press(*slider, {15, k.y}, k.mods, k.clicks));
        EXPECT_EQ(slider->getValue(), k.value) << k.y << "/" << k.clicks;
        // The gain control itself is read back, which shows that the press reached it and did not
        // just move the knob.
        EXPECT_NEAR(object_attr_getfloat(mx->m_gain, gensym("gain")), ms::gainFromValue(k.value), 1e-9);
    }
    // Dragging does what a press does.
    slider->mouseDrag(th::press(*slider, {15, 30}, th::left()));
    // y 30 lies below the end of the travel at 26, so the value stops at 0.
    EXPECT_EQ(slider->getValue(), 0);
    // The gain set from elsewhere: the gain control tells its clients and the knob moves.
    object_attr_setfloat(mx->m_gain, gensym("gain"), ms::gainFromValue(64));
    // No update is called here, so the new value can arrive only through the gain control's
    // notification.
    EXPECT_EQ(slider->getValue(), 64);
    // Disabled, a press changes nothing.
    slider->setEnabled(false);
    // Enabled, this press would give 127.
    slider->mouseDown(th::press(*slider, {15, 0}, th::left()));
    EXPECT_EQ(slider->getValue(), 64);
}

TEST_F(ToolbarAudio, TheMetersShowEachChannelsPeakAndAMissingChannelIsEmpty)
{
    ASSERT_NO_FATAL_FAILURE(makeMeter());
    mx->m_owner = owner;
    slider->updateGainSliderPosition();
    calls.peaks = {1.0};   // +1 dB on the left, nothing reported for the right
    // Setting up may already have asked for repaints, so the checks count from here. Levels are
    // polled by hand because a meter that is not showing does no polling of its own.
    const int before = slider->getRepaintRequests();
    slider->pollLevels();
    EXPECT_EQ(slider->getLevel(0), 106);
    EXPECT_EQ(slider->getLevel(1), 0);
    EXPECT_EQ(slider->getRepaintRequests(), before + 1);
    slider->pollLevels();
    EXPECT_EQ(slider->getRepaintRequests(), before + 1) << "unchanged levels repaint nothing";
    // The levels outlast the resize: the taller meter is drawn with the 106 and 0 polled before.
    slider->setSize(30, 64);
    const juce::Image image = th::paint(*slider, "meter_left_plus_one_db");
    const auto c = toolbar_namedcolour("audiocolor", juce::Colour(0xff4fb14a));
    const auto t = c.brighter(0.65f);
    // The meters start 9 pixels left and 2 pixels right of the centre at 15, at x 6 and 17. Three
    // pixels further in, the samples fall at x 9 and 20, inside each meter.
    const int left = (int)(15 - 9.0f) + 3, right = (int)(15 + 2.0f) + 3;
    EXPECT_TRUE(th::near(image.getPixelAt(left, 13), t, 6)) << "bright above unity: " << th::rgb(image.getPixelAt(left, 13));
    EXPECT_TRUE(th::near(image.getPixelAt(left, 50), c, 6)) << th::rgb(image.getPixelAt(left, 50));
    EXPECT_TRUE(th::near(image.getPixelAt(left, 2), toolbar_disabled(false), 6)) << "above the level: unlit";
    EXPECT_TRUE(th::near(image.getPixelAt(right, 50), toolbar_disabled(false), 6)) << "the right meter is empty";
}

TEST_F(ToolbarAudio, ThePowerButtonSwitchesTheOwnersAudioAndShowsItsState)
{
    ASSERT_NO_FATAL_FAILURE(makePower());
    // Without an owner nothing is switched.
    button->mouseDown(th::press(*button, {15, 17}, th::left()));
    EXPECT_TRUE(calls.powerCommands.empty());
    // The observing call is given the address of the owner field. Presses find the owner there,
    // and the repaint checks further down depend on the owner's changes being announced to the
    // button.
    toolbarcontrol_observe(powerObject, &px->p_owner, owner);
    const auto audio = toolbar_namedcolour("audiocolor", juce::Colour(0xff4fb14a));
    const auto local = toolbar_namedcolour("local_audiocolor", juce::Colour(0xffe0a33a));
    juce::Colour on, off;
    button->getEnabledColors(on, off);
    EXPECT_EQ(button->getStateColour(), off) << "stopped";
    // The recorder is not cleared between cases, so each lists every command so far. A plain left
    // press sends the opposite of the current state, 1 then 0 then 1, and the last case leaves the
    // audio running for the colour checks that follow.
    struct Case {
        juce::ModifierKeys mods;
        std::vector<long> commands;
        long started;
    } cases[] = {
        {th::right(), {}, 0},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), {}, 0},
        {th::left(), {1}, 1},
        {th::left(), {1, 0}, 0},
        {th::left(), {1, 0, 1}, 1},
    };
    for (const auto &k : cases) {
        button->mouseDown(th::press(*button, {15, 17}, k.mods));
        EXPECT_EQ(calls.powerCommands, k.commands) << k.mods.getRawFlags();
        // The owner's own attribute is read as well, so a command that was recorded but had no
        // effect would fail.
        EXPECT_EQ(object_attr_getlong(owner, gensym("started")), k.started);
    }
    EXPECT_EQ(button->getStateColour(), audio) << "running";
    object_attr_setlong(owner, gensym("exclusivepatcher"), 1);
    EXPECT_EQ(button->getStateColour(), local) << "running on its own";
    // A change announced by the owner repaints; a change of another attribute does not.
    int before = button->getRepaintRequests();
    object_attr_setlong(owner, gensym("started"), 0);
    EXPECT_EQ(button->getRepaintRequests(), before + 1);
    // The count is taken afresh, because the stop just before has already added one.
    before = button->getRepaintRequests();
    object_attr_setsym(owner, gensym("uniquename"), gensym("renamed"));
    EXPECT_EQ(button->getRepaintRequests(), before);
    button->setEnabled(false);
    juce::Colour disabled;
    button->getDisabledColor(disabled);
    EXPECT_EQ(button->getStateColour(), disabled);
}

} // namespace
} // namespace audio_tests
