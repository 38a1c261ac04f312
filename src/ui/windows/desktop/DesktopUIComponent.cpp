/*
** Desktop UI windows (see DesktopUIComponent.h) and the desktop seam's answers. Mouse messages are looked up
** directly (following a delegating owner) and called with the kernel's modifier bits and the position in the
** window as doubles; "paint" and "hittest" only when the owner itself has them. An owner's message is the
** last thing a handler does: the owner may destroy the window from it.
*/
#include "ui/windows/desktop/DesktopUIComponent.h"

#include "graphics/jgraphics_types.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/system/jinput.h"
#include "ui/services/input/PlixInputCodes.h"

#include <cassert>
#include <cmath>

// Joins two interfaces: kernel calls on a window handle become operations on a JUCE component, and
// the component's paint, hit-test and mouse callbacks become calls of the owner's methods. The
// handle is the component's own address, cast back on each call. Showing and hiding only ask the
// fade logic for a step; apply carries that step out, and the timer brings further steps until one
// of them stops it. jdesktopui_fillseams has to run before windows can be made through the
// kernel's table.
static_assert (DesktopUIComponent::windowStyle == 1026, "a temporary window that ignores key presses");

namespace
{

using MouseFn = void (*) (object*, t_jdesktopui*, long, double, double);
using WheelFn = void (*) (object*, t_jdesktopui*, long, double, double, double, double);
using PaintFn = void (*) (object*, t_jdesktopui*);
using HitTestFn = long (*) (object*, t_jdesktopui*, long, long);

/* A kernel method as the function it is. */
template <typename F>
F as (method m)
{
    // Nothing checks the signature: F must match the parameters the owner's method was written
    // with, or the call passes its arguments wrongly. The detour through void (*)(void) is the
    // usual neutral step between function types.
    return reinterpret_cast<F> (reinterpret_cast<void (*)(void)> (m));
}

/* The owner's own method for the message (not a delegate's); null when it has none. */
method ownMethod (object* owner, symbol* message)
{
    if (owner == nullptr)
        return nullptr;
    method m = zgetfn (owner, message);
    // nullfn counts as having no method, so callers need only test for null.
    return m == PLIX_METHOD (nullfn) ? nullptr : m;
}

juce::Rectangle<int> rounded (const t_rect& r)
{
    // Halves round away from zero, and position and size round separately: x 10.4 with width 20.4
    // gives 10 and 20, a right edge of 30, although 30.8 alone would round to 31.
    return { (int) std::lround (r.x), (int) std::lround (r.y), (int) std::lround (r.width),
             (int) std::lround (r.height) };
}

void assertMessageThread()
{
    // This also fails when no message manager exists at all, not just on a wrong thread.
    assert (juce::MessageManager::existsAndIsCurrentThread());
}

/* The owner's direct method for the message and the object to call it on; null when there is none. */
method directMethod (object* owner, symbol* message, object** target)
{
    if (owner == nullptr || message == nullptr)
        return nullptr;
    method m = object_method_direct_getmethod (owner, message);
    if (m == nullptr || m == PLIX_METHOD (nullfn))
        return nullptr;
    *target = static_cast<object*> (object_method_direct_getobject (owner, message));
    // The method must be called on the target, not on the owner, because a delegating owner's
    // method belongs to another object. A method without an object to call it on counts as none.
    return *target != nullptr ? m : nullptr;
}

} // namespace

DesktopUIComponent::DesktopUIComponent (object* ownerToUse, long flagsToUse, juce::Rectangle<int> bounds)
    : owner (ownerToUse), flags (flagsToUse)
{
    assertMessageThread();
    setOpaque (false);
    setVisible (false);
    setBounds (bounds);
    // The native window is created here, so transparency, hidden state and bounds are set first;
    // it then comes up see-through, in place and without a flash.
    addToDesktop (windowStyle);
}

