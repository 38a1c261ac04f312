/*
** Menus and menu items: building, generating, clearing, refreshing and popping up. Entry n of a menu's item
** list (from 1) is entry n of its system menu, always: every append, removal and clear changes both in step.
** A non-separator item is in exactly one menu and is freed when it leaves it; the separator record is
** shared by every menu and never freed.
*/
#include "ui/services/commands/commands_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

using plix_interface::item_at;
using plix_interface::orempty;
using plix_interface::item_count;
using plix_interface::state;
using plix_interface::sys_entry;

namespace {

// Menus may (wrongly) be nested inside themselves; refreshing follows submenus no deeper than this.
constexpr int maxRefreshDepth = 64;
// Counts how many jmenu_update calls are nested at this moment; it is back at 0 when the outermost
// call returns. The test is "greater than 64", so depths 0 to 64 run and a deeper call returns at
// once.
int s_updateDepth = 0;

// Null means default_popup; jmenu_popup picks between the two at each popup, so a change takes
// effect with the next one.
jmenu_popupfn s_popupfn = nullptr;

long default_popup(t_jm *sysmenu, long first, long second, long)
{
    return jm_popup(sysmenu, nullptr, first, second, 1);
}

// The new item is in no menu and in no id table: jmenu_appenditem does both. Null when the
// allocation fails, which each maker checks.
t_jmenuitem *new_item(long kind, t_jcommand *c)
{
    auto *it = static_cast<t_jmenuitem *>(object_alloc(state().itemClass));
    if (!it)
        return nullptr;
    it->i_kind = kind;
    it->i_command = c;
    it->i_enabled = 1;
    return it;
}

// Copies the shortcut into the item, because jmenuitem_setshortcut reads the item and not the
// command. It has to run before jmenu_appenditem, which passes on a shortcut only when i_kindshort
// is not 0.
void copy_shortcut(t_jmenuitem *it, const t_jcommand *c)
{
    it->i_key = c->c_shortcut.key;
    it->i_kindshort = c->c_shortcut.kind;
    it->i_fkey = c->c_shortcut.fkey;
    it->i_modifiers = c->c_shortcut.modifiers;
    it->i_glyph = c->c_shortcut.glyph;
}

// Takes the item out of the id tables. Remove_at and jmenuitem_free both call it, so a second call
// for the same item must find nothing and do no harm.
void unregister_item(t_jmenuitem *it)
{
    auto &st = state();
    auto found = st.itemsById.find(it->i_menuid);
    // Standard ids are shared: two "cut" items both carry 0x1003 and the table holds the one
    // appended last. Comparing the record keeps the removal of the earlier item from unregistering
    // the later one. Id 0 (submenu items) goes to the sweep below.
    if (it->i_menuid && found != st.itemsById.end() && found->second == it) {
        st.itemsById.erase(found);
        st.commandsById.erase(it->i_menuid);
        return;
    }
    // An item given another id since it was registered is still in the table under its old one.
    for (auto e = st.itemsById.begin(); e != st.itemsById.end();)
        e = e->second == it ? st.itemsById.erase(e) : std::next(e);
}

// Erases the name only while it still leads to this menu. When a newer menu has taken the name,
// freeing the old one must leave the new entry alone.
void forget_menu_name(t_jmenu *m)
{
    auto &t = state().menus;
    auto it = t.find(m->m_name);
    if (it != t.end() && it->second == m)
        t.erase(it);
}

// Takes the entry at position0 out of the menu and its system menu; frees it unless it is the separator.
void remove_at(t_jmenu *m, long position0)
{
    // Null for a position outside the list, and then neither the list nor the system menu is
    // touched.
    t_jmenuitem *it = item_at(m, position0);
    if (!it)
        return;
    // The list counts from 0 and the system menu from 1: position0 2 is system entry 3. Both go
    // together, or each later entry would answer for its neighbour.
    linklist_chuckindex(m->m_items, position0);
    jm_deleteitem(m->m_sysmenu, position0 + 1);
    // Other menus still hold this record, so only its place in this menu goes.
    if (it == state().separator)
        return;
    unregister_item(it);
    object_free(it);
}

// The position counts from 0, so callers add 1 before they address the system menu. It is -1 for a
// missing menu or list, or when the item is not in it.
long position_of(t_jmenu *m, t_jmenuitem *it)
{
    return m && m->m_items ? (long)linklist_objptr2index(m->m_items, it) : -1;
}

// A copy of the list, so that callers can remove items while they walk it without skipping any as
// positions shift. It holds plain pointers: an item freed during the walk must not be touched
// again.
std::vector<t_jmenuitem *> items_of(t_jmenu *m)
{
    std::vector<t_jmenuitem *> v;
    const long n = item_count(m);
    v.reserve((size_t)n);
    for (long i = 0; i < n; i++)
        v.push_back(item_at(m, i));
    return v;
}

// Searches by the stored i_index, not by list position, so the numbers must be current (see
// jmenu_reindexitems). The index of a separator gives null, since the shared record has no
// position of its own.
t_jmenuitem *item_with_index(t_jmenu *m, long index)
{
    const long n = item_count(m);
    for (long i = 0; i < n; i++) {
        t_jmenuitem *it = item_at(m, i);
        if (it != state().separator && it->i_index == index)
            return it;
    }
    return nullptr;
}

} // namespace

