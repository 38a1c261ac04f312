/*
** The gesture is ended only by the set that began it: a gesture some other code opened before the first
** press belongs to that code.
*/
#include "ui/patcherview/mouse/BoxPointerSet.h"

#include "patcher/patcher_editing.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>

// Flags are combined, so Shift with the left button gives kmod_shift | kmod_leftbutton. The right
// button sets two flags, its own and the contextual one.
long kernel_modifiers(const juce::ModifierKeys &m)
{
    long k = 0;
    if (m.isCtrlDown())
        k |= kmod_command;
    if (m.isShiftDown())
        k |= kmod_shift;
    if (m.isAltDown())
        k |= kmod_option;
    if (m.isLeftButtonDown())
        k |= kmod_leftbutton;
    if (m.isRightButtonDown())
        k |= kmod_rightbutton | kmod_contextual;
    if (m.isMiddleButtonDown())
        k |= kmod_middlebutton;
    return k;
}

// The position comes from x and y rather than from the event, so the caller chooses the coordinate
// space.
t_pointer_record make_pointer_record(const juce::MouseEvent &e, double x, double y)
{
    t_pointer_record r{};
    switch (e.source.getType()) {
    case juce::MouseInputSource::InputSourceType::mouse: r.kind = kpointer_mouse; break;
    case juce::MouseInputSource::InputSourceType::touch: r.kind = kpointer_touch; break;
    // A pen, which JUCE reports as a type of its own, lands here.
    default: r.kind = kpointer_other; break;
    }
    r.index = e.source.getIndex();
    r.x = x;
    r.y = y;
    r.modifiers = (int32_t)kernel_modifiers(e.mods);
    r.pressure = e.pressure;
    r.orientation = e.orientation;
    r.rotation = e.rotation;
    r.tiltx = e.tiltX;
    r.tilty = e.tiltY;
    return r;
}

BoxPointerSet::~BoxPointerSet()
{
    // A box deleted while pressed must not leave its gesture open for ever.
    if (gestureOpened)
        usergesture_end();
}

void BoxPointerSet::record(Pointer p)
{
    assert(systhread_ismainthread());
    if (contains(p))
        return;
    // Only the first pointer can open a gesture. With two fingers the first begins it, the second
    // just joins, lifting one keeps it open and lifting the last ends it.
    if (pointers.empty() && usergesture_get() == nullptr) {
        usergesture_begin(0);
        gestureOpened = true;
    }
    pointers.push_back(p);
}

void BoxPointerSet::release(Pointer p)
{
    assert(systhread_ismainthread());
    auto it = std::find(pointers.begin(), pointers.end(), p);
    if (it == pointers.end())
        return;
    pointers.erase(it);
    if (pointers.empty() && gestureOpened) {
        // The flag is cleared before the call, so nothing that runs during usergesture_end can
        // make this set end the gesture twice.
        gestureOpened = false;
        usergesture_end();
    }
}

bool BoxPointerSet::contains(Pointer p) const
{
    return std::find(pointers.begin(), pointers.end(), p) != pointers.end();
}

// Without multitouch the pressed pointer holds the box: with A down, B is refused whatever it
// does. With none down, a move passes but a drag or release is refused, as its press was not
// recorded here.
bool box_pointer_may_send(const BoxPointerSet &pressed, BoxPointerSet::Pointer p, bool multitouch, bool dragOrUp)
{
    if (multitouch)
        return true;
    if (!pressed.empty() && !pressed.contains(p))
        return false;
    return !dragOrUp || pressed.contains(p);
}
