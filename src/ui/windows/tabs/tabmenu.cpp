/*
** The tab menu of a patcher window's "?" tab (see tabmenu.h). The rows are a growing table: however many
** items "tab_actionmenu" and its enumerations yield, each has its row, and a menu id never reads a row of
** an earlier menu that the last fill did not write. Generated entries are read out of the menu kept for
** them into the rows (text, id and value copied), so a row never points at an entry a later fill freed. An
** entry object of a file kind shows that kind's icon. Main thread only.
*/
#include "ui/windows/tabs/tabmenu.h"

#include "files/kinds/kinds.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/jpopupmenu.h"

#include <cassert>
#include <cstdio>
#include <string>

namespace {

std::vector<TabMenuRow> &tabmenu_table()
{
    static std::vector<TabMenuRow> rows;
    return rows;
}

// Enumeration lists whose entries rows of the last fill hold and that the caller was not given.
std::vector<t_linklist *> &tabmenu_kept_lists()
{
    static std::vector<t_linklist *> lists;
    return lists;
}

bool tabmenu_has_text(symbol *s) { return s && s->s_name[0]; }

TabMenuRow tabmenu_row(symbol *label, object *argument, long flags, t_jcommand *command)
{
    TabMenuRow row;
    row.label = label;
    row.argument = argument;
    row.flags = flags;
    row.command = command;
    return row;
}

// An enumerated entry's text: its display name (else name) alone, " name - description" for an object, else
// the description.
std::string tabmenu_entry_text(object *entry)
{
    symbol *display = object_attr_getsym(entry, gensym("displayname"));
    symbol *name = tabmenu_has_text(display) ? display : object_attr_getsym(entry, gensym("name"));
    const std::string n = tabmenu_has_text(name) ? name->s_name : "";
    symbol *description = object_attr_getsym(entry, gensym("description"));
    if (!tabmenu_has_text(description))
        return n;
    if (object_attr_getsym(entry, gensym("kind")) == gensym("object"))
        return " " + n + " - " + description->s_name;
    return description->s_name;
}

// The menu a command's enumeration fills for the tab menu, emptied for each: found by its name, so that a
// shutdown of the interface's menus takes it along and the next fill makes it anew.
t_jmenu *tabmenu_entrymenu()
{
    static symbol *const name = gensym("_tabmenu_entries");
    t_jmenu *m = jmenu_lookup(name);
    if (!m)
        m = jmenu_new(name, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    else
        jmenu_clearitems(m);
    return m;
}

void tabmenu_add_separator(std::vector<TabMenuRow> &rows, t_jpopupmenu *menu)
{
    rows.push_back(tabmenu_row(gensym("-"), nullptr, 0, nullptr));
    if (menu)
        jpopupmenu_addseparator(menu);
}

void tabmenu_add_header(std::vector<TabMenuRow> &rows, t_jpopupmenu *menu, symbol *text)
{
    rows.push_back(tabmenu_row(text, nullptr, 0x200, nullptr));
    if (menu)
        jpopupmenu_addheader(menu, text->s_name);
}

// A command's own row: its label, sending its message without arguments.
void tabmenu_add_command(std::vector<TabMenuRow> &rows, t_jpopupmenu *menu, t_jcommand *c)
{
    rows.push_back(tabmenu_row(c->c_label, nullptr, (long)(c->c_flags & 0x200), c));
    if (menu)
        jpopupmenu_additem(menu, (long)rows.size(), tabmenu_has_text(c->c_label) ? c->c_label->s_name : "", nullptr,
                           0, 0, nullptr);
}

// The command's enumeration in the form every menu uses: the view fills a menu of the command's generated
// entries. A command with a menu of its own elsewhere is headed by its label here. Answers whether the
// enumeration added any entry.
bool tabmenu_enumerate_into_menu(object *view, t_jcommand *c, std::vector<TabMenuRow> &rows, t_jpopupmenu *menu)
{
    t_jmenu *entries = tabmenu_entrymenu();
    if (!entries || !entries->m_items)
        return false;
    object_method(view, c->c_enummsg, entries, c);
    const long count = (long)linklist_getsize(entries->m_items);
    bool any = false;
    bool headed = false;
    for (long k = 0; k < count; k++) {
        auto *it = static_cast<t_jmenuitem *>(linklist_getindex(entries->m_items, k));
        if (!it)
            continue;
        char text[512] = "";
        if (it->i_kind != JMENUITEM_SEPARATOR && it->i_index > 0)
            jm_gettext(entries->m_sysmenu, it->i_index, text, (long)sizeof text);
        const bool separator = it->i_kind == JMENUITEM_SEPARATOR || std::string(text) == "-";
        if (!headed && !separator && (c->c_flags & JCOMMAND_FLAG_OWNSUBMENU) && tabmenu_has_text(c->c_label)) {
            tabmenu_add_header(rows, menu, c->c_label);
            headed = true;
        }
        if (separator) {
            tabmenu_add_separator(rows, menu);
        } else if (it->i_flags & JMENUITEM_FLAG_HEADER) {
            tabmenu_add_header(rows, menu, gensym(text));
        } else if (it->i_kind == JMENUITEM_COMMAND && it->i_command == c) {
            TabMenuRow row = tabmenu_row(gensym(text), nullptr, 0, c);
            row.generated = true;
            row.menuid = it->i_menuid;
            row.value = it->i_value;
            rows.push_back(row);
            if (menu)
                jpopupmenu_additem(menu, (long)rows.size(), text, nullptr, 0, it->i_enabled ? 0 : 1, nullptr);
            any = true;
        }
    }
    jmenu_clearitems(entries);
    return any;
}

} // namespace

const std::vector<TabMenuRow> &tabmenu_rows() { return tabmenu_table(); }

void tabmenu_fill(object *view, t_jmenu *source, t_jpopupmenu *menu, t_linklist **outlist)
{
    assert(systhread_ismainthread());
    if (outlist)
        *outlist = nullptr;
    std::vector<TabMenuRow> &rows = tabmenu_table();
    rows.clear();
    for (t_linklist *l : tabmenu_kept_lists())
        object_free(l);
    tabmenu_kept_lists().clear();
    if (!source || !source->m_items)
        return;
    static symbol *const tabmenu_enumerate_sym = gensym("tabmenu_enumerate");
    t_jcommand *lastgenerating = nullptr;
    for (long i = 0; i < (long)linklist_getsize(source->m_items); i++) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(source->m_items, i));
        if (!item)
            continue;
        if (item->i_kind == JMENUITEM_SEPARATOR) {
            tabmenu_add_separator(rows, menu);
            lastgenerating = nullptr;
            continue;
        }
        t_jcommand *c = item->i_command;
        if (!c)
            continue;
        if (!tabmenu_has_text(c->c_enummsg)) {
            tabmenu_add_command(rows, menu, c);
            lastgenerating = nullptr;
            continue;
        }
        // The source menu holds a generating command's own entries, one item each (or one item carrying its
        // submenu): the command is enumerated once for the run of them.
        if (c == lastgenerating)
            continue;
        lastgenerating = c;
        if (!view || !zgetfn(view, tabmenu_enumerate_sym)) {
            // Asked only of a view that answers the enumeration itself: any other would take the menu and the
            // command for arguments of its own.
            if (!view || !zgetfn(view, c->c_enummsg) || !tabmenu_enumerate_into_menu(view, c, rows, menu))
                tabmenu_add_command(rows, menu, c);
            continue;
        }
        t_linklist *list = nullptr;
        symbol *header = nullptr;
        object_method(view, tabmenu_enumerate_sym, c->c_enummsg, &list, &header);
        if (tabmenu_has_text(header))
            tabmenu_add_header(rows, menu, header);
        if (list) {
            for (long k = 0; k < (long)linklist_getsize(list); k++) {
                auto *entry = static_cast<object *>(linklist_getindex(list, k));
                rows.push_back(tabmenu_row(nullptr, entry, 0, c));
                if (menu) {
                    // An entry of a kind shows the kind's icon; the menu keeps its own copy of the picture.
                    symbol *kind = entry ? object_attr_getsym(entry, gensym("kind")) : nullptr;
                    t_jsurface *icon = tabmenu_has_text(kind) ? filekind_nametoicon(kind) : nullptr;
                    jpopupmenu_additem(menu, (long)rows.size(), entry ? tabmenu_entry_text(entry).c_str() : "",
                                       nullptr, 0, 0, icon);
                    jgraphics_surface_destroy(icon);
                }
            }
            // Only the last list is answered; an earlier one is kept here for its rows until the next fill.
            if (outlist) {
                if (*outlist)
                    tabmenu_kept_lists().push_back(*outlist);
                *outlist = list;
            } else {
                tabmenu_kept_lists().push_back(list);
            }
        }
    }
}

