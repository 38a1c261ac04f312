/*
** Patch cord edits of the editing controller: making cords from their dictionaries, removing them, completing
** a drawn cord, connecting two boxes, and lining up, routing and reshaping cords. Making records undo
** "removelines" (monikers) and do "newlines" (the dictionaries read after making, so redo makes exactly what
** exists); removing records the reverse. A recorded dictionary may be followed by the cord's place in the cord
** list, so a cord made again takes back its place (and the file its order). Shapes are recorded as the cord
** attribute "midpoints".
*/
#include "patcher/editing/edits/attributes_private.h"
#include "patcher/cords/jpatchline_place.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

using patcher_private::replaying;

t_jpatchline *resolve_cord(t_jpatchercontroller *c, atom *a)
{
    object *o = edits_resolvetarget(c, a);
    return edits_iscord(o) ? reinterpret_cast<t_jpatchline *>(o) : nullptr;
}

/* Outlet displays follow the connections of their outlet. */
void notify_outlet(t_jbox *box, t_atom_long outletnum)
{
    if (!box)
        return;
    if (struct outlet *o = jbox_getoutlet(box, (long)outletnum))
        outlet_notify(o);
}

atom cord_atom(t_jpatchline *l)
{
    atom a;
    atom_setobj(&a, l);
    return a;
}

/* Undo "removelines" of the cords on the open command. */
void record_removelines(t_jpatchercontroller *c, t_linklist *list, long argc, atom *argv)
{
    t_invocation *inv = jpatchercontroller_create_removelines_invocation(c, argc, argv);
    if (inv)
        undoable_command_add_invocation(c->c_opencommand, list, 1, inv, nullptr, nullptr);
}

/* A newly made cord's pair: undo removes it by moniker, do makes it again from its dictionary. */
void record_made(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c->c_opencommand || argc <= 0)
        return;
    record_removelines(c, c->c_opencommand->c_undo, argc, argv);
    jpatchercontroller_savelines(c, c->c_opencommand->c_do, argc, argv);
}

/* "alignlines" and "route": a change of shape recorded through "midpoints". */
t_plixerr reshape(t_jpatchercontroller *c, const char *command, const char *message, long argc, atom *argv)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    const bool outside = !replaying(c);
    if (outside) {
        jpatchercontroller_begintransaction_command(c, gensym(command));
        jpatchercontroller_saveattr(c, 0, argc, argv, csym_midpoints);
    }
    for (long i = 0; i < argc; i++)
        if (t_jpatchline *l = resolve_cord(c, argv + i))
            object_method(l, gensym(message));
    if (outside) {
        jpatchercontroller_saveattr(c, 1, argc, argv, csym_midpoints);
        jpatchercontroller_endtransaction(c);
    }
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

t_plixerr jpatchercontroller_newlines_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_NONE;
    const bool outside = !replaying(c);
    // 1. Open a transaction named for one cord or several.
    if (outside) {
        const auto dicts = std::count_if(argv, argv + argc, [](const atom &a) { return atom_gettype(&a) != A_LONG; });
        jpatchercontroller_begintransaction_localized(c, dicts < 2 ? psym_insertline : psym_insertlines);
    }
    // 2. Make each cord from its dictionary.
    std::vector<atom> made;
    long result = 0;
    for (long i = 0; i < argc; i++) {
        // A recorded cord may carry its place in the cord list after its dictionary.
        if (atom_gettype(argv + i) == A_LONG)
            continue;
        atom rv;
        atom_setobj(&rv, nullptr);
        result = jpatcher_newpatchline(c->c_patcher, csym_newpatchline, 1, argv + i, &rv);
        auto *l = static_cast<t_jpatchline *>(atom_getobj(&rv));
        if (result != 0 || !l)
            continue;
        if (i + 1 < argc && atom_gettype(argv + i + 1) == A_LONG)
            jpatchline_setplace(l, atom_getlong(argv + i + 1));
        made.push_back(cord_atom(l));
        notify_outlet(l->l_box1, l->l_outletnum);
    }
    // 3. Select the cords made.
    for (atom &a : made)
        edits_select(c, static_cast<object *>(atom_getobj(&a)));
    // 4. Record them and close the transaction.
    if (outside) {
        record_made(c, (long)made.size(), made.data());
        jpatchercontroller_endtransaction(c);
    }
    return result;
}

t_plixerr jpatchercontroller_removelines(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_removelines_imp(c, csym_removelines, argc, argv);
}

