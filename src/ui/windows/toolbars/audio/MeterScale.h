/*
** The arithmetic of the output gain meter: a value of 0 to 127 stands for the linear gain (v / 100) ^ k, so that
** 100 is unity and 127 is +10 dB; meter levels from peak decibels on the same scale; the knob's value from a
** press; and the meter's rows of segments. Invariants: every value and level answered is within 0 to 127. No
** state; any thread.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_AUDIO_METERSCALE_H
#define PLIX_UI_WINDOWS_TOOLBARS_AUDIO_METERSCALE_H

#include <vector>

namespace meter_scale {

/* 0.5 / log10(1.27). */
constexpr double gainExponent = 4.816783015053441;
constexpr int unityValue = 100, maxValue = 127;
/* The decibels of a channel the meter object does not report. */
constexpr double silentDecibels = -200.0;

/* The linear gain of a value. */
double gainFromValue(int value);
/* The value of a linear gain: the integer part of 100 x g ^ (1 / k), limited to 0 .. 127. */
int valueFromGain(double gain);
/* The level of a peak in decibels: the integer part of 100 x (10 ^ (d / 20)) ^ (1 / k), 4 more above 0 dB. */
int levelFromDecibels(double decibels);
/* The value a press at y sets in a slider h high (top 127, bottom 0; 8 pixels at each end count as the end). */
int valueFromKnobY(int y, int h);
/* The knob's centre y for a value in a slider h high. */
int knobY(int value, int h);

/* One row of a meter, from the top. */
struct Row {
    int y;            /* top of the row */
    bool separator;   /* a 1-pixel line in the background colour at y, the segment below it */
    int segmentY, segmentHeight;
    bool lit;
    bool top;         /* lit in the bright colour (above unity) */
};
/* The height the meters take in a component h high: h rounded down to a multiple of 4. */
int meterHeight(int h);
/* The rows of a meter of height meterHeight (a multiple of 4) showing level; none below 4. */
std::vector<Row> rows(int meterHeight, int level);

} // namespace meter_scale

#endif
