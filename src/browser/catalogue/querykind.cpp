/*
** The query kind (querykind.h). Invariants: "execute" frees every result its function stores; the name and
** kind blocks it answers hold exactly count symbols and belong to the caller.
*/
#include "browser/catalogue/querykind.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <mutex>

namespace {

// Null until querykind_initclass has run; querykind_new calls that first, so the allocation has a
// class to work from.
plixclass *s_querykind_class;

void *querykind_classnew(void *context, symbol *label, t_querykind_fn fn, void *further)
{
    auto *x = static_cast<t_querykind *>(object_alloc(s_querykind_class));
    if (!x)
        return nullptr;
    x->q_context = context;
    // A null label becomes the empty symbol, so "getlabel" hands out a symbol and not null.
    x->q_label = label ? label : gensym("");
    x->q_fn = fn;
    x->q_further = further;
    return x;
}

// The context and the further value are borrowed pointers and the label is a symbol, so there is
// nothing to release here.
void querykind_free(t_querykind *) {}

symbol *field_symbol(t_db_result *result, long row, long field)
{
    // The field number is checked against the result's width first: a query that selects one
    // column gives the empty symbol as each row's kind. A null text gives the same.
    const char *text = field < db_result_numfields(result) ? db_result_string(result, row, field) : nullptr;
    return gensym(text ? text : "");
}

} // namespace

PLIX_EXTERN_C_BEGIN

void querykind_initclass(void)
{
    static std::once_flag once;
    // Concurrent or repeated calls register the class once; the pointer is stored last, when the
    // class is complete.
    std::call_once(once, [] {
        plixclass *c = class_new("querykind", PLIX_METHOD(querykind_classnew), PLIX_METHOD(querykind_free),
                                 (long)sizeof(t_querykind), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(querykind_execute), "execute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(querykind_getlabel), "getlabel", A_CANT, 0);
        class_register(csym_nobox, c);
        s_querykind_class = c;
    });
}

t_querykind *querykind_new(void *context, symbol *label, t_querykind_fn fn, void *further)
{
    querykind_initclass();
    return static_cast<t_querykind *>(querykind_classnew(context, label, fn, further));
}

void querykind_execute(t_querykind *x, long *count, symbol ***names, symbol ***kinds)
{
    assert(systhread_ismainthread());
    if (!count)
        return;
    *count = 0;
    t_db_result *result = nullptr;
    // The function may store a result and still answer non-zero, so the failure path frees
    // whatever it left.
    if (!x || !x->q_fn || x->q_fn(x, &result) != 0 || !result) {
        if (result)
            object_free(result);
        return;
    }
    const long n = db_result_numrecords(result);
    if (n > 0 && names) {
        auto **nb = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)n * (t_ptr_size)sizeof(symbol *)));
        auto **kb = kinds ? reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)n * (t_ptr_size)sizeof(symbol *)))
                          : nullptr;
        // Both blocks or neither: if one allocation fails the other is freed, the count stays 0
        // and the caller's pointers are not written.
        if (nb && (!kinds || kb)) {
            for (long i = 0; i < n; i++) {
                nb[i] = field_symbol(result, i, 0);
                if (kb)
                    kb[i] = field_symbol(result, i, 1);
            }
            *names = nb;
            if (kinds)
                *kinds = kb;
            *count = n;
        } else {
            if (nb)
                sysmem_freeptr(nb);
            if (kb)
                sysmem_freeptr(kb);
        }
    }
    // The blocks hold symbols made by gensym, not pointers into the result, so they stay valid
    // after this.
    object_free(result);
}

void querykind_getlabel(t_querykind *x, symbol **label)
{
    if (x && label)
        *label = x->q_label;
}

PLIX_EXTERN_C_END
