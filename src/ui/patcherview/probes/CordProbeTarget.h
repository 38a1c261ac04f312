/*
** What the cord probes share: the real cord of the canvas's hover target, and the small square around the
** pointer that a probe's bubble is placed beside. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_PROBES_CORDPROBETARGET_H
#define PLIX_UI_PATCHERVIEW_PROBES_CORDPROBETARGET_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/patcher_records.h"

class PatcherComponent;
class PatchlineComponent;

namespace cord_probe {

/* The cord component the canvas hovers now when it shows a real cord (a cord object), else null. */
PatchlineComponent *hoveredLine(PatcherComponent &canvas);
/* The cord object of a cord component of a real cord, else null. */
t_jpatchline *cordOf(juce::Component *line);
/* The 8 x 8 square of the screen centred on the pointer. */
juce::Rectangle<int> squareAtPointer(PatcherComponent &canvas);

} // namespace cord_probe

#endif
