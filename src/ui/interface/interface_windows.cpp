/*
** The command interface's side of the windows: which commands are enabled for the window in front, the
** window menu that lists the open document windows, choosing a window from it, and the paste-from menus that
** are rebuilt once per opening. A window-menu id maps to the window it listed until the menu is listed
** again; a chosen id whose window has gone since does nothing. Main thread.
*/
#include "ui/interface/interface.h"
#include "ui/services/commands/commands_private.h"

#include "app/appobject/appobject.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/windowlist/windowitem.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

using plix_interface::state;

namespace {

bool s_editOverride = false;

// Window-menu id -> the window it listed.
std::unordered_map<int64_t, t_jwind *> s_windowItems;

// Paste-from menus: the context menu, the command that lists its clippings, and whether it was rebuilt since
// the last "dbupdated".
struct PasteFrom {
    symbol *menu;
    symbol *command;
    bool built;
};

std::vector<PasteFrom> &paste_from()
{
    static std::vector<PasteFrom> table = {
        {psym_patchercontextmenu_box, psym_pastefrom_box, false},
        {psym_patchercontextmenu_dsp_kolvo, psym_pastefrom_dsp_kolvo, false},
        {psym_patchercontextmenu_gmr_kolvo, psym_pastefrom_gmr_kolvo, false},
    };
    return table;
}

bool is_window(t_jwind *w)
{
    if (!w)
        return false;
    for (long i = 0; i < jwind_getcount(); i++)
        if (jwind_getat(i) == w)
            return true;
    return false;
}

// The interface menu behind a system menu, or null when the system menu is not one of ours.
t_jmenu *menu_of(t_jm *sysmenu)
{
    void *ref = sysmenu ? jm_getreference(sysmenu) : nullptr;
    if (!ref || !state().liveMenus.count(ref))
        return nullptr;
    auto *m = static_cast<t_jmenu *>(ref);
    return m->m_sysmenu == sysmenu ? m : nullptr;
}

// Window list walk: an item for each window that wants to be listed and is shown.
long listed_window_item(object *, void *arg, t_jwind *w)
{
    if (object_attr_getlong(w, csym_listwindow) && object_attr_getlong(w, csym_visible))
        if (t_windowitem *item = windowitem_new(w, nullptr))
            static_cast<std::vector<t_windowitem *> *>(arg)->push_back(item);
    return 0;
}

} // namespace

namespace plix_interface {

object *active_window()
{
    // The application's own record is set the moment a window is activated or a menu of its bar opens; the
    // library's active window follows the focus on a timer and lags behind it on a busy machine.
    if (object *app = static_cast<object *>(csym_plix->s_thing))
        if (object *w = object_attr_getobj(app, csym_activewindow))
            return w;
    return reinterpret_cast<object *>(jwind_getactive());
}

} // namespace plix_interface

PLIX_EXTERN_C_BEGIN

void interface_editmenuoverride_enable(long on)
{
    s_editOverride = on != 0;
}

void interface_setmenus_default(void)
{
    for (symbol *target : {csym_owner, csym_window})
        jmenu_command_enableall_fortarget(target, 0);
    if (s_editOverride)
        for (symbol *s : {csym_cut, csym_copy, csym_paste, csym_undo, psym_redo, psym_selectall})
            jmenu_command_enable(s, 1);
}

void interface_setmatrixprobestate(void)
{
    jmenu_command_setstate(psym_showmatrixprobe, psym___gmr_matrix_probe_receive->s_thing ? 1 : 0);
}

void interface_setmenus_forwindow(object *window, t_jm *sysmenu)
{
    assert(systhread_ismainthread());
    if (s_editOverride) {
        interface_setmenus_default();
        return;
    }
    t_jmenu *m = nullptr;
    if (sysmenu) {
        m = menu_of(sysmenu);
        if (!m)
            return;
    }
    object *w = jmenu_gettargetwind();
    if (!w)
        w = window;
    object *assoc = nullptr;
    if (w) {
        symbol *windowtarget = csym_window;
        if (object_classname(w) == csym_jwind)
            jmenu_command_enableall_fortarget(windowtarget, 1);
        else
            interface_setmenus_default();
        assoc = static_cast<object *>(object_method(w, csym_getassoc));
        jmenu_command_enable(csym_close, object_method(w, psym_canclose) ? 1 : 0);
        jmenu_command_enable(psym_selectwindow, w != reinterpret_cast<object *>(jwind_gettopwindow()) ? 1 : 0);
    } else {
        interface_setmenus_default();
    }
    if (m) {
        jmenu_update(m, assoc);
        if (m->m_name == psym_windowmenu || m->m_name == psym_windowsubmenu)
            jmenu_command_invalidate(csym_window, m, nullptr);
    }
    interface_setmatrixprobestate();
}

