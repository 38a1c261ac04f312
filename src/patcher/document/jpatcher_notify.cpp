/*
** Notices from a patcher to its views: "patchernotify", "boxnotify" and "linenotify", delivered on the main
** thread (at once there, deferred from elsewhere). A deferred notice carries the serials of its patcher and
** item from the live table and is dropped when either has gone or been replaced by then; freed memory is
** never read to find out.
*/
#include "patcher/patcher.h"

#include "patcher/document/jpatcher_private.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

std::mutex s_livemutex;
std::unordered_map<const void *, uint64_t> s_live;
uint64_t s_nextserial = 1;

enum notice_kind { NOTICE_PATCHER = 0, NOTICE_BOX = 1, NOTICE_LINE = 2 };

symbol *selector_of(long kind)
{
    switch (kind) {
    case NOTICE_BOX:
        return gensym("boxnotify");
    case NOTICE_LINE:
        return gensym("linenotify");
    default:
        return gensym("patchernotify");
    }
}

/* Main thread: each view still in the list when its turn comes hears the notice. */
void send_to_views(t_jpatcher *x, long kind, void *item, symbol *s)
{
    if (!x->p_views)
        return;
    std::vector<void *> views((size_t)linklist_getsize(x->p_views));
    t_atom_long n = views.empty() ? 0 : linklist_makearray(x->p_views, views.data(), (long)views.size());
    views.resize(n > 0 ? (size_t)n : 0);
    symbol *sel = selector_of(kind);
    for (void *v : views) {
        if (!x->p_views || linklist_objptr2index(x->p_views, v) < 0)
            continue;
        if (zgetfn((object *)v, sel))
            object_method(v, sel, s, item);
    }
}

/* The deferred half: atoms are kind, patcher, patcher serial, item, item serial, notice symbol. */
void notice_deferred(void *, symbol *, short ac, atom *av)
{
    if (ac < 6)
        return;
    long kind = (long)atom_getlong(av);
    auto *x = (t_jpatcher *)atom_getobj(av + 1);
    auto pserial = (uint64_t)atom_getlong(av + 2);
    void *item = atom_getobj(av + 3);
    auto iserial = (uint64_t)atom_getlong(av + 4);
    symbol *s = atom_getsym(av + 5);
    if (jpatcher_live_serial(x) != pserial || pserial == 0)
        return;
    if (kind != NOTICE_PATCHER && (jpatcher_live_serial(item) != iserial || iserial == 0))
        return;
    send_to_views(x, kind, kind == NOTICE_PATCHER ? (void *)x : item, s);
}

void notice(t_jpatcher *x, long kind, void *item, symbol *s)
{
    if (!x)
        return;
    if (systhread_ismainthread()) {
        send_to_views(x, kind, kind == NOTICE_PATCHER ? (void *)x : item, s);
        return;
    }
    uint64_t pserial = jpatcher_live_serial(x);
    uint64_t iserial = kind == NOTICE_PATCHER ? pserial : jpatcher_live_serial(item);
    if (!pserial || !iserial)
        return;   // nothing to tell: the target is not (or no longer) in a patcher
    atom av[6];
    atom_setlong(av, kind);
    atom_setobj(av + 1, x);
    atom_setlong(av + 2, (t_atom_long)pserial);
    atom_setobj(av + 3, item);
    atom_setlong(av + 4, (t_atom_long)iserial);
    atom_setsym(av + 5, s);
    defer(nullptr, (method)(void (*)(void))notice_deferred, nullptr, 6, av);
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
    s_live.erase(item);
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

void jpatcher_patchernotify(t_jpatcher *x, symbol *s)
{
    notice(x, NOTICE_PATCHER, x, s);
}

void jpatcher_boxnotify(t_jpatcher *x, t_jbox *b, symbol *s)
{
    notice(x, NOTICE_BOX, b, s);
}

void jpatcher_linenotify(t_jpatcher *x, t_jpatchline *l, symbol *s)
{
    notice(x, NOTICE_LINE, l, s);
}

} // extern "C"
