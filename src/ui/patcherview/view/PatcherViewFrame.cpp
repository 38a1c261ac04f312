/*
** The maker of views' frames (see PatcherViewFrame.h): one, set by the windows' start-up on the main thread
** before any view asks for a frame. What it makes is always a PatcherViewFrame (asserted).
*/
#include "ui/patcherview/view/PatcherViewFrame.h"

#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

PatcherViewFrame::Maker &maker()
{
    static PatcherViewFrame::Maker m;
    return m;
}

} // namespace

void PatcherViewFrame::setMaker(Maker m)
{
    assert(systhread_ismainthread());
    maker() = std::move(m);
}

juce::Component *PatcherViewFrame::make(struct _patcherview *view)
{
    assert(systhread_ismainthread());
    if (!maker())
        return nullptr;
    juce::Component *frame = maker()(view);
    assert(frame == nullptr || dynamic_cast<PatcherViewFrame *>(frame) != nullptr);
    return frame;
}