namespace plix_interface {

long item_count(t_jmenu *m)
{
    return m && m->m_items ? (long)linklist_getsize(m->m_items) : 0;
}

t_jmenuitem *item_at(t_jmenu *m, long index0)
{
    return m && m->m_items ? static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, index0)) : nullptr;
}

// Position 1 is the first entry. Anything below 1 or past the end gives null, as does a menu
// without a system menu, so callers can pass an item's i_index unchecked, even for an item not yet
// in a menu.
t_jm *sys_entry(t_jmenu *m, long position)
{
    if (!m || !m->m_sysmenu || !m->m_sysmenu->j_items || position < 1 ||
        position > (long)linklist_getsize(m->m_sysmenu->j_items))
        return nullptr;
    return static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, position - 1));
}

bool list_contains(t_linklist *list, void *p)
{
    return list && linklist_objptr2index(list, p) >= 0;
}

} // namespace plix_interface

extern "C" {

/* ---- Item records ---- */

static void jmenuitem_free(t_jmenuitem *it)
{
    // The entry's native item is deleted by whoever takes it out of its menu (remove_at), in step with the list.
    // However it goes, it leaves the id tables: a command freed later walks them.
    unregister_item(it);
    // Undoes the attachments made by jmenuitem_setparent and jmenu_addsubmenu. The submenu itself
    // is not freed here; jmenuitem_clear and jmenuitem_removesubmenu decide that.
    if (it->i_parent)
        object_detach_byptr(it, it->i_parent);
    if (it->i_submenu)
        object_detach_byptr(it, it->i_submenu);
    it->i_parent = nullptr;
    it->i_submenu = nullptr;
}

// Runs when an attached menu is freed before the item, and drops the pointer that would otherwise
// dangle. The two tests are independent because a menu nested in itself is both parent and
// submenu.
static void *jmenuitem_notify(t_jmenuitem *it, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free) {
        if (sender == it->i_submenu)
            it->i_submenu = nullptr;
        if (sender == it->i_parent)
            it->i_parent = nullptr;
    }
    return nullptr;
}

void jmenuitem_setparent(t_jmenuitem *it, t_jmenu *m)
{
    // The separator sits in many menus at once and so can have no parent. An unchanged parent
    // returns early, which avoids attaching twice.
    if (!it || it == state().separator || it->i_parent == m)
        return;
    // Detaching needs the old pointer, so it comes before the assignment.
    if (it->i_parent)
        object_detach_byptr(it, it->i_parent);
    it->i_parent = m;
    if (m)
        object_attach_byptr_register(it, m, csym_nobox);
}

void jmenuitem_setshortcut(t_jmenuitem *it)
{
    // Kinds 1 (key) and 2 (function key) are the only ones sent; an item with kind 0 leaves the
    // system menu as it is.
    if (!it || (it->i_kindshort != 1 && it->i_kindshort != 2))
        return;
    // The glyph travels in the bits above the 16 of the modifiers: glyph 23 with shift and control
    // (1 + 4) gives 23 * 65536 + 5 = 1507333. No menu is passed, so the entry is known by its id
    // alone; jmenu_appenditem sets that id first.
    jm_setshortcut(nullptr, it->i_menuid, it->i_kindshort, (long)it->i_key, it->i_modifiers | (it->i_glyph << 16),
                   it->i_fkey);
}

void jmenuitem_enable(t_jmenuitem *it, long on)
{
    if (!it || it == state().separator)
        return;
    // The state is kept on the item even when it has no system entry yet; jmenu_appenditem then
    // carries a disabled state over.
    it->i_enabled = on ? 1 : 0;
    if (t_jm *e = sys_entry(it->i_parent, it->i_index))
        e->j_enabled = on != 0;
}

// The check mark is stored only in the system entry, so an item outside a menu reads as 0. A null
// out is allowed.
void jmenuitem_getcheck(t_jmenuitem *it, long *out)
{
    t_jm *e = it ? sys_entry(it->i_parent, it->i_index) : nullptr;
    if (out)
        *out = e && e->j_checked ? 1 : 0;
}

/* ---- Menus ---- */

static void jmenu_free(t_jmenu *m)
{
    // The menu leaves the live set, the system menu's back reference and the name table before its
    // contents go, so nothing can reach a half-emptied menu by those ways.
    state().liveMenus.erase(m);
    if (m->m_sysmenu)
        jm_setreference(m->m_sysmenu, nullptr);
    forget_menu_name(m);
    if (m->m_items) {
        // Its commands forget it first: a command freed later walks the menus it still refers to.
        for (t_jmenuitem *it : items_of(m))
            if (it != state().separator && it->i_command)
                jcommand_deletereference(it->i_command, m);
        // Needs the system menu still in place, because each removal also deletes the matching
        // system entry. That is why jm_delete comes after it.
        jmenu_clearitems(m);
        object_free(m->m_items);
        m->m_items = nullptr;
    }
    if (m->m_sysmenu) {
        jm_delete(m->m_sysmenu);
        m->m_sysmenu = nullptr;
    }
    // A replaced menu waits in this list to be freed at shutdown. Freed earlier, it must leave the
    // list, or shutdown would free it a second time.
    auto &owned = state().owned;
    for (size_t i = 0; i < owned.size(); i++)
        if (owned[i] == &m->m_ob) {
            owned.erase(owned.begin() + (long)i);
            break;
        }
}

