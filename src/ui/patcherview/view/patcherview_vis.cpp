/*
** Showing, hiding, activating and closing a patcher view, and the window requests a view passes on. The
** patcher's count of visible views moves by one with each change of the view's "visible" state (atomic
** adds: other threads read it). Invariants: a view adds to the count at most once while visible and takes
** it back once when hidden; a view marked freeing never runs the activation pass; closing frees the view
** (or its patcher, which frees the view) last, and touches nothing of it afterwards. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "console/plixwindow.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_boxes.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"


#include <cassert>
#include <vector>

namespace {

std::vector<t_jbox *> boxes_of(t_jpatcher *p)
{
    std::vector<t_jbox *> out;
    if (p && p->p_boxes && linklist_getsize(p->p_boxes) > 0)
        for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b))
            out.push_back(b);
    return out;
}

/* Sends every box of the patcher the message with the view, when the box understands it. A box freed by
   an earlier one's answer is skipped. */
void tell_boxes(t_patcherview *x, symbol *s)
{
    for (t_jbox *b : boxes_of(x->v_patcher))
        if (jpatcher_hasbox(x->v_patcher, b) && zgetfn((object *)b, s))
            object_method(b, s, x);
}

long views_with_window(t_patcherview *x)
{
    return object_attr_getlong(x->v_patcher, csym_numwindowviews);
}

long patcherview_vis_views(t_patcherview *x)
{
    return object_attr_getlong(x->v_patcher, csym_numviews);
}

void touch_visible(t_patcherview *x)
{
    if (void *attr = object_attr_get(x, csym_visible))
        object_notify(x, csym_attr_modified, attr);
}

