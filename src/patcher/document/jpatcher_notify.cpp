/*
** Notices from a patcher to its views ("patchernotify", "boxnotify", "linenotify"), delivered on the main
** thread (at once there, deferred from elsewhere), and the bookkeeping box notices drive: the scripting-name
** table, the new-object log, the cords of a box, and the batching of cord updates during a bulk update.
** Invariants: a deferred call carries the serials of its patcher and item from the live table and is dropped
** when either has gone or been replaced by then; freed memory is never read to find out. The name table maps a
** name only to a box whose current scripting name it is; the log never names a freed box.
*/
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"
#include "patcher/styles/stylegeneration.h"

#include "patcher/document/jpatcher_boxindex.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"

#include "files/files.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>


namespace {

using patcher_private::MAX_DEPTH;
using patcher_private::attr_name;
using patcher_private::named;

std::mutex s_livemutex;
std::unordered_map<const void *, uint64_t> s_live;
uint64_t s_nextserial = 1;
std::atomic<uint64_t> s_liveremovals{0};

/* The application-wide drag-tinge list: (view, tinge answer) pairs from "startmoveboxes" to "endmoveboxes".
   Main thread only. */
t_linklist *s_dragtinge;

enum notice_kind { NOTICE_PATCHER = 0, NOTICE_BOX = 1, NOTICE_LINE = 2 };

symbol *selector_of(long kind)
{
    switch (kind) {
    case NOTICE_BOX:
        return csym_boxnotify;
    case NOTICE_LINE:
        return csym_linenotify;
    default:
        return csym_patchernotify;
    }
}

/* Main thread: each view still in the list when its turn comes hears the notice. */
void send_to_views(t_jpatcher *x, long kind, void *item, symbol *s)
{
    symbol *sel = selector_of(kind);
    for (void *v : jpatcher_listitems(x->p_views)) {
        if (!jpatcher_inlist(x->p_views, v))
            continue;
        if (zgetfn((object *)v, sel))
            object_method(v, sel, s, item);
    }
}

/* ---- The scripting-name steps, always queued: a patcher gone by then is left alone ---- */

void name_step_deferred(void *, symbol *, short ac, atom *av)
{
    if (ac < 4)
        return;
    auto *x = (t_jpatcher *)atom_getobj(av);
    auto serial = (uint64_t)atom_getlong(av + 1);
    symbol *name = atom_getsym(av + 2);
    bool set = atom_getlong(av + 3) != 0;
    if (serial == 0 || jpatcher_live_serial(x) != serial)
        return;
    auto fn = set ? g_jpatcher_notify_seams.pvar_connectsym : g_jpatcher_notify_seams.pvar_disconnectsym;
    for (void *pv : jpatcher_listitems(x->p_pvars)) {
        // A pvar may free another while it connects; only those still registered are told.
        if (jpatcher_inlist(x->p_pvars, pv))
            fn((object *)pv, name);
    }
    if (set)
        object_notify(x, csym_varname_set, name);
}

void queue_name_step(t_jpatcher *x, symbol *name, bool set)
{
    atom av[4];
    atom_setobj(av, x);
    atom_setlong(av + 1, (t_atom_long)jpatcher_live_serial(x));
    atom_setsym(av + 2, name);
    atom_setlong(av + 3, set ? 1 : 0);
    defer_low(nullptr, (method)(void (*)(void))name_step_deferred, nullptr, 4, av);
}

/* ---- Cords after a box moved ---- */

/* One cord's update; dest_moved says that its destination box is among the boxes that moved. */
void update_cord(t_jpatcher *x, t_jpatchline *l, bool dest_moved)
{
    jpatchline_updateinletnum(l, 0);
    jpatchline_updateoutletnum(l, 0);
    if (dest_moved && l->l_connected && l->l_box1 && l->l_outlet) {
        // The source outlet delivers rightmost inlet first: a moved destination may change that order.
        jbox_sort_outlet(l->l_box1, l->l_outlet);
        jpatchline_patchlineupdate(l, 2);
    }
    atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(l, csym_straighten, 0, nullptr, &rv);
    jpatchline_freepath(l);
    jpatcher_linenotify(x, l, csym_linechanged);
}

/* The cords of a box that moved (outside a bulk update), or of every marked box (at its finish). */
void update_cords_of(t_jpatcher *x, t_jbox *moved)
{
    std::vector<void *> cords;
    if (moved)
        for (t_jpatchline *l : jpatcher_cordsof(x, moved))
            cords.push_back(l);
    else
        cords = jpatcher_listitems(x->p_lines);
    for (void *item : cords) {
        auto *l = (t_jpatchline *)item;
        // An update may free another cord (a box's object reacting to its connection order).
        if (!jpatcher_hascord(x, l))
            continue;
        bool src, dst;
        if (moved) {
            src = l->l_box1 == moved;
            dst = l->l_box2 == moved;
        } else {
            src = jpatcher_box_checktemp(x, l->l_box1) != 0;
            dst = jpatcher_box_checktemp(x, l->l_box2) != 0;
        }
        if (src || dst)
            update_cord(x, l, dst);
    }
}

/* ---- Box notices on the main thread ---- */

/* name is the box's scripting name when the notice was sent: a notice that waited in the queue must not act on
   a name given since. */
void box_notice(t_jpatcher *x, t_jbox *b, symbol *s, symbol *name)
{
    const bool freeing = s == csym_free;
    // 1. A freed box leaves the log (every entry of it).
    if (freeing && x->p_newobjlog)
        while (linklist_chuckobject(x->p_newobjlog, b) == 0) {
        }
    // 2. The name goes, but only when the table still gives it to this box.
    if ((freeing || s == csym_varname_unset) && named(name) && x->p_namedboxes) {
        object *holder = nullptr;
        if (hashtab_lookup(x->p_namedboxes, name, &holder) == 0 && holder == (object *)b) {
            object_notify(x, csym_varname_unset, name);
            hashtab_chuckkey(x->p_namedboxes, name);
            jpatcher_namefreed(x, name);
            queue_name_step(x, name, false);
        }
    }
    // 3. The name comes, unless the box has been named otherwise since.
    if (s == csym_varname_set && named(name) && b->b_varname == name && x->p_namedboxes) {
        hashtab_storeflags(x->p_namedboxes, name, (object *)b, OBJ_FLAG_REF);
        if (!jpatcher_is_tlp_loading(x) && x->p_loadbangserial != 0)
            queue_name_step(x, name, true);
    }
    // 4. The views.
    send_to_views(x, NOTICE_BOX, b, s);
    // 5. The cords.
    if (!x->p_lines)
        return;
    if (freeing) {
        for (t_jpatchline *l : jpatcher_cordsof(x, b))
            if (jpatcher_hascord(x, l) && (l->l_box1 == b || l->l_box2 == b))
                object_free(l);
    } else if (s == csym_patching_rect) {
        if (x->p_bulkupdate)
            jpatcher_box_settemp(x, b, 1);
        else
            update_cords_of(x, b);
    }
}

void deliver(t_jpatcher *x, long kind, void *item, symbol *s, symbol *name)
{
    if (kind == NOTICE_BOX)
        box_notice(x, (t_jbox *)item, s, name);
    else
        send_to_views(x, kind, kind == NOTICE_PATCHER ? (void *)x : item, s);
}

/* The deferred half: kind, patcher, patcher serial, item, item serial, notice symbol, scripting name. */
void notice_deferred(void *, symbol *, short ac, atom *av)
{
    if (ac < 7)
        return;
    long kind = (long)atom_getlong(av);
    auto *x = (t_jpatcher *)atom_getobj(av + 1);
    auto pserial = (uint64_t)atom_getlong(av + 2);
    void *item = atom_getobj(av + 3);
    auto iserial = (uint64_t)atom_getlong(av + 4);
    symbol *s = atom_getsym(av + 5);
    symbol *name = atom_getsym(av + 6);
    if (pserial == 0 || jpatcher_live_serial(x) != pserial)
        return;
    if (kind != NOTICE_PATCHER && (iserial == 0 || jpatcher_live_serial(item) != iserial))
        return;
    deliver(x, kind, item, s, name);
}

void notice(t_jpatcher *x, long kind, void *item, symbol *s)
{
    if (!x || !item || !s)
        return;
    // Read while the caller still holds the box: the name it has as the notice is sent.
    symbol *name = kind == NOTICE_BOX ? ((t_jbox *)item)->b_varname : nullptr;
    if (systhread_ismainthread()) {
        deliver(x, kind, item, s, name);
        return;
    }
    uint64_t pserial = jpatcher_live_serial(x);
    uint64_t iserial = kind == NOTICE_PATCHER ? pserial : jpatcher_live_serial(item);
    if (!pserial || !iserial)
        return;   // nothing to tell: the target is not (or no longer) in a patcher
    atom av[7];
    atom_setlong(av, kind);
    atom_setobj(av + 1, x);
    atom_setlong(av + 2, (t_atom_long)pserial);
    atom_setobj(av + 3, item);
    atom_setlong(av + 4, (t_atom_long)iserial);
    atom_setsym(av + 5, s);
    atom_setsym(av + 6, name ? name : csym_emptyname);
    defer(nullptr, (method)(void (*)(void))notice_deferred, nullptr, 7, av);
}

/* ---- The patcher's notify method ---- */

object *local_defaults(t_jpatcher *x)
{
    object *d = nullptr;
    if (object_obex_lookup(x, csym_defaults, &d) != 0)
        return nullptr;
    return d;
}

object *snapshot_list(t_jpatcher *x)
{
    object *l = nullptr;
    if (object_obex_lookup(x, psym_jpatcher_snaphotlist, &l) != 0)
        return nullptr;
    return l;
}

bool has_defaultname(void *o, symbol *attrname)
{
    return object_attr_get(o, attrname) && object_attr_attr_get(o, attrname, csym_defaultname);
}

void default_changed(t_jpatcher *x, void *sender, void *change)
{
    symbol *cls = nullptr, *attrname = nullptr;
    if (!change || defaults_change_names(change, &cls, &attrname) != 0 || !cls || !attrname)
        return;
    object *local = local_defaults(x);
    // A local default of this patcher outranks a change of the application's.
    if (local && sender != local && defaults_hasvalue(local, cls, attrname))
        return;
    if (object_classname(x) == cls && has_defaultname(x, attrname))
        defaults_setdefaultvalue((object *)x, change);
    for (void *item : jpatcher_listitems(x->p_boxes)) {
        if (jpatcher_hasbox(x, item) && object_classname(item) == cls && has_defaultname(item, attrname))
            defaults_setdefaultvalue((object *)item, change);
    }
}

void default_transaction(t_jpatcher *x, void *sender)
{
    object *local = local_defaults(x);
    if (local && sender != local)
        return;
    defaults_update_transaction_object_apply((object *)sender, (object *)x);
    for (void *item : jpatcher_listitems(x->p_boxes))
        if (jpatcher_hasbox(x, item))
            defaults_update_transaction_object_apply((object *)sender, (object *)item);
}

void free_dragtinge()
{
    if (s_dragtinge)
        linklist_chuck(s_dragtinge);   // the views and answers are not ours
    s_dragtinge = nullptr;
}

/* Notices from one of two or more views: drags and the tinge of the other views. */
void view_notice(t_jpatcher *x, object *view, symbol *msg, void *data)
{
    long n = (long)linklist_getsize(x->p_views);
    long index = (long)linklist_objptr2index(x->p_views, view);
    if (msg == csym_attr_modified) {
        if (attr_name(data) == csym_selectedboxes && !x->p_dragflag)
            if (t_linklist *l = jpatcher_checktinge(x, view, index, n, 0))
                linklist_chuck(l);
    } else if (msg == csym_startdrag) {
        x->p_dragflag = 1;
    } else if (msg == csym_enddrag) {
        x->p_dragflag = 0;
        if (t_linklist *l = jpatcher_checktinge(x, view, index, n, 0))
            linklist_chuck(l);
    } else if (msg == csym_startmoveboxes) {
        free_dragtinge();   // a start without its end leaves no stale pairs behind
        s_dragtinge = jpatcher_checktinge(x, view, index, n, 1);
    } else if (msg == csym_endmoveboxes) {
        std::vector<void *> pairs = jpatcher_listitems(s_dragtinge);
        free_dragtinge();
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            // A view closed while the boxes moved hears nothing more.
            if (jpatcher_inlist(x->p_views, pairs[i]) && zgetfn((object *)pairs[i], csym_fadetinge))
                object_method(pairs[i], csym_fadetinge, pairs[i + 1]);
        }
    }
}