// Makes a menu, registers it under its name and fills it from argv. A menu already registered
// under that name is replaced in the table but stays alive, since items elsewhere may still show
// it as a submenu.
t_jmenu *jmenu_new(symbol *name, symbol *label, symbol *enabler, symbol *icon, symbol *downicon, symbol *caption,
                   symbol *downcaption, symbol *defaultcommand, t_atom_long navkey, t_atom_long flags, long argc,
                   atom *argv)
{
    assert(systhread_ismainthread());
    plix_interface::commands_init();
    auto *m = static_cast<t_jmenu *>(object_alloc(state().menuClass));
    if (!m)
        return nullptr;
    // These three are never null, so other methods test them against the empty symbol. The default
    // command stays null when none is given: jmenu_add relies on that to fill in the first plain
    // command.
    m->m_name = orempty(name);
    m->m_label = orempty(label);
    m->m_enabler = orempty(enabler);
    m->m_icon = icon;
    m->m_downicon = downicon;
    m->m_caption = caption;
    m->m_downcaption = downcaption;
    m->m_defaultcommand = defaultcommand;
    m->m_navkey = navkey;
    m->m_flags = flags;
    // The list is flagged to hold references only, so removing an entry does not free the item;
    // remove_at does that itself.
    m->m_items = linklist_new();
    if (m->m_items)
        linklist_flags(m->m_items, OBJ_FLAG_REF);
    state().liveMenus.insert(m);
    // The title is cut to 511 bytes plus the terminator.
    char title[512];
    snprintf_zero(title, sizeof title, "%s", m->m_label->s_name);
    m->m_sysmenu = jm_new(0, title);
    if (m->m_sysmenu)
        jm_setreference(m->m_sysmenu, m);
    auto &t = state().menus;
    auto old = t.find(m->m_name);
    if (old != t.end()) {
        plix_interface::keep_until_shutdown(&old->second->m_ob);
        old->second = m;
    } else {
        t.emplace(m->m_name, m);
    }
    // Comes after the registration, so a menu whose own name is in argv finds itself and becomes
    // its own submenu. The depth limit in jmenu_update exists for such menus.
    jmenu_addsymarray(m, argc, argv);
    return m;
}

// Names are resolved now, so commands and submenus must exist before the menu that lists them. "-"
// is tested first, then commands, then menus: a command hides a menu of the same name. Atoms that
// are not symbols are skipped, and an unknown name is reported without stopping the rest.
void jmenu_addsymarray(t_jmenu *m, long argc, atom *argv)
{
    for (long i = 0; m && argv && i < argc; i++) {
        if (atom_gettype(argv + i) != A_SYM)
            continue;
        symbol *s = atom_getsym(argv + i);
        if (s == csym_char_minus) {
            jmenu_addseparator(m);
        } else if (t_jcommand *c = jcommand_lookup(s)) {
            jmenu_add(m, c);
        } else if (t_jmenu *sub = jmenu_lookup(s)) {
            // The enabler is optional: an empty or unknown name gives an item without a command.
            t_jcommand *en = sub->m_enabler != csym_emptyname ? jcommand_lookup(sub->m_enabler) : nullptr;
            jmenu_addsubmenu(m, sub, en);
        } else {
            error("jmenu: %s: reference to undefined command or submenu", s->s_name);
        }
    }
}

// Null does not always mean failure: a command with an enum message adds generated entries instead
// of one item and returns null as well.
t_jmenuitem *jmenu_add(t_jmenu *m, t_jcommand *c)
{
    if (!m || !c)
        return nullptr;
    jcommand_addreference(c, m);
    if (c->c_enummsg != csym_emptyname) {
        // This second list records the menus the command generates into; jmenu_command_invalidate
        // goes through it to refill them when it is given no menu.
        jcommand_addmasterreference(c, m);
        jmenu_enumerate(m, c);
        return nullptr;
    }
    t_jmenuitem *it = new_item(JMENUITEM_COMMAND, c);
    if (!it)
        return nullptr;
    // Id and shortcut must be on the item before it is appended, because jmenu_appenditem
    // registers and sends what it finds there.
    it->i_menuid = jmenu_id_new(c);
    copy_shortcut(it, c);
    jmenu_appenditem(m, it, c->c_label->s_name);
    if (!m->m_defaultcommand)
        m->m_defaultcommand = c->c_name;
    return it;
}

// The enabler is stored as the item's command, yet the item gets no id and is not in the id
// tables, as jmenu_appenditem registers only command items.
t_jmenuitem *jmenu_addsubmenu(t_jmenu *m, t_jmenu *submenu, t_jcommand *enabler)
{
    if (!m || !submenu)
        return nullptr;
    t_jmenuitem *it = new_item(JMENUITEM_SUBMENU, enabler);
    if (!it)
        return nullptr;
    // Set before the append, which hands the submenu's system menu to the new entry.
    it->i_submenu = submenu;
    object_attach_byptr_register(it, submenu, csym_nobox);
    jmenu_appenditem(m, it, submenu->m_label->s_name);
    // The enabler lists the submenu, not the menu m that shows it, and only once even if several
    // items show that submenu.
    if (enabler && enabler->c_references && !plix_interface::list_contains(enabler->c_references, submenu))
        linklist_append(enabler->c_references, submenu);
    return it;
}

void jmenu_addseparator(t_jmenu *m)
{
    if (m)
        jmenu_appenditem(m, state().separator, "-");
}

