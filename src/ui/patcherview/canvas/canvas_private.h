/*
** Small helpers that the canvas's sources in several folders share (boxes, canvas, editing, keys, mouse,
** moves), kept in one place so that each has one definition (the sources may be compiled together in one
** batch). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_CANVAS_PRIVATE_H
#define PLIX_UI_PATCHERVIEW_CANVAS_CANVAS_PRIVATE_H

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"

class PatcherComponent;

namespace canvas_private {

/* A method called with its own argument list (through a plain function pointer type, which any may take). */
template <typename F>
inline F as(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

/* The object that takes a box's messages: its first-inlet object, or the box itself. */
inline object *receiverOf(t_jbox *box)
{
    object *o = jbox_getobject(box);
    return o ? o : (object *)box;
}

/* Who hears a box's mouse message: a box showing an embedded view drags its contents itself, so its own method
   comes before its object's. */
inline object *mouseReceiverOf(t_jbox *box, symbol *selector)
{
    if (jbox_get_jboxview(box) && zgetfn((object *)box, selector))
        return (object *)box;
    return receiverOf(box);
}

inline atom objAtom(void *o)
{
    atom a;
    atom_setobj(&a, (object *)o);
    return a;
}

/* The cord from outlet of src to inlet of dst in p, or null. */
inline t_jpatchline *findCord(t_jpatcher *p, t_jbox *src, long outlet, t_jbox *dst, long inlet)
{
    for (t_jpatchline *l : jpatcher_cordsof(p, src))
        if (l->l_box1 == src && l->l_outletnum == outlet && l->l_box2 == dst && l->l_inletnum == inlet)
            return l;
    return nullptr;
}

/* Whether a box hit-test part is an inlet or an outlet. */
inline bool isPort(int kind) { return kind == JBOX_HIT_INLET || kind == JBOX_HIT_OUTLET; }

/* The editing controller of the patcher the canvas edits, or null (PatcherComponent.cpp). */
t_jpatchercontroller *controllerOf(PatcherComponent &c);

} // namespace canvas_private

#endif
