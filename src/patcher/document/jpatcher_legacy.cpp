/*
** Patcher messages kept for old patcher texts, old drag sources and the kernel's port deletion: "origin" (an
** old file's scroll position) and "dragfail" are accepted and change nothing; "freelinesconnectedto" frees the
** cords of one port of a box before the port goes, so no cord keeps a port that no longer exists.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/jpatcher_table.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <vector>

extern "C" {

void jpatcher_origin(t_jpatcher *, long, long)
{
}

void jpatcher_dragfail(t_jpatcher *)
{
}

void jpatcher_freelinesconnectedto(t_jpatcher *x, t_jbox *b, long flag, object *port)
{
    // A patcher being freed frees all its cords itself.
    if (!x || !b || !port || !x->p_lines || x->p_freeing)
        return;
    // Gathered first (the box's own cords, not the patcher's): freeing a cord takes it out of what is read.
    std::vector<t_jpatchline *> doomed;
    for (t_jpatchline *l : jpatcher_cordsof(x, b)) {
        if ((l->l_box1 == b && reinterpret_cast<object *>(l->l_outlet) == port) ||
            (l->l_box2 == b && reinterpret_cast<object *>(l->l_inlet) == port))
            doomed.push_back(l);
    }
    for (t_jpatchline *l : doomed)
        object_free(l);
    if (!flag)
        return;
    // The port goes too; its own delete asks again without the flag and finds no cord left.
    if (object_classname(port) == csym_outlet)
        outlet_delete(reinterpret_cast<t_outlet *>(port));
    else if (object_classname(port) == csym_inlet)
        inlet_delete(reinterpret_cast<t_inlet *>(port));
    jbox_io(b);
    for (t_jpatchline *l : jpatcher_cordsof(x, b)) {
        if (!jpatcher_hascord(x, l))
            continue;   // freed by a box answering the renumbering of an earlier one
        jbox_updatelineifattachedtoinlet(l, b);
        jbox_updatelineifattachedtooutlet(l, b);
    }
    jpatcher_boxnotify(x, b, csym_inletoutlet);
    jbox_redraw(b);
}

} // extern "C"
