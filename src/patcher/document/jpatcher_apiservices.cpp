/*
** Small services of the accessor interface: whether a patcher uses the ordinary "box" namespace, the
** process-wide send-context counter, and the version record pasting gives a dictionary without one. Main thread, except the counter (any thread).
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <atomic>

namespace {

std::atomic<t_atom_long> s_apiservices_sendcontext{0};

} // namespace

PLIX_EXTERN_C_BEGIN

long jpatcher_is_box_namespace(t_jpatcher *x)
{
    symbol *ns = x ? x->p_classnamespace : nullptr;
    return !ns || !ns->s_name[0] || ns == csym_box ? 1 : 0;
}

t_atom_long jpatcher_inc_plixsendcontext(void)
{
    return s_apiservices_sendcontext.fetch_add(1) + 1;
}

t_dictionary *jpatcher_fallback_version(void)
{
    t_dictionary *v = dictionary_new();
    if (!v)
        return nullptr;
    dictionary_appendlong(v, psym_major, 5);
    dictionary_appendlong(v, psym_minor, 0);
    dictionary_appendlong(v, psym_revision, 0);
    dictionary_appendsym(v, psym_architecture, psym_x86);
    return v;
}

PLIX_EXTERN_C_END
