/*
** Dependency edits of the editing controller: adding, removing and clearing the patcher's explicit dependency
** list as undo steps. A step records the list's own position of what it changes, so undo puts an item back
** where it was. Invariants: a step is stacked only for a change the list accepts (a duplicate, a bad index or
** clearing an empty list records and changes nothing); during undo and redo only the change is made; each edit
** closes the transaction level it opened.
*/
#include "patcher/editing/edits/attributes_private.h"

#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_private.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <vector>

namespace {

using patcher_private::replaying;

symbol *sym_setdependency()
{
    static symbol *s = gensym("setdependency");
    return s;
}
symbol *sym_removedependency()
{
    static symbol *s = gensym("removedependency");
    return s;
}
symbol *sym_restoredependencies()
{
    static symbol *s = gensym("restoredependencies");
    return s;
}

atom dep_long_atom(t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}

atom dep_sym_atom(symbol *s)
{
    atom a;
    atom_setsym(&a, s);
    return a;
}

/* The explicit list as (name, type) atom pairs, in order. */
std::vector<atom> dep_list_atoms(t_jpatcher *p)
{
    std::vector<atom> v;
    for (long i = 0; i < jpatcher_getnumdependencies(p); i++) {
        symbol *name = nullptr;
        t_fourcc type = 0;
        if (jpatcher_getdependencyat(p, i, &name, &type) == 0) {
            v.push_back(dep_sym_atom(name));
            v.push_back(dep_long_atom((t_atom_long)type));
        }
    }
    return v;
}

/* One dependency step under its name: the transaction holding do and undo, ended before the change is made. */
t_plixerr dep_record_step(t_jpatchercontroller *c, const char *name, symbol *dosel, std::vector<atom> doargs,
                          symbol *undosel, std::vector<atom> undoargs)
{
    const long depth = c->c_depth;
    if (jpatchercontroller_begintransaction_localized(c, gensym(name)) != 0 || !c->c_opencommand)
        return -1;
    t_plixerr r = edits_record(c, c->c_opencommand->c_do, dosel, (long)doargs.size(), doargs.data(), nullptr, nullptr);
    if (r == 0)
        r = edits_record(c, c->c_opencommand->c_undo, undosel, (long)undoargs.size(), undoargs.data(), nullptr,
                         nullptr);
    if (r != 0) {
        jpatchercontroller_canceltransaction(c, 0);
        return r;
    }
    r = jpatchercontroller_endtransaction(c);
    assert(c->c_depth == depth);
    (void)depth;
    return r;
}

t_jpatcher *dep_patcher_of(t_jpatchercontroller *c)
{
    return c ? c->c_patcher : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatchercontroller_adddependency(t_jpatchercontroller *c, symbol *name, t_fourcc type)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p || !name || !*name->s_name)
        return -1;
    for (long i = 0; i < jpatcher_getnumdependencies(p); i++) {
        symbol *had = nullptr;
        t_fourcc hadtype = 0;
        if (jpatcher_getdependencyat(p, i, &had, &hadtype) == 0 && had == name && hadtype == type)
            return -1; // already listed: no step
    }
    const long index = jpatcher_getnumdependencies(p);
    atom a[3] = {dep_long_atom(index), dep_sym_atom(name), dep_long_atom((t_atom_long)type)};
    return jpatchercontroller_setdependency_imp(c, sym_setdependency(), 3, a);
}

t_plixerr jpatchercontroller_removedependencyat(t_jpatchercontroller *c, long index)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p)
        return -1;
    symbol *name = nullptr;
    t_fourcc type = 0;
    if (jpatcher_getdependencyat(p, index, &name, &type) != 0) {
        object_error((object *)p, "dependency remove: no dependency at %ld", index);
        return -1;
    }
    atom a = dep_long_atom(index);
    return jpatchercontroller_removedependency_imp(c, sym_removedependency(), 1, &a);
}

t_plixerr jpatchercontroller_cleardependencies(t_jpatchercontroller *c)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p || jpatcher_getnumdependencies(p) == 0)
        return -1;
    return jpatchercontroller_restoredependencies_imp(c, sym_restoredependencies(), 0, nullptr);
}

