/*
** The window commands a patcher view performs when the menus, key shortcuts or toolbars send them to the
** window's associated object: edit mode, presentation, select all, undo and redo, zoom and save, and the
** edit commands' enablers. A command this view does not perform yet posts "<command>: not available yet",
** never a silent success. The enabling query answers -1 (no change) for every command it does not decide.
** Main thread only.
*/
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/patcherview_sidebar.h"

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/services/commands/commands.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/eventcontext.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

using patcherview_private::controller_of;

// The view's window object when it is a patcher window ("jwind"), which answers "save" and "saveas".
object *window_of(t_patcherview *x)
{
    return x->v_window && object_classname(x->v_window) == csym_jwind ? x->v_window : nullptr;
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

// The selection info the enablers of one menu update share: the view and the event context it was filled
// in (one record: a menu update asks about one view).
struct SelectionInfoCache {
    const t_patcherview *view = nullptr;
    int64_t serial = 0;
    t_pvselinfo info{};
} s_selinfo;

// Whether a box object answers the method with non-zero.
bool box_says(t_jbox *box, symbol *m)
{
    object *o = box ? jbox_get_object((object *)box) : nullptr;
    return o && zgetfn(o, m) && object_method(o, m) != nullptr;
}

// The edit enablers' common part (copy, and the last step of cut and duplicate); -1 leaves the item alone.
long copy_enable(t_patcherview *x, symbol *boxmethod)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || patcherview_texteditor_focused(x))
        return 0;
    if (BoxComponent *edited = canvas->getCurrentEditBox())
        return edited->canCutOrCopyTextEditing() ? 1 : 0;
    long handled = 0;
    const long answer = patcherview_focusedbox_menu_enable(x, boxmethod, &handled);
    if (handled)
        return answer;
    return patcherview_updateselectioninfo(x)->boxes > 0 ? 1 : 0;
}

symbol *sym_newobjectbox()
{
    static symbol *s = gensym("newobjectbox");
    return s;
}

bool debugger_paused()
{
    return __atomic_load_n(&g_msg_debug_intraceloop, __ATOMIC_RELAXED) != 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

const t_pvselinfo *patcherview_updateselectioninfo(t_patcherview *x)
{
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    // Every enabler of one menu update runs in one event: the canvas fills the record once for them all.
    // Outside an event nothing says the record is still current, so it is filled each time.
    t_eventcontext *ctx = eventcontext_get();
    const int64_t serial = ctx ? ctx->e_serial : 0;
    if (serial != 0 && serial == s_selinfo.serial && x == s_selinfo.view)
        return &s_selinfo.info;
    s_selinfo.info = t_pvselinfo{};
    if (canvas)
        canvas->menu_selectioninfo(&s_selinfo.info);
    s_selinfo.view = x;
    s_selinfo.serial = canvas ? serial : 0;
    return &s_selinfo.info;
}

long patcherview_texteditor_focused(t_patcherview *x)
{
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused) {
        if (focused->findParentComponentOfClass<TextfieldComponent>() || dynamic_cast<TextfieldComponent *>(focused))
            return 0;
        if (dynamic_cast<juce::TextEditor *>(focused))
            return 1;
    }
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    return canvas && canvas->isCurrentlyBlockedByAnotherModalComponent() ? 1 : 0;
}

t_jbox *patcherview_focusedbox_for_menu_enablers(t_patcherview *x)
{
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    if (!canvas || !focused || !canvas->isParentOf(focused))
        return nullptr;
    auto *bc = dynamic_cast<BoxComponent *>(focused);
    if (!bc)
        bc = focused->findParentComponentOfClass<BoxComponent>();
    t_jbox *box = bc ? bc->getBox() : nullptr;
    if (box && !canvas->getLocked() && !box_says(box, psym_unlockedinteraction_continuousfocus))
        return nullptr;
    return box;
}

long patcherview_focusedbox_menu_enable(t_patcherview *x, symbol *m, long *handled)
{
    t_jbox *box = patcherview_focusedbox_for_menu_enablers(x);
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    if (!box) {
        if (handled)
            *handled = canvas && canvas->getLocked() ? 1 : 0;
        return 0;
    }
    if (handled)
        *handled = 1;
    if (!m)
        return 0;
    object *o = jbox_get_object((object *)box);
    if (!o)
        return 0;
    // A box that keeps its own menu state answers for every command; any other understands m or not.
    if (zgetfn(o, psym_menuitem_enable))
        return (long)(t_ptr_int)object_method(o, psym_menuitem_enable, m);
    return zgetfn(o, m) ? 1 : 0;
}

