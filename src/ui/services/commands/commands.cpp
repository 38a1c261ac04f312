/*
** Commands: the records, their tables (with the rest of the interface's shared state), the shortcut notation,
** running a chosen command against its target, the calls that enable, check and retitle the items that show
** a command, and whether a command group holds a command. A command's reference lists never hold a menu
** twice; the target window is set only while one command runs or one popup is open.
*/
#include "ui/services/commands/commands_private.h"

#include "console/clue/jclue.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// Files command records by name and by id, and turns a chosen id into a message to the object that
// should receive it. jcommand_new builds a record and files it by name, and jmenu_command_setid
// must then give it an id before jmenu_process can find it. jcommand_addreference links a record
// to the menus that show it, and the calls that enable, check or retitle by name follow those
// links back to the items. An item's visible text and check mark live in the entry that sys_entry
// answers for its parent and index, so a missing entry is tolerated throughout. The tables, the
// target window and the inhibit flag share one State.
void plix_interface_commandclass(void);
void plix_interface_menuclasses(void); // menus.cpp
}

namespace plix_interface {

State &state()
{
    static State *s = new State(); // lives for the process; emptied by jmenu_shutdown
    return *s;
}

// Adds the object to the owned list once; null and repeats are ignored. jcommand_free takes a
// record off the list again, so no entry for a freed command stays behind.
void keep_until_shutdown(object *o)
{
    auto &owned = state().owned;
    if (o && std::find(owned.begin(), owned.end(), o) == owned.end())
        owned.push_back(o);
}

void commands_init()
{
    // A set commandClass means the setup has run. plix_interface_commandclass sets it, so every
    // later call, such as the one in each jcommand_new, returns here.
    auto &st = state();
    if (st.commandClass)
        return;
    assert(systhread_ismainthread());
    jm_initclass();
    plix_interface_commandclass();
    plix_interface_menuclasses();
}

} // namespace plix_interface

using plix_interface::orempty;
using plix_interface::state;

namespace {

constexpr int64_t variantMenuCommand = 256;

t_linklist *new_reflist()
{
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, OBJ_FLAG_REF); // the lists hold menus, never own them
    return l;
}

// The object that receives a command chosen for window (null: none).
object *resolve_target(t_jcommand *c, object *window)
{
    // The window itself receives "window" commands, so a null window means no receiver and
    // jmenuitem_process answers -1.
    if (c->c_target == csym_window)
        return window;
    // An owner command goes to the object associated with the window. Without a window it falls
    // through to whatever object is bound to the target symbol, as for any other target name.
    if (c->c_target == csym_owner && window)
        return static_cast<object *>(object_method(window, csym_getassoc));
    return c->c_target ? c->c_target->s_thing : nullptr;
}

template <typename Fn> void each_item_of(t_jcommand *c, Fn fn)
{
    // Through the command's menus as well as the id table: the items of cut, copy and the other commands
    // with the GUI library's standard ids share one id across menus, and the table keeps only the last.
    // Enumerated commands keep no menus, so their generated items are found through the table. Collected
    // first, each once: fn may change the table.
    std::vector<t_jmenuitem *> found;
    // Takes an item only when it still points at this command, and only once, since the same item
    // can turn up both in a menu and in the id table.
    auto add = [&](t_jmenuitem *it) {
        if (it && it->i_kind != JMENUITEM_SEPARATOR && it->i_command == c &&
            std::find(found.begin(), found.end(), it) == found.end())
            found.push_back(it);
    };
    const long count = c->c_references ? (long)linklist_getsize(c->c_references) : 0;
    for (long i = 0; i < count; i++) {
        auto *m = static_cast<t_jmenu *>(linklist_getindex(c->c_references, i));
        const long n = plix_interface::item_count(m);
        for (long k = 0; k < n; k++)
            add(plix_interface::item_at(m, k));
    }
    for (auto &kv : state().itemsById)
        add(kv.second);
    for (t_jmenuitem *it : found)
        fn(it);
}

