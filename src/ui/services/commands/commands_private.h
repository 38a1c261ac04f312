/*
** The command interface's shared state, for the command and menu records here and the interface's files
** that read the definition file into them (ui/interface), nothing else. The tables hold every registered record:
** a command is in the table by name from its construction until it is replaced or freed, and in the table
** by id under every id an item showed it with; an item is in the table by id exactly while it is in a menu.
** Main thread only.
*/
#ifndef PLIX_UI_SERVICES_COMMANDS_COMMANDS_PRIVATE_H
#define PLIX_UI_SERVICES_COMMANDS_COMMANDS_PRIVATE_H

#include "ui/services/commands/commands.h"

#include "kernel/symbols/commonsyms.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The records of the definition file's other sections (ui/interface/interface.h).
struct _jmenubar;
struct _jtoolbar;
struct _jtoolbargroup;
struct _jcontrol;

namespace plix_interface {

struct State {
    std::unordered_map<symbol *, t_jcommand *> commands;     // by name
    std::unordered_map<int64_t, t_jcommand *> commandsById;
    std::unordered_map<int64_t, t_jmenuitem *> itemsById;
    std::unordered_map<symbol *, t_jmenu *> menus;           // by name
    std::unordered_set<void *> liveMenus;                    // every menu from construction to free
    std::unordered_map<symbol *, struct _jtoolbar *> toolbars;
    std::unordered_map<symbol *, struct _jtoolbargroup *> toolbarGroups;
    std::unordered_map<symbol *, struct _jcontrol *> controls;
    std::unordered_map<symbol *, t_jcommandgroup *> commandGroups;
    std::vector<object *> owned;   // records read from the file and not in a table (replaced ones, bars)
    struct _dictionary *interfaceDict = nullptr;
    struct _jmenubar *menubar = nullptr;
    bool inhibit = false;
    object *targetWindow = nullptr;
    object *popupTarget = nullptr;
    int64_t idCounter = 0x1100;
    t_jmenuitem *separator = nullptr;
    plixclass *commandClass = nullptr, *itemClass = nullptr, *menuClass = nullptr, *proxyClass = nullptr;
    plixclass *menubarClass = nullptr, *toolbarClass = nullptr, *toolbarGroupClass = nullptr;
    plixclass *controlClass = nullptr, *commandGroupClass = nullptr, *toolbarItemClass = nullptr;
};

State &state();

// A record's text field never holds null: a missing text is the empty symbol.
inline symbol *orempty(symbol *s)
{
    return s ? s : csym_emptyname;
}

// Makes the classes of the command and menu records and of the system menus, once (later calls do nothing);
// every maker of such a record calls it first. The interface's jmenu_init calls it before making the classes
// of the definition file's other records.
void commands_init();

// Items of a menu, in order (the list does not own them).
long item_count(t_jmenu *m);
t_jmenuitem *item_at(t_jmenu *m, long index0);
// The system menu entry that shows an item (its position counts from 1), or null.
t_jm *sys_entry(t_jmenu *m, long position);

// The menus' side of the commands: whether a menu is on a command's reference lists.
bool list_contains(struct _linklist *list, void *p);

// A record replaced in its table that menus may still hold: freed at shutdown.
void keep_until_shutdown(object *o);

// The window the menus are for: the application object's "activewindow", else the library's active window.
object *active_window();

} // namespace plix_interface

#endif
