/*
** Snapshot and parameter bank edits of the editing controller: changes to an object's snapshot list and to
** the parameter hub's banks recorded as undo steps. The snapshot keeper is recorded by its moniker and every
** container as a clone, so a step never points at something the list may free. Invariants: a step is stacked
** only for a change the list can be asked to make and undo (a container it does not know records nothing);
** during undo and redo only the change is made; each edit closes the transaction level it opened.
*/
#include "patcher/editing/edits/attributes_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <cassert>
#include <utility>
#include <vector>

namespace {

using patcher_private::as_dictionary;
using patcher_private::replaying;

bool understands(object *o, symbol *s)
{
    if (!o)
        return false;
    method m = object_getmethod(o, s);
    return m && m != PLIX_METHOD(method_false) && m != PLIX_METHOD(nullfn);
}

symbol *as_symbol(atom *a)
{
    return a && atom_gettype(a) == A_SYM ? atom_getsym(a) : nullptr;
}

/* The object a recorded or given first argument names in c's patcher, or null. */
object *keeper(t_jpatchercontroller *c, atom *a)
{
    if (!a || atom_gettype(a) != A_OBJ || !atom_getobj(a))
        return nullptr;
    return jpatcher_objectformoniker(c->c_patcher, static_cast<object *>(atom_getobj(a)));
}

/* The keeper's snapshot list, or null when it keeps none. */
object *snapshots_snapshot_list(object *o)
{
    if (!understands(o, psym_snapshotlist))
        return nullptr;
    return static_cast<object *>(object_method(o, psym_snapshotlist));
}

/* The list's own container (borrowed) of an id, or null. */
t_dictionary *container_byid(object *list, symbol *id)
{
    if (!id || !understands(list, psym_getcontainerbyid))
        return nullptr;
    return static_cast<t_dictionary *>(object_method(list, psym_getcontainerbyid, id));
}

/* An invocation's arguments: the keeper's moniker first (owned), then copies of rest with objects cloned.
   False when the keeper cannot be named or a value cannot be cloned (nothing is left to free). */
bool arguments(t_jpatchercontroller *c, object *o, std::vector<atom> rest, std::vector<atom> &out)
{
    out.clear();
    t_dictionary *m = jpatcher_monikerforobject(c->c_patcher, o);
    if (!m)
        return false;
    long n = 0;
    atom *copy = nullptr;
    if (edits_clonevalue(static_cast<long>(rest.size()), rest.data(), &n, &copy) != 0) {
        object_free(m);
        return false;
    }
    out.resize(1);
    atom_setobj(&out[0], m);
    out.insert(out.end(), copy, copy + n);
    if (copy)
        sysmem_freeptr(copy);
    return true;
}

void free_arguments(std::vector<atom> &v)
{
    for (atom &a : v)
        if (atom_gettype(&a) == A_OBJ && atom_getobj(&a))
            object_free(atom_getobj(&a));
    v.clear();
}

atom sym_atom(symbol *s)
{
    atom a;
    atom_setsym(&a, s);
    return a;
}

atom long_atom(t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}

atom obj_atom(void *o)
{
    atom a;
    atom_setobj(&a, o);
    return a;
}

/* One snapshot step: the transaction (category "snapshotlist") holding do and undo, ended before the change
   is made. -1 with nothing recorded when either invocation cannot be made. */
t_plixerr record_step(t_jpatchercontroller *c, symbol *name, object *o, symbol *dosel, std::vector<atom> doargs,
                      symbol *undosel, std::vector<atom> undoargs)
{
    std::vector<atom> d, u;
    if (!arguments(c, o, std::move(doargs), d))
        return -1;
    if (!arguments(c, o, std::move(undoargs), u)) {
        free_arguments(d);
        return -1;
    }
    const long depth = c->c_depth;
    if (jpatchercontroller_begintransaction_localized(c, name) != 0 || !c->c_opencommand) {
        free_arguments(d);
        free_arguments(u);
        return -1;
    }
    undoable_command_set_category(c->c_opencommand, psym_snapshotlist);
    edits_record(c, c->c_opencommand->c_do, dosel, static_cast<long>(d.size()), d.data(), nullptr, nullptr);
    edits_record(c, c->c_opencommand->c_undo, undosel, static_cast<long>(u.size()), u.data(), nullptr, nullptr);
    t_plixerr r = jpatchercontroller_endtransaction(c);
    assert(c->c_depth == depth);
    (void)depth;
    return r;
}

/* What one snapshot step records: its name, and the message with its arguments that makes the change and the
   one that undoes it (the keeper's moniker goes first in both). */
struct step {
    symbol *name = nullptr;
    symbol *dosel = nullptr;
    std::vector<atom> doargs;
    symbol *undosel = nullptr;
    std::vector<atom> undoargs;
};

/* Outside undo and redo, plan describes the step (false: the list cannot make and undo the change: -1, nothing
   changed), the step is recorded and then apply makes the change; a step that cannot be recorded changes
   nothing. During undo and redo only apply runs. */
template <typename Plan, typename Apply>
t_plixerr record_and_apply(t_jpatchercontroller *c, object *o, Plan plan, Apply apply)
{
    if (!replaying(c)) {
        step s;
        if (!plan(s))
            return -1;
        const t_plixerr r = record_step(c, s.name, o, s.dosel, std::move(s.doargs), s.undosel, std::move(s.undoargs));
        if (r != 0)
            return r;
    }
    apply();
    return 0;
}

/* A clone the list takes over, or null. */
t_dictionary *clone(t_dictionary *d)
{
    return d ? dictionary_clone(d) : nullptr;
}

/* The moniker of obj as the first of the message's arguments, or false. */
bool named_first(t_jpatchercontroller *c, object *obj, std::vector<atom> &args)
{
    if (!c || !obj)
        return false;
    t_dictionary *m = jpatcher_monikerforobject(c->c_patcher, obj);
    if (!m)
        return false;
    args.insert(args.begin(), obj_atom(m));
    return true;
}

t_plixerr run_named(t_jpatchercontroller *c, object *obj, std::vector<atom> args,
                    t_plixerr (*imp)(t_jpatchercontroller *, symbol *, long, atom *), symbol *sel)
{
    if (!named_first(c, obj, args))
        return -1;
    t_plixerr r = imp(c, sel, static_cast<long>(args.size()), args.data());
    object_free(atom_getobj(&args[0]));
    return r;
}

t_invocation *new_invocation(t_jpatchercontroller *c, object *obj, symbol *sel, std::vector<atom> rest)
{
    if (!c || !obj)
        return nullptr;
    std::vector<atom> args;
    if (!arguments(c, obj, std::move(rest), args))
        return nullptr;
    return invocation_new(reinterpret_cast<object *>(c), sel, static_cast<long>(args.size()), args.data());
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ---- Snapshots ---- */

t_plixerr jpatchercontroller_replacesnapshot_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv)
        return 0;
    object *o = keeper(c, argv);
    object *list = snapshots_snapshot_list(o);
    symbol *id = as_symbol(argv + 1);
    t_dictionary *container = as_dictionary(argv + 2);
    if (!list || !id || !container)
        return 0;
    return record_and_apply(
        c, o,
        [&](step &s) {
            t_dictionary *old = container_byid(list, id);
            auto *newid = static_cast<symbol *>(object_method(list, psym_getcontainerid, container));
            if (!old || !newid)
                return false;   // a container the list does not know cannot be put back
            s = {psym_snapshot, psym_replacesnapshot, {sym_atom(id), obj_atom(container)}, psym_replacesnapshot,
                 {sym_atom(newid), obj_atom(old)}};
            return true;
        },
        [&] { object_method(list, psym_replacecontainer, id, clone(container)); });
}

