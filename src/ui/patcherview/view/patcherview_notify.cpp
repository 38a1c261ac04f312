/*
** The patcher's notices to a view and the view's own kernel notifications: each change goes to the canvas,
** and the few the view acts on itself (freeing, showing, title, scroll bars) are handled here. Changes that
** alter which commands apply only set the view's command update element, so a burst of them refreshes the
** menus and toolbars once, from the system queue. Invariants: after a "free" notice frees the view nothing
** of it is touched; a malformed notice is ignored. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/services/menus/jm.h"

#include <cassert>

namespace {

PatcherNotices *notices_of(t_patcherview *x)
{
    return x && x->v_canvasview ? &x->v_canvasview->getNotices() : nullptr;
}

void repaint_content(t_patcherview *x)
{
    if (PatcherComponent *canvas = patcherview_getcanvas(x))
        if (auto *content = canvas->getContentComponent())
            content->repaint();
}

void touch(t_patcherview *x, symbol *attrname)
{
    if (void *attr = object_attr_get(x, attrname))
        object_notify(x, csym_attr_modified, attr);
}

using patcherview_private::attr_name;

/* Sets a char attribute of the view to the patcher's value of the same name. */
void follow_patcher(t_patcherview *x, symbol *name)
{
    object_attr_setlong(x, name, object_attr_getlong(x->v_patcher, name));
}

} // namespace

PLIX_EXTERN_C_BEGIN

void patcherview_patchernotify(t_patcherview *x, symbol *s, void *)
{
    assert(systhread_ismainthread());
    if (!x || !s)
        return;
    PatcherNotices *notices = notices_of(x);
    if (s == csym_redraw || s == csym_snaptogrid) {
        repaint_content(x);
    } else if (s == csym_title) {
        patcherview_updatetitle(x);
    } else if (s == csym_bgcolor || s == psym_locked_bgcolor || s == csym_bglocked) {
        if (notices)
            notices->patcherNotify(s);
    } else if (s == csym_free) {
        // The canvas lets go of the patcher's boxes with the view; nothing of x is used after this.
        object_free(x);
        return;
    } else if (s == csym_vis) {
        patcherview_dovisible(x, 1);
    } else if (s == csym_invis) {
        patcherview_invis(x);
    } else if (s == csym_imbed) {
        patcherview_towindow(x, csym_imbed);
        patcherview_updatetitle(x);
    } else if (s == csym_toolbarvisible || s == csym_enablehscroll || s == csym_enablevscroll) {
        follow_patcher(x, s);
    } else if (s == csym_toolbarid) {
        object_attr_setsym(x, csym_toolbarid, x->v_patcher->p_toolbarid);
    } else if (s == gensym("tabschanged")) {
        if (auto *frame = dynamic_cast<PatcherViewFrame *>(x->v_frame))
            frame->updateTabs();
    } else if (s == csym_obtrusiveerror) {
        if (auto *frame = dynamic_cast<PatcherViewFrame *>(x->v_frame))
            frame->updateObtrusiveErrors();
    }
    // "filepath", "rect" and anything else: nothing for the view yet.
}

void patcherview_boxnotify(t_patcherview *x, symbol *s, void *data)
{
    assert(systhread_ismainthread());
    auto *box = (t_jbox *)data;
    if (!x || !s || !box)
        return;
    PatcherNotices *notices = notices_of(x);
    if (notices)
        notices->boxNotify(s, box);
    if (s == csym_patching_rect || s == csym_presentation_rect) {
        object_notify(box, psym_moved_or_resized, x);
    } else if (s == csym_zorder) {
        object_notify(x, psym_boxnotify_zorder, box);
    } else if (s == csym_newobject) {
        object_notify(x, psym_boxnotify_newobject, box);
        patcherview_commandupdate(x);
        patcherview_find_boxadded(x);
    } else if (s == csym_free) {
        object_notify(x, psym_boxnotify_freeobject, box);
        patcherview_find_boxfreed(x, box);
    }
}

