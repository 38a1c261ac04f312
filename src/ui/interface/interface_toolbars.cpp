/*
** The menu bar, toolbar, control and command-group records of the interface definition file, and the toolbar
** item that binds a toolbar entry to a command, a menu or a control. Every record is in its table by id from
** its construction (a later one of the same id takes the table's place; the earlier one is kept until
** shutdown, since windows may hold it). A menu bar record does not own its menus. Main thread only.
*/
#include "ui/interface/interface.h"
#include "ui/interface/interface_private.h"
#include "ui/services/commands/commands_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/document/seams.h"
#include "ui/services/menus/sysmenu.h"
#include "ui/windows/toolbars/ToolbarSeams.h"

#include <cassert>
#include <cstddef>

namespace {

using plix_interface::state;

// The four kinds of record kept by id share this: toolbars, toolbar groups, controls and command
// groups. The table only holds the newest record of an id, so a lookup made after a redefinition
// finds the new one, while pointers taken earlier still lead to the old one.
template <typename Map, typename T> void register_record(Map &table, symbol *id, T *record)
{
    auto it = table.find(id);
    if (it != table.end()) {
        // Registering the same record again must not put it on the shutdown list, as it is still
        // the table's current entry.
        if (it->second != record)
            plix_interface::keep_until_shutdown(reinterpret_cast<object *>(it->second));
        it->second = record;
    } else {
        table.emplace(id, record);
    }
}

// Gives null when no object could be allocated; each constructor below tests for that before it
// fills a field.
template <typename T> T *alloc_in(plixclass *c)
{
    jmenu_init();
    return static_cast<T *>(object_alloc(c));
}

// The message form of jtoolbaritem_getname: the answer travels through out, and the returned
// pointer is null whether or not a name was found.
void *toolbaritem_getname_method(t_jtoolbaritem *item, symbol **out)
{
    jtoolbaritem_getname(item, out);
    return nullptr;
}

void *toolbaritem_getlabel_method(t_jtoolbaritem *item, symbol **out)
{
    jtoolbaritem_getlabel(item, out);
    return nullptr;
}

using interface_private::record_classnew;

void jtoolbar_free(t_jtoolbar *t)
{
    if (t->t_items)
        object_free(t->t_items);
    // Other functions here test t_items before using it, so a cleared pointer reads as a toolbar
    // without items.
    t->t_items = nullptr;
}

} // namespace

extern "C" {

// Makes the two classes and leaves them in the shared state, from which jtoolbar_new and
// jtoolbaritem_new take them; it has to run before either is called.
void plix_interface_toolbarclasses(void)
{
    auto &st = state();
    // The item class has no free method: an item's command, menu and control pointers come from
    // lookups and belong to other records.
    plixclass *c = class_new(psym_toolbaritem->s_name, PLIX_METHOD(record_classnew), nullptr,
                             (long)sizeof(t_jtoolbaritem), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbaritem_getname_method), csym_getname->s_name, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbaritem_getlabel_method), psym_getlabel->s_name, A_CANT, 0);
    // An item dragged out of a toolbar is a drag of its command by name; the role says what it is.
    class_addattr(c, attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(t_jtoolbaritem, i_dragrole)));
    class_register(csym_nobox, c);
    st.toolbarItemClass = c;
    c = class_new("toolbar", PLIX_METHOD(record_classnew), PLIX_METHOD(jtoolbar_free), (long)sizeof(t_jtoolbar),
                  nullptr, A_CANT, 0);
    class_register(csym_nobox, c);
    st.toolbarClass = c;
}

/* ---- Menu bar ---- */

t_jmenubar *jmenubar_new(symbol *id, long position, long argc, atom *argv)
{
    auto *b = alloc_in<t_jmenubar>(state().menubarClass);
    if (!b)
        return nullptr;
    b->b_id = id ? id : csym_emptyname;
    b->b_menus = linklist_new();
    // This flag is what keeps the list from owning the menus. It is set before the first append,
    // so no menu is ever held as the list's own.
    if (b->b_menus)
        linklist_flags(b->b_menus, OBJ_FLAG_REF);
    // Atoms that are not symbols and names without a menu are passed over silently, so the bar can
    // end up with fewer menus than argc.
    for (long i = 0; i < argc; i++)
        if (atom_gettype(argv + i) == A_SYM)
            if (t_jmenu *m = jmenu_lookup(atom_getsym(argv + i)))
                jmenubar_addmenu(b, m, position);
    return b;
}

void jmenubar_addmenu(t_jmenubar *b, t_jmenu *m, long position)
{
    if (!b || !m || !b->b_menus)
        return;
    linklist_append(b->b_menus, m);
    // A position of -1 only records the menu in the list. With another position, a menu that has a
    // system menu also goes into the system's bar, and b_model then refers to that bar.
    if (position != -1 && m->m_sysmenu) {
        sysmenu_insert(m->m_sysmenu, position);
        b->b_model = sysmenu_getbar();
    }
}