t_plixerr jpatchercontroller_addsnapshot_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv)
        return 0;
    object *o = keeper(c, argv);
    object *list = snapshots_snapshot_list(o);
    t_dictionary *container = as_dictionary(argv + 1);
    const t_atom_long position = atom_getlong(argv + 2);
    if (!list || !container)
        return 0;
    const bool outside = !replaying(c);
    return record_and_apply(
        c, o,
        [&](step &s) {
            auto *newid = static_cast<symbol *>(object_method(list, psym_getcontainerid, container));
            if (!newid)
                return false;
            s = {psym_snapshot, psym_addsnapshot, {obj_atom(container), long_atom(position)}, psym_deletesnapshot,
                 {sym_atom(newid), long_atom(position)}};
            return true;
        },
        [&] { object_method(list, psym_insertcontainer, clone(container), position, outside ? 0 : 1); });
}

t_plixerr jpatchercontroller_deletesnapshot_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv)
        return 0;
    object *o = keeper(c, argv);
    object *list = snapshots_snapshot_list(o);
    symbol *id = as_symbol(argv + 1);
    const t_atom_long position = atom_getlong(argv + 2);
    if (!list || !id)
        return 0;
    return record_and_apply(
        c, o,
        [&](step &s) {
            t_dictionary *old = container_byid(list, id);
            if (!old)
                return false;
            s = {psym_deletesnapshot, psym_deletesnapshot, {sym_atom(id), long_atom(position)}, psym_addsnapshot,
                 {obj_atom(old), long_atom(position)}};
            return true;
        },
        [&] { object_method(list, psym_deletecontainerandfile, id); });
}