PLIX_EXTERN_C_BEGIN

void tabmenu_popup(object *view, symbol *, t_jpopupmenu *menu, t_linklist **outlist)
{
    tabmenu_fill(view, jmenu_lookup(gensym("tab_actionmenu")), menu, outlist);
}

void tabmenu_result(object *view, symbol *, t_jpopupmenu *, long item)
{
    assert(systhread_ismainthread());
    const std::vector<TabMenuRow> &rows = tabmenu_table();
    if (!view || item < 1 || item > (long)rows.size())
        return;
    const TabMenuRow &row = rows[(size_t)item - 1];
    if (!row.command || !row.command->c_name)
        return;
    atom a;
    if (row.generated) {
        // What a menu's generated entry sends: its text, its id, the command's extra symbol, its value.
        atom av[4];
        long ac = 0;
        atom_setsym(av + ac++, row.label ? row.label : gensym(""));
        atom_setlong(av + ac++, row.menuid);
        if (row.command->c_extra)
            atom_setsym(av + ac++, row.command->c_extra);
        atom_setlong(av + ac++, row.value);
        object_method_typed(view, row.command->c_name, ac, av, nullptr);
    } else if (row.argument) {
        atom_setobj(&a, row.argument);
        object_method_typed(view, row.command->c_name, 1, &a, nullptr);
    } else {
        object_method_typed(view, row.command->c_name, 0, nullptr, nullptr);
    }
}

PLIX_EXTERN_C_END
