/*
** The output gain meter's arithmetic (see MeterScale.h).
*/
#include "ui/windows/toolbars/audio/MeterScale.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace meter_scale {

namespace {

int limited(double v)
{
    if (!(v > 0))   // also NaN
        return 0;
    return v >= maxValue ? maxValue : (int)v;
}

} // namespace

double gainFromValue(int value)
{
    return std::pow(std::max(0, value) / 100.0, gainExponent);
}

int valueFromGain(double gain)
{
    if (!(gain > 0))
        return 0;
    // The integer part of a value computed back from its own gain lands a hair below it for about one value in
    // eight: the margin keeps a knob from creeping down by one each time its gain is read back.
    return limited(100.0 * std::pow(gain, 1.0 / gainExponent) + 1e-9);
}

int levelFromDecibels(double decibels)
{
    if (std::isnan(decibels))
        return 0;
    const double linear = std::pow(10.0, decibels / 20.0);
    int level = limited(100.0 * std::pow(linear, 1.0 / gainExponent));
    if (decibels > 0)
        level = std::min(maxValue, level + 4);
    assert(level >= 0 && level <= maxValue);
    return level;
}

int valueFromKnobY(int y, int h)
{
    const int span = h - 16;
    // A slider too short for its ends has only its top half and bottom half.
    if (span <= 0)
        return y < h / 2 ? maxValue : 0;
    const int yy = y < 8 ? 0 : std::min(y, h - 8) - 8;
    return limited((double)(span - yy) / span * maxValue);
}

int knobY(int value, int h)
{
    return (int)((double)(h - 16) / maxValue * (maxValue - value)) + 8;
}

int meterHeight(int h)
{
    return h > 0 ? h - h % 4 : 0;
}

std::vector<Row> rows(int height, int level)
{
    std::vector<Row> out;
    if (height < 4)
        return out;
    const double y100 = height - height * 100.0 / maxValue;
    const int yl = height - (int)((double)height / maxValue * level);
    for (int r = 0; r < height / 4; ++r) {
        const int y = 4 * r;
        Row row{y, false, y, 4, false, false};
        if (y > y100) {
            row.separator = true;
            row.segmentY = y + 1;
            row.segmentHeight = 3;
        }
        row.lit = y >= yl;
        row.top = y <= y100;
        out.push_back(row);
    }
    return out;
}

} // namespace meter_scale
