/*
** The atom layer's view of objects, through the object model's generic calls only: class names, cloning
** and freeing, and string objects reached by their "getptr" method and made by class name in "nobox", so
** atoms need nothing of the string class but its name.
*/
#include "kernel/symbols/atom_object.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

extern "C" {
symbol *atom_object_classname(object *o)
{
    return object_classname(o);
}

const char *atom_object_stringtext(object *o)
{
    method getptr = o ? zgetfn(o, csym_getptr) : nullptr;
    return getptr ? static_cast<const char *>(getptr(o)) : nullptr;
}

object *atom_object_stringnew(const char *text)
{
    return static_cast<object *>(object_new_imp(csym_nobox, csym_string, const_cast<char *>(text), nullptr, nullptr,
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

} // extern "C"