void free_cached_owner(t_patcherview *x)
{
    if (x->v_cachedowner)
        object_free(x->v_cachedowner);
    x->v_cachedowner = nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void patcherview_dovisible(t_patcherview *x, long front)
{
    assert(systhread_ismainthread());
    if (!x)
        return;
    // 1.
    if (!x->v_visible) {
        x->v_visible = 1;
        __atomic_add_fetch(&x->v_patcher->p_visviews, 1, __ATOMIC_SEQ_CST);
    }
    // 2.
    jpatcher_update_boxes_before_vis(x->v_patcher);
    jpatcher_redrawpendingnow(x->v_patcher);
    // 3.
    juce::Component *focus = nullptr;
    if (x->v_window) {
        patcherview_towindow(x, csym_vis, (void *)(t_ptr_int)front);
        if (front)
            patcherview_towindow(x, csym_getdefaultfocuscomponent, &focus);
    }
    // 4, 5.
    tell_boxes(x, csym_patcherview_vis);
    if (PatcherComponent *canvas = patcherview_getcanvas(x))
        canvas->updateBoundsLater();
    // 6. Focus.
    if (front && x->v_window) {
        juce::Component *target = focus;
        if (!target) {
            if (zgetfn(x->v_window, csym_focusonvis) && !object_method(x->v_window, csym_focusonvis))
                return;   // shown, but not announced
            target = patcherview_getcanvas(x);
            symbol *name = x->v_patcher->p_defaultfocusbox;
            if (name && name != csym_emptyname && x->v_canvasview) {
                t_jbox *b = (t_jbox *)jpatcher_getnamedbox(x->v_patcher, name);
                if (BoxComponent *c = b ? x->v_canvasview->getNotices().componentFor(b) : nullptr)
                    target = c;
            }
        }
        if (target && target->isShowing())
            target->grabKeyboardFocus();
    }
    // 7 to 10. The view listens to the console for its toolbar's badge.
    touch_visible(x);
    plixwindow_attach((object *)x);
    patcherview_notifyplixworkspacechange(x);
    patcherview_commandupdate(x);
}

void patcherview_vis(t_patcherview *x)
{
    patcherview_dovisible(x, 1);
}

void patcherview_makevisible(t_patcherview *x)
{
    patcherview_dovisible(x, 0);
}

void patcherview_makefrontmost(t_patcherview *x)
{
    patcherview_dovisible(x, 1);
}

void patcherview_invis(t_patcherview *x)
{
    assert(systhread_ismainthread());
    if (!x)
        return;
    // 1, 2.
    free_cached_owner(x);
    if (!x->v_visible)
        return;
    t_jpatcher *p = x->v_patcher;
    // 3.
    if (views_with_window(x) == 1) {
        t_rect r = {0, 0, 0, 0};
        patcherview_getsaverect(x, &r);
        p->p_defrect = r;
    }
    // Which toolbars the user left unpinned goes with the patcher too.
    patcherview_update_jpatcher_toolbars_unpinned_last_save_attr(x);
    // 4.
    if (patcherview_ownerhas(x, csym_patcherview_invis))
        object_method(x->v_owner, csym_patcherview_invis, x);
    // 5.
    if (!x->v_noclosebang && (!x->v_window || object_classname(x->v_window) != psym_tarvixwind))
        if (zgetfn((object *)p, csym_closebang))
            object_method(p, csym_closebang);
    // 6.
    x->v_visible = 0;
    __atomic_sub_fetch(&p->p_visviews, 1, __ATOMIC_SEQ_CST);
    // 7. The window hides; the top-level component keeps its place for the next showing.
    if (x->v_ownswindow && x->v_window) {
        PatcherComponent *canvas = patcherview_getcanvas(x);
        juce::Component *top = canvas ? canvas->getTopLevelComponent() : nullptr;
        const juce::Rectangle<int> bounds = top ? top->getScreenBounds() : juce::Rectangle<int>();
        patcherview_towindow(x, csym_invis, (void *)(t_ptr_int)x->v_freeing);
        if (top && top->isOnDesktop())
            top->setBounds(bounds);
    }
    // 8 to 13.
    tell_boxes(x, csym_patcherview_invis);
    touch_visible(x);
    if (x->v_tempwindows)
        object_free(x->v_tempwindows);
    x->v_tempwindows = nullptr;
    plixwindow_detach((object *)x);
    patcherview_notifyplixworkspacechange(x);
}

void patcherview_activate(t_patcherview *x, long state)
{
    assert(systhread_ismainthread());
    if (!x)
        return;
    const char active = state ? 1 : 0;
    // 1.
    if (active == x->v_active)
        return;
    // 2.
    if (active && x->v_window) {
        object *target = object_attr_getobj(x->v_window, psym_commandtarget);
        if (target && target != (object *)x && zgetfn(target, csym_activate))
            object_method(target, csym_activate, (void *)(t_ptr_int)0);
        object_attr_setobj(x->v_window, psym_commandtarget, (object *)x);
    }
    // 3. The canvas reads the state from the view when it paints.
    x->v_active = active;
    // 4. The find bar follows the active view of its window; the file browser comes later.
    if (active)
        patcherview_find_activated(x);
    // 5.
    if (x->v_skipactivate) {
        x->v_skipactivate = 0;
    } else if (x->v_freeing) {
        return;
    } else {
        for (t_jbox *b : boxes_of(x->v_patcher)) {
            if (!jpatcher_hasbox(x->v_patcher, b))
                continue;
            object *o = jbox_get_object((object *)b);
            if (o && object_classname(o) == csym_active)
                object_method(o, csym_int, (void *)(t_ptr_int)active);
        }
    }
    // 6. The sidebar drawer comes with the frame.
}

long patcherview_okclose(t_patcherview *x, char *text, short *result)
{
    if (!x)
        return 0;
    if (patcherview_ownerhas(x, csym_okclose)) {
        short r = 0;
        object_method(x->v_owner, csym_okclose, text, &r);
        if (r) {
            if (result)
                *result = r;
            return r;
        }
    }
    const short answer = views_with_window(x) >= 2 ? 3 : 0;
    if (result)
        *result = answer;
    return answer;
}

long patcherview_forbidclose(t_patcherview *x)
{
    if (!x)
        return 0;
    patcherview_endeditbox(x, nullptr, 0, nullptr);
    // Another view keeps the patcher open: only the last one asks the patcher whether it may close.
    if (patcherview_vis_views(x) >= 2)
        return 0;
    return jpatcher_forbidclose(x->v_patcher) ? 1 : 0;
}

void patcherview_close(t_patcherview *x)
{
    assert(systhread_ismainthread());
    if (!x)
        return;
    x->v_freeing = 1;
    t_jpatcher *p = x->v_patcher;
    // A patcher held by a box or an associated object belongs to its holder: closing its last view never
    // frees it from under the holder, whether or not it is an edited abstraction.
    const bool lastview = patcherview_vis_views(x) == 1;
    if (lastview && !p->p_box && !jpatcher_getassoc(p)) {
        // Freeing the patcher takes it out of the workspace and frees this view by its "free" notice.
        patcherview_invis(x);
        object_free(p);
        return;
    }
    patcherview_invis(x);
    object_free(x);
}

void patcherview_hidewindow(t_patcherview *x)
{
    if (!x || !x->v_visible)
        return;
    if (patcherview_vis_views(x) < 2)
        patcherview_invis(x);
    else
        object_free(x);
}

void *patcherview_wclose(t_patcherview *x)
{
    if (!x || !x->v_window || patcherview_mainview(x) != x)
        return nullptr;
    // The window object's answer: 0 closed or hidden, -1 refused or cancelled.
    if (object_classname(x->v_window) != csym_jwind)
        return nullptr;
    return patcherview_towindow(x, csym_close);
}

void *patcherview_savewindow(t_patcherview *x, void *a, void *b)
{
    return patcherview_towindow(x, csym_savewindow, a, b);
}

void *patcherview_window(t_patcherview *x, object *o, long argc, atom *argv)
{
    if (!x || !x->v_window || argc < 1 || !argv)
        return nullptr;
    const char saved = x->v_noclosebang;
    if (x->v_visible && atom_gettype(argv) == A_SYM && atom_getsym(argv) == csym_exec) {
        x->v_skipactivate = 1;
        x->v_noclosebang = 1;
    }
    object *window = x->v_window;
    // The window takes the request as a message: its selector, then the atoms.
    (void)o;
    void *result = zgetfn(window, csym_window)
                       ? object_method(window, csym_window, csym_window, (void *)(t_ptr_int)argc, argv)
                       : nullptr;
    if (x->v_noclosebang) {
        patcherview_seteventcontextparam(x, window);
        result = nullptr;
    }
    x->v_noclosebang = saved;
    return result;
}

void *patcherview_fullscreen(t_patcherview *x, object *o, long flag)
{
    if (!x || !x->v_window)
        return nullptr;
    (void)o;   // the window knows its own peer; it takes the flag alone
    void *r = patcherview_towindow(x, csym_fullscreen, (void *)(t_ptr_int)flag);
    patcherview_seteventcontextparam(x, x->v_window);
    return r;
}

void *patcherview_topmost(t_patcherview *x, object *, long flag)
{
    return patcherview_towindow(x, csym_topmost, (void *)(t_ptr_int)flag);
}

void *patcherview_extension(t_patcherview *x, const char *text, long number)
{
    if (!x || !x->v_patcher || !zgetfn((object *)x->v_patcher, csym_extension))
        return nullptr;
    return object_method(x->v_patcher, csym_extension, (void *)text, (void *)(t_ptr_int)number);
}

void patcherview_recreate_vis(t_patcherview *x)
{
    if (x)
        tell_boxes(x, csym_recreate_vis);
}

void patcherview_recreate_invis(t_patcherview *x)
{
    if (x)
        tell_boxes(x, csym_recreate_invis);
}

void patcherview_processactive(t_patcherview *x, long flag)
{
    if (!x || !x->v_tempwindows)
        return;
    std::vector<object *> windows;
    const long n = (long)linklist_getsize(x->v_tempwindows);
    for (long i = 0; i < n; ++i)
        windows.push_back((object *)linklist_getindex(x->v_tempwindows, i));
    symbol *s = flag ? csym_vis : csym_invis;
    for (object *w : windows)
        if (w && zgetfn(w, s))
            object_method(w, s, x);
}

void patcherview_addtempwindow(t_patcherview *x, object *w)
{
    if (!x || !w)
        return;
    if (!x->v_tempwindows) {
        x->v_tempwindows = linklist_new();
        if (!x->v_tempwindows)
            return;
        linklist_flags(x->v_tempwindows, OBJ_FLAG_REF);
    }
    linklist_append(x->v_tempwindows, w);
}

void patcherview_removetempwindow(t_patcherview *x, object *w)
{
    if (x && x->v_tempwindows && w)
        linklist_chuckobject(x->v_tempwindows, w);
}

PLIX_EXTERN_C_END