long preview_fn(void *data, void *item)
{
    if (item && zgetfn((object *)item, psym_notifypreview))
        object_method(item, psym_notifypreview, (void *)(t_ptr_int) * (long *)data);
    return 0;
}

void transaction_notice(t_jpatcher *x, object *listener, symbol *msg)
{
    if (!x)
        return;
    if (listener) {
        object_notify_specific(x, msg, nullptr, listener);
        return;
    }
    for (void *v : jpatcher_listitems(x->p_views))
        if (jpatcher_inlist(x->p_views, v))
            object_notify_specific(x, msg, nullptr, v);
}

} // namespace

uint64_t jpatcher_live_add(const void *item)
{
    std::lock_guard<std::mutex> lock(s_livemutex);
    uint64_t serial = s_nextserial++;
    s_live[item] = serial;
    return serial;
}

void jpatcher_live_remove(const void *item)
{
    std::lock_guard<std::mutex> lock(s_livemutex);
    if (s_live.erase(item))
        s_liveremovals.fetch_add(1, std::memory_order_release);
}

uint64_t jpatcher_live_removals(void)
{
    return s_liveremovals.load(std::memory_order_acquire);
}

uint64_t jpatcher_live_serial(const void *item)
{
    if (!item)
        return 0;
    std::lock_guard<std::mutex> lock(s_livemutex);
    auto it = s_live.find(item);
    return it == s_live.end() ? 0 : it->second;
}

