/*
** The cord probes' shared look-ups (see CordProbeTarget.h).
*/
#include "ui/patcherview/probes/CordProbeTarget.h"

#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

namespace cord_probe {

t_jpatchline *cordOf(juce::Component *c)
{
    auto *line = dynamic_cast<PatchlineComponent *>(c);
    // Only the model of a real cord holds a cord object; a stand-in model's pointer is nothing to read.
    if (!line || !dynamic_cast<PatchlineObjectModel *>(&line->getModel()) || !line->getModel().isLive())
        return nullptr;
    return static_cast<t_jpatchline *>(line->getCordObject());
}

PatchlineComponent *hoveredLine(PatcherComponent &canvas)
{
    auto *line = dynamic_cast<PatchlineComponent *>(canvas.getListeners().getHoverTarget());
    return cordOf(line) ? line : nullptr;
}

juce::Rectangle<int> squareAtPointer(PatcherComponent &canvas)
{
    const juce::Point<int> p = canvas.getInputSource().getMousePosition();
    return {p.x - 4, p.y - 4, 8, 8};
}

} // namespace cord_probe
