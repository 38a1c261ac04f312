/*
** A view's window frame and its answerer (see ViewFrameHost.h). The frame holds the answerer in a base that
** comes before the frame's own, so the answerer is made first and deleted last: the frame may ask it until
** its own destructor ends. Main thread only.
*/
#include "ui/windows/frame/ViewFrameHost.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"

#include <cassert>

namespace {

struct AnswererHolder {
    explicit AnswererHolder(t_patcherview *view) : answerer(view) {}
    ViewFrameHost answerer;
};

class ViewFrame final : private AnswererHolder, public PatcherFrameComponent {
public:
    explicit ViewFrame(t_patcherview *view) : AnswererHolder(view), PatcherFrameComponent(answerer) {}
};

} // namespace

object *ViewFrameHost::getViewObject() { return (object *)view; }

PatcherComponent *ViewFrameHost::getPatcherComponent() { return patcherview_getcanvas(view); }

bool ViewFrameHost::getToolbarVisible() { return view->v_toolbarvisible != 0; }

juce::String ViewFrameHost::getToolbarId()
{
    return view->v_toolbarid ? juce::String::fromUTF8(view->v_toolbarid->s_name) : juce::String();
}

int ViewFrameHost::getDrawerControllerWidth() { return (int)view->v_drawerwidth; }

void ViewFrameHost::setDrawerControllerWidth(int width) { view->v_drawerwidth = width; }

bool ViewFrameHost::isActiveViewActive() { return view->v_active != 0; }

void ViewFrameHost::activateActiveView() { object_method(view, csym_activate, (void *)(t_ptr_int)1); }

juce::Colour ViewFrameHost::getBackgroundColour()
{
    PatcherComponent *canvas = patcherview_getcanvas(view);
    return canvas ? canvas->getHost().getBackgroundColour(view->v_locked != 0) : juce::Colours::white;
}

void ViewFrameHost::registerFrameMaker()
{
    assert(systhread_ismainthread());
    PatcherViewFrame::setMaker([](t_patcherview *v) -> juce::Component * { return new ViewFrame(v); });
}