extern "C" {

/* ---------------------------------------------------------------- notices */

void jpatcher_patchernotify(t_jpatcher *x, symbol *s)
{
    if (!x || !s)
        return;
    if (s == csym_zorder)
        jpatcher_boxindex_changed(x);   // the grid numbers its boxes in drawing order
    notice(x, NOTICE_PATCHER, x, s);
    if (s == csym_title && x->p_tabobject)
        patchertabimpl_updatename(x->p_tabobject);
    if (s == csym_free) {
        // An untitled patcher that was never saved leaves no snapshots behind.
        object *list = snapshot_list(x);
        symbol *prefix = g_jpatcher_notify_seams.untitledprefix();
        if (list && named(prefix) && x->p_filename == csym_emptyname && named(x->p_name) && x->p_name != x->p_filename &&
            std::strncmp(x->p_name->s_name, prefix->s_name, std::strlen(prefix->s_name)) == 0)
            g_jpatcher_notify_seams.snapshots_deleteall(list);
    }
}

void jpatcher_boxnotify(t_jpatcher *x, t_jbox *b, symbol *s)
{
    // The grid of box rectangles follows a move; any other change but a redraw request rebuilds it.
    if (x && (s == csym_patching_rect || s == csym_presentation_rect))
        jpatcher_boxindex_moved(x, b);
    else if (x && s != csym_redraw && s != csym_redrawcontents)
        jpatcher_boxindex_changed(x);
    if (x && x->p_tabs && s == csym_patching_rect)
        jpatcher_tabbox_moved(x, b);
    notice(x, NOTICE_BOX, b, s);
}

void jpatcher_linenotify(t_jpatcher *x, t_jpatchline *l, symbol *s)
{
    notice(x, NOTICE_LINE, l, s);
}

void jpatcher_viewnotify(t_jpatcher *, object *, symbol *) {}

void jpatcher_redraw(t_jpatcher *x)
{
    jpatcher_patchernotify(x, csym_redraw);
}

void jpatcher_redrawpendingnow(t_jpatcher *x)
{
    if (!x)
        return;
    for (void *item : jpatcher_listitems(x->p_boxes)) {
        auto *b = (t_jbox *)item;
        // A redraw of one box may free another: only boxes still in the patcher are looked at.
        if (!jpatcher_hasbox(x, b) || b->b_redrawstate == JBOX_REDRAW_NONE)
            continue;
        char state = b->b_redrawstate;
        b->b_redrawstate = JBOX_REDRAW_NONE;
        jpatcher_boxnotify(x, b, (state & 1) ? csym_redrawcontents : csym_redraw);
    }
}

void jpatcher_updatedirty(t_jpatcher *x)
{
    for (int depth = 0; x && depth < MAX_DEPTH; depth++) {
        jpatcher_patchernotify(x, csym_dirty);
        if (x->p_path != 0)
            break;   // a patcher with a file of its own holds the dirt for those below it
        x = jpatcher_getparentpatcher(x);
    }
}

void jpatcher_notifybegintransaction(t_jpatcher *x, object *listener)
{
    transaction_notice(x, listener, psym_begintransaction);
}

void jpatcher_notifyendtransaction(t_jpatcher *x, object *listener)
{
    transaction_notice(x, listener, csym_endtransaction);
}

void jpatcher_notifypreview(t_jpatcher *x, long value)
{
    if (!x)
        return;
    long stopped = 0;
    jpatcher_iterate(x, preview_fn, &value, 1 | 2, &stopped);   // descend; boxes without an object skipped
}

long jpatcher_pupdate(t_jpatcher *x, object *o)
{
    if (!x || !o)
        return 0;
    t_jpatcher *top = x;
    for (int depth = 0; depth < MAX_DEPTH; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(top);
        if (!up)
            break;
        top = up;
    }
    short saved = path_getdefault();
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, EVENTCONTEXT_VARIANT_NONE, 0, (object *)top);
    path_setdefault((short)x->p_path, 0);
    object_method(o, csym_pupdate, o, x);
    path_setdefault(saved, 0);
    eventcontext_end();
    return 0;
}

