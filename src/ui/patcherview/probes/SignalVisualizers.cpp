/*
** The stand-in visualizers (see SignalVisualizers.h). A value is written with four decimals, the sign kept.
*/
#include "ui/patcherview/probes/SignalVisualizers.h"

#include "data/translate/translate.h"

#include <algorithm>
#include <cmath>

namespace signal_visualizers {

namespace {

// Turns a set of channel values into rows of text, with a bar behind the text for one of the
// visualizers. paintChannels takes its text from rowText, so the visualizers write the same
// values. An index is a position in k_names and paintChannels tests for 1, so reordering the names
// would put the bar under the wrong one.
const char *const k_names[] = {"Value", "Level"};

bool has(const t_signalprobe_frame &f, long channel)
{
    // The end is excluded: with first 16 and count 16, channels 16 to 31 are in the set and 32 is
    // not.
    return channel >= f.first && channel < f.first + f.count;
}

} // namespace

int count()
{
    return (int)(sizeof k_names / sizeof k_names[0]);
}

juce::String name(int index)
{
    if (index < 0 || index >= count())
        return {};
    return juce::String::fromUTF8(str_tr(k_names[index]));
}

juce::String rowText(const t_signalprobe_frame &f, long channel)
{
    juce::String t;
    t << (int)(channel + 1) << ": ";
    if (!has(f, channel))
        return t << "-";
    const double v = f.values[channel - f.first];
    // A NaN fails both comparisons, which is how it ends up as "nan".
    return t << (std::isfinite(v) ? juce::String(v, 4) : juce::String(v > 0 ? "inf" : v < 0 ? "-inf" : "nan"));
}

void paintChannels(juce::Graphics &g, const t_signalprobe_frame &f, long first, long shown, juce::Colour audio,
                   juce::Colour text, int width, int lineHeight, const juce::Font &font, int index)
{
    g.setFont(font);
    for (long row = 0; row < shown; row++) {
        const long channel = first + row;
        const int y = (int)row * lineHeight;
        if (index == 1 && has(f, channel)) {
            const double v = f.values[channel - f.first];
            // The sign is dropped: -0.25 over a width of 100 gives a bar of 25 pixels. Magnitudes
            // of 1 or more, infinities and NaN fill the row.
            const double level = std::isfinite(v) ? std::min(1.0, std::fabs(v)) : 1.0;
            g.setColour(audio.withAlpha(0.6f));
            g.fillRect(0, y + 1, (int)std::lround(level * width), lineHeight - 2);
        }
        g.setColour(text);
        g.drawText(rowText(f, channel), 0, y, width, lineHeight, juce::Justification::centredLeft, false);
    }
}

} // namespace signal_visualizers
