/*
** Watchpoints and their histories (wiretap.h). A watchpoint installs itself as its connection's monitor under
** "monitor" with its flags; the outlet sends it each message before the delivery across the cord while the
** watch bit is set, and the debugger reads the break bit itself.
*/
#include "console/debugger/wiretap.h"

#include "console/debugger/msgstack.h"
#include "console/debugger/tapwindow.h"
#include "console/dictionary_text.h"
#include "console/postrow.h"
#include "data/dictobj.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "console/console_seams.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

plixclass *s_wiretap_class = nullptr;
plixclass *s_history_class = nullptr;
t_linklist *s_wiretap_list = nullptr;
unsigned char s_wiretap_ids[WIRETAP_MAXID];

bool wt_tracing()
{
    return __atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) != 0;
}

long wiretap_checkinsert(void *item, void *data)
{
    // item: the new watchpoint; data: one already listed. True when the new number is less.
    return static_cast<t_wiretap *>(item)->id < static_cast<t_wiretap *>(data)->id ? 1 : 0;
}

void history_free(t_history *x)
{
    sysmem_freeptr(x->atoms);
    x->atoms = nullptr;
    x->count = x->start = 0;
}

void set_last(t_wiretap *x, long count, const atom *first, long ac, const atom *av)
{
    // first: an atom placed before av's atoms (the selector), or null.
    const long n = (first ? 1 : 0) + ac;
    if (n != x->lastcount || !x->lastatoms) {
        sysmem_freeptr(x->lastatoms);
        x->lastatoms = n > 0 ? reinterpret_cast<atom *>(sysmem_newptr(n * (long)sizeof(atom))) : nullptr;
        x->lastcount = x->lastatoms ? n : 0;
    }
    (void)count;
    if (!x->lastatoms)
        return;
    long i = 0;
    if (first)
        x->lastatoms[i++] = *first;
    for (long k = 0; k < ac && i < x->lastcount; k++)
        x->lastatoms[i++] = av[k];
}