void interface_update_enumerated_menus(t_jmenu *m)
{
    if (!m)
        return;
    for (PasteFrom &p : paste_from())
        if (m->m_name == p.menu && !p.built) {
            p.built = true;
            jmenu_command_invalidate(p.command, m, csym_plix->s_thing);
        }
}

void interface_dbupdated(void)
{
    for (PasteFrom &p : paste_from())
        p.built = false;
}

void interface_updatemenu(t_jm *sysmenu)
{
    if (t_jmenu *m = menu_of(sysmenu))
        interface_update_enumerated_menus(m);
    if (g_plix_inside_titleset)
        return;
    // A window's own menu bar acts for that window. The active window is what the GUI library last heard
    // from the window manager, and it can miss a focus change (a focus event read after the focus moved on),
    // leaving no window active while one plainly has the keyboard.
    object *w = static_cast<object *>(jm_menuwindow());
    if (!w)
        w = plix_interface::active_window();
    interface_setmenus_forwindow(w, sysmenu);
}

void interface_listwindows(t_jmenu *m, t_jcommand *c)
{
    if (!m || !c)
        return;
    // Ids of entries listed before stay unique (ids are never reused), so only this menu's entries go.
    for (auto it = s_windowItems.begin(); it != s_windowItems.end();)
        it = jmenuitem_fromid(it->first) ? std::next(it) : s_windowItems.erase(it);
    std::vector<t_windowitem *> items;
    windowlist_traverse(listed_window_item, &items);
    std::stable_sort(items.begin(), items.end(), [](const t_windowitem *a, const t_windowitem *b) {
        return windowitem_comparetitles(a, b) < 0;
    });
    char title[WINDOWITEM_TITLEMAX + 1];
    for (t_windowitem *item : items) {
        windowitem_makemenutitle(item, title, sizeof title);
        if (t_atom_long id = jmenu_addenum(m, c, title))
            s_windowItems[id] = item->wi_window;
        object_free(item);
    }
}

void interface_menubar_process(t_atom_long id)
{
    t_jmenuitem *item = jmenuitem_fromid(id);
    object *bar = csym_menubar->s_thing;
    if (item && bar) {
        atom a;
        atom_setlong(&a, item->i_index);
        object_method_typed(bar, psym_windowmenuindex, 1, &a, nullptr);
    }
}

void interface_selectwindow_fromcmd(t_atom_long id)
{
    auto found = s_windowItems.find(id);
    t_jwind *w = found != s_windowItems.end() && jmenuitem_fromid(id) ? found->second : nullptr;
    if (w && is_window(w)) {
        if (jkeyboard_getcurrentmodifiers() & PLIX_MOD_OPTION)
            object_method(w, psym_movetomainscreen);
        object_method(w, csym_bringtofront);
    }
    interface_menubar_process(id);
}

void interface_patchers_notify(symbol *message)
{
    std::vector<object *> patchers;
    for (long i = 0; i < jwind_getcount(); i++)
        if (t_jwind *w = jwind_getat(i))
            if (auto *assoc = static_cast<object *>(object_method(w, csym_getassoc)))
                if (object *p = object_attr_getobj(assoc, csym_patcher))
                    if (std::find(patchers.begin(), patchers.end(), p) == patchers.end())
                        patchers.push_back(p);
    for (object *p : patchers)
        object_method(p, message);
}

void interface_listcolors(t_jmenu *m, t_jcommand *c)
{
    // The colour swatches: entries without text whose values are the swatch icons 143 to 159.
    for (long k = 0; k < 17; k++) {
        t_jmenuitem *item = nullptr;
        jmenu_addenum2(m, c, "", &item);
        if (item)
            item->i_value = 143 + k;
    }
}

PLIX_EXTERN_C_END