DesktopUIComponent::~DesktopUIComponent()
{
    assertMessageThread();
    stopTimer();
}

void DesktopUIComponent::setShown (bool shouldBeShown)
{
    setShownAt (shouldBeShown, juce::Time::getMillisecondCounter());
}

void DesktopUIComponent::setShownAt (bool shouldBeShown, juce::uint32 now)
{
    assertMessageThread();
    // The current visibility lets an interrupted fade go on from where it stands: at opacity 0.5
    // with a 300 ms fade-in, the new fade lasts 150 ms and its first tick starts from about 0.5.
    apply (shouldBeShown ? fade.show (isVisible(), now) : fade.hide (now));
}

void DesktopUIComponent::fadeTick (juce::uint32 now)
{
    apply (fade.tick (now));
}

void DesktopUIComponent::timerCallback()
{
    fadeTick (juce::Time::getMillisecondCounter());
}

void DesktopUIComponent::apply (const DesktopFadeStep& step)
{
    if (step.stopTimer)
        stopTimer();
    // Showing comes before repainting, since JUCE ignores a repaint of an invisible component. One
    // step can ask for both, when a show without a fade-in time finds the opacity below 1.
    if (step.show)
        setVisible (true);
    if (step.hide)
        setVisible (false);
    if (step.repaint)
        repaint();
    if (step.startTimer)
        startTimer (DesktopFade::tickMs);
}

void DesktopUIComponent::paint (juce::Graphics& g)
{
    assertMessageThread();
    method m = ownMethod (owner, csym_paint);
    if (m == nullptr)
        return;
    const float opacity = fade.getOpacity();
    // At opacity 0 the owner's paint is not called, so an owner cannot count on one call per
    // repaint.
    if (opacity <= 0.0f)
        return;
    // A layer, not the graphics' own opacity: that one applies to fills only, and the owner sets colours.
    const bool layered = opacity < 1.0f;
    if (layered)
        g.beginTransparencyLayer (opacity);
    // The owner receives only the handle and fetches this context through get_jgraphics during the
    // call. It is destroyed and reset to null right after, so an owner must not keep it for later
    // drawing.
    drawingContext = jgraphics_create_internal (&g, juce::AffineTransform(), getWidth(), getHeight());
    as<PaintFn> (m) (owner, handle());
    jgraphics_destroy (drawingContext);
    drawingContext = nullptr;
    if (layered)
        g.endTransparencyLayer();
}

bool DesktopUIComponent::hitTest (int x, int y)
{
    method m = ownMethod (owner, csym_hittest);
    if (m == nullptr)
        return juce::Component::hitTest (x, y);
    // An answer of 0 means the point does not belong to the window, so a press there does not land
    // on it. Without an owner method, JUCE's own test decides.
    return as<HitTestFn> (m) (owner, handle(), x, y) != 0;
}

void DesktopUIComponent::sendMouse (symbol* message, const juce::MouseEvent& e)
{
    assertMessageThread();
    object* target = nullptr;
    if (method m = directMethod (owner, message, &target))
    {
        const auto p = e.getPosition();
        // The position is relative to this window, and during a drag it can lie outside it, so
        // negative values and values beyond the size are normal.
        as<MouseFn> (m) (target, handle(), plix_modifiers_from_juce_modifier_keys (e.mods, 0), (double) p.x, (double) p.y);
    }
}

void DesktopUIComponent::mouseMove (const juce::MouseEvent& e) { sendMouse (csym_mousemove, e); }
void DesktopUIComponent::mouseEnter (const juce::MouseEvent& e) { sendMouse (csym_mouseenter, e); }
void DesktopUIComponent::mouseExit (const juce::MouseEvent& e) { sendMouse (csym_mouseleave, e); }
void DesktopUIComponent::mouseDown (const juce::MouseEvent& e) { sendMouse (csym_mousedown, e); }
void DesktopUIComponent::mouseDrag (const juce::MouseEvent& e) { sendMouse (csym_mousedrag, e); }
void DesktopUIComponent::mouseUp (const juce::MouseEvent& e) { sendMouse (csym_mouseup, e); }
void DesktopUIComponent::mouseDoubleClick (const juce::MouseEvent& e) { sendMouse (csym_mousedoubleclick, e); }

void DesktopUIComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    assertMessageThread();
    object* target = nullptr;
    // The wheel has its own lookup and call because its method takes two more doubles, the deltas,
    // which are passed on as JUCE reports them.
    if (method m = directMethod (owner, csym_mousewheel, &target))
    {
        const auto p = e.getPosition();
        as<WheelFn> (m) (target, handle(), plix_modifiers_from_juce_modifier_keys (e.mods, 0), (double) p.x, (double) p.y,
            (double) wheel.deltaX, (double) wheel.deltaY);
    }
}

//==============================================================================
namespace
{

bool guiRunning()
{
    // Asking this way does not create a message manager as a side effect.
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

t_jdesktopui* makeDesktopUI (object* owner, long flags, const struct _rect* rect)
{
    if (! guiRunning())
        return nullptr;
    // Ownership goes to the caller along with the handle; the window lives until destroy is called
    // on it.
    return (new DesktopUIComponent (owner, flags, rounded (*rect)))->handle();
}

// Deleting a null handle does nothing, but the functions below use the handle directly and need a
// live one.
void destroy (t_jdesktopui* x) { delete DesktopUIComponent::fromHandle (x); }
void setVisibleSeam (t_jdesktopui* x, long visible) { DesktopUIComponent::fromHandle (x)->setShown (visible != 0); }
void setAlwaysOnTop (t_jdesktopui* x, long onTop) { DesktopUIComponent::fromHandle (x)->setAlwaysOnTop (onTop != 0); }
void setRect (t_jdesktopui* x, const struct _rect* r) { DesktopUIComponent::fromHandle (x)->setBounds (rounded (*r)); }

void setPosition (t_jdesktopui* x, double left, double top)
{
    DesktopUIComponent::fromHandle (x)->setTopLeftPosition ((int) std::lround (left), (int) std::lround (top));
}

void getRect (t_jdesktopui* x, struct _rect* out)
{
    // The bounds are whole pixels, so a position set as 10.4 reads back as 10.
    const auto b = DesktopUIComponent::fromHandle (x)->getBounds();
    *out = { (double) b.getX(), (double) b.getY(), (double) b.getWidth(), (double) b.getHeight() };
}

void setFadeTimes (t_jdesktopui* x, long in, long out) { DesktopUIComponent::fromHandle (x)->setFadeTimes (in, out); }
struct _jgraphics* getJgraphics (t_jdesktopui* x) { return DesktopUIComponent::fromHandle (x)->getDrawingContext(); }
void redraw (t_jdesktopui* x) { DesktopUIComponent::fromHandle (x)->repaint(); }
void redrawRect (t_jdesktopui* x, const struct _rect* r) { DesktopUIComponent::fromHandle (x)->repaint (rounded (*r)); }

} // namespace

void jdesktopui_fillseams()
{
    // The entries belong together: the others cast the handle to the class that make creates, so
    // replacing make alone would break them.
    g_desktopui_seams.make = makeDesktopUI;
    g_desktopui_seams.destroy = destroy;
    g_desktopui_seams.setvisible = setVisibleSeam;
    g_desktopui_seams.setalwaysontop = setAlwaysOnTop;
    g_desktopui_seams.setrect = setRect;
    g_desktopui_seams.setposition = setPosition;
    g_desktopui_seams.getrect = getRect;
    g_desktopui_seams.setfadetimes = setFadeTimes;
    g_desktopui_seams.get_jgraphics = getJgraphics;
    g_desktopui_seams.redraw = redraw;
    g_desktopui_seams.redrawrect = redrawRect;
}