t_atom_long jmenu_addenum(t_jmenu *m, t_jcommand *c, const char *text)
{
    return jmenu_addenum3(m, c, text, nullptr, 1);
}

t_atom_long jmenu_addenum2(t_jmenu *m, t_jcommand *c, const char *text, t_jmenuitem **item)
{
    return jmenu_addenum3(m, c, text, item, 1);
}

// The call generators make for each entry. It returns the new id, or 0 when nothing was added, and
// *item is cleared first so that a failure leaves null there. Unlike jmenu_add it copies no
// shortcut and adds no reference to the command.
t_atom_long jmenu_addenum3(t_jmenu *m, t_jcommand *c, const char *text, t_jmenuitem **item, long enabled)
{
    if (item)
        *item = nullptr;
    if (!m || !c)
        return 0;
    t_jmenuitem *it = new_item(JMENUITEM_COMMAND, c);
    if (!it)
        return 0;
    it->i_menuid = jmenu_id_new(c);
    it->i_enabled = enabled ? 1 : 0;
    jmenu_appenditem(m, it, text ? text : "");
    if (item)
        *item = it;
    return it->i_menuid;
}

// The one place where a record enters a menu. It adds to the item list and the system menu
// together, then brings the entry in line with the item's id, shortcut, check mark, header flag
// and enabled state.
void jmenu_appenditem(t_jmenu *m, t_jmenuitem *it, const char *text)
{
    if (!m || !it || !m->m_items)
        return;
    linklist_append(m->m_items, it);
    t_jm *sys = m->m_sysmenu;
    // The shared record gets no parent, index or id here, since those would be overwritten by the
    // next menu that uses it.
    if (it == state().separator || it->i_kind == JMENUITEM_SEPARATOR) {
        jm_appendseparator(sys);
        return;
    }
    jmenuitem_setparent(it, m);
    char buf[512];
    snprintf_zero(buf, sizeof buf, "%s", text ? text : "");
    // An item whose text is "-" looks like a separator in the system menu but stays an ordinary
    // item with a parent and an index.
    if (std::strcmp(buf, "-") == 0)
        jm_appendseparator(sys);
    else
        jm_appenditem(sys, buf);
    // The entry was just added at the end, so the count is its position: the fourth entry gets
    // index 4.
    const long index = jm_itemcount(sys);
    it->i_index = (int16_t)index;
    if (it->i_kind == JMENUITEM_SUBMENU && it->i_submenu)
        jm_assignsubmenu(sys, index, it->i_submenu->m_sysmenu);
    if (it->i_kind == JMENUITEM_COMMAND && it->i_command) {
        t_jcommand *c = it->i_command;
        jm_setcmdid(sys, index, it->i_menuid);
        if (it->i_kindshort != 0)
            jmenuitem_setshortcut(it);
        if (c->c_checked)
            jm_checkitem(sys, index, 1);
        if (c->c_flags & JCOMMAND_FLAG_HEADER)
            jm_setheader(sys, index, 1);
        // The last item appended with an id wins. With counter ids there is one item for each id;
        // with a standard id the newest menu's item takes over from the earlier one.
        state().commandsById[it->i_menuid] = c;
        state().itemsById[it->i_menuid] = it;
        c->c_menuid = it->i_menuid;
    }
    // Only the disabled state has to be written; nothing is sent for an enabled item.
    if (!it->i_enabled)
        jm_setitem(sys, index, 0);
}

// Compares symbol pointers, which works because equal names share one symbol. 0 means the command
// has no standard id. The ids all lie below 0x1100, where the counter starts, so the two ranges
// cannot meet.
t_atom_long jmenu_jucecommandid(symbol *name)
{
    if (!name)
        return 0;
    if (name == csym_cut)
        return 0x1003;
    if (name == csym_copy)
        return 0x1004;
    if (name == csym_paste)
        return 0x1005;
    if (name == psym_selectall)
        return 0x1006;
    if (name == csym_undo)
        return 0x1008;
    if (name == psym_redo)
        return 0x1009;
    return 0;
}

// The counter goes up before it is read, so the first id handed out is 0x1101. A null command also
// gets a counter id.
t_atom_long jmenu_id_new(t_jcommand *c)
{
    if (c)
        if (t_atom_long id = jmenu_jucecommandid(c->c_name))
            return id;
    return ++state().idCounter;
}

/* ---- Generating and clearing ---- */

