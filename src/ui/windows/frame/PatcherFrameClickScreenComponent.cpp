/*
** The click screen: a press tells the object that laid it over the canvas.
*/
#include "ui/windows/frame/PatcherFrameClickScreenComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherFrameHost.h"

#include <cassert>

PatcherFrameClickScreenComponent::PatcherFrameClickScreenComponent(PatcherFrameComponent &f, object *o)
    : frame(f), owner(o)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(true, false);
}

PatcherFrameClickScreenComponent::~PatcherFrameClickScreenComponent() = default;

void PatcherFrameClickScreenComponent::mouseDown(const juce::MouseEvent &)
{
    frame.getHost().clickInScreen(owner);
}