t_plixerr jpatchercontroller_removelines_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    // Resolved first, each cord once: a cord named twice must be neither freed nor made again twice.
    std::vector<t_jpatchline *> cords;
    std::vector<atom> named;
    for (long i = 0; i < argc; i++) {
        t_jpatchline *l = resolve_cord(c, argv + i);
        if (!l || std::find(cords.begin(), cords.end(), l) != cords.end())
            continue;
        cords.push_back(l);
        named.push_back(cord_atom(l));
    }
    // 1. Open a transaction and record the cords as they are.
    const bool outside = !replaying(c);
    if (outside) {
        jpatchercontroller_begintransaction_localized(c, argc < 2 ? psym_removeline : csym_removelines);
        if (c->c_opencommand && !named.empty()) {
            record_removelines(c, c->c_opencommand->c_do, (long)named.size(), named.data());
            jpatchercontroller_savelines(c, c->c_opencommand->c_undo, (long)named.size(), named.data());
        }
    }
    // 2. Free each cord.
    for (t_jpatchline *l : cords) {
        t_jbox *source = l->l_box1;
        t_atom_long outletnum = l->l_outletnum;
        object_free(l);
        notify_outlet(source, outletnum);
    }
    // 3. Close the transaction.
    if (!outside)
        return PLIX_ERR_NONE;
    t_plixerr err = jpatchercontroller_endtransaction(c);
    assert(err == PLIX_ERR_NONE);   // the transaction of step 1 is still open here
    return err;
}

t_plixerr jpatchercontroller_completeconnection(t_jpatchercontroller *c, t_jpatchline *l, t_jbox *b, long inletnum)
{
    atom msg[3];
    atom_setobj(msg, l);
    atom_setobj(msg + 1, b);
    atom_setlong(msg + 2, inletnum);
    return jpatchercontroller_completeconnection_imp(c, csym_completeconnection, 3, msg);
}

t_plixerr jpatchercontroller_completeconnection_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    // 1. Check the arguments: the cord, the box and the inlet.
    if (!c || argc < 3 || !argv || atom_gettype(argv) != A_OBJ || atom_gettype(argv + 1) != A_OBJ ||
        atom_gettype(argv + 2) != A_LONG || !atom_getobj(argv) || !atom_getobj(argv + 1))
        return PLIX_ERR_GENERIC;
    auto *l = static_cast<t_jpatchline *>(atom_getobj(argv));
    auto *b = static_cast<t_jbox *>(atom_getobj(argv + 1));
    if (!edits_iscord(reinterpret_cast<object *>(l)))
        return PLIX_ERR_GENERIC;
    // 2. Open a transaction.
    const bool outside = !replaying(c);
    if (outside)
        jpatchercontroller_begintransaction_localized(c, csym_connect);
    // 3. Complete the connection.
    t_plixerr err = jpatchline_completeconnection(l, b, (long)atom_getlong(argv + 2));
    // 4. Record the cord made.
    if (err == PLIX_ERR_NONE) {
        if (outside) {
            jpatchercontroller_begintransaction_localized(c, csym_connect);
            atom a = cord_atom(l);
            record_made(c, 1, &a);
            jpatchercontroller_endtransaction(c);
        }
        notify_outlet(l->l_box1, l->l_outletnum);
    }
    // 5. Close the transaction.
    if (outside)
        jpatchercontroller_endtransaction(c);
    return err;
}

t_plixerr jpatchercontroller_connectobjects(t_jpatchercontroller *c, t_jbox *src, long outletnum, t_jbox *dst,
                                            long inletnum, symbol *name)
{
    if (!c || !src || !dst)
        return PLIX_ERR_GENERIC;
    // 1. An existing cord is left as it is.
    if (jpatcher_getpatchline(c->c_patcher, src, outletnum, dst, inletnum))
        return PLIX_ERR_NONE;
    // 2. Connect.
    jpatcher_connectobj(c->c_patcher, src, outletnum, dst, inletnum, nullptr, 0, 0);
    // 3. Find the cord made; nothing to record on a replay.
    t_jpatchline *l = jpatcher_getpatchline(c->c_patcher, src, outletnum, dst, inletnum);
    if (replaying(c) || !l)
        return PLIX_ERR_NONE;
    // 4. The default name is that of making one object: connecting it at once joins the same step.
    jpatchercontroller_begintransaction_localized(c, name ? name : psym_insertobject);
    atom a = cord_atom(l);
    record_made(c, 1, &a);
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_alignlines_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return reshape(c, "lineup", "lineup", argc, argv);
}

