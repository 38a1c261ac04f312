/*
** The window frame of a view that heads a patcher window: what the frame asks of the view (its canvas,
** toolbar settings, background, activation) answered from the view object. The view owns both the frame
** and this answerer; the answerer is deleted only after the frame. Invariant: a frame exists only with
** its answerer. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherFrameHost.h"

#include <cassert>

namespace {

class ViewFrameHost final : public PatcherFrameHost {
public:
    explicit ViewFrameHost(t_patcherview *v) : view(v) {}

    object *getViewObject() override { return (object *)view; }
    PatcherComponent *getPatcherComponent() override { return patcherview_getcanvas(view); }
    bool getToolbarVisible() override { return view->v_toolbarvisible != 0; }
    juce::String getToolbarId() override
    {
        return view->v_toolbarid ? juce::String::fromUTF8(view->v_toolbarid->s_name) : juce::String();
    }
    int getDrawerControllerWidth() override { return (int)view->v_drawerwidth; }
    void setDrawerControllerWidth(int width) override { view->v_drawerwidth = width; }
    bool isActiveViewActive() override { return view->v_active != 0; }
    void activateActiveView() override { patcherview_activate(view, 1); }
    juce::Colour getBackgroundColour() override
    {
        PatcherComponent *canvas = patcherview_getcanvas(view);
        return canvas ? canvas->getHost().getBackgroundColour(view->v_locked != 0) : juce::Colours::white;
    }

private:
    t_patcherview *view;
};

} // namespace

void patcherview_makeframe(t_patcherview *x)
{
    assert(systhread_ismainthread());
    assert(!x->v_frame && !x->v_framehost);
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return;
    const juce::Rectangle<int> canvasBounds = canvas->getBounds();
    x->v_framehost = new ViewFrameHost(x);
    auto *frame = new PatcherFrameComponent(*x->v_framehost);
    // The frame wraps the canvas where it stands; a canvas at the origin puts the frame at the origin too.
    juce::Rectangle<int> b = frame->getBoundsForPatcherComponentBounds(canvasBounds);
    if (canvasBounds.getX() == 0 && canvasBounds.getY() == 0)
        b.setPosition(0, 0);
    frame->setBounds(b);
    frame->updateTabs();
    x->v_frame = frame;
    x->v_ownsframe = 1;
}

void patcherview_freeframe(t_patcherview *x)
{
    if (x->v_ownsframe)
        delete x->v_frame;
    x->v_frame = nullptr;
    x->v_ownsframe = 0;
    delete x->v_framehost;
    x->v_framehost = nullptr;
}

void patcherview_adjustrectforsave(t_patcherview *x, t_rect *r)
{
    auto *frame = dynamic_cast<PatcherFrameComponent *>(x ? x->v_frame : nullptr);
    if (!frame || !r)
        return;
    // The bars that push the canvas down belong to the patcher's area when it is stored.
    const int bars = frame->adjustPatcherRectForSave(juce::Rectangle<int>(0, 0, 1, 1)).getHeight() - 1;
    r->y -= bars;
    r->height += bars;
}
