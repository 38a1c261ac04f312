/*
** The tab menu of a patcher window's "?" tab (see tabmenu.h). The rows are a growing table: however many
** items "tab_actionmenu" and its enumerations yield, each has its row, and a menu id never reads a row of
** an earlier menu that the last fill did not write. An enumerated entry of a file kind shows that kind's icon.
** Main thread only.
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
    for (long i = 0; i < (long)linklist_getsize(source->m_items); i++) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(source->m_items, i));
        if (!item)
            continue;
        if (item->i_kind == JMENUITEM_SEPARATOR) {
            rows.push_back({gensym("-"), nullptr, 0, nullptr});
            if (menu)
                jpopupmenu_addseparator(menu);
            continue;
        }
        t_jcommand *c = item->i_command;
        if (!c)
            continue;
        if (!tabmenu_has_text(c->c_enummsg)) {
            rows.push_back({c->c_label, nullptr, (long)(c->c_flags & 0x200), c});
            if (menu)
                jpopupmenu_additem(menu, (long)rows.size(), tabmenu_has_text(c->c_label) ? c->c_label->s_name : "",
                                   nullptr, 0, 0, nullptr);
            continue;
        }
        t_linklist *list = nullptr;
        symbol *header = nullptr;
        if (view)
            object_method(view, c->c_enummsg, &list, &header);
        if (tabmenu_has_text(header)) {
            rows.push_back({header, nullptr, 0x200, nullptr});
            if (menu)
                jpopupmenu_addheader(menu, header->s_name);
        }
        if (list) {
            for (long k = 0; k < (long)linklist_getsize(list); k++) {
                auto *entry = static_cast<object *>(linklist_getindex(list, k));
                rows.push_back({nullptr, entry, 0, c});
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
    if (row.argument) {
        atom_setobj(&a, row.argument);
        object_method_typed(view, row.command->c_name, 1, &a, nullptr);
    } else {
        object_method_typed(view, row.command->c_name, 0, nullptr, nullptr);
    }
}

PLIX_EXTERN_C_END
