/*
** The atom layer's view of objects. Class names are read through the frozen header layout: an object's
** first word points at entry 1 of its method table, whose marker entry 0 holds the class record.
*/
#include "kernel/atom_object.h"
#include "kernel/symbol.h"

namespace {

plixclass *class_of(object *o)
{
    if (!o || o->o_magic != OB_MAGIC || !o->o_messlist)
        return nullptr;
    const messlist *marker = o->o_messlist - 1;
    uint64_t code;
    static_assert(sizeof code == sizeof marker->m_type, "marker code is one word");
    __builtin_memcpy(&code, marker->m_type, sizeof code);
    if (code != OBEX_MARKER && code != GMR_MARKER)
        return nullptr;
    return reinterpret_cast<plixclass *>(marker->m_sym);
}

} // namespace

extern "C" {

symbol *atom_object_classname(object *o)
{
    plixclass *c = class_of(o);
    return (c && c->c_sym) ? c->c_sym : gensym("");
}

// String objects, cloning and freeing belong to the object model; until it is linked in there are no
// string objects and nothing can be cloned.
const char *atom_object_stringtext(object *) { return nullptr; }
object *atom_object_stringnew(const char *) { return nullptr; }
object *atom_object_clone(object *) { return nullptr; }
void atom_object_free(object *) {}

} // extern "C"