void jmenu_startup(void)
{
    assert(systhread_ismainthread());
    if (void *bar = sysmenu_getbar())
        sysmenu_setbar(bar);
}

/* ---- Toolbars and their items ---- */

t_jtoolbaritem *jtoolbaritem_new(symbol *name)
{
    auto *item = alloc_in<t_jtoolbaritem>(state().toolbarItemClass);
    if (!item)
        return nullptr;
    item->i_name = name ? name : csym_emptyname;
    // The name is tried as a command, then as a menu, then as a control, and the first match wins.
    // A menu with a default command sets both i_menu and i_command, so one item can open the menu
    // or run the command. A name that matches nothing still gives an item, with no target to act
    // on.
    if (t_jcommand *c = jcommand_lookup(item->i_name)) {
        item->i_command = c;
    } else if (t_jmenu *m = jmenu_lookup(item->i_name)) {
        item->i_menu = m;
        if (m->m_defaultcommand)
            item->i_command = jcommand_lookup(m->m_defaultcommand);
    } else {
        item->i_control = jcontrol_lookup(item->i_name);
    }
    item->i_dragrole = csym_object;
    return item;
}

// For a menu with a default command the answer is that command's name, not the item's own: an item
// made as "views" whose menu defaults to "zoom" answers "zoom". The entry information filled
// further down reports i_name instead.
void jtoolbaritem_getname(t_jtoolbaritem *item, symbol **out)
{
    if (!item || !out)
        return;
    *out = item->i_menu && item->i_menu->m_defaultcommand ? item->i_menu->m_defaultcommand : item->i_name;
}

// A missing label falls through to the next source: menu, then command, then control. With valid
// arguments the result is never null, at worst the empty name; with a null item or out nothing is
// written.
void jtoolbaritem_getlabel(t_jtoolbaritem *item, symbol **out)
{
    if (!item || !out)
        return;
    if (item->i_menu && item->i_menu->m_label)
        *out = item->i_menu->m_label;
    else if (item->i_command && item->i_command->c_label)
        *out = item->i_command->c_label;
    else if (item->i_control && item->i_control->c_label)
        *out = item->i_control->c_label;
    else
        *out = csym_emptyname;
}

long jtoolbaritem_processclick(t_jtoolbaritem *item, object *window, object *owner, long popup, long first,
                               long second)
{
    assert(systhread_ismainthread());
    if (!item)
        return 0;
    // A popup click on an item without a menu falls through and runs the command like a plain
    // click.
    if (popup && item->i_menu) {
        // The menu is invalidated for this owner before it opens; this happens even when the flag
        // below then stops it from opening.
        jmenu_invalidate(item->i_menu, owner);
        if (item->i_menu->m_flags & JMENU_FLAG_NOPOPUP)
            return 0;
        return jmenu_popup(item->i_menu, window, first, second, item->i_name);
    }
    // Only i_command counts here, so a control item, an unknown name or a menu without a default
    // command ends at the message.
    t_jcommand *c = item->i_command;
    if (!c) {
        post("click, but no command object!");
        return 0;
    }
    // A c_menuid of 0 means there is no menu entry to look up, and the command is then processed
    // with a null item.
    return jmenuitem_process(c, c->c_menuid ? jmenuitem_fromid(c->c_menuid) : nullptr, c->c_menuid, window);
}

// The result is 0 in every case; the status is only in checked and enabled. Callers should set
// both beforehand, because without a command neither is written.
long jtoolbaritem_getstatus(t_jtoolbaritem *item, object *target, long *checked, long *enabled)
{
    if (!item)
        return 0;
    t_jcommand *c = item->i_command;
    // A control has no command of its own, so its enabler command stands in for both answers. The
    // lookup is kept in the control record once it succeeds; while it fails the field stays null
    // and the next call tries again, so the enabler may be defined after the control.
    if (!c && item->i_control) {
        t_jcontrol *ctl = item->i_control;
        if (!ctl->c_enablercommand && ctl->c_enabler && ctl->c_enabler != csym_emptyname)
            ctl->c_enablercommand = jcommand_lookup(ctl->c_enabler);
        c = ctl->c_enablercommand;
    }
    if (!c)
        return 0;
    if (enabled) {
        // An answer of -1 leaves the caller's value alone; others are reduced to 0 or 1, so 5
        // gives 1 and 0 gives 0.
        const long answer = jcommand_getenable(c, target);
        if (answer != -1)
            *enabled = answer ? 1 : 0;
    }
    if (checked)
        *checked = (long)c->c_checked;
    return 0;
}

