/*
** The window layer's side of the "menubar" object: builds the object's menus from the interface definition's
** custom menus and its items, installs them as the application's bar and puts the replaced bar back. At most
** one replaced bar is saved for the whole application. Item commands are made once and reused: a command is
** owned by exactly one object's record or by the free pool. Main thread.
*/
#include "ui/interface/interface.h"
#include "ui/services/commands/commands_private.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "objects/ui/menubar/menubar.h"
#include "ui/services/menus/sysmenu.h"
#include "ui/windows/window/jwind.h"

#include <cassert>
#include <unordered_map>
#include <vector>

namespace {

struct Bar {
    std::vector<t_jcommand *> commands;   // made for this object's items, in use
    std::vector<t_jmenu *> added;         // the interface menus of its added menus
    t_jmenubar *bar = nullptr;            // the installed bar's record, while in effect
    void *model = nullptr;
};

std::unordered_map<t_menubar *, Bar> s_bars;
std::vector<t_jcommand *> s_pool;         // item commands no object uses now
long s_commandCounter = 0;
void *s_savedBar = nullptr;               // the bar in place before a menubar object took over

t_jcommand *item_command(const t_mbitem &it)
{
    char key[2] = {(char)it.i_key, 0};
    t_jcommand *c = nullptr;
    if (!s_pool.empty()) {
        c = s_pool.back();
        s_pool.pop_back();
        c->c_label = it.i_text;
        jcommand_setshortcut(c, key);
    } else {
        char name[64];
        snprintf_zero(name, sizeof name, "menubar_item_%ld", ++s_commandCounter);
        c = jcommand_new(gensym(name), it.i_text, csym_menubar, nullptr, nullptr, nullptr, nullptr, gensym(key), 0, 0,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }
    return c;
}

// Adds the item to the menu as a command of its own and records the id it got.
void add_item(Bar &b, t_jmenu *m, t_mbitem &it)
{
    t_jcommand *c = item_command(it);
    if (!c)
        return;
    b.commands.push_back(c);
    if (t_jmenuitem *mi = jmenu_add(m, c)) {
        it.i_menuid = mi->i_menuid;
        if (!it.i_enabled)
            jmenuitem_enable(mi, 0);
    }
}

void take_commands_out(Bar &b)
{
    for (t_jcommand *c : b.commands) {
        std::vector<t_jmenu *> holding;
        const long n = c->c_references ? (long)linklist_getsize(c->c_references) : 0;
        for (long i = 0; i < n; i++)
            holding.push_back(static_cast<t_jmenu *>(linklist_getindex(c->c_references, i)));
        for (t_jmenu *m : holding)
            jmenu_clearcommands(m, c);
        s_pool.push_back(c);
    }
    b.commands.clear();
}

t_jmenu *menu_for(t_menubar *x, Bar &b, long record)
{
    t_mbmenu &rec = x->mb_menus[record];
    if (!rec.m_menuname)
        return nullptr;
    if (record < MENUBAR_MINMENUS)
        return jmenu_lookup(rec.m_menuname);
    t_jmenu *m = jmenu_lookup(rec.m_menuname);
    if (!m) {
        m = jmenu_new(rec.m_menuname, rec.m_title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                      nullptr);
        if (m)
            b.added.push_back(m);
    } else if (m->m_sysmenu && rec.m_title) {
        m->m_label = rec.m_title;
        m->m_sysmenu->j_text = rec.m_title;
    }
    return m;
}

void fill(t_menubar *x, Bar &b, long record, t_jmenu *m)
{
    t_mbmenu &rec = x->mb_menus[record];
    for (long i = 0; i < rec.m_count; i++) {
        rec.m_items[i].i_menuid = 0;
        if (!rec.m_items[i].i_appended)
            add_item(b, m, rec.m_items[i]);
    }
}

void install(t_menubar *x)
{
    assert(systhread_ismainthread());
    Bar &b = s_bars[x];
    if (!s_savedBar)
        s_savedBar = sysmenu_getbar();
    sysmenu_setbar(nullptr);   // the menus below go into a bar of their own
    if (t_jcommand *about = jcommand_lookup(psym_customabout))
        if (x->mb_about && x->mb_about->s_name[0]) {
            about->c_label = x->mb_about;
            jmenu_command_settext(psym_customabout, x->mb_about->s_name);
        }
    take_commands_out(b);
    std::vector<t_jmenu *> menus;
    if (t_jmenu *file = menu_for(x, b, MENUBAR_FILE)) {
        jmenu_command_enable(csym_close, x->mb_closeitem ? 1 : 0);
        fill(x, b, MENUBAR_FILE, file);
        menus.push_back(file);
    }
    jmenu_command_enable(csym_overdrive, (x->mb_flags & MENUBAR_FLAG_NOOVERDRIVE) ? 0 : 1);
    jmenu_command_enable(psym_resume, (x->mb_flags & MENUBAR_FLAG_NORESUME) ? 0 : 1);
    if (t_jmenu *edit = menu_for(x, b, MENUBAR_EDIT)) {
        fill(x, b, MENUBAR_EDIT, edit);
        menus.push_back(edit);
    }
    for (long r = MENUBAR_MINMENUS; r < x->mb_count; r++)
        if (x->mb_menus[r].m_inuse)
            if (t_jmenu *m = menu_for(x, b, r)) {
                fill(x, b, r, m);
                menus.push_back(m);
            }
    for (symbol *name : {psym_windowmenu, psym_customhelpmenu})
        if (t_jmenu *m = jmenu_lookup(name))
            menus.push_back(m);
    if (b.bar)
        object_free(b.bar);
    b.bar = jmenubar_new(csym_menubar, -1, 0, nullptr);
    for (t_jmenu *m : menus)
        jmenubar_addmenu(b.bar, m, 0);
    b.model = sysmenu_getbar();
    if (b.model)
        sysmenu_setbar(b.model);
}

void restore(t_menubar *x)
{
    assert(systhread_ismainthread());
    auto found = s_bars.find(x);
    if (found == s_bars.end())
        return;
    Bar &b = found->second;
    jmenu_command_enable(csym_overdrive, 1);
    jmenu_command_enable(psym_resume, 1);
    if (b.bar) {
        object_free(b.bar);
        b.bar = nullptr;
    }
    if (s_savedBar) {
        if (b.model && b.model != s_savedBar)
            jm_destroybar(b.model);
        jm_setbar(s_savedBar);
        s_savedBar = nullptr;
    }
    b.model = nullptr;
}

void append(t_menubar *x, long record, long index)
{
    auto found = s_bars.find(x);
    if (found == s_bars.end() || index < 0 || index >= x->mb_menus[record].m_count)
        return;
    if (t_jmenu *m = menu_for(x, found->second, record)) {
        add_item(found->second, m, x->mb_menus[record].m_items[index]);
        jm_update();
    }
}

void itemstate(t_menubar *x, long record, long item, long what, long on)
{
    t_jmenu *m = x->mb_menus[record].m_menuname ? jmenu_lookup(x->mb_menus[record].m_menuname) : nullptr;
    if (!m)
        return;
    if (what == 0)
        jmenu_checkitem(m, item, on);
    else if (what == 1)
        jmenu_markitem(m, item, on);
    else
        jmenu_enableitem(m, item, on);
}

void forget(t_menubar *x)
{
    auto found = s_bars.find(x);
    if (found == s_bars.end())
        return;
    Bar &b = found->second;
    take_commands_out(b);
    if (b.bar)
        object_free(b.bar);
    for (t_jmenu *m : b.added)
        object_free(m);
    s_bars.erase(found);
}

object *frontassoc()
{
    object *w = jmenu_gettargetwind();
    if (!w)
        w = reinterpret_cast<object *>(jwind_getactive());
    return w ? static_cast<object *>(object_method(w, csym_getassoc)) : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void interface_menubar_fillseams(void)
{
    menubar_seams &s = g_menubar_seams;
    const menubar_seams &d = g_menubar_seams_defaults;
    if (s.install == d.install)
        s.install = install;
    if (s.restore == d.restore)
        s.restore = restore;
    if (s.append == d.append)
        s.append = append;
    if (s.itemstate == d.itemstate)
        s.itemstate = itemstate;
    if (s.forget == d.forget)
        s.forget = forget;
    if (s.frontassoc == d.frontassoc)
        s.frontassoc = frontassoc;
}

void interface_menubar_shutdown(void)
{
    // The commands and menus are the interface's records and go with them; a bar in effect stays the
    // application's until the menus themselves go.
    for (auto &kv : s_bars)
        if (kv.second.bar)
            object_free(kv.second.bar);
    s_bars.clear();
    s_pool.clear();
    s_savedBar = nullptr;
}

PLIX_EXTERN_C_END
