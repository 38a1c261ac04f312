/*
** The atom layer's view of objects, through the object model's generic calls only: class names, cloning
** and freeing, and string objects reached by their "getptr" method and made by class name in "nobox", so
** atoms need nothing of the string class but its name. Without the object model (early start-up builds)
** class names are read from the frozen header layout and nothing can be cloned, freed or made.
*/
#include "kernel/atom_object.h"
#include "kernel/symbol.h"

#if __has_include("kernel/dispatch.h") && __has_include("kernel/object.h")
#define ATOM_HAVE_OBJECT_MODEL 1
#include "kernel/dispatch.h"
#include "kernel/object.h"
#endif

extern "C" {

#ifdef ATOM_HAVE_OBJECT_MODEL

symbol *atom_object_classname(object *o)
{
    return object_classname(o);
}

const char *atom_object_stringtext(object *o)
{
    static symbol *s_getptr = gensym("getptr");
    method getptr = o ? zgetfn(o, s_getptr) : nullptr;
    return getptr ? static_cast<const char *>(getptr(o)) : nullptr;
}

object *atom_object_stringnew(const char *text)
{
    static symbol *s_nobox = gensym("nobox"), *s_string = gensym("string");
    return static_cast<object *>(object_new_imp(s_nobox, s_string, const_cast<char *>(text), nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr));
}

object *atom_object_clone(object *o)
{
    return o ? static_cast<object *>(object_clone(o)) : nullptr;
}

void atom_object_free(object *o)
{
    if (o)
        object_free(o);
}

#else

symbol *atom_object_classname(object *o)
{
    if (!o || !o->o_messlist)
        return gensym("");
    plixclass *c = reinterpret_cast<plixclass *>((o->o_messlist - 1)->m_sym);
    return (c && c->c_sym) ? c->c_sym : gensym("");
}

const char *atom_object_stringtext(object *) { return nullptr; }
object *atom_object_stringnew(const char *) { return nullptr; }
object *atom_object_clone(object *) { return nullptr; }
void atom_object_free(object *) {}

#endif

} // extern "C"