void set_item_text(t_jmenuitem *it, symbol *text)
{
    if (t_jm *e = plix_interface::sys_entry(it->i_parent, it->i_index))
        e->j_text = orempty(text);
}

// Moves the check marks when a command's attribute changes: items matching the held value are
// unchecked, then items matching the new one are checked. kind chooses how a value is compared
// with an item: 0 by text, 1 by number, 2 by position. Only the menus in c_references are walked,
// so items generated for an enumerated command are not touched.
t_plixerr attr_set_common(t_jcommand *c, t_attr *attr, long ac, atom *av, int kind)
{
    symbol *name = static_cast<symbol *>(object_method(attr, csym_getname));
    auto matches = [&](t_jmenuitem *it, long position, const atom *value) {
        t_jm *e = plix_interface::sys_entry(it->i_parent, it->i_index);
        const char *text = e && e->j_text ? e->j_text->s_name : "";
        switch (kind) {
        case 0: { // name
            // The text must match exactly; a value that is no symbol, or the empty one, matches
            // nothing, so an item without text is never checked by name.
            symbol *s = atom_getsym(value);
            return s && s != csym_emptyname && std::strcmp(text, s->s_name) == 0;
        }
        case 1: // number
            // Only the leading number of the text counts: "50 %" matches 50. A text that starts
            // with no number reads as 0.
            return std::strtol(text, nullptr, 10) == atom_getlong(value);
        default: // index, counting separators
            // Positions start at 0: in a menu of Cut, a separator and Paste, Paste is 2.
            return position == atom_getlong(value);
        }
    };
    auto mark = [&](const atom *value, long on) {
        const long count = (long)linklist_getsize(c->c_references);
        std::vector<t_jmenu *> refs;
        // The menus are copied out first, so the marking below does not depend on the list staying
        // as it is.
        for (long i = 0; i < count; i++)
            refs.push_back(static_cast<t_jmenu *>(linklist_getindex(c->c_references, i)));
        for (t_jmenu *m : refs) {
            const long n = plix_interface::item_count(m);
            for (long i = 0; i < n; i++) {
                t_jmenuitem *it = plix_interface::item_at(m, i);
                // item_at counts from 0 but sys_entry from 1, hence i + 1 for the entry of item i.
                if (it->i_kind == JMENUITEM_COMMAND && it->i_command == c && matches(it, i, value))
                    if (t_jm *e = plix_interface::sys_entry(m, i + 1))
                        e->j_checked = on != 0;
            }
        }
    };
    long oldc = 0;
    atom *oldv = nullptr;
    // The old marks go before the new ones are set. In the other order, setting the value already
    // held would check its item and then uncheck it again. The values come back in a block that
    // must be freed here.
    if (name && object_attr_getvalueof(c, name, &oldc, &oldv) == 0 && oldc > 0 && oldv)
        mark(oldv, 0);
    if (oldv)
        sysmem_freeptr(oldv);
    if (ac > 0 && av)
        mark(av, 1);
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

/* ---- Records and tables ---- */

static void jcommand_free(t_jcommand *c)
{
    // Out of the tables first: a later lookup by name or id must not find this record, and items that
    // showed it run nothing. A record replaced by a duplicate is no longer the table's.
    auto &st = state();
    auto named = c->c_name ? st.commands.find(c->c_name) : st.commands.end();
    if (named != st.commands.end() && named->second == c)
        st.commands.erase(named);
    // Sweeps the whole table rather than erasing c_menuid alone, because a record given several
    // ids has an entry for each but remembers only the last.
    for (auto it = st.commandsById.begin(); it != st.commandsById.end();)
        it = it->second == c ? st.commandsById.erase(it) : std::next(it);
    // Must run before the reference list is freed below, since each_item_of finds the items
    // through that list.
    each_item_of(c, [](t_jmenuitem *it) { it->i_command = nullptr; });
    st.owned.erase(std::remove(st.owned.begin(), st.owned.end(), &c->c_ob), st.owned.end());
    if (c->c_references)
        object_free(c->c_references);
    if (c->c_generating)
        object_free(c->c_generating);
    if (c->c_pathwatchers)
        object_free(c->c_pathwatchers);
    c->c_references = c->c_generating = c->c_pathwatchers = nullptr;
}

// Builds a record and files it under its name; null without a name or when the allocation fails.
// Most missing symbols become the empty symbol, so later code can compare them by pointer, while
// enumtarget, the icons and the captions may stay null. The record has no id yet.
t_jcommand *jcommand_new(symbol *name, symbol *label, symbol *target, symbol *enumtarget, symbol *enummsg,
                         symbol *invmsg, symbol *invlabel, symbol *shortcut, t_atom_long flags, t_atom_long navkey,
                         symbol *icon, symbol *downicon, symbol *caption, symbol *downcaption, symbol *cluename,
                         symbol *color, long attrc, atom *attrv)
{
    assert(systhread_ismainthread());
    plix_interface::commands_init();
    if (!name)
        return nullptr;
    auto *c = static_cast<t_jcommand *>(object_alloc(state().commandClass));
    if (!c)
        return nullptr;
    c->c_name = name;
    c->c_label = orempty(label);
    // A command without a target goes to the object bound to csym_plix.
    c->c_target = target ? target : csym_plix;
    c->c_enumtarget = enumtarget;
    c->c_enummsg = orempty(enummsg);
    c->c_invmsg = orempty(invmsg);
    c->c_invlabel = orempty(invlabel);
    c->c_icon = icon;
    c->c_downicon = downicon;
    c->c_caption = caption;
    c->c_downcaption = downcaption;
    c->c_extra = nullptr;
    c->c_cluename = orempty(cluename);
    c->c_color = orempty(color);
    c->c_flags = flags;
    jcommand_setshortcut(c, shortcut ? shortcut->s_name : "");
    c->c_checked = (flags & JCOMMAND_FLAG_CHECKED) ? 1 : 0;
    c->c_navkey = navkey;
    c->c_menuid = 0;
    c->c_references = new_reflist();
    // A non-empty enumeration message is what makes a command enumerated. Only such a command gets
    // this second list, and jcommand_addreference refuses it, so a menu is kept in one of the two
    // lists and never in both.
    c->c_generating = c->c_enummsg != csym_emptyname ? new_reflist() : nullptr;
    c->c_pathwatchers = nullptr;
    jcommand_addattributes(c, attrc, attrv);
    auto &table = state().commands;
    auto it = table.find(name);
    if (it != table.end()) {
        cpost("jcommand_new: duplicate command for %s\n", name->s_name);
        // Items may still point at the replaced record, so it is kept alive instead of freed; from
        // here on a lookup by name finds the new one.
        plix_interface::keep_until_shutdown(&it->second->c_ob);
        it->second = c;
    } else {
        table.emplace(name, c);
    }
    return c;
}

t_jcommand *jcommand_lookup(symbol *name)
{
    auto &t = state().commands;
    auto it = name ? t.find(name) : t.end();
    return it != t.end() ? it->second : nullptr;
}

t_jcommand *jcommand_fromid(t_atom_long id)
{
    auto &t = state().commandsById;
    auto it = t.find(id);
    return it != t.end() ? it->second : nullptr;
}

t_jmenuitem *jmenuitem_fromid(t_atom_long id)
{
    auto &t = state().itemsById;
    auto it = t.find(id);
    return it != t.end() ? it->second : nullptr;
}

// Answers a new array of the table's records, which the caller frees; the records themselves stay
// the table's. count must not be null, and is 0 when the allocation fails and null is returned.
t_jcommand **jcommand_all(long *count)
{
    auto &t = state().commands;
    *count = (long)t.size();
    // One slot more than needed, so an empty table still asks for a block of non-zero size; the
    // spare slot is not filled in.
    auto **out = reinterpret_cast<t_jcommand **>(sysmem_newptr((t_ptr_size)((t.size() + 1) * sizeof(t_jcommand *))));
    long i = 0;
    if (out)
        for (auto &kv : t)
            out[i++] = kv.second;
    else
        *count = 0;
    return out;
}

// The first command to claim an id keeps it: a later call with the same id changes nothing, not
// even c_menuid. An unknown name is ignored.
void jmenu_command_setid(symbol *name, t_atom_long id)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c || state().commandsById.count(id))
        return;
    c->c_menuid = id;
    state().commandsById.emplace(id, c);
}

