/*
** The visualizers a signal probe draws its channel rows with. The audio engine that would publish its own is
** outside the system; these stand in for it, drawing from the probe's newest set of values: "Value" writes
** each channel's value, "Level" the same over a bar of its magnitude. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_PROBES_SIGNALVISUALIZERS_H
#define PLIX_UI_PATCHERVIEW_PROBES_SIGNALVISUALIZERS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/cords/signalprobe.h"

namespace signal_visualizers {

/* How many there are, and the name of one (an index out of range names none). */
int count();
juce::String name(int index);
/* The text of one row: the channel's number (from 1) and its value; a dash for a channel the set lacks. */
juce::String rowText(const t_signalprobe_frame &frame, long channel);
/* Draws rows for channels first .. first + shown - 1, one lineHeight high each, from the top of a width-wide
   area; font is the probe's. */
void paintChannels(juce::Graphics &g, const t_signalprobe_frame &frame, long first, long shown, juce::Colour audio,
                   juce::Colour text, int width, int lineHeight, const juce::Font &font, int index);

} // namespace signal_visualizers

#endif
