/*
** The window commands a patcher view performs when the menus, key shortcuts or toolbars send them to the
** window's associated object: edit mode, presentation, select all, undo and redo, zoom and save. A command
** this view does not perform yet posts "<command>: not available yet", never a silent success. The enabling
** query answers -1 (no change) for every command it does not decide. Main thread only.
*/
#include "ui/patcherview/commands/patcherview_commands.h"

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/windows/window/jwind.h"

#include <cassert>
#include <cmath>

namespace {

t_jpatchercontroller *controller_of(t_patcherview *x)
{
    return x->v_patcher ? reinterpret_cast<t_jpatchercontroller *>(x->v_patcher->p_controller) : nullptr;
}

t_jwind *window_of(t_patcherview *x)
{
    return x->v_window && object_classname(x->v_window) == csym_jwind ? reinterpret_cast<t_jwind *>(x->v_window)
                                                                      : nullptr;
}

void set_locked(t_patcherview *x, long locked)
{
    object_attr_setlong(x, csym_locked, locked ? 1 : 0);
}

/* One step along the zoom table from the present factor: up with dir 1, down with -1. */
void zoom_step(t_patcherview *x, int dir)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return;
    long count = 0;
    const int32_t *table = nullptr;
    patcherview_get_zoomtable(&x->v_ob, &count, &table);
    const double now = canvas->getZoomFactor() * 100.0;
    double next = now;
    if (dir > 0) {
        for (long i = 0; i < count; i++)
            if (table[i] > now + 0.5) {
                next = table[i];
                break;
            }
    } else {
        for (long i = count - 1; i >= 0; i--)
            if (table[i] < now - 0.5) {
                next = table[i];
                break;
            }
    }
    if (next != now)
        canvas->ZoomTo(next / 100.0, false, {});
}

} // namespace

PLIX_EXTERN_C_BEGIN

void patcherview_selectall(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || canvas->getLocked())
        return;
    const juce::Rectangle<int> world(0, 0, PatcherComponent::worldSize, PatcherComponent::worldSize);
    canvas->selectWithin(true, true, &world, false);
}

void patcherview_anything(t_patcherview *x, symbol *s, long, atom *)
{
    assert(systhread_ismainthread());
    if (!x || !s)
        return;
    if (s == csym_lock) {
        set_locked(x, !x->v_locked);
    } else if (s == psym_unlock) {
        set_locked(x, 0);
    } else if (s == csym_presentation) {
        patcherview_setpresentation(x, !x->v_presentation);
    } else if (s == psym_selectall) {
        patcherview_selectall(x);
    } else if (s == csym_undo) {
        if (t_jpatchercontroller *c = controller_of(x))
            jpatchercontroller_undo(c);
    } else if (s == psym_redo) {
        if (t_jpatchercontroller *c = controller_of(x))
            jpatchercontroller_redo(c);
    } else if (s == psym_zoomin) {
        zoom_step(x, 1);
    } else if (s == psym_zoomout) {
        zoom_step(x, -1);
    } else if (s == psym_zoomnormal) {
        if (PatcherComponent *canvas = patcherview_getcanvas(x))
            canvas->ZoomTo(1.0, false, {});
    } else if (s == csym_save || s == csym_saveas) {
        // The window runs saving: the file, the dialog it falls back to, the examples folder.
        t_jwind *w = window_of(x);
        if (!w)
            patcherview_notavailable(x, s->s_name);
        else if (s == csym_save)
            jwind_save(w);
        else
            jwind_saveas(w);
    } else {
        patcherview_notavailable(x, s->s_name);
    }
}

void *patcherview_updatecommand(t_patcherview *x, symbol *name, t_atom_long *)
{
    if (!x || !name)
        return (void *)(t_ptr_int)-1;
    if (name == csym_edit) {
        // The canvas's Ctrl-click on a locked view: the view's edit command, which unlocks.
        set_locked(x, !x->v_locked);
        return (void *)(t_ptr_int)-1;
    }
    long answer = -1;
    if (name == psym_selectall) {
        PatcherComponent *canvas = patcherview_getcanvas(x);
        answer = canvas && !canvas->getLocked();
    } else if (name == csym_undo || name == psym_redo) {
        t_jpatchercontroller *c = controller_of(x);
        answer = c ? (name == csym_undo ? jpatchercontroller_canundo(c) : jpatchercontroller_canredo(c)) != 0 : 0;
    } else if (name == csym_lock || name == csym_presentation || name == psym_zoomin || name == psym_zoomout ||
               name == psym_zoomnormal || name == csym_save || name == csym_saveas) {
        answer = 1;
    }
    return (void *)(t_ptr_int)answer;
}

PLIX_EXTERN_C_END
