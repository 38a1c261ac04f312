/*
** The mapping table of a top-level patcher and the patcher layer's calls of it (param_map_patcher.h).
** Invariants: the "_parameter_map" object owns its table and frees it; the seams answer -1 for anything they
** refuse, so the editing controller records no step for it.
*/
#include "params/mapping/param_map_patcher.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/mapping/param_mapinfo.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cmath>
#include <cstddef>

namespace {

struct t_parameter_map_holder {
    object ob;
    t_parameter_map_table *table;
};

plixclass *s_holder_class = nullptr;

void map_holder_free(t_parameter_map_holder *x)
{
    parameter_map_table_free(x->table);
    x->table = nullptr;
}

object *map_top_of(object *patcher)
{
    if (!patcher)
        return nullptr;
    t_jpatcher *top = jpatcher_get_toppatcher((t_jpatcher *)patcher);
    return top ? (object *)top : patcher;
}

symbol *map_obex_key()
{
    static symbol *const s = gensym("##parameter_maps##");
    return s;
}

/* Kind and parameter of a full record dictionary. */
bool map_kind_and_dst(t_dictionary *d, symbol **kind, symbol **dst)
{
    return d && dictionary_getsym(d, gensym("srctype"), kind) == 0 && dictionary_getsym(d, gensym("dstname"), dst) == 0 &&
           (*kind)->s_name[0] && (*dst)->s_name[0];
}

} // namespace

t_parameter_map_table *parameter_map_frompatcher(object *patcher, long create)
{
    object *top = map_top_of(patcher);
    if (!top)
        return nullptr;
    object *held = nullptr;
    if (object_obex_lookup(top, map_obex_key(), &held) == 0 && held)
        return ((t_parameter_map_holder *)held)->table;
    if (!create || !s_holder_class)
        return nullptr;
    auto *x = (t_parameter_map_holder *)object_alloc(s_holder_class);
    if (!x)
        return nullptr;
    const t_parameter_map_access access = parameter_map_hub_access(top);
    x->table = parameter_map_table_new(top, &access);
    if (!x->table || object_obex_store(top, map_obex_key(), &x->ob) != 0) {
        object_free(x);
        return nullptr;
    }
    return x->table;
}

t_plixerr parameter_map_docreate_direct(t_jpatcher *p, t_dictionary *mapping)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 1);
    t_parameter_mapinfo *m = t ? parameter_mapinfo_fromdictionary((object *)p, nullptr, nullptr, mapping, nullptr, 0)
                               : nullptr;
    if (!m)
        return -1;
    const long r = parameter_map_table_store(t, m);
    sysmem_freeptr(m);
    return r == 0 ? 0 : -1;
}

t_plixerr parameter_map_dodelete_direct(t_jpatcher *p, t_dictionary *mapping)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    symbol *kind = nullptr, *dst = nullptr;
    if (!t || !map_kind_and_dst(mapping, &kind, &dst))
        return -1;
    return parameter_map_table_delete(t, kind, dst) == 0 ? 0 : -1;
}

t_plixerr parameter_map_doupdate_direct(t_jpatcher *p, t_dictionary *first, t_dictionary *second)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    symbol *kind = nullptr, *dst = nullptr;
    t_parameter_mapinfo stored;
    if (!t || !map_kind_and_dst(first, &kind, &dst) || parameter_map_table_lookup(t, kind, dst, &stored) != 0)
        return -1;
    t_parameter_mapinfo *m = parameter_mapinfo_fromdictionary((object *)p, kind, dst, second, nullptr, 0);
    if (!m)
        return -1;
    // a new range is kept inside the parameter's own
    if (std::fabs(m->min - stored.min) > PARAMETER_MAP_EPS || std::fabs(m->zod - stored.zod) > PARAMETER_MAP_EPS) {
        t_parameter_map_target target;
        if (parameter_map_hub_get(map_top_of((object *)p), dst, &target) == 0) {
            auto clamp = [&](double v) { return v <= target.pmin ? target.pmin : std::fmin(v, target.pmax); };
            m->min = clamp(m->min);
            m->zod = clamp(m->zod);
        }
    }
    m->last = 0;
    const long r = parameter_map_table_store(t, m);
    sysmem_freeptr(m);
    return r == 0 ? 0 : -1;
}

t_plixerr parameter_map_state_appendtodictionary(t_jpatcher *p, t_dictionary *state)
{
    if (!state)
        return -1;
    parameter_map_table_appendtodictionary(parameter_map_frompatcher((object *)p, 0), state);
    if (!dictionary_hasentry(state, gensym("parameter_map"))) {
        t_dictionary *empty = dictionary_new();
        if (!empty || dictionary_appenddictionary(state, gensym("parameter_map"), (object *)empty) != 0) {
            if (empty)
                object_free(empty);
            return -1;
        }
    }
    return 0;
}

t_plixerr parameter_map_state_fromdictionary(t_jpatcher *p, t_dictionary *state, long check)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 1);
    return t && parameter_map_table_fromdictionary(t, state, check) == 0 ? 0 : -1;
}

long parameter_map_init(void)
{
    if (s_holder_class)
        return 0;
    plixclass *c = class_new("_parameter_map", nullptr, PLIX_METHOD(map_holder_free),
                             (long)sizeof(t_parameter_map_holder), nullptr, 0);
    if (!c)
        return -1;
    class_register(csym_nobox, c);
    s_holder_class = c;
    g_parameter_map_seams.map_fromdictionary = parameter_map_state_fromdictionary;
    g_parameter_map_seams.map_appendtodictionary = parameter_map_state_appendtodictionary;
    g_parameter_map_seams.map_doupdate = parameter_map_doupdate_direct;
    g_parameter_map_seams.map_dodelete = parameter_map_dodelete_direct;
    g_parameter_map_seams.map_docreate = parameter_map_docreate_direct;
    g_jpatcher_seams.parameter_mappings_fromdictionary = [](t_jpatcher *p, t_dictionary *d) {
        // loading and pasting keep mappings of parameters not made yet
        if (d && dictionary_hasentry(d, gensym("parameter_map")))
            parameter_map_state_fromdictionary(p, d, 0);
    };
    return 0;
}
