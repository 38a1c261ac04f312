/*
** One place decides how a highlight reaches a box, so the cord and hover feedback never depend on which
** kind of box component the canvas made.
*/
#include "ui/patcherview/highlight/BoxHighlighting.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/highlight/BoxHighlightTarget.h"

#include <cassert>

// A null box fails both casts and gives false, so callers need no null check; index -1 clears the
// highlight, as on leaving a port.
bool boxhighlight_setport(PatcherCanvasBox *box, int index, bool isOutlet)
{
    assert(systhread_ismainthread());
    if (auto *b = dynamic_cast<BoxComponent *>(box)) {
        b->setHilitedInletOutlet(index, isOutlet);
        return true;
    }
    if (auto *t = dynamic_cast<BoxHighlightTarget *>(box)) {
        // No repaint here, unlike in the two functions below: the interface has this setter
        // repaint by itself.
        t->setHilitedInletOutlet(index, isOutlet);
        return true;
    }
    return false;
}

// The hover listener remembers a box for clearing on exit only when this returns true.
bool boxhighlight_setmouseover(PatcherCanvasBox *box, bool over)
{
    assert(systhread_ismainthread());
    if (auto *b = dynamic_cast<BoxComponent *>(box)) {
        b->setMouseOver(over);
        return true;
    }
    if (auto *t = dynamic_cast<BoxHighlightTarget *>(box)) {
        t->setMouseIsOver(over);
        // The interface leaves repainting to the caller; without this the new mark might not be
        // drawn.
        box->repaint();
        return true;
    }
    return false;
}

bool boxhighlight_setinspector(PatcherCanvasBox *box, bool shown)
{
    assert(systhread_ismainthread());
    if (auto *b = dynamic_cast<BoxComponent *>(box)) {
        b->setInspectorButtonShown(shown);
        return true;
    }
    if (auto *t = dynamic_cast<BoxHighlightTarget *>(box)) {
        // The interface's default ignores the mark, so true means only that the box took the call.
        t->setInspectorButtonShown(shown);
        box->repaint();
        return true;
    }
    return false;
}

double boxhighlight_margin(const PatcherCanvasBox *box)
{
    // The cast only tests the type, as this margin is static; null ends at 0.
    if (dynamic_cast<const BoxComponent *>(box))
        return BoxComponent::getMargin();
    if (auto *t = dynamic_cast<const BoxHighlightTarget *>(box))
        return t->getMargin();
    return 0.0;
}