// Reads a shortcut by searching for words anywhere in the text, case-sensitively. "ctrl-shift-S"
// gives modifiers 4 + 1 = 5, kind 1 and key 'S'; "ctrl-F12" gives modifiers 4, kind 2 and fkey 12.
// A null or empty text leaves everything 0, which is how jcommand_new records "no shortcut".
void jmenu_parseshortcut(const char *text, t_jshortcut *out)
{
    std::memset(out, 0, sizeof *out);
    if (!text || !*text)
        return;
    int16_t mods = 0;
    if (std::strstr(text, "shift"))
        mods |= 1;
    if (std::strstr(text, "alt") || std::strstr(text, "opt"))
        mods |= 2;
    if (std::strstr(text, "ctrl"))
        mods |= 4;
    const char *f = std::strchr(text, 'F');
    // A capital F with something after it is read as a function key, and without a non-zero number
    // there the result stays all zero. An F at the very end, as in "ctrl-F", is the plain letter
    // and falls through.
    if (f && f[1]) {
        int n = 0;
        if (std::sscanf(f + 1, "%d", &n) == 1 && n != 0) {
            out->key = 16;
            out->kind = 2;
            out->fkey = (int16_t)n;
            out->modifiers = mods;
        }
        return;
    }
    out->kind = 1;
    out->modifiers = mods;
    if (std::strstr(text, "del")) {
        out->key = 9;
        out->glyph = 23;
    } else {
        // The last byte is the key. The cast keeps bytes above 127 from turning negative where
        // char is signed.
        out->key = (unsigned char)text[std::strlen(text) - 1];
    }
}