void jmenu_enumerate(t_jmenu *m, t_jcommand *c)
{
    // A generated submenu is refused as a starting point, so refreshing a menu does not generate
    // another level inside it. The switch to the submenu further down happens after this test.
    if (!m || !c || (m->m_flags & JMENU_FLAG_GENERATED))
        return;
    if (c->c_flags & JCOMMAND_FLAG_OWNSUBMENU) {
        char namebuf[256];
        snprintf_zero(namebuf, sizeof namebuf, "%s_submenu", c->c_name->s_name);
        // A command named "files" generates into a menu named "files_submenu". The fixed name is
        // how the next run finds the submenu of the previous one.
        symbol *subname = gensym(namebuf);
        t_jmenuitem *found = nullptr;
        // The item that already shows the command is reused, so the entry keeps its place in the
        // menu when its submenu is made anew.
        for (t_jmenuitem *it : items_of(m))
            if (it != state().separator && it->i_command == c) {
                found = it;
                break;
            }
        if (t_jmenu *old = jmenu_lookup(subname)) {
            jmenu_clearitems(old);
            forget_menu_name(old);
            if (found && found->i_submenu == old) {
                object_detach_byptr(found, old);
                found->i_submenu = nullptr;
            }
            object_free(old);
        }
        if (found && found->i_submenu) {
            object_detach_byptr(found, found->i_submenu);
            found->i_submenu = nullptr;
            jm_assignsubmenu(m->m_sysmenu, position_of(m, found) + 1, nullptr);
        }
        t_jmenu *sub = jmenu_new(subname, c->c_label, csym_emptyname, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 c->c_navkey, 0, 0, nullptr);
        if (!sub)
            return;
        // Marks the entries as the generator's own: jmenu_updatecommand leaves their enabled state
        // alone, and jmenu_enumerate refuses this menu.
        sub->m_flags |= JMENU_FLAG_GENERATED;
        if (found) {
            found->i_submenu = sub;
            object_attach_byptr_register(found, sub, csym_nobox);
            jm_assignsubmenu(m->m_sysmenu, position_of(m, found) + 1, sub->m_sysmenu);
        } else if (t_jmenuitem *it = jmenu_addsubmenu(m, sub, nullptr)) {
            // Appended as a submenu item and only then turned into a command item, so it never
            // receives a menu id. With the command on it, the search above finds it next time and
            // jmenuitem_clear takes away its submenu but keeps the entry.
            it->i_command = c;
            it->i_kind = JMENUITEM_COMMAND;
            it->i_flags |= JMENUITEM_FLAG_PERMANENT;
        }
        m = sub;
    }
    object *gen = c->c_enumtarget ? c->c_enumtarget->s_thing : nullptr;
    if (gen) {
        // The generator's owner goes first if it has a method for the message; otherwise the
        // generator itself is asked. Either one receives the menu and the command and adds its
        // entries through the jmenu_addenum calls.
        object *owner = object_attr_get(gen, csym_owner) ? object_attr_getobj(gen, csym_owner) : nullptr;
        if (owner && zgetfn(owner, c->c_enummsg))
            object_method(owner, c->c_enummsg, m, c);
        else
            object_method(gen, c->c_enummsg, m, c);
        return;
    }
    t_jmenuitem *standin = nullptr;
    jmenu_addenum2(m, c, psym_standin->s_name, &standin);
    if (standin)
        standin->i_flags |= JMENUITEM_FLAG_PERMANENT;
}

// With a menu, clears the command's entries there; with null, in each menu on the command's two
// lists.
void jmenu_clearenums(t_jmenu *m, t_jcommand *c)
{
    if (!c)
        return;
    if (m) {
        jmenu_clearcommands(m, c);
        return;
    }
    // The menus it shows in: its references, and (for a generating command) the menus it generates into.
    std::vector<t_jmenu *> menus;
    // The menus are gathered first because each clear takes its menu off the reference list being
    // read. A menu on both lists is visited twice; the second visit mostly finds the work done.
    for (t_linklist *l : {c->c_references, c->c_generating}) {
        const long n = l ? (long)linklist_getsize(l) : 0;
        for (long i = 0; i < n; i++)
            menus.push_back(static_cast<t_jmenu *>(linklist_getindex(l, i)));
    }
    for (t_jmenu *each : menus)
        jmenu_clearcommands_toplevel(each, c);
}

void jmenu_clearcommands(t_jmenu *m, t_jcommand *c)
{
    if (!m || !c)
        return;
    for (t_jmenuitem *it : items_of(m))
        if (it != state().separator && it->i_command == c)
            jmenuitem_clear(it, c, m, 1);
    jmenu_reindexitems(m);
    // The menu no longer shows the command as a plain item, so the command stops pointing to it.
    jcommand_deletereference(c, m);
}

void jmenu_clearcommands_toplevel(t_jmenu *m, t_jcommand *c)
{
    jmenu_clearcommands(m, c);
}

void jmenu_clearitems(t_jmenu *m)
{
    if (!m || !m->m_items)
        return;
    for (t_jmenuitem *it : items_of(m))
        if (it != state().separator)
            jmenuitem_clear(it, it->i_command, m, 0);
    // What the clear keeps (separators, permanent items, items carrying a submenu) goes too: a new empty list.
    while (item_count(m) > 0)
        remove_at(m, item_count(m) - 1);
    // Ends with the system menu as empty as the list, so both start again from entry 1.
    jm_deleteallitems(m->m_sysmenu);
}

// What happens depends on the item. A submenu item is removed, and its submenu is freed if it is a
// folder. A command item with a submenu loses the submenu but stays. A permanent item of a command
// with its own submenu stays untouched. Any other is removed. Nothing happens if the item belongs
// to another command or is not in m.
void jmenuitem_clear(t_jmenuitem *it, t_jcommand *c, t_jmenu *m, long renumber)
{
    if (!it || !m || it == state().separator || it->i_command != c)
        return;
    const long pos = position_of(m, it);
    if (pos < 0)
        return;
    if (it->i_kind == JMENUITEM_SUBMENU) {
        if (t_jmenu *sub = it->i_submenu) {
            forget_menu_name(sub);
            if (c)
                jmenu_clearenums(sub, c);
            // The entry lets go of the system submenu before it is deleted, because that system
            // menu is owned by the submenu's record.
            jm_assignsubmenu(m->m_sysmenu, pos + 1, nullptr);
        }
        // A folder's submenu belongs to the entry that shows it: nothing else would ever free it.
        t_jmenu *owned = it->i_submenu && (it->i_submenu->m_flags & JMENU_FLAG_FOLDER) ? it->i_submenu : nullptr;
        // Frees the item, so the submenu had to be read from it beforehand. The folder is freed
        // last, when no entry shows it any more.
        remove_at(m, pos);
        if (owned)
            object_free(owned);
    } else if (it->i_submenu) {
        jmenuitem_removesubmenu(it);
    } else if ((it->i_flags & JMENUITEM_FLAG_PERMANENT) && c && (c->c_flags & JCOMMAND_FLAG_OWNSUBMENU)) {
        return;
    } else {
        remove_at(m, pos);
    }
    // The item may be gone by now, so only the menu is used. Callers that empty the whole menu
    // pass 0 and save the renumbering after each removal.
    if (renumber)
        jmenu_reindexitems(m);
}