t_plixerr jpatcher_notify(t_jpatcher *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x || !msg)
        return 0;
    if (sender == x && msg == psym_patcherattrchange) {
        symbol *name = attr_name(data);
        if (name && object_attr_isstyleattr((object *)x, name))
            jpatcher_style_attrchanged(x, name);
        jpatcher_redraw(x);
        return 0;
    }
    // A value the patcher holds of its own is set through its plain setter: what its boxes inherit changed.
    if (sender == x && msg == csym_attr_modified && attr_name(data) &&
        !object_attr_getinherited((object *)x, attr_name(data)))
        style_generation_advance();
    // A background made inherited again (or left to a style) is repainted as its setter's would be.
    if (sender == x && msg == csym_attr_modified &&
        (attr_name(data) == psym_locked_bgcolor || attr_name(data) == csym_editing_bgcolor))
        jpatcher_patchernotify(x, attr_name(data) == psym_locked_bgcolor ? psym_locked_bgcolor : csym_bgcolor);
    if (sender == x && msg == csym_attr_modified && attr_name(data) == csym_title) {
        object *first = x->p_views && linklist_getsize(x->p_views) > 0 ? (object *)linklist_getindex(x->p_views, 0)
                                                                       : nullptr;
        if (first && zgetfn(first, psym_commandupdate))
            object_method(first, psym_commandupdate);
        return 0;
    }
    if (msg == csym_defaultvaluechanged) {
        default_changed(x, sender, data);
        return 0;
    }
    if (msg == psym_defaultupdatetransaction) {
        default_transaction(x, sender);
        return 0;
    }
    if (msg == csym_free && sender && sender == x->p_project) {
        g_jpatcher_seams.project_detach(x, x->p_project);
        x->p_project = nullptr;
        x->p_ownsproject = 0;
        return 0;
    }
    if (msg == psym_param_valuechanged && (t_ptr_int)data == 1) {
        object *list = snapshot_list(x);
        if (list)
            g_jpatcher_notify_seams.snapshot_devalidate(list);
        return 0;
    }
    if (sender && jpatcher_inlist(x->p_views, sender) && linklist_getsize(x->p_views) >= 2)
        view_notice(x, (object *)sender, msg, data);
    return 0;
}

