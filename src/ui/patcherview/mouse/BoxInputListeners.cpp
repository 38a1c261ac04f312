/*
** A listener may unregister itself, or another one, from inside its message: the listeners are copied
** before any of them is told.
*/
#include "ui/patcherview/mouse/BoxInputListeners.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"

#include <cassert>
#include <vector>

void box_tell_listeners(t_jpatcher *patcher, void *box, object *view, symbol *selector)
{
    assert(systhread_ismainthread());
    if (!patcher || !patcher->p_boxlisteners)
        return;
    std::vector<object *> listeners;
    // Entries marked in the list, or holding no object, are passed over.
    for (t_llelem *e = patcher->p_boxlisteners->l_head; e; e = e->next)
        if (e->thing && !e->marked)
            listeners.push_back((object *)e->thing);
    for (object *l : listeners)
        if (zgetfn(l, selector))
            object_method(l, selector, box, view);
}

BoxComponentMouseListener::BoxComponentMouseListener(BoxComponent &b) : box(b)
{
    // Paired with the removal in the destructor: the component keeps a plain pointer to this
    // listener, so it must be taken off while the box still exists.
    box.addMouseListener(this, false);
}

BoxComponentMouseListener::~BoxComponentMouseListener()
{
    box.removeMouseListener(this);
}

// The five handlers below differ only in the selector they pass here. The patcher is read from the
// box at each event, and box_tell_listeners copes with a null one.
void BoxComponentMouseListener::tell(const juce::MouseEvent &e, symbol *selector)
{
    // Events of the box's children reach a component's listeners too; only the box's own count.
    if (e.eventComponent != &box)
        return;
    box_tell_listeners(box.getBox()->b_patcher, box.getBox(), box.getView(), selector);
}

void BoxComponentMouseListener::mouseMove(const juce::MouseEvent &e) { tell(e, psym_boxmousemove); }
void BoxComponentMouseListener::mouseEnter(const juce::MouseEvent &e) { tell(e, psym_boxmouseenter); }
void BoxComponentMouseListener::mouseExit(const juce::MouseEvent &e) { tell(e, psym_boxmouseleave); }
void BoxComponentMouseListener::mouseDown(const juce::MouseEvent &e) { tell(e, psym_boxmousedown); }
void BoxComponentMouseListener::mouseUp(const juce::MouseEvent &e) { tell(e, psym_boxmouseup); }

BoxMovementWatcher::BoxMovementWatcher(BoxComponent &b) : juce::ComponentMovementWatcher(&b), box(b) {}

// One of the two methods is enough to earn a watcher, so each callback below checks again for its
// own before sending.
bool BoxMovementWatcher::isWanted(t_jbox *b)
{
    return b && (zgetfn((object *)b, csym_boxscreenrectchanged) || zgetfn((object *)b, psym_boxvisibilitychanged));
}

// Neither flag is used: the message carries only the box and its view, with no rectangle and no
// word on whether it moved or was resized.
void BoxMovementWatcher::componentMovedOrResized(bool, bool)
{
    symbol *s = csym_boxscreenrectchanged;
    if (zgetfn((object *)box.getBox(), s))
        object_method(box.getBox(), s, box.getBox(), box.getView());
}

// A new peer means a different native window, so the place on screen may change while the box's
// bounds within its parent do not. The flags passed on are ignored there.
void BoxMovementWatcher::componentPeerChanged()
{
    componentMovedOrResized(true, true);
}

void BoxMovementWatcher::componentVisibilityChanged()
{
    symbol *s = psym_boxvisibilitychanged;
    // The new state goes as a third argument, 1 for visible and 0 for hidden, widened from bool to
    // t_atom_long.
    if (zgetfn((object *)box.getBox(), s))
        object_method(box.getBox(), s, box.getBox(), box.getView(), (t_atom_long)(box.isVisible() ? 1 : 0));
}
