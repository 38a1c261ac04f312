/*
** The patcher holder popup's window (see JPatcherHolderComponent.h).
*/
#include "ui/windows/patcherholder/JPatcherHolderComponent.h"

#include "graphics/colour/jrgba.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/patcherholder/PatcherClickScreen.h"

#include <cassert>
#include <cmath>

// Hosts a patcher view's canvas in a modal desktop window and funnels focus loss and outside
// clicks into one closing routine. The constructor fetches the canvas by message and lays the
// click screen over it, then lets the client choose resizing and size limits. Key presses go
// straight to the click screen, which also reports the closing to the client. Hiding takes the
// window off the desktop without destroying it, so it can be shown again.
JPatcherHolderComponent::JPatcherHolderComponent(object *v, object *owner, object *c)
    : RoundedResizableWindow("PatcherHolder", false), view(v), ownerView(owner), client(c)
{
    assert(systhread_ismainthread());
    // 2.
    juce::Component *canvas = nullptr;
    object_method(view, gensym("patchercomponent"), &canvas);
    if (canvas) {
        clickScreen = std::make_unique<PatcherClickScreen>(*this, *canvas, ownerView, client, view);
        setContentNonOwned(canvas, false);
    }
    // 3.
    setAlwaysOnTop(true);
    setWantsKeyboardFocus(true);
    addToDesktop(getDesktopWindowStyleFlags());
    // 4.
    long options = 0;
    if (client)
        object_method(client, gensym("holderoptions"), &options);
    // Made before the resizing and limit steps because both check for it. Options 5 gives a
    // resizable window with its own constrainer, while 1 gives a resizable one that keeps its
    // limits in the window.
    if (options & 4)
        constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    if (options & 1)
        setResizable(true, true);
    if (constrainer)
        setConstrainer(constrainer.get());
    // 5.
    double limits[4] = {-1, 0, 0, 0};
    if (client)
        object_method(client, gensym("resizelimits"), limits);
    // The first limit stays -1 when there is no client or the client leaves the array alone; no
    // limits are set then.
    if (limits[0] != -1) {
        const int l[4] = {(int)std::lround(limits[0]), (int)std::lround(limits[1]), (int)std::lround(limits[2]),
                          (int)std::lround(limits[3])};
        if (constrainer)
            constrainer->setSizeLimits(l[0], l[1], l[2], l[3]);
        else
            setResizeLimits(l[0], l[1], l[2], l[3]);
    }
}

JPatcherHolderComponent::~JPatcherHolderComponent()
{
    if (isCurrentlyModal(false))
        exitModalState(0);
    clickScreen.reset();
    // The view keeps its canvas.
    clearContentComponent();
    // The constrainer is a member and dies before the base window does, so the base must let go of
    // its pointer here.
    setConstrainer(nullptr);
}

int JPatcherHolderComponent::getDesktopWindowStyleFlags() const
{
    const int styleFlags = juce::ResizableWindow::getDesktopWindowStyleFlags();
    return styleFlags & ~(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow);
}

juce::Colour JPatcherHolderComponent::getBackgroundColor()
{
    t_jpatcher *patcher = view ? ((t_patcherview *)view)->v_patcher : nullptr;
    t_jrgba c = {0, 0, 0, 0.5};
    // Half-transparent black stands in when there is no view, no patcher or no readable colour.
    if (!patcher || jpatcher_get_bgcolor(patcher, &c) != PLIX_ERR_NONE)
        return juce::Colours::black.withAlpha(0.5f);
    return juce_color_from_jrgba(c);
}

void JPatcherHolderComponent::vis()
{
    if (clickScreen)
        clickScreen->resetTracking();
    setVisible(true);
    // Hiding removed the window from the desktop, and it has to be back there before it can take
    // the keyboard.
    if (!isOnDesktop())
        addToDesktop(getDesktopWindowStyleFlags());
    grabKeyboardFocus();
    enterModalState(true, nullptr, false);
}

void JPatcherHolderComponent::invis()
{
    if (view)
        patcherview_set_visible(view, 0);
    setVisible(false);
    if (isOnDesktop())
        removeFromDesktop();
}

juce::Rectangle<double> JPatcherHolderComponent::getContentRect()
{
    const juce::BorderSize<int> b = getBorderThickness();
    const juce::Rectangle<int> r = getScreenBounds();
    return {(double)r.getX() + b.getLeft(), (double)r.getY() + b.getTop(), (double)r.getWidth() - b.getLeftAndRight(),
            (double)r.getHeight() - b.getTopAndBottom()};
}

// Inverse of getContentRect, apart from rounding. With a border of 4 on each side, content at 100,
// 100 sized 200 by 150 gives a window at 96, 96 sized 208 by 158; the fixed ratio is that of the
// whole window, 208 / 158.
void JPatcherHolderComponent::setContentRect(double x, double y, double w, double h)
{
    const juce::BorderSize<int> b = getBorderThickness();
    const int nw = (int)std::lround(w + b.getLeftAndRight()), nh = (int)std::lround(h + b.getTopAndBottom());
    setBounds((int)std::lround(x - b.getLeft()), (int)std::lround(y - b.getTop()), nw, nh);
    if (constrainer && nh > 0)
        constrainer->setFixedAspectRatio((double)nw / (double)nh);
}

bool JPatcherHolderComponent::keyPressed(const juce::KeyPress &key)
{
    return clickScreen ? clickScreen->handleKey(key) : false;
}

void JPatcherHolderComponent::focusGained(FocusChangeType) {}

void JPatcherHolderComponent::focusLost(FocusChangeType) {}

void JPatcherHolderComponent::closeHolder(bool tellClient)
{
    if (isCurrentlyModal(false))
        exitModalState(0);
    if (tellClient && clickScreen)
        clickScreen->invis();
    invis();
    if (ownerView)
        object_method(ownerView, gensym("showtarget"));
}

void JPatcherHolderComponent::focusOfChildComponentChanged(FocusChangeType)
{
    // Focus moving between children of this window also lands here, so only a loss by the whole
    // window closes it.
    if (dismissing || !isShowing() || hasKeyboardFocus(true))
        return;
    closeHolder(true);
}

void JPatcherHolderComponent::inputAttemptWhenModal()
{
    // Hiding the window can itself move the focus; the flag stops that from starting a second
    // close, one that would notify the client.
    dismissing = true;
    closeHolder(false);
    dismissing = false;
}