void jcommand_setshortcut(t_jcommand *c, const char *text)
{
    if (c)
        jmenu_parseshortcut(text, &c->c_shortcut);
}

// Links a menu to the command, at most once. Enumerated commands are turned away; their menus go
// through jcommand_addmasterreference.
void jcommand_addreference(t_jcommand *c, t_jmenu *m)
{
    if (c && m && c->c_references && c->c_enummsg == csym_emptyname &&
        !plix_interface::list_contains(c->c_references, m))
        linklist_append(c->c_references, m);
}

// Answers the position the menu had in the list, or -1 when it was not there.
long jcommand_deletereference(t_jcommand *c, t_jmenu *m)
{
    if (!c || !m || !c->c_references)
        return -1;
    const long index = (long)linklist_objptr2index(c->c_references, m);
    if (index < 0)
        return -1;
    linklist_chuckindex(c->c_references, index);
    return index;
}

void jcommand_addmasterreference(t_jcommand *c, t_jmenu *m)
{
    if (c && m && c->c_generating && !plix_interface::list_contains(c->c_generating, m))
        linklist_append(c->c_generating, m);
}

/* ---- Running ---- */

long jmenu_process(t_atom_long id, object *window)
{
    assert(systhread_ismainthread());
    t_jcommand *c = jcommand_fromid(id);
    // Leaves before the event context opens, so every begin below has its end.
    if (!c)
        return -1;
    eventcontext_begin(EVENTCONTEXT_KIND_UI, variantMenuCommand, 0, window);
    const long result = jmenuitem_process(c, jmenuitem_fromid(id), id, window);
    eventcontext_end();
    return result;
}