t_plixerr jpatchercontroller_route_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return reshape(c, "route", "route", argc, argv);
}

t_plixerr jpatchercontroller_savelinemidpoints(t_jpatchercontroller *c, long flag, long argc, atom *argv)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    jpatchercontroller_begintransaction_localized(c, csym_movelines);
    t_plixerr err = jpatchercontroller_saveattr(c, flag, argc, argv, csym_midpoints);
    jpatchercontroller_endtransaction(c);
    return err;
}

t_plixerr jpatchercontroller_movelines(t_jpatchercontroller *c, long recordbefore, long argc, atom *argv, double dx,
                                       double dy)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    const bool outside = !replaying(c);
    if (recordbefore && outside)
        jpatchercontroller_savelinemidpoints(c, 0, argc, argv);
    for (long i = 0; i < argc; i++)
        if (t_jpatchline *l = resolve_cord(c, argv + i))
            jpatchline_offsetmidpoints(l, dx, dy);
    if (outside)
        return jpatchercontroller_savelinemidpoints(c, 1, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_movesegment(t_jpatchercontroller *c, t_jpatchline *l, long recordbefore, long index,
                                         double x, double y)
{
    if (!c || !l)
        return PLIX_ERR_GENERIC;
    const bool outside = !replaying(c);
    atom self = cord_atom(l);
    if (recordbefore && outside) {
        t_plixerr err = jpatchercontroller_savelinemidpoints(c, 0, 1, &self);
        if (err != PLIX_ERR_NONE)
            return err;
    }
    atom args[3];
    atom_setlong(args, index);
    atom_setfloat(args + 1, x);
    atom_setfloat(args + 2, y);
    atom rv;
    atom_setlong(&rv, 0);
    t_plixerr err = object_method_typed(l, csym_movesegment, 3, args, &rv);
    if (outside) {
        t_plixerr rec = jpatchercontroller_savelinemidpoints(c, 1, 1, &self);
        if (rec != PLIX_ERR_NONE)
            return rec;
    }
    return err;
}

t_plixerr jpatchercontroller_removesegment(t_jpatchercontroller *c, atom *line, long index)
{
    if (!c || !line)
        return PLIX_ERR_GENERIC;
    t_jpatchline *l = resolve_cord(c, line);
    if (!l)
        return PLIX_ERR_GENERIC;
    if (replaying(c)) {
        jpatchline_removesegment(l, index);
        return PLIX_ERR_NONE;
    }
    atom self = cord_atom(l);
    jpatchercontroller_begintransaction_localized(c, csym_removesegment);
    jpatchercontroller_saveattr(c, 0, 1, &self, csym_midpoints);
    jpatchline_removesegment(l, index);
    jpatchercontroller_saveattr(c, 1, 1, &self, csym_midpoints);
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_invocation *jpatchercontroller_create_removelines_invocation(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c || argc <= 0 || !argv)
        return nullptr;
    std::vector<atom> monikers;
    for (long i = 0; i < argc; i++) {
        t_jpatchline *l = resolve_cord(c, argv + i);
        t_dictionary *m = l ? jpatcher_monikerforobject(c->c_patcher, reinterpret_cast<object *>(l)) : nullptr;
        if (!m)
            continue;
        atom a;
        atom_setobj(&a, m);
        monikers.push_back(a);
    }
    if (monikers.empty())
        return nullptr;
    t_invocation *inv = invocation_new(reinterpret_cast<object *>(c), csym_removelines, (long)monikers.size(),
                                       monikers.data());
    if (!inv)
        for (atom &a : monikers)
            object_free(atom_getobj(&a));
    return inv;
}

t_plixerr jpatchercontroller_savelines(t_jpatchercontroller *c, t_linklist *list, long argc, atom *argv)
{
    if (!c || !list)
        return PLIX_ERR_GENERIC;
    if (argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    // Null for no cord that converts, and when memory fails; the conversion itself only fails for memory.
    t_invocation *inv = jpatchercontroller_create_newlines_invocation(c, argc, argv);
    if (!inv)
        return PLIX_ERR_NONE;
    if (!c->c_opencommand) {
        object_free(inv);
        return PLIX_ERR_GENERIC;
    }
    assert(list == c->c_opencommand->c_do || list == c->c_opencommand->c_undo);
    return undoable_command_add_invocation(c->c_opencommand, list, 1, inv, nullptr, nullptr);
}

} // extern "C"
