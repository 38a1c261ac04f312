/*
** Duplicating boxes through the editing controller: the fragment of the boxes (they, the cords between them
** and the box groups wholly among them) is pasted back into the same patcher at the patcher's paste offset,
** as one undoable step; copying and pasting use the same fragment. Invariants: the patcher's offset is
** (0, 0) and the controller's offset-disabled flag is as it was before, once a duplicate returns.
*/
#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/system/jinput.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cassert>

PLIX_EXTERN_C_BEGIN

t_plixerr jpatchercontroller_copytodictionary(t_jpatchercontroller *c, long argc, atom *argv,
                                              struct _dictionary **out)
{
    if (out)
        *out = nullptr;
    if (!c || argc <= 0 || !argv || !out)
        return -1;
    t_jpatcher *p = c->c_patcher;
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    jpatcher_appendboxestodictionary(p, d, argc, argv);
    // Only the cords whose two ends are copied: a cord to a box left behind has nothing to join in the copy.
    long n = 0;
    atom *lines = nullptr;
    if (jpatcher_getfullyconnectedlines(p, argc, argv, &n, &lines) == 0 && n > 0)
        jpatcher_appendlinestodictionary(p, d, n, lines);
    if (lines)
        sysmem_freeptr(lines);
    jboxgroup_groupstodictionary(p, d, argc, argv);
    *out = d;
    return 0;
}

t_plixerr jpatchercontroller_pastefromdictionary(t_jpatchercontroller *c, struct _dictionary *d, long flags)
{
    if (!c || !d)
        return -1;
    t_jpatcher *p = c->c_patcher;
    jpatchercontroller_begintransaction_localized(c, psym_pastefromdictionary);
    if (!c->c_offsetdisabled)
        jpatcher_setoffset(p, c->c_pasteoffset.x, c->c_pasteoffset.y);
    if (flags & NEWOBJ_AUTOCONNECT)
        jpatchercontroller_saveselections(c);
    // The group form ({"group": {"name", "patcher"}}) pastes its patcher as one new group.
    t_dictionary *group = nullptr;
    if (dictionary_getdictionary(d, csym_group, (object **)&group) != 0)
        group = nullptr;
    jpatcher_beginlognewobjects(p);
    jboxgroup_beginlognewgroups();
    const t_plixerr result = jpatcher_pastefromdictionary(p, group ? group : d);
    jpatchercontroller_processnewobjects(c, c->c_view, flags);
    jpatchercontroller_processnewgroups(c);
    jboxgroup_endlognewgroups();
    if (group) {
        // In a view the new boxes are selected: a fragment holding one group takes the other new boxes into
        // it. Without that selection (no view, or not asked to select) the new boxes make one group.
        if (c->c_view && (flags & NEWOBJ_SELECT)) {
            patcherview_newgroup_fromnewobjects(c->c_view);
        } else {
            long n = 0;
            atom *made = nullptr;
            if (jpatcher_getnewobjects(p, &n, &made) == 0 && n >= 2)
                jpatchercontroller_jboxgroup_create(c, n, made);
            if (made)
                sysmem_freeptr(made);
        }
    }
    jpatcher_endlognewobjects(p);
    jpatchercontroller_endtransaction(c);
    if (!c->c_offsetdisabled)
        jpatcher_setoffset(p, 0, 0);
    return result;
}

t_plixerr jpatchercontroller_duplicateboxes_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc <= 0 || !argv)
        return -1;
    t_jpatcher *p = c->c_patcher;
    t_dictionary *d = nullptr;
    t_plixerr result = jpatchercontroller_copytodictionary(c, argc, argv, &d);
    if (result != 0 || !d)
        return result != 0 ? result : -1;
    jpatchercontroller_begintransaction_command(c, psym_dup);
    const long wasdisabled = c->c_offsetdisabled;
    // A caller that set the offset itself (a repeated duplicate) has disabled ours.
    if (!wasdisabled)
        jpatcher_setoffset(p, 15, 15);
    c->c_offsetdisabled = 1;
    jpatcher_appendappversiontodictionary(p, d);
    long flags = NEWOBJ_FRONT | NEWOBJ_SCROLL | NEWOBJ_SELECT;
    // Shift-duplicating one box joins the copy to it, as patching mechanics do.
    if (argc == 1 && (jkeyboard_getcurrentmodifiers() & PLIX_MOD_SHIFT) &&
        g_plix_patching_mechanics_enabled)
        flags |= NEWOBJ_AUTOCONNECT;
    result = jpatchercontroller_pastefromdictionary(c, d, flags);
    jpatcher_setoffset(p, 0, 0);
    c->c_offsetdisabled = wasdisabled;
    jpatchercontroller_endtransaction(c);
    object_free(d);
    return result;
}

t_plixerr jpatchercontroller_duplicateboxes(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_duplicateboxes_imp(c, csym_duplicate, argc, argv);
}

PLIX_EXTERN_C_END
