/*
** Box group edits of the editing controller: making, dissolving, extending and shrinking groups as undo
** steps. Each pairs a do invocation repeating the message with the opposite operation on the boxes' monikers
** (create against delete, append against remove). Invariant: a refused group operation leaves no undo step
** (its transaction level is dropped, not ended). Main thread only.
*/
#include "patcher/editing/edits/attributes_private.h"
#include "patcher/groups/jboxgroup.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <vector>

namespace {

using patcher_private::replaying;

/* The boxes the atoms name in c's patcher, each once, as object atoms. */
std::vector<atom> resolve(t_jpatchercontroller *c, long argc, atom *argv)
{
    std::vector<atom> v;
    for (long i = 0; argv && i < argc; i++) {
        object *o = edits_resolvetarget(c, argv + i);
        if (!o || edits_iscord(o))
            continue;
        bool seen = false;
        for (atom &a : v)
            seen = seen || atom_getobj(&a) == o;
        if (seen)
            continue;
        atom a;
        atom_setobj(&a, o);
        v.push_back(a);
    }
    return v;
}

/* A new list of monikers of the boxes, owned by whoever records them. */
std::vector<atom> monikers_of(t_jpatchercontroller *c, long argc, atom *boxes)
{
    std::vector<atom> v;
    for (long i = 0; i < argc; i++)
        if (auto *m = jpatcher_monikerforobject(c->c_patcher, static_cast<object *>(atom_getobj(boxes + i)))) {
            atom a;
            atom_setobj(&a, m);
            v.push_back(a);
        }
    return v;
}

void record(t_jpatchercontroller *c, symbol *dosel, std::vector<atom> &doboxes, symbol *undosel,
            std::vector<atom> &undoboxes)
{
    std::vector<atom> d = monikers_of(c, static_cast<long>(doboxes.size()), doboxes.data());
    std::vector<atom> u = monikers_of(c, static_cast<long>(undoboxes.size()), undoboxes.data());
    edits_record(c, c->c_opencommand->c_do, dosel, static_cast<long>(d.size()), d.data(), nullptr, nullptr);
    edits_record(c, c->c_opencommand->c_undo, undosel, static_cast<long>(u.size()), u.data(), nullptr, nullptr);
}

/* How many groups of c's patcher hold at least one of the boxes. */
long touched_groups(t_jpatchercontroller *c, std::vector<atom> &boxes)
{
    if (boxes.empty())
        return 0;
    t_linklist *l = jboxgroup_groupsforboxes(c->c_patcher, static_cast<long>(boxes.size()), boxes.data());
    const long n = l ? static_cast<long>(linklist_getsize(l)) : 0;
    if (l)
        object_free(l);
    return n;
}

object *first_view(t_jpatchercontroller *c)
{
    return jpatcher_getnthview(c->c_patcher, 0);
}

/* Runs op inside the named transaction (outside undo and redo); on success records through rec and ends the
   transaction, else drops its level. */
template <typename Op, typename Rec> t_plixerr in_transaction(t_jpatchercontroller *c, symbol *name, Op op, Rec rec)
{
    const bool outside = !replaying(c);
    if (outside)
        jpatchercontroller_begintransaction_localized(c, name);
    t_plixerr result = op();
    if (!outside)
        return result;
    if (result != 0 || !c->c_opencommand) {
        jpatchercontroller_canceltransaction(c, 0);
        return result;
    }
    rec();
    return jpatchercontroller_endtransaction(c);
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatchercontroller_jboxgroup_create_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c)
        return -1;
    std::vector<atom> boxes = resolve(c, argc, argv);
    if (boxes.size() < 2)
        return -1;
    return in_transaction(
        c, psym_boxgroup_create,
        [&] {
            return jboxgroup_newforpatcherview(first_view(c), c->c_patcher, static_cast<long>(boxes.size()),
                                               boxes.data());
        },
        [&] { record(c, psym_boxgroup_create, boxes, psym_boxgroup_delete, boxes); });
}

t_plixerr jpatchercontroller_jboxgroup_delete_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c)
        return -1;
    std::vector<atom> boxes = resolve(c, argc, argv);
    // Boxes in no group: nothing to dissolve, and an undo step would make a group that never was.
    if (touched_groups(c, boxes) == 0)
        return -1;
    return in_transaction(
        c, psym_boxgroup_delete,
        [&] {
            return jboxgroup_removefromgroup_withboxes(c->c_patcher, first_view(c), static_cast<long>(boxes.size()),
                                                       boxes.data(), nullptr, nullptr);
        },
        [&] { record(c, psym_boxgroup_delete, boxes, psym_boxgroup_create, boxes); });
}

