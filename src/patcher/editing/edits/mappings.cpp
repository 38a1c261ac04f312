/*
** Parameter mapping edits of the editing controller: the whole mapping state, one mapping's update, a
** mapping's creation and deletion as undo steps of category "parameter_map". The mappings themselves belong
** to the parameter subsystem, reached through g_parameter_map_seams. Invariants: every recorded dictionary is
** a clone taken before the change; a change the subsystem refuses leaves no step; during undo and redo only
** the change is made.
*/
#include "patcher/editing/edits/attributes_private.h"
#include "patcher/patcher_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"

#include <cassert>
#include <initializer_list>

namespace {

using patcher_private::as_dictionary;
using patcher_private::replaying;

/* Records sel with the dictionaries (taken over, freed when they cannot be recorded) on list. */
void mappings_record(t_jpatchercontroller *c, t_linklist *list, symbol *sel, t_dictionary *a, t_dictionary *b = nullptr)
{
    atom av[2];
    long n = 0;
    if (a)
        atom_setobj(av + n++, a);
    if (b)
        atom_setobj(av + n++, b);
    edits_record(c, list, sel, n, av, nullptr, nullptr);
}

/* Runs change inside the transaction named name, of category "parameter_map". On success records through rec
   and ends the transaction; a refused change drops the level and frees what rec would have taken. */
template <typename Change, typename Rec, typename Drop>
t_plixerr mappings_in_transaction(t_jpatchercontroller *c, symbol *name, Change change, Rec rec, Drop drop)
{
    const long depth = c->c_depth;
    jpatchercontroller_begintransaction_localized(c, name);
    if (!c->c_opencommand) {
        drop();
        return -1;
    }
    undoable_command_set_category(c->c_opencommand, psym_parameter_map);
    t_plixerr r = change();
    if (r != 0) {
        drop();
        jpatchercontroller_canceltransaction(c, 0);
    } else {
        rec();
        jpatchercontroller_endtransaction(c);
    }
    assert(c->c_depth == depth);
    (void)depth;
    return r;
}

/* Deletion (create false) or creation of one mapping. With perform 0 the caller has changed the mappings
   already and only the step is recorded. */
t_plixerr delete_or_create(t_jpatchercontroller *c, t_dictionary *mapping, long perform, bool create)
{
    if (!c || !mapping)
        return -1;
    auto apply = [&]() -> t_plixerr {
        if (!perform)
            return 0;
        return create ? g_parameter_map_seams.map_docreate(c->c_patcher, mapping)
                      : g_parameter_map_seams.map_dodelete(c->c_patcher, mapping);
    };
    if (replaying(c))
        return apply();
    t_dictionary *forundo = dictionary_clone(mapping);
    t_dictionary *fordo = dictionary_clone(mapping);
    symbol *self = create ? psym_mapping_create : psym_mapping_delete;
    symbol *opposite = create ? psym_mapping_delete : psym_mapping_create;
    return mappings_in_transaction(
        c, self, apply,
        [&] {
            mappings_record(c, c->c_opencommand->c_undo, opposite, forundo);
            mappings_record(c, c->c_opencommand->c_do, self, fordo);
        },
        [&] {
            if (forundo)
                object_free(forundo);
            if (fordo)
                object_free(fordo);
        });
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatchercontroller_mapping_state(t_jpatchercontroller *c, t_dictionary *state)
{
    if (!c || !state)
        return -1;
    if (replaying(c))
        return g_parameter_map_seams.map_fromdictionary(c->c_patcher, state, 1);
    t_dictionary *before = dictionary_new();
    t_dictionary *after = dictionary_clone(state);
    return mappings_in_transaction(
        c, psym_mapping_state,
        [&]() -> t_plixerr {
            if (!before || !after)
                return -1;
            t_plixerr r = g_parameter_map_seams.map_appendtodictionary(c->c_patcher, before);
            return r != 0 ? r : g_parameter_map_seams.map_fromdictionary(c->c_patcher, state, 1);
        },
        [&] {
            mappings_record(c, c->c_opencommand->c_undo, psym_mapping_state, before);
            mappings_record(c, c->c_opencommand->c_do, psym_mapping_state, after);
        },
        [&] {
            if (before)
                object_free(before);
            if (after)
                object_free(after);
        });
}

t_plixerr jpatchercontroller_mapping_state_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return argc < 1 ? -1 : jpatchercontroller_mapping_state(c, as_dictionary(argv));
}

t_plixerr jpatchercontroller_mapping_update(t_jpatchercontroller *c, t_dictionary *first, t_dictionary *second)
{
    if (!c || !first || !second)
        return -1;
    if (replaying(c))
        return g_parameter_map_seams.map_doupdate(c->c_patcher, first, second);
    t_dictionary *u1 = dictionary_clone(second), *u2 = dictionary_clone(first);
    t_dictionary *d1 = dictionary_clone(first), *d2 = dictionary_clone(second);
    return mappings_in_transaction(
        c, psym_mapping_update,
        [&]() -> t_plixerr {
            if (!u1 || !u2 || !d1 || !d2)
                return -1;
            return g_parameter_map_seams.map_doupdate(c->c_patcher, first, second);
        },
        [&] {
            mappings_record(c, c->c_opencommand->c_undo, psym_mapping_update, u1, u2);
            mappings_record(c, c->c_opencommand->c_do, psym_mapping_update, d1, d2);
        },
        [&] {
            for (t_dictionary *d : {u1, u2, d1, d2})
                if (d)
                    object_free(d);
        });
}

t_plixerr jpatchercontroller_mapping_update_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return argc < 2 ? -1 : jpatchercontroller_mapping_update(c, as_dictionary(argv), as_dictionary(argv + 1));
}

t_plixerr jpatchercontroller_mapping_delete(t_jpatchercontroller *c, t_dictionary *mapping, long perform)
{
    return delete_or_create(c, mapping, perform, false);
}

t_plixerr jpatchercontroller_mapping_delete_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return argc < 1 ? -1 : delete_or_create(c, as_dictionary(argv), 1, false);
}

t_plixerr jpatchercontroller_mapping_create(t_jpatchercontroller *c, t_dictionary *mapping, long perform)
{
    return delete_or_create(c, mapping, perform, true);
}

t_plixerr jpatchercontroller_mapping_create_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return argc < 1 ? -1 : delete_or_create(c, as_dictionary(argv), 1, true);
}

PLIX_EXTERN_C_END