void jmenuitem_removesubmenu(t_jmenuitem *it)
{
    if (!it || !it->i_submenu)
        return;
    t_jmenu *sub = it->i_submenu;
    if (t_jcommand *c = it->i_command) {
        const int64_t flags = c->c_flags;
        // While the flag is off, jmenuitem_clear does not spare permanent entries, so the submenu
        // really empties. The saved flags go back right after.
        c->c_flags &= ~(int64_t)JCOMMAND_FLAG_OWNSUBMENU;
        jmenu_clearenums(sub, c);
        c->c_flags = flags;
    }
    forget_menu_name(sub);
    // Item and system entry drop the submenu before it is freed, so neither is left pointing at
    // freed memory. The item itself stays in its parent.
    object_detach_byptr(it, sub);
    it->i_submenu = nullptr;
    if (it->i_parent)
        jm_assignsubmenu(it->i_parent->m_sysmenu, position_of(it->i_parent, it) + 1, nullptr);
    object_free(sub);
}

void jmenuitem_submenu(t_jmenuitem *it)
{
    if (it && it->i_parent && it->i_submenu)
        jm_assignsubmenu(it->i_parent->m_sysmenu, position_of(it->i_parent, it) + 1, it->i_submenu->m_sysmenu);
}

// Separators take up a number without storing it: in a menu of A, separator, B the items get 1 and
// 3, matching the system entries.
void jmenu_reindexitems(t_jmenu *m)
{
    const long n = item_count(m);
    for (long i = 0; i < n; i++) {
        t_jmenuitem *it = item_at(m, i);
        if (it != state().separator)
            it->i_index = (int16_t)(i + 1);
    }
}

/* ---- Refreshing ---- */

void jmenu_update(t_jmenu *m, object *target)
{
    auto &st = state();
    if (!m || st.inhibit || s_updateDepth > maxRefreshDepth)
        return;
    // During a popup the object found for its window is asked instead of the caller's target.
    object *asked = st.popupTarget ? st.popupTarget : target;
    s_updateDepth++;
    // Works on a copy, since the objects asked on the way may change the menu.
    for (t_jmenuitem *it : items_of(m))
        jmenu_updatecommand(it, asked);
    s_updateDepth--;
}

void jmenu_updatecommand(t_jmenuitem *it, object *target)
{
    if (!it || it == state().separator || it->i_kind == JMENUITEM_SEPARATOR)
        return;
    if (it->i_kind == JMENUITEM_COMMAND) {
        t_jmenu *parent = it->i_parent;
        t_jcommand *c = it->i_command;
        // Generated entries keep the state their generator gave them.
        if (!parent || (parent->m_flags & JMENU_FLAG_GENERATED) || !c)
            return;
        // Puts the command's own label back on an entry whose text had been changed, once for each
        // change.
        if (it->i_textset) {
            if (t_jm *e = sys_entry(parent, it->i_index))
                e->j_text = c->c_label;
            it->i_textset = 0;
        }
        const long answer = jcommand_getenable(c, target);
        // An answer of -1 leaves the entry as it is; 0 disables it and any other value enables it.
        if (answer != -1)
            jmenuitem_enable(it, answer != 0);
        return;
    }
    // A submenu item.
    t_jcommand *c = it->i_command;
    // The method's result comes back as a pointer-sized value and is read as a number: not 0 means
    // enabled.
    auto ask_owner = [&](t_jcommand *cmd) {
        t_atom_long spare = 0;
        const long answer = (long)(t_ptr_int)object_method(target, csym_updatecommand, cmd->c_name, &spare);
        jmenuitem_enable(it, answer != 0);
    };
    if (c && target && c->c_target == csym_owner) {
        ask_owner(c);
        return;
    }
    t_jmenu *sub = it->i_submenu;
    if (!sub)
        return;
    // Without an enabler the submenu's items are refreshed in turn. With one, only the state of
    // the entry that opens the submenu is updated, and only if the enabler's target is the owner
    // and there is an object to ask.
    if (sub->m_enabler == csym_emptyname) {
        jmenu_update(sub, target);
        return;
    }
    t_jcommand *en = jcommand_lookup(sub->m_enabler);
    if (en && target && en->c_target == csym_owner)
        ask_owner(en);
}

void jmenu_invalidate(t_jmenu *m, object *target)
{
    if (!m || state().inhibit)
        return;
    // Commands are gathered, not items, since refilling frees the items. Each is listed once:
    // twelve entries generated by one command cause one refill, not twelve.
    std::vector<t_jcommand *> commands;
    for (t_jmenuitem *it : items_of(m))
        if (it != state().separator && it->i_command &&
            std::find(commands.begin(), commands.end(), it->i_command) == commands.end())
            commands.push_back(it->i_command);
    for (t_jcommand *c : commands)
        jmenu_command_invalidate(c->c_name, m, target);
}