long patcherview_edit_enable(t_patcherview *x, symbol *command)
{
    if (!x || !command)
        return -1;
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (command == csym_copy)
        return copy_enable(x, csym_bcopy);
    if (command == psym_copycompressed)
        return copy_enable(x, nullptr);
    if (command == csym_cut)
        return debugger_paused() ? 0 : copy_enable(x, csym_bcut);
    if (command == psym_dup) {
        if (canvas && canvas->getCurrentEditBox())
            return 1;
        return copy_enable(x, nullptr);
    }
    if (std::strcmp(command->s_name, "clr") == 0) {
        if (!canvas || debugger_paused())
            return 0;
        if (canvas->getCurrentEditBox())
            return 1;
        long handled = 0;
        const long answer = patcherview_focusedbox_menu_enable(x, csym_bclear, &handled);
        if (handled)
            return answer;
        const t_pvselinfo *info = patcherview_updateselectioninfo(x);
        return info->boxes > 0 || info->cords > 0 ? 1 : 0;
    }
    if (command == csym_paste)
        return patcherview_paste_enable(x, command);
    return -1;
}

void patcherview_selectall(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || canvas->getLocked())
        return;
    canvas->selectAll();
}

void patcherview_windowcommand(t_patcherview *x, symbol *s, long, atom *)
{
    assert(systhread_ismainthread());
    if (!x || !s)
        return;
    if (s == csym_lock) {
        set_locked(x, !x->v_locked);
    } else if (s == psym_unlock) {
        set_locked(x, 0);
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
    } else if (s == gensym("closesidebar")) {
        // A sidebar pane's close button while the window's command target is this view (its patcher was
        // clicked last): the drawer closes all the same.
        patcherview_closesidebar(x);
    } else if (s == sym_newobjectbox()) {
        // A new object box placed by the command alone: at the centre of what the view shows.
        patcherview_newobjectbox(x, 0, 0);
    } else if (s == csym_save || s == csym_saveas) {
        // The window runs saving: the file, the dialog it falls back to, the examples folder.
        if (object *w = window_of(x))
            object_method(w, s);
        else
            patcherview_notavailable(x, s->s_name);
    } else {
        patcherview_notavailable(x, s->s_name);
    }
}

long patcherview_windowcommand_enable(t_patcherview *x, symbol *name)
{
    if (!x || !name)
        return -1;
    long answer = patcherview_edit_enable(x, name);
    if (answer != -1) {
    } else if (name == psym_selectall) {
        PatcherComponent *canvas = patcherview_getcanvas(x);
        answer = canvas && !canvas->getLocked();
    } else if (name == sym_newobjectbox()) {
        PatcherComponent *canvas = patcherview_getcanvas(x);
        answer = canvas && !canvas->getLocked();
    } else if (name == csym_undo || name == psym_redo) {
        t_jpatchercontroller *c = controller_of(x);
        answer = c ? (name == csym_undo ? jpatchercontroller_canundo(c) : jpatchercontroller_canredo(c)) != 0 : 0;
    } else if (name == csym_lock) {
        answer = patcherview_mode_enable(x, name);
    } else if (name == psym_zoomin || name == psym_zoomout || name == psym_zoomnormal || name == csym_save ||
               name == csym_saveas) {
        answer = 1;
    }
    return answer;
}

long patcherview_mode_enable(t_patcherview *x, symbol *command)
{
    // The menus show this view's state, asked again each time they are opened for its window.
    if (x && (command == csym_lock || command == csym_presentation))
        jmenu_command_setstate(command, command == csym_lock ? !x->v_locked : x->v_presentation != 0);
    return 1;
}

t_plixerr patcherview_presentation_command(t_patcherview *x, symbol *, long, atom *, atom *)
{
    assert(systhread_ismainthread());
    if (!x)
        return PLIX_ERR_GENERIC;
    patcherview_setpresentation(x, !x->v_presentation);
    return PLIX_ERR_NONE;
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
    return (void *)(t_ptr_int)patcherview_commandenable(x, name);
}

PLIX_EXTERN_C_END