long jpatcher_updateline_func(t_jpatchline *l, void *)
{
    if (l && l->l_patcher)
        jpatcher_linenotify(l->l_patcher, l, csym_linechanged);
    return 0;
}

/* ---------------------------------------------------------------- bulk updates and marks */

void jpatcher_beginbulkupdate(t_jpatcher *x)
{
    if (!x)
        return;
    auto bit = (uint64_t)x->p_tempmarkbit;
    x->p_tempmarkbit = (t_atom_long)(bit ? bit << 1 : 1);
    for (void *b : jpatcher_listitems(x->p_boxes))
        jpatcher_box_settemp(x, (t_jbox *)b, 0);
    x->p_bulkupdate = 1;
}

void jpatcher_finishbulkupdate(t_jpatcher *x)
{
    if (!x)
        return;
    if (x->p_lines && x->p_tempmarkbit)
        update_cords_of(x, nullptr);
    x->p_tempmarkbit = (t_atom_long)((uint64_t)x->p_tempmarkbit >> 1);
    x->p_bulkupdate = 0;
}

void jpatcher_box_settemp(t_jpatcher *x, t_jbox *b, long flag)
{
    if (!x || !b)
        return;
    auto bit = (uint64_t)x->p_tempmarkbit;
    if (flag)
        b->b_tempmark |= bit;
    else
        b->b_tempmark &= ~bit;
}

