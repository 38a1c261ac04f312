/*
** The canvas's scaling command, standing in for the scaling overlay that is not built yet: it refuses aloud
** rather than doing nothing, so a Ctrl rubber band (which asks for the overlay) is never a silent success.
** Main thread only.
*/
#include "ui/patcherview/editmenu/BoxScaling.h"

#include "kernel/services/post.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"

#include <cassert>

namespace BoxScaling {

void toggle(PatcherComponent &canvas, Mode mode)
{
    assert(systhread_ismainthread());
    assert(mode == Mode::objects || mode == Mode::spacing || mode == Mode::makeSpace);
    (void)mode;
    object_notavailable(canvas.getHost().getViewForEditing(), "scale");
}

} // namespace BoxScaling
