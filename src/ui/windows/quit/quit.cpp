/*
** Quitting (see quit.h). The quit-in-progress flag keeps a quit from nesting: an alert's modal loop may
** deliver a second quit request while the first is still asking about documents. The task list is taken
** apart head first, so a task may install or remove tasks while the list runs.
*/
#include "ui/windows/quit/quit.h"

#include "app/workspace/workspace.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/windows_private.h"

#include <cassert>

char g_plix_quit = 0;

namespace {

t_quittask *s_head = nullptr;
bool s_quitting = false;

void check_list()
{
#ifndef NDEBUG
    // A cycle would make quittask_exec run for ever: the walk must end within the records allocated.
    long n = 0;
    for (t_quittask *t = s_head; t; t = t->next)
        assert(++n < (1L << 24));
#endif
}

void remove_first(bool byarg, method fn, void *arg)
{
    for (t_quittask **at = &s_head; *at; at = &(*at)->next) {
        t_quittask *t = *at;
        if (t->fn == fn && (!byarg || t->arg == arg)) {
            *at = t->next;
            sysmem_freeptr(t);
            return;
        }
    }
}

using windows_private::app_object;

void set_quitting(long v)
{
    if (object *app = app_object())
        object_attr_setlong(app, csym_quitting, v);
}

long clean_one(object *owner, void *, t_jwind *)
{
    wind_clean(owner);
    return 0;
}

} // namespace

extern "C" {

t_quittask *quittask_install(method fn, void *arg)
{
    assert(systhread_ismainthread());
    auto *t = reinterpret_cast<t_quittask *>(sysmem_newptrclear(sizeof(t_quittask)));
    if (!t)
        return nullptr;
    t->fn = fn;
    t->arg = arg;
    t->next = s_head;
    s_head = t;
    check_list();
    return t;
}

void quittask_remove(method fn) { remove_first(false, fn, nullptr); }

void quittask_remove2(method fn, void *arg) { remove_first(true, fn, arg); }

t_quittask *quittask_swap(t_quittask *head)
{
    assert(systhread_ismainthread());
    t_quittask *old = s_head;
    s_head = head;
    check_list();
    return old;
}

void quittask_exec(void)
{
    assert(systhread_ismainthread());
    while (t_quittask *t = s_head) {
        s_head = t->next;
        method fn = t->fn;
        void *arg = t->arg;
        sysmem_freeptr(t);
        if (fn)
            fn(arg);
    }
}

long wind_quit(void)
{
    assert(systhread_ismainthread());
    if (s_quitting)
        return 0;
    s_quitting = true;
    g_plix_quit = 0;
    t_plixworkspace *ws = plixworkspace_getglobal();
    if (__atomic_load_n(&g_msg_debug_intraceloop, __ATOMIC_RELAXED)) {
        advise_explain("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK",
                       nullptr, nullptr);
    } else {
        set_quitting(1);
        if (ws)
            plixworkspace_notifymightquit(ws);
        if (jwind_closeall() != 0) {
            set_quitting(0);
        } else {
            g_plix_quit = 1;
            if (ws)
                plixworkspace_notifywillquit(ws);
            if (object *runner = csym_plixapplication ? static_cast<object *>(csym_plixapplication->s_thing) : nullptr)
                object_method(runner, csym_quit, (void *)(t_ptr_int)1);
        }
    }
    if (!g_plix_quit && ws)
        plixworkspace_notifyquitcancelled(ws);
    s_quitting = false;
    return g_plix_quit ? 1 : 0;
}

void wind_allclean(void) { jwind_iterate(clean_one, nullptr); }

void wind_clean(object *owner)
{
    if (!owner)
        return;
    // A patcher's "dirty" attribute is read-only by name: its own call marks it clean. Any other document
    // object is told through its attribute; it is never taken for a patcher.
    object *p = object_attr_getobj(owner, csym_patcher);
    if (!p)
        return;
    if (object_classname(p) == csym_jpatcher)
        jpatcher_set_dirty(reinterpret_cast<t_jpatcher *>(p), 0);
    else
        object_attr_setlong(p, csym_dirty, 0);
}

} // extern "C"
