/*
** The load-bang queue: patchers made during a load wait here, newest first, until the outermost load ends;
** the links live in the patchers ("getnextloadbang" / "setnextloadbang"), only the head lives here. Main
** thread. Invariants: no patcher in the queue or in a run under way has been freed (a freed patcher is
** unlinked first); while a run is under way the queue cannot be cleared.
*/
#include "objects/objects.h"

#include "files/load/seams.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_records.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <unordered_set>
#include <vector>

namespace {

object *s_head;        /* newest queued patcher */
/* The patchers linked from s_head. A patcher queued twice would link to itself and the run would never end;
   links left behind by a clear cannot tell, so membership is kept here. */
std::unordered_set<object *> *s_queued;

std::unordered_set<object *> &queued()
{
    if (!s_queued)
        s_queued = new std::unordered_set<object *>;   // kept for the run: patchers may be freed at exit
    return *s_queued;
}

/* A run under way: its patchers, oldest first, taken when it starts, and the one being sent its load-bang. A
   patcher freed during a run is blotted out of it, so the run never reaches freed memory; one queued again
   during the run (its link rewritten) cannot cut the run short, since the run no longer follows links. A
   load-bang may resume load-bangs and so start a run of the patchers queued meanwhile: runs nest, innermost
   first. */
struct run {
    std::vector<object *> patchers;
    object *current;
    run *outer;
};
run *s_runs;

object *next_of(object *p)
{
    object *next = nullptr;
    object_method(p, psym_getnextloadbang, &next);
    return next;
}

void set_next(object *p, object *next)
{
    object_method(p, psym_setnextloadbang, next);
}

/* Unlinks p from the list that starts at *head; true when it was there. Patchers are at most a few
   thousand, so a walk of the list is cheap. */
bool unlink(object **head, object *p)
{
    if (!*head)
        return false;
    if (*head == p) {
        *head = next_of(p);
        return true;
    }
    for (object *q = *head; q;) {
        object *n = next_of(q);
        if (n == p) {
            set_next(q, next_of(p));
            return true;
        }
        q = n;
    }
    return false;
}

void enqueue_seam(t_jpatcher *p)
{
    loadbang_queueobject(p);
}

void delete_seam(t_jpatcher *p)
{
    loadbang_deleteobject(p);
}

} // namespace

extern "C" {

void loadbang_queueobject(void *patcher)
{
    assert(systhread_ismainthread());
    if (!patcher || !queued().insert((object *)patcher).second)
        return;   // already waiting: it keeps its place
    set_next((object *)patcher, s_head);
    s_head = (object *)patcher;
}

void loadbang_clearqueue(void)
{
    if (s_runs)
        return;
    if (g_plix_debug)
        post("loadbang_clearqueue");
    s_head = nullptr;
    queued().clear();
}

void loadbang_deleteobject(void *patcher)
{
    auto *p = (object *)patcher;
    if (!p)
        return;
    if (queued().erase(p))
        unlink(&s_head, p);
    for (run *r = s_runs; r; r = r->outer) {
        for (object *&q : r->patchers)
            if (q == p)
                q = nullptr;
        if (p == r->current)
            r->current = nullptr;
    }
}

void loadbang_dequeue(void)
{
    assert(systhread_ismainthread());
    object *list = s_head;
    s_head = nullptr;
    queued().clear();
    // Oldest first: reverse the links in place.
    object *reversed = nullptr;
    while (list) {
        object *next = next_of(list);
        set_next(list, reversed);
        reversed = list;
        list = next;
    }
    run r{{}, nullptr, s_runs};
    for (object *p = reversed; p; p = next_of(p))
        r.patchers.push_back(p);
    s_runs = &r;
    if (g_plix_debug)
        post("loadbang_dequeue...");
    for (size_t i = 0; i < r.patchers.size(); i++) {
        object *p = r.patchers[i];
        if (!p)
            continue;   // freed meanwhile
        r.current = p;
        object_method(p, csym_loadbang);
        if (r.current)
            object_method(p, psym_clean);
    }
    s_runs = r.outer;
}

long jpatcher_doloadbang(void *patcher, void *)
{
    object_method(patcher, csym_loadbang);
    return 0;
}

void loadbang_patcher(void *patcher)
{
    if (!patcher)
        return;
    long result = 0;
    object_method(patcher, csym_traverse, (void *)jpatcher_doloadbang, nullptr, &result);
}

void loadbang_queue_startup(void)
{
    g_jpatcher_seams.loadbang_enqueue = enqueue_seam;
    g_jpatcher_seams.loadbang_dequeue = delete_seam;
    g_files_loadbangseams.clearqueue = loadbang_clearqueue;
    g_files_loadbangseams.dequeue = loadbang_dequeue;
    g_files_loadbangseams.patcher = loadbang_patcher;
}

} // extern "C"