t_plixerr jpatchercontroller_movesnapshot_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv)
        return 0;
    object *o = keeper(c, argv);
    object *list = snapshots_snapshot_list(o);
    symbol *id = as_symbol(argv + 1);
    const t_atom_long position = atom_getlong(argv + 2);
    if (!list || !id)
        return 0;
    return record_and_apply(
        c, o,
        [&](step &s) {
            if (!container_byid(list, id))
                return false;
            const auto oldpos = static_cast<t_atom_long>(
                reinterpret_cast<t_ptr_int>(object_method(list, psym_getcontainerposition, id)));
            s = {psym_deletesnapshot, psym_movesnapshot, {sym_atom(id), long_atom(position)}, psym_movesnapshot,
                 {sym_atom(id), long_atom(oldpos)}};
            return true;
        },
        [&] { object_method(list, psym_movecontainer, id, position); });
}

t_plixerr jpatchercontroller_namesnapshot_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 4 || !argv)
        return 0;
    object *o = keeper(c, argv);
    object *list = snapshots_snapshot_list(o);
    symbol *id = as_symbol(argv + 1);
    symbol *oldname = as_symbol(argv + 2);
    symbol *newname = as_symbol(argv + 3);
    if (!list || !id || !oldname || !newname)
        return 0;
    return record_and_apply(
        c, o,
        [&](step &s) {
            if (!container_byid(list, id))
                return false;
            s = {psym_deletesnapshot, psym_namesnapshot, {sym_atom(id), sym_atom(oldname), sym_atom(newname)},
                 psym_namesnapshot, {sym_atom(id), sym_atom(newname), sym_atom(oldname)}};
            return true;
        },
        [&] { object_method(list, psym_namecontainer, id, newname); });
}

/* Recorded as its own message rather than as an attribute setting: the keeper is often the object inside a
   box, which the attribute edits do not resolve. The flag is the keeper's snapshot list's "autosave"
   attribute, which the list installs on its owner. */
t_plixerr jpatchercontroller_autosavesnapshot_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 2 || !argv)
        return 0;
    object *o = keeper(c, argv);
    symbol *flag = gensym("autosave");
    if (!o || !object_attr_get(o, flag))
        return 0;
    const t_atom_long onoff = atom_getlong(argv + 1) != 0;
    record_and_apply(
        c, o,
        [&](step &s) {
            s = {psym_autosavesnapshot, psym_autosavesnapshot, {long_atom(onoff)}, psym_autosavesnapshot,
                 {long_atom(object_attr_getlong(o, flag))}};
            return true;
        },
        [&] { object_attr_setlong(o, flag, onoff); });
    return 0;   // the message answers nothing of the step
}

t_plixerr jpatchercontroller_replacesnapshot(t_jpatchercontroller *c, object *obj, symbol *id,
                                             t_dictionary *container)
{
    if (!id || !container)
        return -1;
    return run_named(c, obj, {sym_atom(id), obj_atom(container)}, jpatchercontroller_replacesnapshot_imp,
                     psym_replacesnapshot);
}

t_plixerr jpatchercontroller_addsnapshot(t_jpatchercontroller *c, object *obj, t_dictionary *container,
                                         long position)
{
    if (!container)
        return -1;
    return run_named(c, obj, {obj_atom(container), long_atom(position)}, jpatchercontroller_addsnapshot_imp,
                     psym_addsnapshot);
}

