/*
** Window order of the application: its visible top-level windows (JUCE TopLevelWindows with a peer) front
** to back, as the X server stacks them. A window is named by any component inside it and answered by its
** content component. Message thread only.
*/
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/native/native_utils.h"
#include "ui/services/native/native_thread.h"

#include "platform/platform_stacking.h"

#include <map>

namespace {

std::vector<juce::TopLevelWindow *> windows_front_to_back()
{
    std::vector<unsigned long> handles;
    std::map<unsigned long, juce::TopLevelWindow *> byhandle;
    auto &desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;) {
        auto *w = dynamic_cast<juce::TopLevelWindow *>(desktop.getComponent(i));
        auto *peer = w ? w->getPeer() : nullptr;
        if (!peer || !w->isVisible())
            continue;
        auto h = (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle();
        handles.push_back(h);
        byhandle[h] = w;
    }
    std::vector<juce::TopLevelWindow *> out;
    for (unsigned long h : platform_stacking_fronttoback(handles))
        out.push_back(byhandle[h]);
    return out;
}

void *content_of(juce::TopLevelWindow *w)
{
    if (!w)
        return nullptr;
    if (auto *r = dynamic_cast<juce::ResizableWindow *>(w))
        if (auto *c = r->getContentComponent())
            return c;
    return w;
}

int native_windows_position_of(const std::vector<juce::TopLevelWindow *> &list, void *view)
{
    auto *c = static_cast<juce::Component *>(view);
    auto *top = c ? c->getTopLevelComponent() : nullptr;
    for (size_t i = 0; i < list.size(); i++)
        if (list[i] == top)
            return (int)i;
    return -1;
}

} // namespace

extern "C" {

void cocoa_utils_updatewindowsmenu(void)
{
    // Linux has no application-wide Windows menu: each window's menu bar lists the windows itself.
}

void *cocoa_utils_nextwindow(void *view)
{
    if (!native_on_message_thread("cocoa_utils_nextwindow"))
        return nullptr;
    auto list = windows_front_to_back();
    const int i = native_windows_position_of(list, view);
    return (i < 0 || i + 1 >= (int)list.size()) ? nullptr : content_of(list[(size_t)i + 1]);
}

void *cocoa_utils_prevwindow(void *view)
{
    if (!native_on_message_thread("cocoa_utils_prevwindow"))
        return nullptr;
    auto list = windows_front_to_back();
    const int i = native_windows_position_of(list, view);
    if (i < 0)
        return nullptr;
    return content_of(list[i == 0 ? list.size() - 1 : (size_t)i - 1]);
}

void *cocoa_utils_topwindow(void)
{
    if (!native_on_message_thread("cocoa_utils_topwindow"))
        return nullptr;
    auto list = windows_front_to_back();
    return list.empty() ? nullptr : content_of(list.front());
}

void *cocoa_utils_bottomwindow(void)
{
    if (!native_on_message_thread("cocoa_utils_bottomwindow"))
        return nullptr;
    auto list = windows_front_to_back();
    return list.empty() ? nullptr : content_of(list.back());
}

void cocoa_utils_zoom(void *view)
{
    if (!native_on_message_thread("cocoa_utils_zoom") || !view)
        return;
    auto *top = static_cast<juce::Component *>(view)->getTopLevelComponent();
    if (auto *r = dynamic_cast<juce::ResizableWindow *>(top))
        r->setFullScreen(!r->isFullScreen());
    else if (auto *peer = top->getPeer())
        peer->setFullScreen(!peer->isFullScreen());
}

void cocoa_utils_miniaturizeall(void)
{
    if (!native_on_message_thread("cocoa_utils_miniaturizeall"))
        return;
    for (auto *w : windows_front_to_back())
        if (auto *peer = w->getPeer())
            peer->setMinimised(true);
}

void native_bringalltofront(void)
{
    if (!native_on_message_thread("native_bringalltofront"))
        return;
    // Back to front, so the windows keep their order among themselves above every other program's.
    auto list = windows_front_to_back();
    for (size_t i = list.size(); i-- > 0;)
        list[i]->toFront(i == 0);
}

} // extern "C"
