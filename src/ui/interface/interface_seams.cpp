/*
** The command interface's side of the seams: the editing controller asks for command and menu texts, the
** application object lists and opens its menus' entries here. Filled at the window layer's start-up; a slot
** already filled (a test's stand-in) is kept. The menus send a chosen item's id through their own record,
** which the shell fills with the calls below and jmenu_process.
*/
#include "ui/interface/coloreditor.h"
#include "ui/interface/interface.h"
#include "ui/services/commands/commands_private.h"

#include "app/appobject/appobject.h"
#include "files/packages/packages.h"
#include "kernel/objects/object.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "ui/services/clipboard/systemclip.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/about/sysabout.h"
#include "ui/windows/dialogs/jdialog.h"
#include "ui/windows/quit/relaunch.h"
#include "ui/windows/window/jwind.h"

#include <cassert>
#include <cstdint>

namespace {

// Null stands for an unknown command, a missing label and an empty label alike, so the caller has
// one case to test. The text belongs to the label's symbol and must not be freed.
const char *command_label(symbol *name)
{
    t_jcommand *c = jcommand_lookup(name);
    return c && c->c_label && c->c_label->s_name[0] ? c->c_label->s_name : nullptr;
}

// The same rule as for commands: null unless the menu exists and has a label that is not empty.
const char *menu_label(symbol *name)
{
    t_jmenu *m = jmenu_lookup(name);
    return m && m->m_label && m->m_label->s_name[0] ? m->m_label->s_name : nullptr;
}

} // namespace

extern "C" void *jmenu_activewindow(void)
{
    return plix_interface::active_window();
}