long jpatcher_box_checktemp(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b)
        return 0;
    return (b->b_tempmark & (uint64_t)x->p_tempmarkbit) != 0 ? 1 : 0;
}

/* ---------------------------------------------------------------- the new-object log */

void jpatcher_beginlognewobjects(t_jpatcher *x)
{
    if (!x || x->p_newobjlog)
        return;
    x->p_newobjlog = linklist_new();
    if (x->p_newobjlog)
        linklist_flags(x->p_newobjlog, OBJ_FLAG_REF);
}

void jpatcher_appendnewobject(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b || !x->p_newobjlog)
        return;
    t_atom_long n = linklist_getsize(x->p_newobjlog);
    if (n > 0 && linklist_getindex(x->p_newobjlog, (long)(n - 1)) == b)
        return;
    linklist_append(x->p_newobjlog, b);
}

t_plixerr jpatcher_getnewobjects(t_jpatcher *x, long *count, atom **argv)
{
    if (count)
        *count = 0;
    if (argv)
        *argv = nullptr;
    if (!x || !count || !argv || !x->p_newobjlog)
        return -1;
    std::vector<void *> boxes = jpatcher_listitems(x->p_newobjlog);
    if (boxes.empty())
        return -1;
    auto *av = (atom *)sysmem_newptr((t_ptr_size)(boxes.size() * sizeof(atom)));
    if (!av)
        return -1;
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(av + i, boxes[i]);
    *count = (long)boxes.size();
    *argv = av;
    return 0;
}

long jpatcher_endlognewobjects(t_jpatcher *x)
{
    if (x && x->p_newobjlog) {
        linklist_chuck(x->p_newobjlog);
        x->p_newobjlog = nullptr;
    }
    return 0;
}

/* ---------------------------------------------------------------- loading */

long jpatcher_is_tlp_loading(t_jpatcher *x)
{
    if (!x || !(x->p_inconstructor & 1))
        return 0;
    if (!(x->p_inconstructor & 0x20)) {
        // Asked once per construction: the answer cannot change while the patcher is being made.
        int bits = x->p_inconstructor | 0x20;
        if (jpatcher_loading_eventcontext())
            bits |= 0x10;
        x->p_inconstructor = (char)bits;
    }
    return (x->p_inconstructor & 0x10) ? 1 : 0;
}

} // extern "C"
