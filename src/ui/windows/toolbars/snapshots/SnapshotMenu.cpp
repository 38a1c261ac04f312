/*
** The snapshot menus' filling and choices (see SnapshotMenu.h).
*/
#include "ui/windows/toolbars/snapshots/SnapshotMenu.h"

#include "data/translate/translate.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/controls/BasicMenu.h"

#include <cassert>

namespace snapshot_menu {

namespace {

/* A raw answer of the snapshot object: the method's result, or null when it has no such method. */
void *ask(object *o, const char *message, long argument = 0, bool withArgument = false)
{
    // A missing method and a zero answer look alike to callers: an object without
    // "getnumsnapshots" counts as having 0 snapshots, and fill then shows only the last item.
    symbol *s = gensym(message);
    if (!zgetfn(o, s))
        return nullptr;
    return withArgument ? object_method(o, s, (t_atom_long)argument) : object_method(o, s);
}

} // namespace

void fill(BasicMenu *menu, object *snapshots)
{
    assert(systhread_ismainthread());
    // 1.
    if (!snapshots)
        return;
    // Comes before the count and the names are read, so the menu reflects the update, and runs
    // even when there is no menu to fill.
    ask(snapshots, "updatefilesnapshots");
    if (!menu)
        return;
    // 2.
    const long n = (long)(t_ptr_int)ask(snapshots, "getnumsnapshots");
    const long current = (long)(t_ptr_int)ask(snapshots, "getcurrentsnapshot");
    // 3.
    menu->clearMenu();
    // The item's value is the snapshot's index, which choose takes back as it is: 3 snapshots give
    // the values 0, 1 and 2. The cap keeps these values inside the range choose accepts.
    for (long i = 0; i < n && i < maxItems; ++i) {
        auto *name = (symbol *)ask(snapshots, "getsnapshotname", i, true);
        menu->addMenuItem(name ? name->s_name : "", (double)i);
    }
    // 4.
    menu->setSelectedItemByValue((double)current);
    menu->addMenuItem(str_tr("New..."), (double)newValue);
}

void choose(object *snapshots, long value)
{
    assert(systhread_ismainthread());
    if (!snapshots)
        return;
    atom av[2];
    if (value == newValue) {
        // 1.
        const long current = (long)(t_ptr_int)ask(snapshots, "getcurrentsnapshot");
        auto *name = (symbol *)ask(snapshots, "proposename", current, true);
        // The count is one past the last index used by fill: with 3 snapshots the message carries
        // 3 and the proposed name.
        atom_setlong(av, (t_atom_long)(t_ptr_int)ask(snapshots, "getnumsnapshots"));
        atom_setsym(av + 1, name ? name : gensym(""));
        // The begin and end calls enclose just the adding and must stay paired, so no return may
        // come between them.
        eventcontext_begin(EVENTCONTEXT_KIND_UI, addVariant, 0, snapshots);
        object_method_typed(snapshots, gensym("addsnapshot"), 2, av, nullptr);
        eventcontext_end();
        return;
    }
    // 2.
    if (value >= 0 && value < maxItems) {
        atom_setlong(av, value);
        object_method_typed(snapshots, gensym("restore"), 1, av, nullptr);
    }
}

} // namespace snapshot_menu
