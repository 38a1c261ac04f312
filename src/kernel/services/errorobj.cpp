/*
** The "error" box and the error and post listener lists. An error object is in the error list exactly while
** its listening flag is 1. The lists are made once and last the whole run; dispatch never writes past its
** atom buffer whatever the length of the text.
*/
#include "kernel/services/errorobj.h"
#include "kernel/seams.h"

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/memory/saturate.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

plixclass *s_errorclass = nullptr;
std::atomic<t_linklist *> s_errorlisteners{nullptr};
std::atomic<t_linklist *> s_postlisteners{nullptr}; // nothing subscribes to posts in this system

struct dispatch_args {
    object *poster;
    symbol *selector;
    long ac;
    atom *av;
};

void *dispatch_one(void *listener, void *arg)
{
    auto *d = static_cast<dispatch_args *>(arg);
    if (d->selector == csym_error)
        object_method_typed(listener, csym_error, d->ac, d->av, nullptr);
    else
        object_method_imp(listener, d->selector, d->poster, reinterpret_cast<void *>(d->ac), d->av, nullptr,
                          nullptr, nullptr, nullptr, nullptr);
    return nullptr;
}

t_linklist *errorlisteners_get()
{
    t_linklist *list = s_errorlisteners.load(std::memory_order_acquire);
    if (list)
        return list;
    // Two first subscriptions at once must not make two lists.
    static std::mutex making;
    std::lock_guard<std::mutex> lock(making);
    list = s_errorlisteners.load(std::memory_order_acquire);
    if (!list) {
        list = linklist_new();
        linklist_flags(list, 1); // listeners are references, never freed by the list
        s_errorlisteners.store(list, std::memory_order_release);
    }
    return list;
}

} // namespace

extern "C" {

void error_initclass(void)
{
    if (s_errorclass)
        return;
    plixclass *c = class_new("error", PLIX_METHOD(error_new), PLIX_METHOD(error_free), sizeof(t_errorobj),
                             nullptr, A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(error_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(error_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(error_error), "error", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(error_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_errorclass = c;
}

void *error_new(t_atom_long flag)
{
    auto *x = static_cast<t_errorobj *>(object_alloc(s_errorclass));
    if (!x)
        return nullptr;
    outlet_new(x, nullptr);
    x->e_listening = 0;
    error_int(x, flag);
    return x;
}

void error_free(t_errorobj *x)
{
    if (x->e_listening)
        error_unsubscribe(&x->e_ob);
    x->e_listening = 0;
}

void error_int(t_errorobj *x, t_atom_long n)
{
    t_atom_long want = n != 0 ? 1 : 0;
    if (want == x->e_listening)
        return;
    x->e_listening = want;
    if (want)
        error_subscribe(&x->e_ob);
    else
        error_unsubscribe(&x->e_ob);
}

void error_float(t_errorobj *x, double f)
{
    error_int(x, plix_trunc_to_long(f));
}

void error_error(t_errorobj *x, symbol *, long ac, atom *av)
{
    outlet_anything(x->e_ob.o_outlet, csym_error, static_cast<short>(ac), av);
}

void error_assist(t_errorobj *, void *, long msg, long, char *dst)
{
    if (!dst)
        return;
    if (msg == 1)
        std::strcpy(dst, " 1 Turns Error Listening On, 0 Turns It Off");
    else if (msg == 2)
        std::strcpy(dst, " Error Message Output");
}

void error_subscribe(object *x)
{
    linklist_append(errorlisteners_get(), x);
}

void error_unsubscribe(object *x)
{
    if (t_linklist *list = s_errorlisteners.load(std::memory_order_acquire))
        linklist_chuckobject(list, x);
}

void error_dispatch(object *x, const char *text)
{
    if (t_linklist *list = s_errorlisteners.load(std::memory_order_acquire))
        error_dispatch_internal(x, list, csym_error, text);
}

void post_dispatch(object *x, const char *text)
{
    if (t_linklist *list = s_postlisteners.load(std::memory_order_acquire))
        error_dispatch_internal(x, list, csym_postname, text);
}

void error_dispatch_internal(object *x, t_linklist *list, symbol *s, const char *text)
{
    if (!list || !s)
        return;
    if (!text)
        text = "";
    // Every atom takes at least one character of text, so strlen(text) atoms (and the name) always fit.
    // A posted line holds up to 2,047 characters, more words than the stack buffer: those get the heap.
    atom stackbuf[ERROR_DISPATCH_ATOMS];
    size_t need = std::strlen(text) + 1;
    atom *av = stackbuf;
    if (need > ERROR_DISPATCH_ATOMS) {
        av = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(need * sizeof(atom))));
        if (!av)
            return;
    }
    long ac = 0;
    if (x) {
        char name[512];
        symbol *refname = seam_postrow_refname(x);
        std::snprintf(name, sizeof name, "%s:", refname ? refname->s_name : "");
        atom_setsym(&av[0], gensym(name));
        ac = 1;
    }
    short words = 0;
    text_toatoms(text, &words, av + ac);
    ac += words;

    dispatch_args d{x, s, ac, av};
    linklist_funall(list, PLIX_METHOD(dispatch_one), &d);

    if (av != stackbuf)
        sysmem_freeptr(av);
}

} // extern "C"
