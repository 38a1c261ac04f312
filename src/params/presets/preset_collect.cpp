/*
** The calls through which objects add their state to the slot a preset box stores, and the process-wide
** collection they append to.
** Invariants: "_preset" holds a buffer only between preset_collection_begin and preset_collection_end, on the
** thread that holds the collection lock; begins and ends nest per thread.
*/
#include "params/presets/preset_collect.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <cstdarg>
#include <mutex>
#include <vector>

namespace preset_collect_impl {

/* Recursive: a "preset" method may store another preset box on its own thread. */
std::recursive_mutex &collection_lock()
{
    static auto *m = new std::recursive_mutex;   // lives with the process: a scheduler thread may still store
    return *m;
}

/* The bindings each begin replaced, per thread, to be put back by its end. */
thread_local std::vector<object *> t_outer;

t_binbuf *bound()
{
    return (t_binbuf *)csym__preset->s_thing;
}

} // namespace preset_collect_impl

using namespace preset_collect_impl;

extern "C" {

t_binbuf *preset_collection_begin(void)
{
    t_binbuf *b = binbuf_new();
    if (!b)
        return nullptr;
    collection_lock().lock();
    t_outer.push_back(csym__preset->s_thing);
    csym__preset->s_thing = (object *)b;
    return b;
}

void preset_collection_end(t_binbuf *buffer)
{
    if (!buffer)
        return;
    if (!t_outer.empty()) {
        csym__preset->s_thing = t_outer.back();
        t_outer.pop_back();
        collection_lock().unlock();
    }
}

void preset_store(const char *fmt, ...)
{
    t_binbuf *b = bound();
    if (!b || !fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    binbuf_valistinsert(b, fmt, ap);
    va_end(ap);
}

void preset_set(object *obj, t_atom_long value)
{
    if (obj)
        preset_store("ossl", obj, object_classname(obj), gensym("set"), (int32_t)value);
}

void preset_int(object *obj, t_atom_long value)
{
    if (obj)
        preset_store("ossl", obj, object_classname(obj), gensym("int"), (int32_t)value);
}

} // extern "C"