t_plixerr jpatchercontroller_jboxgroup_append_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c)
        return -1;
    std::vector<atom> boxes = resolve(c, argc, argv);
    if (boxes.size() < 2)
        return -1;
    std::vector<atom> added;
    return in_transaction(
        c, psym_boxgroup_append,
        [&] {
            long n = 0;
            atom *av = nullptr;
            t_plixerr e = jboxgroup_appendtogroup_withboxes(c->c_patcher, first_view(c),
                                                            static_cast<long>(boxes.size()), boxes.data(), &n, &av);
            if (av)
                added.assign(av, av + n), sysmem_freeptr(av);
            return e == 0 && !added.empty() ? e : -1;
        },
        [&] { record(c, psym_boxgroup_append, boxes, psym_boxgroup_remove, added); });
}

t_plixerr jpatchercontroller_jboxgroup_remove_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c)
        return -1;
    std::vector<atom> boxes = resolve(c, argc, argv);
    // The step undoes itself on the one group it names: boxes of no group, or of several, are refused before
    // anything changes (a removal made and then refused would leave a change without its undo step).
    if (touched_groups(c, boxes) != 1)
        return -1;
    std::vector<atom> members;
    bool dissolved = false;
    return in_transaction(
        c, psym_boxgroup_remove,
        [&] {
            dissolved = jboxgroup_removalwoulddeletegroup(c->c_patcher, static_cast<long>(boxes.size()),
                                                           boxes.data(), nullptr) != 0;
            long n = 0;
            atom *av = nullptr;
            t_plixerr e = jboxgroup_removefromgroup_withboxes(c->c_patcher, first_view(c),
                                                              static_cast<long>(boxes.size()), boxes.data(), &n, &av);
            if (av)
                members.assign(av, av + n), sysmem_freeptr(av);
            return e == 0 && !members.empty() ? e : -1;
        },
        // A group the removal dissolved has nothing left to append to: its undo makes it again.
        [&] {
            record(c, psym_boxgroup_remove, boxes, dissolved ? psym_boxgroup_create : psym_boxgroup_append, members);
        });
}

t_plixerr jpatchercontroller_jboxgroup_create(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_jboxgroup_create_imp(c, psym_boxgroup_create, argc, argv);
}

t_plixerr jpatchercontroller_jboxgroup_delete(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_jboxgroup_delete_imp(c, psym_boxgroup_delete, argc, argv);
}

t_plixerr jpatchercontroller_jboxgroup_append(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_jboxgroup_append_imp(c, psym_boxgroup_append, argc, argv);
}

t_plixerr jpatchercontroller_jboxgroup_remove(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_jboxgroup_remove_imp(c, psym_boxgroup_remove, argc, argv);
}

t_invocation *jpatchercontroller_jboxgroup_newinvocation(t_jpatchercontroller *c, symbol *selector, long argc,
                                                         atom *argv)
{
    if (!c || !selector)
        return nullptr;
    std::vector<atom> boxes = resolve(c, argc, argv);
    std::vector<atom> m = monikers_of(c, static_cast<long>(boxes.size()), boxes.data());
    return invocation_new(reinterpret_cast<object *>(c), selector, static_cast<long>(m.size()), m.data());
}

t_plixerr jpatchercontroller_jboxgroup_newcreateinvocations(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c || !c->c_opencommand)
        return -1;
    std::vector<atom> boxes = resolve(c, argc, argv);
    record(c, psym_boxgroup_create, boxes, psym_boxgroup_delete, boxes);
    return 0;
}

t_plixerr jpatchercontroller_processnewgroups(t_jpatchercontroller *c)
{
    const long n = jboxgroup_loggedgroupscount();
    if (!c || n == 0 || replaying(c))   // a replayed paste brings its groups back through its own step
        return 0;
    jpatchercontroller_begintransaction_localized(c, psym_boxgroup_create_wrapper);
    for (long i = 0; i < n; i++) {
        long count = 0;
        atom *boxes = nullptr;
        if (jboxgroup_boxes_forloggedgroup(i, &count, &boxes) == 0)
            jpatchercontroller_jboxgroup_newcreateinvocations(c, count, boxes);
        if (boxes)
            sysmem_freeptr(boxes);
    }
    return jpatchercontroller_endtransaction(c);
}

PLIX_EXTERN_C_END
