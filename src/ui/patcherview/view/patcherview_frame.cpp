/*
** The window frame of a view that heads a patcher window: made by the windows' maker (PatcherViewFrame)
** around the canvas at its bounds, owned and deleted by the view after its canvas. Invariant: v_ownsframe is
** set only while v_frame is a frame the view made. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/PatcherViewFrame.h"

#include <cassert>

void patcherview_makeframe(t_patcherview *x)
{
    assert(systhread_ismainthread());
    assert(!x->v_frame);
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return;
    juce::Component *component = PatcherViewFrame::make(x);
    auto *frame = dynamic_cast<PatcherViewFrame *>(component);
    if (!frame)
        return;
    const juce::Rectangle<int> canvasBounds = canvas->getBounds();
    // The frame wraps the canvas where it stands; a canvas at the origin puts the frame at the origin too.
    juce::Rectangle<int> b = frame->getBoundsForPatcherComponentBounds(canvasBounds);
    if (canvasBounds.getX() == 0 && canvasBounds.getY() == 0)
        b.setPosition(0, 0);
    component->setBounds(b);
    frame->updateTabs();
    x->v_frame = component;
    x->v_ownsframe = 1;
}

void patcherview_freeframe(t_patcherview *x)
{
    if (x->v_ownsframe)
        delete x->v_frame;
    x->v_frame = nullptr;
    x->v_ownsframe = 0;
}

void patcherview_adjustrectforsave(t_patcherview *x, t_rect *r)
{
    auto *frame = dynamic_cast<PatcherViewFrame *>(x ? x->v_frame : nullptr);
    if (!frame || !r)
        return;
    // The bars that push the canvas down belong to the patcher's area when it is stored.
    const int bars = frame->adjustPatcherRectForSave(juce::Rectangle<int>(0, 0, 1, 1)).getHeight() - 1;
    r->y -= bars;
    r->height += bars;
}