t_jtoolbar *jtoolbar_new(symbol *id, long argc, atom *argv)
{
    if (!id)
        return nullptr;
    auto *t = alloc_in<t_jtoolbar>(state().toolbarClass);
    if (!t)
        return nullptr;
    t->t_id = id;
    t->t_items = linklist_new();
    register_record(state().toolbars, id, t);
    for (long i = 0; i < argc; i++)
        if (atom_gettype(argv + i) == A_SYM)
            jtoolbar_appendcommand(t, atom_getsym(argv + i));
    return t;
}

// Returns -1 when the toolbar has no list or no item could be made, otherwise what the list's
// append returned. An unknown name is not a failure: it still takes a place in the toolbar.
long jtoolbar_appendcommand(t_jtoolbar *t, symbol *name)
{
    t_jtoolbaritem *item = t && t->t_items ? jtoolbaritem_new(name) : nullptr;
    if (!item)
        return -1;
    return (long)linklist_append(t->t_items, item);
}

void jtoolbar_funall(t_jtoolbar *t, jtoolbar_itemfn fn, void *arg)
{
    // The size is read once, so items that fn appends are not visited in this walk, and fn must
    // not remove any.
    const long n = t && t->t_items && fn ? (long)linklist_getsize(t->t_items) : 0;
    for (long i = 0; i < n; i++)
        fn(static_cast<t_jtoolbaritem *>(linklist_getindex(t->t_items, i)), arg);
}

t_jtoolbargroup *jtoolbargroup_new(symbol *id, symbol *bottom, symbol *top, symbol *left, symbol *right)
{
    if (!id)
        return nullptr;
    auto *g = alloc_in<t_jtoolbargroup>(state().toolbarGroupClass);
    if (!g)
        return nullptr;
    // The group keeps toolbar names, not records. They are looked up when a window asks, so a
    // group may be defined before its toolbars and follows their redefinition.
    g->g_id = id;
    g->g_toolbar = bottom;
    g->g_toptoolbar = top;
    g->g_lefttoolbar = left;
    g->g_righttoolbar = right;
    register_record(state().toolbarGroups, id, g);
    return g;
}

/* ---- Controls and command groups ---- */

t_jcontrol *jcontrol_new(symbol *id, symbol *label, symbol *classname, symbol *updatemessage, symbol *target,
                         symbol *extra, int64_t length, int64_t minlength, double initial, double min, double max,
                         symbol *enabler, symbol *color, int64_t flags)
{
    if (!id)
        return nullptr;
    auto *c = alloc_in<t_jcontrol>(state().controlClass);
    if (!c)
        return nullptr;
    c->c_id = id;
    c->c_label = label;
    c->c_classname = classname;
    c->c_updatemessage = updatemessage;
    c->c_target = target;
    c->c_extra = extra;
    c->c_length = length;
    c->c_minlength = minlength;
    c->c_initial = initial;
    c->c_min = min;
    c->c_zod = max;
    c->c_enabler = enabler;
    // Left unresolved on purpose: jtoolbaritem_getstatus looks the enabler up when a status is
    // first needed.
    c->c_enablercommand = nullptr;
    c->c_color = color;
    c->c_flags = flags;
    register_record(state().controls, id, c);
    return c;
}

t_jcommandgroup *jcommandgroup_new(symbol *id, long argc, atom *argv)
{
    if (!id)
        return nullptr;
    auto *g = alloc_in<t_jcommandgroup>(state().commandGroupClass);
    if (!g)
        return nullptr;
    g->g_id = id;
    if (argc > 0) {
        g->g_commands = reinterpret_cast<symbol **>(sysmem_newptrclear((t_ptr_size)(sizeof(symbol *) * (size_t)argc)));
        if (g->g_commands) {
            // An atom that is not a symbol becomes the empty name instead of being dropped, so
            // indexes match argv: the atoms cut, 5, paste give cut, empty, paste and a count of 3.
            for (long i = 0; i < argc; i++)
                g->g_commands[i] = atom_gettype(argv + i) == A_SYM ? atom_getsym(argv + i) : csym_emptyname;
            // The count is set only once the array exists, so a failed allocation never leaves a
            // count without commands behind it.
            g->g_count = argc;
        }
    }
    register_record(state().commandGroups, id, g);
    return g;
}

} // extern "C"

/* ---- What the windows' toolbars read of these records ---- */

