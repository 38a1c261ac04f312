/*
** User gestures: the span of one mouse interaction with a box. Code running during it (a dragged plug-in
** above all) may ask to be called once when it ends. Each thread has its own current gesture, kept under a
** thread-local key; a gesture is freed exactly once, calling each distinct subscriber once, in order.
*/
#include "patcher/patcher_editing.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <mutex>
#include <vector>

namespace {

t_systhread_key s_key = 0;
std::once_flag s_keyonce;

t_systhread_key gesture_key()
{
    std::call_once(s_keyonce, [] { systhread_key_create(&s_key, nullptr); });
    return s_key;
}

long same_subscriber(void *item, void *data)
{
    return usergesture_subscribercompare(item, data);
}

} // namespace

extern "C" {

t_usergesture *usergesture_begin(t_atom_long kind)
{
    auto *g = reinterpret_cast<t_usergesture *>(sysmem_newptrclear((t_ptr_size)sizeof(t_usergesture)));
    if (!g)
        return nullptr;
    g->g_kind = kind;
    g->g_subscribers = nullptr;
    // A gesture current before is not ended: whoever opened it still holds it.
    usergesture_set(g);
    return g;
}

void usergesture_end(void)
{
    t_usergesture *g = usergesture_get();
    if (!g)
        return;
    // No longer current before its subscribers run, so that none of them adds to a list being freed.
    usergesture_set(nullptr);
    usergesture_free(g);
}

void usergesture_free(t_usergesture *g)
{
    if (!g)
        return;
    if (usergesture_get() == g)
        usergesture_set(nullptr);
    if (t_linklist *list = g->g_subscribers) {
        g->g_subscribers = nullptr;
        std::vector<t_usergesture_subscriber> subs;
        for (t_llelem *e = list->l_head; e; e = e->next)
            if (e->thing && !e->marked)
                subs.push_back(*static_cast<t_usergesture_subscriber *>(e->thing));
        for (const t_usergesture_subscriber &s : subs)
            if (s.s_callback)
                s.s_callback(s.s_data);
        object_free(list);
    }
    sysmem_freeptr(g);
}

t_usergesture *usergesture_get(void)
{
    return static_cast<t_usergesture *>(systhread_getspecific(gesture_key()));
}

void usergesture_set(t_usergesture *g)
{
    systhread_setspecific(gesture_key(), g);
}

long usergesture_isopen(t_atom_long kind)
{
    t_usergesture *g = usergesture_get();
    return g && g->g_kind == kind ? 1 : 0;
}

long usergesture_subscribercompare(void *a, void *b)
{
    if (!a || !b)
        return 0;
    auto *x = static_cast<t_usergesture_subscriber *>(a);
    auto *y = static_cast<t_usergesture_subscriber *>(b);
    return x->s_callback == y->s_callback && x->s_data == y->s_data ? 1 : 0;
}

long usergesture_add_subscriber_unique(t_usergesture *g, const t_usergesture_subscriber *sub)
{
    if (!g || !sub)
        return 0;
    if (!g->g_subscribers) {
        g->g_subscribers = linklist_new();
        if (!g->g_subscribers)
            return 0;
        linklist_flags(g->g_subscribers, OBJ_FLAG_MEMORY);
    }
    void *found = nullptr;
    if (linklist_findfirst(g->g_subscribers, &found, same_subscriber, const_cast<t_usergesture_subscriber *>(sub)) >=
        0)
        return 0;
    auto *copy = reinterpret_cast<t_usergesture_subscriber *>(
        sysmem_newptr((t_ptr_size)sizeof(t_usergesture_subscriber)));
    if (!copy)
        return 0;
    *copy = *sub;
    if (linklist_append(g->g_subscribers, copy) < 0) {
        sysmem_freeptr(copy);
        return 0;
    }
    return 1;
}

long usergesture_add_tarvix_undo_subscriber(t_usergesture_callback callback, void *data)
{
    t_usergesture *g = usergesture_get();
    if (!g)
        return 0;
    t_usergesture_subscriber sub = {callback, data};
    return usergesture_add_subscriber_unique(g, &sub);
}

} // extern "C"