// Clears and generates again the entries of one command, in m or, when m is null, in each menu it
// generates into. Commands without an enum message have nothing to rebuild.
void jmenu_command_invalidate(symbol *name, t_jmenu *m, object *owner)
{
    if (state().inhibit)
        return;
    t_jcommand *c = jcommand_lookup(name);
    if (!c || c->c_enummsg == csym_emptyname)
        return;
    // jmenu_enumerate finds the generator through the object bound to the target symbol, so
    // "owner" is bound to the given object for the duration and the earlier binding is put back at
    // the end. An early return in between would leave the wrong owner bound.
    const bool rebind = owner && c->c_enumtarget == csym_owner;
    object *saved = csym_owner->s_thing;
    if (rebind)
        csym_owner->s_thing = owner;
    jmenu_clearenums(m, c);
    if (m) {
        jmenu_enumerate(m, c);
    } else if (c->c_generating) {
        std::vector<t_jmenu *> menus;
        const long n = (long)linklist_getsize(c->c_generating);
        for (long i = 0; i < n; i++)
            menus.push_back(static_cast<t_jmenu *>(linklist_getindex(c->c_generating, i)));
        for (t_jmenu *each : menus)
            jmenu_enumerate(each, c);
    }
    if (rebind)
        csym_owner->s_thing = saved;
}

// The mark is written to the system entry alone, where jmenuitem_getcheck reads it. Returns the
// item, or null if the index is a separator or unknown.
t_jmenuitem *jmenu_checkitem(t_jmenu *m, long index, long on)
{
    t_jmenuitem *it = item_with_index(m, index);
    if (it)
        if (t_jm *e = sys_entry(m, index))
            e->j_checked = on != 0;
    return it;
}

t_jmenuitem *jmenu_enableitem(t_jmenu *m, long index, long on)
{
    t_jmenuitem *it = item_with_index(m, index);
    if (it)
        jmenuitem_enable(it, on);
    return it;
}

t_jmenuitem *jmenu_markitem(t_jmenu *m, long index, long)
{
    // The system menus have no marks besides the check mark: finding the item is all there is to do.
    return item_with_index(m, index);
}

// The item is passed along directly, so the id can be 0. Returns -1 when there is no item at that
// index or it has no command.
long jmenu_processitem(t_jmenu *m, long index, object *window)
{
    t_jmenuitem *it = item_with_index(m, index);
    if (!it || !it->i_command)
        return -1;
    return jmenuitem_process(it->i_command, it, 0, window);
}

t_jmenu *jmenu_lookup(symbol *name)
{
    auto &t = state().menus;
    auto it = name ? t.find(name) : t.end();
    return it != t.end() ? it->second : nullptr;
}

/* ---- Popups ---- */

void jmenu_setpopupfn(jmenu_popupfn fn)
{
    s_popupfn = fn;
}

long jmenu_popup(t_jmenu *m, object *window, long first, long second, symbol *command)
{
    assert(systhread_ismainthread());
    if (!m)
        return 0;
    // Position of the first item that shows the given command, for the popup hook; 0 when none was
    // asked for or found.
    long item = 0;
    if (command)
        for (long i = 0; i < item_count(m); i++) {
            t_jmenuitem *it = item_at(m, i);
            if (it != state().separator && it->i_command && it->i_command->c_name == command) {
                item = it->i_index;
                break;
            }
        }
    auto &st = state();
    // Both targets stay set while the choice is carried out and are cleared after it. A popup
    // opened inside another would therefore clear the outer one's targets too.
    if (window) {
        st.targetWindow = window;
        st.popupTarget = static_cast<object *>(object_method(window, csym_getassoc));
    }
    // The two numbers change places here: a caller's first 10 and second 20 reach the hook as 20
    // and 10.
    const long chosen = (s_popupfn ? s_popupfn : default_popup)(m->m_sysmenu, second, first, item);
    long result = 0;
    if (chosen != 0)
        result = jmenu_process(chosen, window);
    st.popupTarget = nullptr;
    st.targetWindow = nullptr;
    return result;
}

// A short-lived object that plays both ends of a text popup: it generates the entries and receives
// the choice. It lives only for one jmenu_proxy_popup call.
typedef struct _jmenu_proxy {
    object p_ob;
    int64_t p_count;
    symbol **p_texts;
    int64_t p_chosen;
} t_jmenu_proxy;

// A leading "(" makes a disabled entry and is not shown: "(Paste" appears as a greyed "Paste". "-"
// gives a separator and a null text an empty entry.
static void *jmenu_proxy_enumerate(t_jmenu_proxy *x, t_jmenu *m, t_jcommand *c)
{
    for (int64_t i = 0; i < x->p_count; i++) {
        symbol *s = x->p_texts[i] ? x->p_texts[i] : csym_emptyname;
        if (s == csym_char_minus)
            jmenu_addseparator(m);
        else if (s->s_name[0] == '(')
            jmenu_addenum3(m, c, s->s_name + 1, nullptr, 0);
        else
            jmenu_addenum2(m, c, s->s_name, nullptr);
    }
    return nullptr;
}