void patcherview_linenotify(t_patcherview *x, symbol *s, void *data)
{
    assert(systhread_ismainthread());
    if (!x || !s || !data)
        return;
    if (s == psym_lineconnected || s == psym_linedisconnected) {
        object_notify(x, s, data);
        return;
    }
    if (PatcherNotices *notices = notices_of(x))
        notices->lineNotify(s, (t_jpatchline *)data);
}

void *patcherview_notify(t_patcherview *x, symbol *, symbol *msg, void *sender, void *data)
{
    assert(systhread_ismainthread());
    if (!x || !msg)
        return nullptr;
    if (msg == csym_free) {
        if (sender == x->v_explorertarget)
            x->v_explorertarget = nullptr;
        if (sender && sender != x)
            object_detach_byptr(x, sender);
    } else if (msg == psym_begintransaction || msg == csym_endtransaction) {
        // The frame restarts its toolbar timers and refreshes the commands; a view without one has neither.
        if (patcherview_getpatcherframe(x) && msg == csym_endtransaction)
            patcherview_commandupdate(x);
        // The view's own listeners (an inspector following its selection) hear the edit begin and end.
        if (sender != x)
            object_notify(x, msg, nullptr);
    } else if (msg == csym_attr_modified) {
        symbol *name = attr_name(data);
        if (name == csym_selectedboxes || name == csym_selectedlines)
            patcherview_commandupdate(x);
    } else if (msg == psym_plixwindow_updated) {
        // New output marks the console button; an alert among it (-1) makes the mark an error's, also when plain
        // output came first, and once an error the mark stays one.
        const t_ptr_int value = (t_ptr_int)data;
        const char news = value != 0 ? 1 : 0;
        const char error = x->v_consolenewserror || (news && value == -1) ? 1 : 0;
        if (news == x->v_consolenews && error == x->v_consolenewserror)
            return nullptr;
        x->v_consolenews = news;
        x->v_consolenewserror = error;
        patcherview_commandupdate(x);
    }
    return nullptr;
}

void patcherview_startdrag(t_patcherview *x)
{
    assert(systhread_ismainthread());
    object_notify(x, csym_startdrag, nullptr);
}

void patcherview_enddrag(t_patcherview *x)
{
    assert(systhread_ismainthread());
    object_notify(x, csym_enddrag, nullptr);
}

long patcherview_commandupdate(t_patcherview *x)
{
    if (!x || !x->v_commandupdate)
        return -1;
    sysqelem_set(x->v_commandupdate);
    return 0;
}

void patcherview_docommandupdate(t_patcherview *x)
{
    assert(systhread_ismainthread());
    if (!x)
        return;
    ++x->v_commandupdates;
    // The toolbars of the frame are refreshed here once frames carry them.
    jm_update();
}

void patcherview_resizenotify(t_patcherview *x)
{
    touch(x, csym_rect);
}

void patcherview_visiblecanvasrectnotify(t_patcherview *x)
{
    touch(x, csym_visiblecanvasrect);
}

void patcherview_updatetitle(t_patcherview *x)
{
    if (!x)
        return;
    touch(x, csym_title);
    patcherview_notifyplixworkspacechange(x);
}

void patcherview_notifyplixworkspacechange(t_patcherview *x)
{
    if (x && x->v_patcher && zgetfn((object *)x->v_patcher, psym_notifyplixworkspacechange))
        object_method(x->v_patcher, psym_notifyplixworkspacechange);
}

void patcherview_setpresentation(t_patcherview *x, long flag)
{
    if (!x || !x->v_patcher)
        return;
    x->v_presentation = flag ? 1 : 0;
    if (x->v_canvasview)
        x->v_canvasview->setPresentation(x->v_presentation);
    patcherview_updatetitle(x);
    jpatcher_viewnotify(x->v_patcher, (object *)x, csym_presentation);
}

PLIX_EXTERN_C_END