// Sends the command to its receiver and answers 0 once a receiver is found, whatever the message
// itself returned. There are three forms: an option gets its new state, an ordinary command gets
// its id, and an enumerated one gets the item's text, id and value. item may be null; the text is
// then empty and the value 0.
long jmenuitem_process(t_jcommand *c, t_jmenuitem *item, t_atom_long id, object *window)
{
    if (!c)
        return -1;
    object *receiver = resolve_target(c, window);
    if (!receiver)
        return -1;
    symbol *text = csym_emptyname;
    if (item)
        if (t_jm *e = plix_interface::sys_entry(item->i_parent, item->i_index))
            text = orempty(e->j_text);
    auto &st = state();
    // Remembered because runs can nest: a command's message may lead to another command for a
    // different window.
    object *previous = st.targetWindow;
    st.targetWindow = window;
    atom rv;
    atom_setlong(&rv, 0);
    if (c->c_flags & JCOMMAND_FLAG_OPTION) {
        if (item) {
            t_jm *e = plix_interface::sys_entry(item->i_parent, item->i_index);
            // The receiver is told the state to change to: 0 when the item is checked, otherwise
            // 1. The check mark is not changed here. Without an item there is no state to flip, so
            // nothing is sent.
            const long now = e && e->j_checked ? 0 : 1;
            atom a;
            atom_setlong(&a, now);
            object_method_typed(receiver, c->c_name, 1, &a, &rv);
            if (!(c->c_flags & JCOMMAND_FLAG_NOOPTIONSDIRTY) && csym_plix->s_thing)
                object_method_typed(csym_plix->s_thing, csym_optionsdirty, 0, nullptr, &rv);
        }
    } else if (c->c_enummsg == csym_emptyname) {
        symbol *msg = c->c_name;
        // An item showing the inverted label sends the inverted message. Comparing pointers is
        // enough, because equal names share one symbol; this is how jmenu_command_invert changes
        // what a command does.
        if (c->c_invmsg != csym_emptyname && c->c_invlabel != csym_emptyname && text == c->c_invlabel)
            msg = c->c_invmsg;
        atom a;
        atom_setlong(&a, id);
        // A patcher view takes its commands through "command" (its owner first) when a message of its own of
        // the same name takes no typed call ("closesidebar" from a sidebar pane's toolbar).
        if (object_method_typed(receiver, msg, 1, &a, &rv) != PLIX_ERR_NONE &&
            object_classname(receiver) == csym_patcherview && zgetfn(receiver, csym_command)) {
            // The fallback passes the message name first, then the id, so one handler can tell the
            // commands apart.
            atom named[2];
            atom_setsym(named, msg);
            named[1] = a;
            object_method_typed(receiver, csym_command, 2, named, &rv);
        }
    } else {
        // The arguments are text, id, the extra symbol if there is one, then the value. The value
        // is therefore third or fourth, and a receiver has to go by the count.
        atom av[4];
        long ac = 0;
        atom_setsym(av + ac++, text);
        atom_setlong(av + ac++, id);
        if (c->c_extra)
            atom_setsym(av + ac++, c->c_extra);
        atom_setlong(av + ac++, item ? item->i_value : 0);
        object_method_typed(receiver, c->c_name, ac, av, &rv);
    }
    // An outer run's target for another window is put back. When the outer target was this same
    // window, it is cleared instead, since the command may have closed it and restoring it would
    // leave a dangling pointer.
    st.targetWindow = previous == window ? nullptr : previous;
    return 0;
}

object *jmenu_gettargetwind(void)
{
    return state().targetWindow;
}

// Forgets the window if it is the current target; a target set for another window is left alone.
void jmenu_cleartargetwind(object *window)
{
    auto &st = state();
    if (window && st.targetWindow == window)
        st.targetWindow = nullptr;
}

/* ---- Enabling, checking, texts ---- */

long jcommand_getenable(t_jcommand *c, object *target)
{
    if (!c)
        return -1;
    // Only an owner command asks the object passed in; every other command asks the object bound
    // to its target symbol. -1 means there was nobody to ask, and is distinct from an answer of 0.
    object *asker = c->c_target == csym_owner ? target : (c->c_target ? c->c_target->s_thing : nullptr);
    if (!asker || !zgetfn(asker, csym_updatecommand))
        return -1;
    t_atom_long spare = 0;
    return (long)(t_ptr_int)object_method(asker, csym_updatecommand, c->c_name, &spare);
}

