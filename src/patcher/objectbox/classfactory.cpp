/*
** The class factory through which a patcher makes the objects of its boxes: the creation receiver bound to
** "#N" for patchers of the "box" namespace, else one "jpatcher_classfactory" per class namespace, registered
** under the namespace's name. Every object a factory makes is left in the newest-object register, which the
** object box reads after evaluating its text. Main thread only.
*/
#include "patcher/patcher_services.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

typedef void *(*t_classfactory_maker)(symbol *ns, symbol *classname, long argc, atom *argv);

typedef struct _jpatcher_classfactory {
    object f_ob;
    symbol *f_namespace;
    method f_maker;                 /* null: object_new_typed in f_namespace */
} t_jpatcher_classfactory;

plixclass *s_factory_class = nullptr;

void classfactory_initclass()
{
    if (s_factory_class)
        return;
    plixclass *c = class_new("jpatcher_classfactory", nullptr, nullptr, (long)sizeof(t_jpatcher_classfactory),
                             nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(jpatcher_classfactory_anything), "anything", A_GIMME, 0);
    class_register(csym_nobox, c);
    s_factory_class = c;
}

} // namespace

extern "C" {

object *jpatcher_classfactory_new(symbol *ns, method maker)
{
    classfactory_initclass();
    if (!s_factory_class || !ns)
        return nullptr;
    auto *x = (t_jpatcher_classfactory *)object_alloc(s_factory_class);
    if (!x)
        return nullptr;
    x->f_namespace = ns;
    x->f_maker = maker;
    return (object *)x;
}

object *jpatcher_getclassfactory(t_jpatcher *x)
{
    // A namespace left empty is the box namespace.
    if (!x || !x->p_classnamespace || !x->p_classnamespace->s_name[0] || x->p_classnamespace == csym_box)
        return csym_pound_N->s_thing;
    symbol *ns = x->p_classnamespace;
    symbol *registry = psym_jpatcher_classfactory;
    object *f = (object *)object_findregistered(registry, ns);
    if (f)
        return f;
    f = jpatcher_classfactory_new(ns, nullptr);
    if (!f)
        return nullptr;
    // The registry answers another object on a clash; keep whatever is registered under the name.
    object *registered = (object *)object_register(registry, ns, f);
    if (registered != f) {
        if (registered)
            object_free(f);
        return registered;
    }
    return f;
}

object *jpatcher_classfactory_anything(object *factory, symbol *s, long argc, atom *argv)
{
    if (!factory || !s_factory_class || object_class(factory) != s_factory_class)
        return nullptr;
    auto *x = (t_jpatcher_classfactory *)factory;
    object *o = x->f_maker ? (object *)((t_classfactory_maker)x->f_maker)(x->f_namespace, s, argc, argv)
                           : (object *)object_new_typed(x->f_namespace, s, argc, argv);
    newest_set(o);   // this thread's register: a factory may be asked from any thread
    return o;
}

} // extern "C"
