/*
** One recorded message (class "invocation", nobox). An invocation owns its argument array and every object
** held by an object atom in it; a clone owns clones of them, never the same objects, so freeing the original
** and the clone each frees only its own.
*/
#include "patcher/patcher_editing.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"

#include <cassert>
#include <cstring>

namespace {

plixclass *s_invocation_class = nullptr;

} // namespace

extern "C" {

long invocation_initclass(void)
{
    if (s_invocation_class)
        return 0;
    plixclass *c = class_new("invocation", nullptr, PLIX_METHOD(invocation_free), (long)sizeof(t_invocation),
                             nullptr, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(invocation_invoke), "invoke", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(invocation_clone), "object_clone", A_CANT, 0);
    class_register(csym_nobox, c);
    s_invocation_class = c;
    return 0;
}

t_invocation *invocation_new(object *target, symbol *selector, long argc, atom *argv)
{
    if (!s_invocation_class || argc < 0 || (argc > 0 && !argv))
        return nullptr;
    auto *x = static_cast<t_invocation *>(object_alloc(s_invocation_class));
    if (!x)
        return nullptr;
    x->i_target = target;
    x->i_selector = selector;
    x->i_argc = 0;
    x->i_argv = nullptr;
    if (argc > 0) {
        x->i_argv = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)argc * sizeof(atom)));
        if (!x->i_argv) {
            object_free(x);
            return nullptr;
        }
        std::memcpy(x->i_argv, argv, (size_t)argc * sizeof(atom));
        x->i_argc = argc;
    }
    return x;
}

void invocation_free(t_invocation *x)
{
    if (!x)
        return;
    for (t_atom_long i = 0; i < x->i_argc; i++)
        if (atom_gettype(x->i_argv + i) == A_OBJ && atom_getobj(x->i_argv + i))
            object_free(atom_getobj(x->i_argv + i));
    if (x->i_argv)
        sysmem_freeptr(x->i_argv);
    x->i_argv = nullptr;
    x->i_argc = 0;
}

void invocation_invoke(t_invocation *x)
{
    if (!x || !x->i_target || !x->i_selector)
        return;
    atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(x->i_target, x->i_selector, (long)x->i_argc, x->i_argv, &rv);
}

t_invocation *invocation_clone(t_invocation *x)
{
    if (!x)
        return nullptr;
    long count = 0;
    atom *copy = nullptr;
    if (x->i_argc > 0 && cloneatoms((long)x->i_argc, x->i_argv, &count, &copy) != PLIX_ERR_NONE)
        return nullptr;
    // An object the kernel could not clone would stay shared and be freed twice: the clone goes without it.
    for (long i = 0; i < count; i++)
        if (atom_gettype(copy + i) == A_OBJ && atom_getobj(copy + i) == atom_getobj(x->i_argv + i))
            atom_setobj(copy + i, nullptr);
    t_invocation *c = invocation_new(x->i_target, x->i_selector, count, copy);
    if (!c)   // the cloned objects are ours alone: nothing else would free them
        for (long i = 0; i < count; i++)
            if (atom_gettype(copy + i) == A_OBJ && atom_getobj(copy + i))
                object_free(atom_getobj(copy + i));
    if (copy)
        sysmem_freeptr(copy);
    return c;
}

} // extern "C"