// Reaches items through c_references alone, so it does nothing for an enumerated command, whose
// list stays empty.
void jcommand_enable(t_jcommand *c, long on)
{
    if (!c || !c->c_references)
        return;
    const long count = (long)linklist_getsize(c->c_references);
    for (long i = 0; i < count; i++) {
        auto *m = static_cast<t_jmenu *>(linklist_getindex(c->c_references, i));
        const long n = plix_interface::item_count(m);
        for (long k = 0; k < n; k++) {
            t_jmenuitem *it = plix_interface::item_at(m, k);
            if (it->i_kind != JMENUITEM_SEPARATOR && it->i_command == c)
                jmenuitem_enable(it, on);
        }
    }
}

long jmenu_command_enable(symbol *name, long on)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    jcommand_enable(c, on);
    return 0;
}

long jmenu_command_enableall_fortarget(symbol *target, long on)
{
    // Through the commands' menus, not the id table: the items of cut, copy and the other commands with the
    // GUI library's standard ids share one id across menus, and the table keeps only the last of them.
    std::vector<t_jcommand *> found;
    // Gathered before any is enabled, so the table is not being walked while items change. A
    // record replaced by a duplicate is no longer in the table and is not reached.
    for (auto &kv : state().commands)
        if (kv.second->c_target == target)
            found.push_back(kv.second);
    for (t_jcommand *c : found)
        jcommand_enable(c, on);
    return 0;
}

// Retitles the items only; the record's own labels stay. If the new text equals the inverted
// label, choosing the item sends the inverted message.
long jmenu_command_settext(symbol *name, const char *text)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    symbol *s = gensym(text ? text : "");
    each_item_of(c, [s](t_jmenuitem *it) {
        set_item_text(it, s);
        it->i_textset = 1;
    });
    return 0;
}

// Shows the inverted label, or with 0 the normal one. Since jmenuitem_process picks the message
// from the text shown, this also switches which message is sent.
long jmenu_command_invert(symbol *name, long inverted)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    symbol *s = inverted ? c->c_invlabel : c->c_label;
    each_item_of(c, [s](t_jmenuitem *it) {
        set_item_text(it, s);
        it->i_textset = 1;
    });
    return 0;
}

// Records the state and sets it on every item. While updates are inhibited it answers -1 and
// changes nothing, the record included. The parameter's trailing underscore keeps it from hiding
// state(), which is called below.
long jmenu_command_setstate(symbol *name, long state_)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c || state().inhibit)
        return -1;
    if (state_ != c->c_checked) {
        c->c_checked = state_;
        if (c->c_references && linklist_getsize(c->c_references) > 0)
            jm_update();
    }
    // Runs even when the state is unchanged, so an item whose mark has drifted from the record is
    // brought back in line.
    each_item_of(c, [state_](t_jmenuitem *it) {
        if (t_jm *e = plix_interface::sys_entry(it->i_parent, it->i_index))
            e->j_checked = state_ != 0;
    });
    return 0;
}

// Answers the state held in the record, not the marks on the items; out may be null to ask only
// whether the command exists.
long jmenu_command_getstate(symbol *name, long *out)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    if (out)
        *out = (long)c->c_checked;
    return 0;
}

// A plain flag, not a counter: one call with 0 lifts the inhibition however many calls set it.
void jmenu_inhibitupdates(long flag)
{
    state().inhibit = flag != 0;
}

long jmenu_updatesinhibited(void)
{
    return state().inhibit ? 1 : 0;
}

void jmenu_showcmdclue(t_atom_long id)
{
    // No fallback text is passed, so a command without an entry in the clue table shows nothing.
    if (t_jcommand *c = jcommand_fromid(id))
        jcommand_showclue(c, nullptr);
}