// Finds the chosen text by symbol and keeps its place in the caller's array, separators included:
// with A, "-", B, choosing B gives 2. Of two equal texts the first one's place is reported.
static t_plixerr jmenu_proxy_invoke(t_jmenu_proxy *x, symbol *, long ac, atom *av, atom *rv)
{
    symbol *text = ac > 0 ? atom_getsym(av) : nullptr;
    for (int64_t i = 0; text && i < x->p_count; i++)
        if (x->p_texts[i] == text) {
            x->p_chosen = i;
            break;
        }
    if (rv)
        atom_setlong(rv, x->p_chosen);
    return PLIX_ERR_NONE;
}

static void jmenu_proxy_free(t_jmenu_proxy *x)
{
    // Unbinds the symbol only if it still leads to this proxy, so a later proxy keeps its binding.
    if (psym___jmenu_proxy__->s_thing == &x->p_ob)
        psym___jmenu_proxy__->s_thing = nullptr;
    if (x->p_texts)
        sysmem_freeptr(x->p_texts);
    x->p_texts = nullptr;
}

// Shows the texts as a popup and returns the place of the chosen one, counting from 0, or -1 if
// nothing was chosen or obj has no window.
long jmenu_proxy_popup(long count, symbol **texts, object *obj, long first, long second)
{
    assert(systhread_ismainthread());
    plix_interface::commands_init();
    auto *window = obj ? static_cast<object *>(object_method(obj, csym_getwind)) : nullptr;
    if (!window)
        return -1;
    auto *proxy = static_cast<t_jmenu_proxy *>(object_alloc(state().proxyClass));
    if (!proxy)
        return -1;
    proxy->p_count = count > 0 ? count : 0;
    // One slot more than needed, so that a count of 0 still asks for some memory. If the
    // allocation fails, the count drops to 0 and the array is not read.
    proxy->p_texts = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)((proxy->p_count + 1) * sizeof(symbol *))));
    for (int64_t i = 0; proxy->p_texts && i < proxy->p_count; i++)
        proxy->p_texts[i] = texts ? texts[i] : csym_emptyname;
    if (!proxy->p_texts)
        proxy->p_count = 0;
    proxy->p_chosen = -1;
    // Must be bound before jmenu_add, which generates the entries at once through this symbol.
    psym___jmenu_proxy__->s_thing = &proxy->p_ob;
    t_jmenu *menu = jmenu_new(psym_proxypop, psym_proxypop, csym_emptyname, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, 0, 0, nullptr);
    t_jcommand *cmd = jcommand_new(psym_invoke, psym_Inv, psym___jmenu_proxy__, psym___jmenu_proxy__,
                                   psym_enumerate, csym_emptyname, csym_emptyname, csym_emptyname, 0, 0,
                                   csym_emptyname, csym_emptyname, csym_emptyname, csym_emptyname, csym_emptyname,
                                   csym_emptyname, 0, nullptr);
    if (menu && cmd) {
        jmenu_add(menu, cmd);
        jmenu_popup(menu, window, first, second, nullptr);
    }
    // Read before the proxy is freed. The menu goes before the command, because freeing a menu
    // still uses its items' commands, and the proxy goes last.
    const long chosen = (long)proxy->p_chosen;
    if (menu)
        object_free(menu);
    // The temporary command goes with its popup, so popups do not pile up records.
    if (cmd) {
        auto &t = state().commands;
        auto it = t.find(psym_invoke);
        if (it != t.end() && it->second == cmd)
            t.erase(it);
        object_free(cmd);
    }
    object_free(proxy);
    return chosen;
}

/* ---- Classes ---- */

static void *jmenu_classnew(void)
{
    // These records are made by their own functions with object_alloc; creating one through its
    // class gives nothing.
    return nullptr;
}

// Returns the new id inside a pointer, the form in which a message hands back its result.
static void *jmenu_addenum_method(t_jmenu *m, t_jcommand *c, const char *text)
{
    return (void *)(t_ptr_int)jmenu_addenum(m, c, text);
}

// Makes the item, menu and proxy classes and then the separator. The notify method on items is
// what lets them forget a freed menu. The separator comes last because it needs the item class,
// and menus cannot add separators before it exists.
void plix_interface_menuclasses(void)
{
    auto &st = state();
    plixclass *c = class_new("jmenuitem", PLIX_METHOD(jmenu_classnew), PLIX_METHOD(jmenuitem_free),
                             (long)sizeof(t_jmenuitem), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmenuitem_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    st.itemClass = c;
    c = class_new("menu", PLIX_METHOD(jmenu_classnew), PLIX_METHOD(jmenu_free), (long)sizeof(t_jmenu), nullptr,
                  A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmenu_update), "update", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmenu_addenum_method), "addenum", A_CANT, 0);
    class_register(csym_nobox, c);
    st.menuClass = c;
    c = class_new("menu_proxy", PLIX_METHOD(jmenu_classnew), PLIX_METHOD(jmenu_proxy_free),
                  (long)sizeof(t_jmenu_proxy), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmenu_proxy_enumerate), "enumerate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmenu_proxy_invoke), "invoke", A_GIMMEBACK, 0);
    class_register(csym_nobox, c);
    st.proxyClass = c;
    // The one separator record every menu shares.
    st.separator = static_cast<t_jmenuitem *>(object_alloc(st.itemClass));
    if (st.separator)
        st.separator->i_kind = JMENUITEM_SEPARATOR;
}

} // extern "C"