namespace {

// Turns a toolbar or group id and a position into the name of one toolbar, or null for none.
// Positions 0 to 3 are a group's bottom, top, left and right.
symbol *toolbar_definition_forposition(symbol *toolbarid, long position)
{
    if (!toolbarid || toolbarid == csym_emptyname)
        return nullptr;
    if (t_jtoolbargroup *g = jtoolbargroup_lookup(toolbarid)) {
        switch (position) {
        case 0:
            return g->g_toolbar;
        case 1:
            return g->g_toptoolbar;
        case 2:
            return g->g_lefttoolbar;
        case 3:
            return g->g_righttoolbar;
        default:
            return nullptr;
        }
    }
    // An id that is no group is taken as a toolbar's own name, which has only position 0: "main"
    // gives "main" at 0 and null at 2. Whether that toolbar exists is not checked here; an unknown
    // one has size 0.
    return position == 0 ? toolbarid : nullptr;
}

long toolbar_definition_size(symbol *name)
{
    t_jtoolbar *t = name ? jtoolbar_lookup(name) : nullptr;
    return t && t->t_items ? (long)linklist_getsize(t->t_items) : 0;
}

// Returns 1 with out filled, or 0 with out untouched for an unknown toolbar, a missing item or an
// index outside 0 to size - 1.
long toolbar_definition_entry(symbol *name, long index, toolbar_entryinfo *out)
{
    t_jtoolbar *t = name ? jtoolbar_lookup(name) : nullptr;
    if (!t || !t->t_items || !out || index < 0 || index >= (long)linklist_getsize(t->t_items))
        return 0;
    auto *item = static_cast<t_jtoolbaritem *>(linklist_getindex(t->t_items, index));
    if (!item)
        return 0;
    *out = toolbar_entryinfo();
    // The caller gets the item itself as a plain object and hands it back to the status, click and
    // label functions, which cast it to t_jtoolbaritem again; i_ob must therefore stay the first
    // member.
    out->item = &item->i_ob;
    out->name = item->i_name;
    out->command = item->i_command;
    out->menu = item->i_menu;
    if (item->i_menu && item->i_menu->m_enabler && item->i_menu->m_enabler != csym_emptyname)
        out->enabler = item->i_menu->m_enabler;
    if (t_jcontrol *c = item->i_control; c && !item->i_command && !item->i_menu) {
        out->control = true;
        if (c->c_enabler && c->c_enabler != csym_emptyname)
            out->enabler = c->c_enabler;
        // Only control entries carry their label here; for the others it is asked for through
        // entry_getlabel.
        out->label = c->c_label;
        out->classname = c->c_classname;
        out->color = c->c_color;
        out->extra = c->c_extra;
        out->length = (long)c->c_length;
        out->minlength = (long)c->c_minlength;
    }
    return 1;
}

// A toolbar's flags by id; 0 when the toolbar exists (flags 0 when the file gives none), -1 when not.
long toolbar_flags_byid(symbol *toolbarid, long *flags)
{
    t_jtoolbar *t = toolbarid ? jtoolbar_lookup(toolbarid) : nullptr;
    if (!t)
        return -1;
    if (flags)
        *flags = t->t_hasflags ? (long)t->t_flags : 0;
    return 0;
}

} // namespace

extern "C" void interface_toolbars_fillseams(void)
{
    assert(systhread_ismainthread());
    toolbar_interfaceseams &s = g_toolbar_interfaceseams;
    const toolbar_interfaceseams &d = g_toolbar_interfaceseams_defaults;
    // A slot is filled only while it still holds its default, so a function installed earlier
    // stays, and calling this again changes nothing.
    if (s.definition_forposition == d.definition_forposition)
        s.definition_forposition = toolbar_definition_forposition;
    if (s.definition_size == d.definition_size)
        s.definition_size = toolbar_definition_size;
    if (s.definition_entry == d.definition_entry)
        s.definition_entry = toolbar_definition_entry;
    if (s.entry_getstatus == d.entry_getstatus)
        s.entry_getstatus = [](object *item, object *view, long *checked, long *enabled) {
            jtoolbaritem_getstatus(reinterpret_cast<t_jtoolbaritem *>(item), view, checked, enabled);
        };
    if (s.entry_processclick == d.entry_processclick)
        s.entry_processclick = [](object *item, object *window, object *view, long popup, long x, long y) {
            return jtoolbaritem_processclick(reinterpret_cast<t_jtoolbaritem *>(item), window, view, popup, x, y);
        };
    if (s.entry_getlabel == d.entry_getlabel)
        s.entry_getlabel = [](object *item) {
            // A null item leaves this null, which the caller receives in place of the empty name.
            symbol *label = nullptr;
            jtoolbaritem_getlabel(reinterpret_cast<t_jtoolbaritem *>(item), &label);
            return label;
        };
    if (g_jpatcher_seams.toolbar_getflags == g_jpatcher_seams_defaults.toolbar_getflags)
        g_jpatcher_seams.toolbar_getflags = toolbar_flags_byid;
}
