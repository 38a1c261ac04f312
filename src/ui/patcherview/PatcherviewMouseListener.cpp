/*
** Mouse listeners of patcher views (see PatcherviewMouseListener.h). The target's methods are looked up at
** each event, so a target that gains or loses a method is heard as it is now; a missing method is no call.
*/
#include "ui/patcherview/PatcherviewMouseListener.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/services/input/PlixInputCodes.h"

#include <cassert>

namespace {

// How targets' mouse methods are called: the point as two doubles (a two-double point passed by value
// travels the same way), then the modifier bits; the wheel adds its two deltas.
using MouseMethod = void *(*)(void *target, void *view, double x, double y, long modifiers);
using WheelMethod = void *(*)(void *target, void *view, double x, double y, long modifiers, double dx, double dy);

// The target's method for the name as the function type it is called through; null when it has none.
template <typename Fn>
Fn target_method(object *target, symbol *name)
{
    const method m = object_method_direct_getmethod(target, name);
    if (!m || m == nullfn)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(m));
}

} // namespace

PatcherviewMouseListener::PatcherviewMouseListener(t_patcherview *v, object *t)
    : view(v), target(t)
{
    assert(systhread_ismainthread());
    canvas = patcherview_getcanvas(v);   // assigned: the pointer's converting constructor clashes with `object`
    if (canvas != nullptr)
        canvas->addMouseListener(this, true);
}

PatcherviewMouseListener::~PatcherviewMouseListener()
{
    if (canvas != nullptr)
        canvas->removeMouseListener(this);
}

bool PatcherviewMouseListener::getMouseCoordinatesAndModifiers(const juce::MouseEvent &e, double &x, double &y,
                                                               long &modifiers) const
{
    auto *c = dynamic_cast<PatcherComponent *>(canvas.getComponent());
    if (c == nullptr)
        return false;
    const juce::Point<int> p = e.getEventRelativeTo(c).getPosition();
    c->getZoomController().componentPositionToCanvas(c, p.x, p.y, x, y);
    modifiers = plix_modifiers_from_juce_modifier_keys(e.mods, 0);
    return true;
}

void PatcherviewMouseListener::sendMouseMessage(symbol *name, const juce::MouseEvent &e)
{
    if (target == nullptr)
        return;
    const auto fn = target_method<MouseMethod>(target, name);
    if (!fn)
        return;
    void *callee = object_method_direct_getobject(target, name);
    double x = 0, y = 0;
    long modifiers = 0;
    if (getMouseCoordinatesAndModifiers(e, x, y, modifiers))
        fn(callee ? callee : target, view, x, y, modifiers);
}

void PatcherviewMouseListener::sendMouseWheelMessage(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (target == nullptr)
        return;
    const auto fn = target_method<WheelMethod>(target, csym_mousewheel);
    if (!fn)
        return;
    void *callee = object_method_direct_getobject(target, csym_mousewheel);
    double x = 0, y = 0;
    long modifiers = 0;
    if (getMouseCoordinatesAndModifiers(e, x, y, modifiers))
        fn(callee ? callee : target, view, x, y, modifiers, (double)wheel.deltaX, (double)wheel.deltaY);
}

void PatcherviewMouseListener::mouseMove(const juce::MouseEvent &e) { sendMouseMessage(csym_mousemove, e); }
void PatcherviewMouseListener::mouseEnter(const juce::MouseEvent &e) { sendMouseMessage(csym_mouseenter, e); }
void PatcherviewMouseListener::mouseExit(const juce::MouseEvent &e) { sendMouseMessage(csym_mouseleave, e); }
void PatcherviewMouseListener::mouseDown(const juce::MouseEvent &e) { sendMouseMessage(csym_mousedown, e); }
void PatcherviewMouseListener::mouseDrag(const juce::MouseEvent &e) { sendMouseMessage(csym_mousedrag, e); }
void PatcherviewMouseListener::mouseUp(const juce::MouseEvent &e) { sendMouseMessage(csym_mouseup, e); }
void PatcherviewMouseListener::mouseDoubleClick(const juce::MouseEvent &e)
{
    sendMouseMessage(csym_mousedoubleclick, e);
}
void PatcherviewMouseListener::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    sendMouseWheelMessage(e, wheel);
}

PLIX_EXTERN_C_BEGIN

t_atom_long patcherview_addmouselistener(t_patcherview *x, object *o)
{
    assert(systhread_ismainthread());
    if (!x || !o || !patcherview_getcanvas(x))
        return -1;
    if (!x->v_mouselisteners) {
        x->v_mouselisteners = linklist_new();
        if (!x->v_mouselisteners)
            return -1;
        linklist_flags(x->v_mouselisteners, OBJ_FLAG_DATA);   // the list never frees its listeners
    }
    linklist_append(x->v_mouselisteners, new PatcherviewMouseListener(x, o));
    return 0;
}

t_atom_long patcherview_removemouselistener(t_patcherview *x, object *o)
{
    assert(systhread_ismainthread());
    if (!x || !o || !x->v_mouselisteners)
        return -1;
    long removed = 0;
    while (linklist_getsize(x->v_mouselisteners) > 0) {
        auto *l = static_cast<PatcherviewMouseListener *>(linklist_getindex(x->v_mouselisteners, 0));
        linklist_chuckindex(x->v_mouselisteners, 0);
        delete l;
        ++removed;
    }
    return removed > 0 ? 0 : -1;
}

void patcherview_freemouselisteners(t_patcherview *x)
{
    if (!x || !x->v_mouselisteners)
        return;
    object o{};
    patcherview_removemouselistener(x, &o);
    linklist_chuck(x->v_mouselisteners);
    x->v_mouselisteners = nullptr;
}

PLIX_EXTERN_C_END
