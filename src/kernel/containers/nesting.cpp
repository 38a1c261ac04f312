/*
** The per-thread queue behind nesting_free. The outermost call drains it last in first out, so the
** containers of one branch go before its siblings; the queue holds at most the children of the containers
** freed so far that are not freed yet. A queue that cannot grow frees at once (recursing, as before).
*/
#include "kernel/containers/nesting.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"

#include <cassert>
#include <new>
#include <vector>

namespace {

thread_local std::vector<object *> t_queue;
thread_local bool t_draining = false;

bool is_container(object *o)
{
    symbol *c = object_classname(o);
    return c == csym_dictionary || c == csym_atomarray;
}

} // namespace

extern "C" {

void nesting_free(object *o)
{
    if (!o)
        return;
    if (t_draining) {
        if (is_container(o)) {
            try {
                t_queue.push_back(o);
                return;
            } catch (const std::bad_alloc &) {
            }
        }
        object_free(o);
        return;
    }
    t_draining = true;
    object_free(o);
    while (!t_queue.empty()) {
        object *next = t_queue.back();
        t_queue.pop_back();
        object_free(next);
    }
    t_draining = false;
    assert(t_queue.empty());
}

} // extern "C"