t_plixerr jpatchercontroller_deletesnapshot(t_jpatchercontroller *c, object *obj, symbol *id, long position)
{
    if (!id)
        return -1;
    return run_named(c, obj, {sym_atom(id), long_atom(position)}, jpatchercontroller_deletesnapshot_imp,
                     psym_deletesnapshot);
}

t_plixerr jpatchercontroller_movesnapshot(t_jpatchercontroller *c, object *obj, symbol *id, long position)
{
    if (!id)
        return -1;
    return run_named(c, obj, {sym_atom(id), long_atom(position)}, jpatchercontroller_movesnapshot_imp,
                     psym_movesnapshot);
}

t_plixerr jpatchercontroller_namesnapshot(t_jpatchercontroller *c, object *obj, symbol *id, symbol *oldname,
                                          symbol *newname)
{
    if (!id || !oldname || !newname)
        return -1;
    return run_named(c, obj, {sym_atom(id), sym_atom(oldname), sym_atom(newname)},
                     jpatchercontroller_namesnapshot_imp, psym_namesnapshot);
}

t_plixerr jpatchercontroller_autosavesnapshot(t_jpatchercontroller *c, object *obj, long onoff)
{
    return run_named(c, obj, {long_atom(onoff)}, jpatchercontroller_autosavesnapshot_imp, psym_autosavesnapshot);
}

t_invocation *jpatchercontroller_replacesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                           t_dictionary *container)
{
    if (!id || !container)
        return nullptr;
    return new_invocation(c, obj, psym_replacesnapshot, {sym_atom(id), obj_atom(container)});
}

t_invocation *jpatchercontroller_addsnapshotinvocation(t_jpatchercontroller *c, object *obj, t_dictionary *container,
                                                       long position)
{
    if (!container)
        return nullptr;
    return new_invocation(c, obj, psym_addsnapshot, {obj_atom(container), long_atom(position)});
}

t_invocation *jpatchercontroller_deletesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                          long position)
{
    if (!id)
        return nullptr;
    return new_invocation(c, obj, psym_deletesnapshot, {sym_atom(id), long_atom(position)});
}

t_invocation *jpatchercontroller_movesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                        long position)
{
    if (!id)
        return nullptr;
    return new_invocation(c, obj, psym_movesnapshot, {sym_atom(id), long_atom(position)});
}

t_invocation *jpatchercontroller_namesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                        symbol *oldname, symbol *newname)
{
    if (!id || !oldname || !newname)
        return nullptr;
    return new_invocation(c, obj, psym_namesnapshot, {sym_atom(id), sym_atom(oldname), sym_atom(newname)});
}

/* ---- Parameter banks ---- */

t_plixerr jpatchercontroller_setparameterbanks_state_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 1 || !argv)
        return -1;
    object *hub = g_jpatcher_seams.parameter_gethub(c->c_patcher, 0);
    if (!hub)
        return -1;
    if (replaying(c)) {
        object_attr_setvalueof(hub, psym_parameterbanks_state, 1, argv);
        return 0;
    }
    long dc = 0;
    atom *dv = nullptr;
    if (edits_clonevalue(1, argv, &dc, &dv) != 0)
        return -1;
    long bc = 0;
    atom *bv = nullptr;   // the getter makes the state anew: the undo step takes it over
    object_attr_getvalueof(hub, psym_parameterbanks_state, &bc, &bv);
    jpatchercontroller_begintransaction_localized(c, psym_parameterbanks_state);
    edits_record(c, c->c_opencommand ? c->c_opencommand->c_undo : nullptr, psym_setparameterbanks_state, bc, bv,
                 nullptr, nullptr);
    if (bv)
        sysmem_freeptr(bv);
    object_attr_setvalueof(hub, psym_parameterbanks_state, 1, argv);
    edits_record(c, c->c_opencommand ? c->c_opencommand->c_do : nullptr, psym_setparameterbanks_state, dc, dv,
                 nullptr, nullptr);
    if (dv)
        sysmem_freeptr(dv);
    jpatchercontroller_endtransaction(c);
    return 0;
}

t_plixerr jpatchercontroller_setparameterbanks_state(t_jpatchercontroller *c, t_dictionary *state)
{
    if (!state)
        return -1;
    atom a = obj_atom(state);
    return jpatchercontroller_setparameterbanks_state_imp(c, psym_setparameterbanks_state, 1, &a);
}

PLIX_EXTERN_C_END
