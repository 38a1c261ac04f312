/*
** Port and box hover: entering highlights unless the command key is held; leaving always clears, so a
** highlight made before the key went down never stays behind.
*/
#include "ui/patcherview/highlight/BoxIOComponentListener.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/highlight/BoxHighlighting.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <cassert>

namespace {

/* The canvas's hover target when it is a box component. */
PatcherCanvasBox *hoveredBox(PatcherComponent *canvas)
{
    if (!canvas)
        return nullptr;
    return dynamic_cast<PatcherCanvasBox *>(canvas->getListeners().getHoverTarget());
}

bool commandHeld(PatcherComponent *canvas)
{
    return canvas->getInputSource().getModifiers().isCommandDown();
}

void hilite(PatcherComponent *canvas, bool enter, bool isOutlet)
{
    assert(systhread_ismainthread());
    auto *box = hoveredBox(canvas);
    if (!box || (enter && commandHeld(canvas)))
        return;
    boxhighlight_setport(box, enter ? canvas->getListeners().getHoverIndex() : -1, isOutlet);
}

} // namespace

void BoxIOComponentListener::mouseEnterOutletArea(PatcherComponent *canvas)
{
    hilite(canvas, true, true);
}

void BoxIOComponentListener::mouseExitOutletArea(PatcherComponent *canvas)
{
    hilite(canvas, false, true);
}

void BoxIOComponentListener::mouseEnterInletArea(PatcherComponent *canvas)
{
    hilite(canvas, true, false);
}

void BoxIOComponentListener::mouseExitInletArea(PatcherComponent *canvas)
{
    hilite(canvas, false, false);
}

void BoxIOComponentListener::mouseEnterBox(PatcherComponent *canvas)
{
    assert(systhread_ismainthread());
    auto *box = hoveredBox(canvas);
    if (!box || commandHeld(canvas))
        return;
    if (boxhighlight_setmouseover(box, true))
        hovered = box;
}

void BoxIOComponentListener::mouseExitBox(PatcherComponent *)
{
    assert(systhread_ismainthread());
    // A box component deleted while marked reads as none here.
    if (auto *box = dynamic_cast<PatcherCanvasBox *>(hovered.getComponent()))
        boxhighlight_setmouseover(box, false);
    hovered = nullptr;
}