t_plixerr wiretap_lastmessage_get(t_wiretap *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    char alloc = 0;
    if (atom_alloc_array(std::max<long>(1, (long)x->lastcount), ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    const long n = std::min<long>(*ac, (long)x->lastcount);
    for (long i = 0; i < n; i++)
        (*av)[i] = x->lastatoms[i];
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr wiretap_lastmessage_set(t_wiretap *, void *, long, atom *)
{
    // Accepted and ignored: the value is the watchpoint's own.
    return PLIX_ERR_NONE;
}

t_plixerr wiretap_id_get(t_wiretap *x, void *, long *ac, atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    atom_setlong(*av, x->id);
    return PLIX_ERR_NONE;
}

t_plixerr wiretap_flags_get(t_wiretap *x, void *, long *ac, atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    atom_setlong(*av, x->flags);
    return PLIX_ERR_NONE;
}

t_plixerr wiretap_flags_set(t_wiretap *x, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        wiretap_setflags(x, (long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

void wiretap_touch_lastmessage(t_wiretap *x)
{
    // The class's attribute, found once: watchpoints have no attributes of their own.
    static object *attr = nullptr;
    if (!attr)
        attr = object_attr_get(x, gensym("lastmessage"));
    if (attr)
        object_notify(x, csym_attr_modified, attr);
}

void wiretap_free(t_wiretap *x)
{
    if (x->id >= 1 && x->id <= WIRETAP_MAXID)
        s_wiretap_ids[x->id - 1] = 0;
    sysmem_freeptr(x->lastatoms);
    x->lastatoms = nullptr;
    x->lastcount = 0;
    if (x->history)
        object_free(x->history);
    x->history = nullptr;
    if (s_wiretap_list) {
        linklist_chuckobject_unique(s_wiretap_list, x);
        if (linklist_getsize(s_wiretap_list) == 0)
            trace_enable(0);
    }
}

long is_number_start(const atom *a)
{
    return atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void wiretap_initclass(void)
{
    if (!s_history_class) {
        plixclass *c = class_new("history", nullptr, PLIX_METHOD(history_free), (long)sizeof(t_history), nullptr, 0);
        class_register(csym_nobox, c);
        s_history_class = c;
    }
    if (!s_wiretap_class) {
        plixclass *c = class_new("wiretap", nullptr, PLIX_METHOD(wiretap_free), (long)sizeof(t_wiretap), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(wiretap_monitor), "monitor", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(wiretap_remove), "remove", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(wiretap_info), "info", A_CANT, 0);
        class_addattr(c, attribute_new("lastmessage", csym_atom, ATTRFLAG_NOUSERSET,
                                       PLIX_METHOD(wiretap_lastmessage_get), PLIX_METHOD(wiretap_lastmessage_set)));
        class_addattr(c, attribute_new("id", csym_long, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET,
                                       PLIX_METHOD(wiretap_id_get), nullptr));
        class_addattr(c, attribute_new("flags", csym_int32, ATTRFLAG_NOUSERSET, PLIX_METHOD(wiretap_flags_get),
                                       PLIX_METHOD(wiretap_flags_set)));
        class_register(csym_nobox, c);
        s_wiretap_class = c;
        std::memset(s_wiretap_ids, 0, sizeof s_wiretap_ids);
        tapcontroller_initclass();
    }
    if (!s_wiretap_list) {
        s_wiretap_list = linklist_new();
        linklist_flags(s_wiretap_list, OBJ_FLAG_REF);
    }
}

long wiretap_newid(long requested)
{
    if (requested >= 1 && requested <= WIRETAP_MAXID && !s_wiretap_ids[requested - 1]) {
        s_wiretap_ids[requested - 1] = 1;
        return requested;
    }
    for (long i = 0; i < WIRETAP_MAXID; i++)
        if (!s_wiretap_ids[i]) {
            s_wiretap_ids[i] = 1;
            return i + 1;
        }
    return 0;
}

t_wiretap *wiretap_new(struct outlet *outlet, object *sender, object *receiver, object *destination, object *patcher,
                       struct _jpatchline *cord, long requested, long flags)
{
    if (!s_wiretap_class)
        wiretap_initclass();
    auto *x = static_cast<t_wiretap *>(object_alloc(s_wiretap_class));
    if (!x)
        return nullptr;
    x->history = history_new(HISTORY_CAPACITY);
    if (!x->history) {
        x->id = 0;
        object_free(x);
        return nullptr;
    }
    x->id = wiretap_newid(requested);
    x->senderclass = sender ? object_classname(sender) : gensym("");
    x->patcher = patcher;
    x->sender = sender;
    x->receiver = receiver;
    x->cord = cord;
    x->outlet = outlet;
    x->destination = destination;
    x->count = 0;
    x->lastcount = 0;
    x->lastatoms = nullptr;
    x->historyon = 1;
    flags &= WIRETAP_WATCH | WIRETAP_BREAK | WIRETAP_POST; // a file's other bits would reach the connection
    x->flags = (int32_t)flags;
    outlet_addmonitor(outlet, &x->ob, destination, csym_monitor, flags);
    if (cord)
        cord->l_wiretapflags = flags;
    object_register(csym_nobox, symbol_unique(), x);
    linklist_insert_sorted(s_wiretap_list, x, wiretap_checkinsert);
    tapviewer_addwiretap(x, nullptr);
    return x;
}

void wiretap_setflags(t_wiretap *x, long flags)
{
    if (!x)
        return;
    flags &= WIRETAP_WATCH | WIRETAP_BREAK | WIRETAP_POST;
    outlet_addmonitor(x->outlet, &x->ob, x->destination, csym_monitor, flags);
    const bool changed = x->flags != (int32_t)flags;
    x->flags = (int32_t)flags;
    if (changed) {
        // The class's attribute, found once: the watchpoints window's rows listen for it.
        static object *attr = nullptr;
        if (!attr)
            attr = object_attr_get(x, gensym("flags"));
        if (attr)
            object_notify(x, csym_attr_modified, attr);
    }
    if (x->cord) {
        x->cord->l_wiretapflags = flags;
        if (x->cord->l_patcher)
            jpatcher_linenotify(x->cord->l_patcher, x->cord, csym_linechanged);
    }
}

void wiretap_remove(t_wiretap *x)
{
    if (x && x->outlet)
        outlet_removemonitor(x->outlet, x->destination, csym_monitor, WIRETAP_WATCH | WIRETAP_BREAK | WIRETAP_POST);
}

void wiretap_info(t_wiretap *x, object **sender, t_atom_long *number)
{
    if (sender)
        *sender = x ? x->sender : nullptr;
    if (number)
        *number = x ? x->id : 0;
}

void wiretap_monitor(t_wiretap *x, symbol *s, long ac, atom *av)
{
    if (!wt_tracing() || !systhread_ismainthread())
        return;
    if (ac < 0 || (ac > 0 && !av))
        return;
    atom sel;
    if (s == csym_bang) {
        atom_setsym(&sel, csym_bang);
        set_last(x, 1, &sel, 0, nullptr);
    } else if (s == csym_int && ac > 0) {
        atom one;
        if (av->a_type == A_LONG)
            one = *av; // what the conversion below gives, without its calls
        else
            atom_setlong(&one, atom_getlong(av));
        set_last(x, 1, nullptr, 1, &one);
    } else if (s == csym_float && ac > 0) {
        atom one;
        atom_setfloat(&one, atom_getfloat(av));
        set_last(x, 1, nullptr, 1, &one);
    } else if ((s == csym_list || !s || s == gensym("")) && ac > 0 && is_number_start(av)) {
        set_last(x, ac, nullptr, ac, av);
    } else {
        atom_setsym(&sel, s ? s : gensym(""));
        set_last(x, ac + 1, &sel, ac, av);
    }
    x->count++;
    if (x->historyon && x->history)
        for (long i = 0; i < x->lastcount; i++)
            history_appendatom(x->history, x->lastatoms + i);
    wiretap_touch_lastmessage(x);
    if (x->flags & WIRETAP_POST)
        wiretap_post(x, s, ac, av);
}

void wiretap_post(t_wiretap *x, symbol *s, long ac, atom *av)
{
    std::string seltext;
    if (s && s != csym_int && s != csym_float && s != csym_list && s != gensym(""))
        seltext = s->s_name;
    std::string argtext;
    if (s == csym_dictionary && ac == 1 && atom_gettype(av) == A_SYM) {
        if (struct _dictionary *d = dictobj_findregistered_retain(atom_getsym(av))) {
            char *text = nullptr;
            if (dictionary_stringify(d, &text) == PLIX_ERR_NONE && text)
                argtext = text;
            sysmem_freeptr(text);
            dictobj_release(d);
        } else {
            // No dictionary of that name: the name itself.
            argtext = atom_getsym(av)->s_name;
        }
    } else if (ac > 0) {
        long size = 0;
        char *text = nullptr;
        if (atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE) == PLIX_ERR_NONE && text)
            argtext = text;
        sysmem_freeptr(text);
    }
    const char *cls = x->receiver ? object_classname(x->receiver)->s_name : "";
    const std::string line = std::string("(") + "to" + " " + cls + ") " + seltext + " " + argtext;
    object_poststring(&x->ob, POSTROW_INFO, 7, line.c_str());
}

long wiretap_count(void)
{
    return s_wiretap_list ? (long)linklist_getsize(s_wiretap_list) : 0;
}

void wiretap_removeall(void)
{
    assert(systhread_ismainthread());
    if (!s_wiretap_list || !systhread_ismainthread())
        return;
    // The cords first: each removal frees a watchpoint and changes the list.
    std::vector<t_jpatchline *> cords;
    const long n = (long)linklist_getsize(s_wiretap_list);
    for (long i = 0; i < n; i++)
        if (auto *w = static_cast<t_wiretap *>(linklist_getindex(s_wiretap_list, i)); w && w->cord)
            cords.push_back(w->cord);
    std::vector<t_jpatchercontroller *> open;
    for (t_jpatchline *cord : cords) {
        auto *c = cord->l_patcher ? reinterpret_cast<t_jpatchercontroller *>(cord->l_patcher->p_controller) : nullptr;
        atom info[2];
        atom_setlong(info, 0);
        atom_setlong(info + 1, 0);
        if (!c) {
            object_attr_setvalueof(reinterpret_cast<object *>(cord), gensym("wiretap_info"), 2, info);
            continue;
        }
        if (std::find(open.begin(), open.end(), c) == open.end()) {
            jpatchercontroller_begintransaction(c, "Remove All Watchpoints");
            open.push_back(c);
        }
        atom target;
        atom_setobj(&target, reinterpret_cast<object *>(cord));
        jpatchercontroller_setattr(c, 1, &target, gensym("wiretap_info"), -1, 2, info);
    }
    for (t_jpatchercontroller *c : open)
        jpatchercontroller_endtransaction(c);
}

struct _linklist *wiretap_list(void)
{
    return s_wiretap_list;
}

void wiretap_redraw(void)
{
    tapcontroller_redraw();
    if (!s_wiretap_list)
        return;
    const long n = (long)linklist_getsize(s_wiretap_list);
    for (long i = 0; i < n; i++) {
        auto *w = static_cast<t_wiretap *>(linklist_getindex(s_wiretap_list, i));
        if (w && w->cord && w->cord->l_patcher)
            jpatcher_linenotify(w->cord->l_patcher, w->cord, csym_linechanged);
    }
}

long wiretap_getid(object *w)
{
    return w && object_classname(w) == gensym("wiretap") ? (long)reinterpret_cast<t_wiretap *>(w)->id : 0;
}

object *wiretap_new_forcord(struct _jpatchline *cord, long id, long flags)
{
    if (!cord || !cord->l_outlet || !cord->l_box1 || !cord->l_box2)
        return nullptr;
    object *sender = jbox_getobject(cord->l_box1);
    object *receiver = jbox_getobject(cord->l_box2);
    object *dest = cord->l_inlet ? reinterpret_cast<object *>(cord->l_inlet) : receiver;
    t_wiretap *w = wiretap_new(cord->l_outlet, sender, receiver, dest, reinterpret_cast<object *>(cord->l_patcher),
                               cord, id, flags);
    return w ? &w->ob : nullptr;
}

void wiretap_setflags_object(object *w, long flags)
{
    if (wiretap_getid(w) || (w && object_classname(w) == gensym("wiretap")))
        wiretap_setflags(reinterpret_cast<t_wiretap *>(w), flags);
}

void wiretap_remove_andfree(object *w)
{
    if (!w)
        return;
    if (object_classname(w) == gensym("wiretap"))
        wiretap_remove(reinterpret_cast<t_wiretap *>(w));
    object_free(w);
}

/* ---- history ---- */

t_history *history_new(long capacity)
{
    if (!s_history_class)
        wiretap_initclass();
    if (capacity <= 0)
        capacity = HISTORY_CAPACITY;
    auto *x = static_cast<t_history *>(object_alloc(s_history_class));
    if (!x)
        return nullptr;
    x->atoms = reinterpret_cast<atom *>(sysmem_newptrclear(capacity * (long)sizeof(atom)));
    if (!x->atoms) {
        object_free(x);
        return nullptr;
    }
    x->capacity = capacity;
    x->start = 0;
    x->count = 0;
    return x;
}

void history_appendatom(t_history *x, const atom *a)
{
    if (!x || !a || !x->atoms)
        return;
    if (x->count < x->capacity) {
        x->atoms[x->count++] = *a;
    } else {
        x->atoms[x->start] = *a;
        // Once full every message lands here: the wrap without a division.
        if (++x->start == x->capacity)
            x->start = 0;
    }
    assert(x->count <= x->capacity && x->start < x->capacity && "the ring stays within its capacity");
}

void history_textrecent(t_history *x, long n, long size, char *out)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (!x || x->count <= 1)
        return;
    if (n <= 0)
        n = 3;
    n = std::min<long>(n, 16);
    const long take = std::min<long>(n, (long)x->count - 1);
    atom picked[16];
    // The newest atom sits just before start once full, else at count - 1.
    const long newest =
        x->count < x->capacity ? (long)x->count - 1 : (long)((x->start + x->capacity - 1) % x->capacity);
    for (long i = 0; i < take; i++)
        picked[i] = x->atoms[(newest - 1 - i + 2 * x->capacity) % x->capacity];
    long tsize = 0;
    char *text = nullptr;
    if (atom_gettext(take, picked, &tsize, &text, 0) == PLIX_ERR_NONE && text) {
        std::strncpy(out, text, (size_t)size - 1);
        out[size - 1] = 0;
    }
    sysmem_freeptr(text);
}

t_plixerr history_totext_count(t_history *x, long n, long options, long *size, char **text)
{
    if (!x || !size || !text)
        return PLIX_ERR_GENERIC;
    n = std::max<long>(0, std::min<long>(n, (long)x->count));
    if (n == 0) {
        if (!*text || *size <= 0) {
            *text = reinterpret_cast<char *>(sysmem_newptrclear(1));
            *size = *text ? 1 : 0;
        } else {
            (*text)[0] = 0;
        }
        return *text ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
    }
    // Oldest first: from start to the end of the array, then from its beginning.
    atom *ordered = reinterpret_cast<atom *>(sysmem_newptr(n * (long)sizeof(atom)));
    if (!ordered)
        return PLIX_ERR_GENERIC;
    const long first = x->count < x->capacity ? 0 : (long)x->start;
    for (long i = 0; i < n; i++)
        ordered[i] = x->atoms[(first + i) % x->capacity];
    const t_plixerr err = atom_gettext(n, ordered, size, text, options + 1);
    sysmem_freeptr(ordered);
    return err;
}

void history_open(t_history *x, symbol *senderclass)
{
    if (!x)
        return;
    long size = 0;
    char *text = nullptr;
    if (history_totext_count(x, (long)x->count, 0, &size, &text) != PLIX_ERR_NONE || !text || !*text) {
        sysmem_freeptr(text);
        return;
    }
    object *ed = g_console_jedseams.jed_new(nullptr, 0);
    if (ed) {
        object_method(ed, gensym("settext"), text, gensym("utf-8"));
        const std::string title = std::string("Wiretap History (") + (senderclass ? senderclass->s_name : "") + ")";
        object_attr_setsym(ed, gensym("title"), gensym(title.c_str()));
    }
    sysmem_freeptr(text);
}

PLIX_EXTERN_C_END