// Each slot is compared with its default, not with null, and replaced only while it still holds
// that default. A second call therefore changes nothing that the first one filled. A new slot
// needs the same test.
extern "C" void jmenu_fillseams(void)
{
    assert(systhread_ismainthread());
    jpatchercontroller_seams &p = g_jpatchercontroller_seams;
    if (p.command_label == g_jpatchercontroller_seams_defaults.command_label)
        p.command_label = command_label;
    if (p.menu_label == g_jpatchercontroller_seams_defaults.menu_label)
        p.menu_label = menu_label;
    // The application object's Extras commands list and open through the Extras menu here.
    appobject_seams &a = g_appobject_seams;
    const appobject_seams &ad = g_appobject_seams_defaults;
    // The support messages read the version text, ask in the text dialog and put text on the clipboard here.
    if (a.about_getversion == ad.about_getversion)
        a.about_getversion = sysabout_getversion;
    // The slot has no place for the dialog's third argument, so 0 is always passed. The functions
    // written in place here capture nothing, which is what lets them become plain function
    // pointers.
    if (a.dialog_showtext == ad.dialog_showtext)
        a.dialog_showtext = [](const char *prompt, const char *deftext, char **text) {
            return jdialog_showtext(prompt, deftext, 0, text);
        };
    if (a.clipboard_puttext == ad.clipboard_puttext)
        a.clipboard_puttext = [](const char *text, long length) {
            // The clipboard call takes a 32-bit length. Without the test a length of 4294967301
            // would be cut to 5 and a wrong piece of text copied; such a length, or a negative
            // one, gives -1.
            return length < 0 || length > INT32_MAX ? -1L : systemclip_puttext_open(text, (int32_t)length);
        };
    // The application object knows menus and commands only as untyped pointers. The casts here are
    // unchecked, so callers must pass a t_jmenu and a t_jcommand, in that order.
    if (a.extras_enumerate == ad.extras_enumerate)
        a.extras_enumerate = [](void *menu, void *command, long packages) {
            if (packages)
                extras_packages_enumerate(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
            else
                extras_enumerate(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
        };
    // The packages flag must be the one the list was made with, because the two lists are opened
    // by different functions.
    if (a.extras_open == ad.extras_open)
        a.extras_open = [](long id, long packages) { packages ? extras_packages_fromcmd(id) : extras_fromcmd(id); };
    if (a.extras_fromname == ad.extras_fromname)
        a.extras_fromname = extras_fromname;
    // The same call that a folder watcher makes when its folder changes.
    if (a.menu_refreshcommand == ad.menu_refreshcommand)
        a.menu_refreshcommand = [](symbol *command) { jmenu_command_invalidate(command, nullptr, nullptr); };
    // This slot takes the system menu record, a t_jm, and not the t_jmenu that the listing slots
    // take.
    if (a.menu_update == ad.menu_update)
        a.menu_update = [](void *sysmenu) { interface_updatemenu(static_cast<t_jm *>(sysmenu)); };
    if (a.menu_listwindows == ad.menu_listwindows)
        a.menu_listwindows = [](void *menu, void *command) {
            interface_listwindows(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
        };
    // Takes the id of an entry made by the window listing above.
    if (a.menu_selectwindow == ad.menu_selectwindow)
        a.menu_selectwindow = [](long id) { interface_selectwindow_fromcmd(id); };
    if (a.menu_windowitem == ad.menu_windowitem)
        a.menu_windowitem = [](long id) { interface_menubar_process(id); };
    // Assigned directly, without a wrapper, because the function already has the slot's signature.
    // The wrappers elsewhere cast arguments, add fixed ones or drop a result.
    if (a.menu_dbupdated == ad.menu_dbupdated)
        a.menu_dbupdated = interface_dbupdated;
    if (a.menu_listcolors == ad.menu_listcolors)
        a.menu_listcolors = [](void *menu, void *command) {
            interface_listcolors(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
        };
    // kind is handed on unchanged; it is the one listing slot with a third argument besides the
    // Extras one.
    if (a.menu_listclippings == ad.menu_listclippings)
        a.menu_listclippings = [](void *menu, void *command, symbol *kind) {
            interface_listclippings(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command), kind);
        };
    if (a.menu_setstate == ad.menu_setstate)
        a.menu_setstate = [](symbol *command, long on) { jmenu_command_setstate(command, on); };
    if (a.patchers_notify == ad.patchers_notify)
        a.patchers_notify = interface_patchers_notify;
    if (a.examples_enumerate == ad.examples_enumerate)
        a.examples_enumerate = [](void *menu, void *command) {
            examples_enumerate(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
        };
    // Opens by the id of a listed entry, while the slot below opens by name and needs no menu.
    if (a.examples_open == ad.examples_open)
        a.examples_open = [](long id) { examples_fromcmd(id); };
    if (a.examples_fromname == ad.examples_fromname)
        a.examples_fromname = examples_fromname;
    // Preference editors have slots for listing and for opening by id, but none for opening by
    // name.
    if (a.prefeditors_enumerate == ad.prefeditors_enumerate)
        a.prefeditors_enumerate = [](void *menu, void *command) {
            prefeditors_enumerate(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
        };
    if (a.prefeditors_open == ad.prefeditors_open)
        a.prefeditors_open = [](long id) { prefeditors_fromcmd(id); };
    if (a.templates_enumerate == ad.templates_enumerate)
        a.templates_enumerate = [](void *menu, void *command) {
            templates_enumerate(static_cast<t_jmenu *>(menu), static_cast<t_jcommand *>(command));
        };
    // No casts here: the color editor's function takes the untyped pointers itself.
    if (a.coloreditor_listcolorfiles == ad.coloreditor_listcolorfiles)
        a.coloreditor_listcolorfiles = [](void *menu, void *command) { coloreditor_listcolorfiles(menu, command); };
    if (a.templates_open == ad.templates_open)
        a.templates_open = [](long id) { templates_fromcmd(id); };
    if (a.templates_fromname == ad.templates_fromname)
        a.templates_fromname = templates_fromname;
    if (a.templates_saveas == ad.templates_saveas)
        a.templates_saveas = templates_saveas;
    // The window and relaunch slots go to the native layer and not to the menus.
    if (a.windows_minimizeall == ad.windows_minimizeall)
        a.windows_minimizeall = cocoa_utils_miniaturizeall;
    if (a.windows_bringalltofront == ad.windows_bringalltofront)
        a.windows_bringalltofront = native_bringalltofront;
    if (a.relaunch == ad.relaunch)
        a.relaunch = [] { cocoa_utils_relaunchplix(); };
    // The menu bar object and the toolbars have seams of their own. They are filled from here so
    // that one call at start-up covers the whole interface.
    interface_menubar_fillseams();
    interface_toolbars_fillseams();
    // This slot lives in the packages' own record, so it is tested against that record's defaults
    // and not the application object's.
    if (g_packages_seams.extras_update == g_packages_seams_defaults.extras_update)
        g_packages_seams.extras_update = extras_update;
}