/* "adddependency" name type: appends the item (the form the list's own additions take). */
t_plixerr jpatchercontroller_adddependency_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p || argc < 2 || !argv || atom_gettype(argv) != A_SYM)
        return -1;
    atom a[3] = {dep_long_atom(jpatcher_getnumdependencies(p)), argv[0], argv[1]};
    return jpatchercontroller_setdependency_imp(c, sym_setdependency(), 3, a);
}

/* "setdependency" index name type: inserts the item at index; undone by removing it there. */
t_plixerr jpatchercontroller_setdependency_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p || argc < 3 || !argv || atom_gettype(argv) != A_LONG || atom_gettype(argv + 1) != A_SYM ||
        atom_gettype(argv + 2) != A_LONG)
        return -1;
    const long index = (long)atom_getlong(argv);
    symbol *name = atom_getsym(argv + 1);
    const auto type = (t_fourcc)atom_getlong(argv + 2);
    if (index < 0 || index > jpatcher_getnumdependencies(p))
        return -1;
    if (!replaying(c)) {
        for (long i = 0; i < jpatcher_getnumdependencies(p); i++) {
            symbol *had = nullptr;
            t_fourcc hadtype = 0;
            if (jpatcher_getdependencyat(p, i, &had, &hadtype) == 0 && had == name && hadtype == type)
                return -1;
        }
        std::vector<atom> doargs = {dep_long_atom(index), dep_sym_atom(name), dep_long_atom((t_atom_long)type)};
        std::vector<atom> undoargs = {dep_long_atom(index)};
        if (dep_record_step(c, "Add Dependency", sym_setdependency(), doargs, sym_removedependency(), undoargs) != 0)
            return -1;
    }
    return jpatcher_insertdependency(p, index, name, type);
}

/* "removedependency" index: deletes the item at index; undone by inserting it there again. */
t_plixerr jpatchercontroller_removedependency_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p || argc < 1 || !argv || atom_gettype(argv) != A_LONG)
        return -1;
    const long index = (long)atom_getlong(argv);
    symbol *name = nullptr;
    t_fourcc type = 0;
    if (jpatcher_getdependencyat(p, index, &name, &type) != 0)
        return -1;
    if (!replaying(c)) {
        std::vector<atom> doargs = {dep_long_atom(index)};
        std::vector<atom> undoargs = {dep_long_atom(index), dep_sym_atom(name), dep_long_atom((t_atom_long)type)};
        if (dep_record_step(c, "Remove Dependency", sym_removedependency(), doargs, sym_setdependency(), undoargs) != 0)
            return -1;
    }
    return jpatcher_deletedependencyat(p, index);
}

/* "restoredependencies" name type ...: the list becomes exactly those items (none: it is cleared); undone by
   restoring the items it had. */
t_plixerr jpatchercontroller_restoredependencies_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    t_jpatcher *p = dep_patcher_of(c);
    if (!p || argc < 0 || (argc > 0 && !argv) || argc % 2 != 0)
        return -1;
    for (long i = 0; i < argc; i += 2)
        if (atom_gettype(argv + i) != A_SYM || atom_gettype(argv + i + 1) != A_LONG)
            return -1;
    if (!replaying(c)) {
        std::vector<atom> doargs(argv, argv + argc);
        if (dep_record_step(c, argc ? "Restore Dependencies" : "Clear Dependencies", sym_restoredependencies(), doargs,
                            sym_restoredependencies(), dep_list_atoms(p)) != 0)
            return -1;
    }
    jpatcher_deletealldependencies(p);
    t_plixerr r = 0;
    for (long i = 0; i < argc; i += 2)
        if (jpatcher_insertdependency(p, jpatcher_getnumdependencies(p), atom_getsym(argv + i),
                                      (t_fourcc)atom_getlong(argv + i + 1)) != 0)
            r = -1;
    return r;
}

PLIX_EXTERN_C_END
