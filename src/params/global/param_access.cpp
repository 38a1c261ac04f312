/*
** Parameters by long name (param_access.h).
** Invariants: every call asks the hub afresh ("gethub" without making one), so a parameter renamed or freed
** since the last call is never reached through a stale record.
*/
#include "params/global/param_access.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "params/object/object_params.h"

namespace {

t_param_hub *access_hub_of(object *x)
{
    static symbol *const s_gethub = gensym("gethub");
    // An object that does not know "gethub" yields null here, and the calls below then report the
    // name as unknown. The final 0 asks for an existing hub only.
    if (!x || !zgetfn(x, s_gethub))
        return nullptr;
    return (t_param_hub *)object_method(x, s_gethub, 0);
}

object *access_owner_of(object *x, symbol *name)
{
    // Zeroed first and read only after success, so a failed lookup never hands back a leftover
    // owner.
    t_param_api_info info = {};
    return parameter_api_getinfo(x, name, &info) == 0 ? info.owner : nullptr;
}

t_plixerr access_getvalue(object *x, symbol *name, long *ac, atom **av, bool normalised)
{
    object *owner = access_owner_of(x, name);
    if (!owner || !ac || !av)
        return -1;
    double n = 0, r = 0;
    // The query mode fills both numbers through the same function that sets values: n is the
    // normalised value, r the real one.
    if (object_parameter_value_set(owner, PARAM_VALUE_QUERY, &n, &r, 0) != 0)
        return -1;
    // Allocated last, so the earlier failures have nothing to release, and *ac and *av are written
    // only on success.
    auto *out = (atom *)sysmem_newptr(sizeof(atom));
    if (!out)
        return -1;
    atom_setfloat(out, normalised ? n : r);
    *ac = 1;
    *av = out;
    return 0;
}

} // namespace

extern "C" {

long parameter_api_verify_paramname(object *x, symbol *name)
{
    t_param_hub *hub = access_hub_of(x);
    return hub && name ? param_hub_api_verify_paramname(hub, name) : 0;
}

object *parameter_api_box_fromparamname(object *x, symbol *name)
{
    // A missing hub and an unknown name look the same to the caller: null.
    t_param_hub *hub = access_hub_of(x);
    return hub && name ? param_hub_api_box_fromparamname(hub, name) : nullptr;
}

t_plixerr parameter_api_getinfo(object *x, symbol *name, t_param_api_info *info)
{
    t_param_hub *hub = access_hub_of(x);
    return hub && name && info ? param_hub_api_getinfo(hub, name, info) : -1;
}

t_plixerr parameter_api_setvalue(object *x, symbol *name, long ac, atom *av)
{
    // Only the first atom is used, further ones are ignored.
    object *owner = access_owner_of(x, name);
    if (!owner || ac < 1 || !av)
        return -1;
    double real = atom_getfloat(av);
    // The null stands for the normalised value, which is not given in this mode; the real value
    // goes in by address.
    return object_parameter_value_set(owner, PARAM_VALUE_REAL, nullptr, &real, 0);
}

t_plixerr parameter_api_getvalue(object *x, symbol *name, long *ac, atom **av)
{
    return access_getvalue(x, name, ac, av, false);
}

t_plixerr parameter_api_getnormalizedvalue(object *x, symbol *name, long *ac, atom **av)
{
    return access_getvalue(x, name, ac, av, true);
}

} // extern "C"
