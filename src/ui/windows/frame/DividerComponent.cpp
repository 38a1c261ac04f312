/*
** The drawer's divider: paints in the toolbar divider colours and turns horizontal drags into drawer widths.
*/
#include "ui/windows/frame/DividerComponent.h"

#include "ui/windows/frame/MessageThreadCheck.h"
#include "ui/patcherview/overlays/OverlayColours.h"

#include <cassert>

// Turns a horizontal drag into a requested drawer width and resizes nothing itself. mouseDown
// records the drawer's bounds, mouseDrag works out a width from that recorded width and the whole
// distance dragged, and mouseUp hands the recorded bounds to the listener. The drawer may be
// deleted at any time, as it is held by a safe pointer; listener is a plain pointer, to be reset
// with setListener before its object goes.
DividerComponent::DividerComponent(juce::Component &d)
{
    assert(onMessageThread());
    // Assigned, not constructed from the pointer: the library's pointer-taking constructor names its
    // parameter after the kernel's object type, which -Wshadow reports wherever both are in view.
    drawer = &d;
    setSize(thickness, 0);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

DividerComponent::~DividerComponent() = default;

bool DividerComponent::isWindowActive() const
{
    auto *top = getTopLevelComponent();
    if (top == nullptr || !top->isOnDesktop())
        return false;
    if (auto *window = dynamic_cast<juce::TopLevelWindow *>(top))
        return window->isActiveWindow();
    // A desktop component that is no TopLevelWindow has no active state to ask for, so the focus
    // of its native peer stands in.
    auto *peer = top->getPeer();
    return peer != nullptr && peer->isFocused();
}

int DividerComponent::widthForDrag(int startWidth, int dx, int parentWidth) noexcept
{
    // A drag to the left has a negative dx: 200 with dx -50 in a parent 800 wide gives 250, and
    // the most is 797. The inner jmax keeps the limits in order when the parent is narrower than
    // the divider.
    return juce::jlimit(0, juce::jmax(0, parentWidth - thickness), startWidth - dx);
}

void DividerComponent::paint(juce::Graphics &g)
{
    const bool active = isWindowActive();
    g.fillAll(overlay_interface_colour(active ? "toolbar_divider_active" : "toolbar_divider_inactive",
                                       active ? juce::Colour(0xff8c8c8c) : juce::Colour(0xffb4b4b4)));
}

void DividerComponent::mouseEnter(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void DividerComponent::mouseExit(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void DividerComponent::mouseDown(const juce::MouseEvent &)
{
    // The listener goes first, so a layout it makes here is already in the bounds recorded below.
    if (listener != nullptr)
        listener->dividerBarDragStart();
    if (auto *d = drawer.getComponent())
        drawerBoundsAtStart = d->getBounds();
}

void DividerComponent::mouseDrag(const juce::MouseEvent &e)
{
    auto *d = drawer.getComponent();
    if (d == nullptr)
        return;
    const int parentWidth = getParentComponent() != nullptr ? getParentComponent()->getWidth() : 0;
    const int width = widthForDrag(drawerBoundsAtStart.getWidth(), e.getDistanceFromDragStartX(), parentWidth);
    if (listener != nullptr)
        listener->dividerBarDragged(width, d->getHeight());
}

void DividerComponent::mouseUp(const juce::MouseEvent &)
{
    if (listener != nullptr)
        listener->dividerBarDragStop(drawerBoundsAtStart);
}
