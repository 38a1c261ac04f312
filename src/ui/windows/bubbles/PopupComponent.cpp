/*
** Box popups and their handles (see PopupComponent.h). A handle is shared with the main-thread calls queued
** for it: a call that arrives after popup_free finds the handle's state closed and does nothing.
*/
#include "ui/windows/bubbles/PopupComponent.h"

#include "kernel/seams.h"
#include "objects/objects.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <string>

PopupComponent::PopupComponent (juce::Component* box)
{
    boxComponent = box;
    setInterceptsMouseClicks (true, true);
    setUseActivityIndicator (true, juce::Colour (255, 230, 128), juce::Colour (153, 153, 153), false);
    setFadeTimes (0, fadeOutMs);
    setDuration (durationMs);
    setShowArrow (true);
    setArrowGap (1);
}

PopupComponent::~PopupComponent() = default;

void PopupComponent::show (const juce::String& newText)
{
    assert (juce::MessageManager::existsAndIsCurrentThread());
    if (! isOnDesktop())
        addToDesktopWithoutFocus();
    showAt (boxComponent.getComponent(), newText);
}

namespace
{

/* What a handle and the calls queued for it share. */
struct PopperState
{
    std::mutex lock;
    bool open = true;
    object* box = nullptr;      /* the latest request from another thread */
    object* view = nullptr;
    std::string text;
    bool queued = false;
};

struct Popper
{
    juce::Component::SafePointer<PopupComponent> popup;
    std::shared_ptr<PopperState> state = std::make_shared<PopperState>();
};

void popup_showonmain (Popper* p, object* box, object* view, const char* text)
{
    assert (juce::MessageManager::existsAndIsCurrentThread());
    if (p->popup == nullptr)
    {
        auto* canvas = patcherview_getcanvas ((t_patcherview*) view);
        if (canvas == nullptr)
            return;
        p->popup = new PopupComponent (canvas->boxComponentFromBox (box));
    }
    p->popup->show (juce::String::fromUTF8 (text != nullptr ? text : ""));
}

} // namespace

PLIX_EXTERN_C_BEGIN

void* popup_new (void)
{
    return new Popper();
}

void popup_show (void* popper, object* box, object* view, const char* text)
{
    auto* p = static_cast<Popper*> (popper);
    if (p == nullptr || view == nullptr)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        popup_showonmain (p, box, view, text);
        return;
    }
    // From another thread (the scheduler's): keep the latest request and show it from the main thread, once
    // however many arrive before it runs.
    auto state = p->state;
    {
        std::lock_guard<std::mutex> g (state->lock);
        state->box = box;
        state->view = view;
        state->text = text != nullptr ? text : "";
        if (state->queued)
            return;
        state->queued = true;
    }
    std::weak_ptr<PopperState> weak = state;
    juce::MessageManager::callAsync ([weak, p] {
        auto s = weak.lock();
        if (s == nullptr)
            return;
        object *latestBox = nullptr, *latestView = nullptr;
        std::string latestText;
        {
            std::lock_guard<std::mutex> g (s->lock);
            s->queued = false;
            if (! s->open)
                return;
            latestBox = s->box;
            latestView = s->view;
            latestText = s->text;
        }
        popup_showonmain (p, latestBox, latestView, latestText.c_str());
    });
}

void popup_free (void* popper)
{
    auto* p = static_cast<Popper*> (popper);
    if (p == nullptr)
        return;
    {
        std::lock_guard<std::mutex> g (p->state->lock);
        p->state->open = false;
    }
    // The popup is a window: it goes on the main thread, after any show queued before this.
    auto release = [p] {
        if (auto* popup = p->popup.getComponent())
            delete popup;
        delete p;
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        release();
    else
        juce::MessageManager::callAsync (release);
}

void popup_fillseams (void)
{
    g_print_seams.popup_new = popup_new;
    g_print_seams.popup_free = popup_free;
    g_print_seams.popup_show = popup_show;
}

PLIX_EXTERN_C_END

PopupComponent* popup_getcomponent (void* popper)
{
    auto* p = static_cast<Popper*> (popper);
    return p != nullptr ? p->popup.getComponent() : nullptr;
}