void jcommand_showclue(t_jcommand *c, const char *deftext)
{
    // The command's clue from the clue table; without one, the caller's own text under the command's label.
    if (!c || !c->c_name)
        return;
    const char *head = nullptr, *text = nullptr;
    if (jclue_getmessage("commands", c->c_name->s_name, &head, &text) == 0)
        jclue_writetext(0, head, text);
    else if (deftext)
        jclue_writetext(0, c->c_label ? c->c_label->s_name : c->c_name->s_name, deftext);
}

/* ---- Attributes ---- */

static t_plixerr jcommand_attr_setbyname(t_jcommand *c, t_attr *a, long ac, atom *av)
{
    return attr_set_common(c, a, ac, av, 0);
}

static t_plixerr jcommand_attr_setbynumber(t_jcommand *c, t_attr *a, long ac, atom *av)
{
    return attr_set_common(c, a, ac, av, 1);
}

static t_plixerr jcommand_attr_setbyindex(t_jcommand *c, t_attr *a, long ac, atom *av)
{
    return attr_set_common(c, a, ac, av, 2);
}

// Each atom holding a dictionary describes one attribute; other atoms are skipped.
void jcommand_addattributes(t_jcommand *c, long argc, atom *argv)
{
    for (long i = 0; c && argv && i < argc; i++)
        if (atomisdictionary(argv + i))
            jcommand_addattr_fromdictionary(c, static_cast<t_dictionary *>(atom_getobj(argv + i)));
}

// Gives the command an attribute named by the dictionary, starting at 0. The type decides how a
// new value picks the item to check: by name, number or index. With another type or none, the
// value is only stored. A dictionary without a name is ignored.
void jcommand_addattr_fromdictionary(t_jcommand *c, t_dictionary *d)
{
    symbol *name = nullptr, *type = nullptr;
    if (dictionary_getsym(d, csym_name, &name) || !name || name == csym_emptyname)
        return;
    dictionary_getsym(d, csym_type, &type);
    object *attr = attribute_new(name->s_name, csym_atom, 0x303, nullptr, nullptr);
    if (!attr)
        return;
    method filter = nullptr;
    if (type == csym_name)
        filter = PLIX_METHOD(jcommand_attr_setbyname);
    else if (type == csym_number)
        filter = PLIX_METHOD(jcommand_attr_setbynumber);
    else if (type == csym_index)
        filter = PLIX_METHOD(jcommand_attr_setbyindex);
    object_addattr(c, attr);
    // Set before the filter is attached, so the initial 0 checks no item; with an index filter in
    // place it would match the first one.
    object_attr_setlong(c, name, 0);
    if (filter)
        attr_addfilterset_proc(attr, filter);
}

/* ---- Classes ---- */

static void *jcommand_classnew(void)
{
    // Making the class by name yields nothing; records come from jcommand_new, which allocates
    // them itself.
    return nullptr;
}

void plix_interface_commandclass(void)
{
    auto &st = state();
    plixclass *c = class_new("command", PLIX_METHOD(jcommand_classnew), PLIX_METHOD(jcommand_free),
                             (long)sizeof(t_jcommand), nullptr, A_CANT, 0);
    // Tells the class where a record keeps its attribute table, which the attributes added to
    // single commands rely on.
    class_obexoffset_set(c, (long)offsetof(t_jcommand, c_attrtable));
    class_register(csym_nobox, c);
    st.commandClass = c;
}

t_jcommandgroup *jcommandgroup_lookup(symbol *id)
{
    auto it = state().commandGroups.find(id);
    return it != state().commandGroups.end() ? it->second : nullptr;
}

long jcommandgroup_contains(symbol *group, symbol *command)
{
    // An unknown group gives null, and the loop then ends at once with the answer 0.
    t_jcommandgroup *g = jcommandgroup_lookup(group);
    for (long i = 0; g && i < g->g_count; i++)
        if (g->g_commands[i] == command)
            return 1;
    return 0;
}

} // extern "C"
