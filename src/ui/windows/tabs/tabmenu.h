/*
** The tab menu of a patcher window's "?" tab: filled from the interface menu "tab_actionmenu" into a popup
** menu and a table of rows, one per item, that the chosen item is run from. Menu item n stands for row n - 1.
** The table is shared by every window and grows with the menu; a result reads the rows of the menu filled
** last. A command that generates its entries is asked the way every menu asks it: its enumeration message
** with a menu and the command (the view's enumerations all take that form), into a menu kept here; its
** entries become rows that send what a menu's generated entry sends. Only a view that answers
** "tabmenu_enumerate" is asked for a list of entry objects and a header instead. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TABS_TABMENU_H
#define PLIX_UI_WINDOWS_TABS_TABMENU_H

#include "kernel/types.h"

#include <vector>

struct _jcommand;
struct _jmenu;
struct _jpopupmenu;
struct _linklist;

/* One row: what it shows ("-" for a separator, none for an entry of an entry list), the entry passed as
   argument (or none), the command's flag word and the command whose message the row sends (or none). A
   generated row (an entry the command's enumeration put into a menu) shows its text and sends the command's
   message with that text, its menu id, the command's extra symbol when it has one, and its value. */
struct TabMenuRow {
    symbol *label = nullptr;
    object *argument = nullptr;
    long flags = 0;
    struct _jcommand *command = nullptr;
    bool generated = false;
    t_atom_long menuid = 0;
    t_atom_long value = 0;
};

/* The rows of the menu filled last. */
const std::vector<TabMenuRow> &tabmenu_rows();

/* Fills menu (may be null, to fill the rows alone) from the interface menu `source` for the view; answers
   through outlist the last entry list a "tabmenu_enumerate" view gave (the caller frees it), or null. A
   generating command whose enumeration adds nothing, or that the view does not enumerate (or without a
   view), shows as one row of its label, which sends the command with no arguments. */
void tabmenu_fill(object *view, struct _jmenu *source, struct _jpopupmenu *menu, struct _linklist **outlist);

PLIX_EXTERN_C_BEGIN

/* The view's "tabmenu": tabmenu_fill from "tab_actionmenu". */
void tabmenu_popup(object *view, symbol *ignored, struct _jpopupmenu *menu, struct _linklist **outlist);
/* The view's "tabmenu_result": sends the view the chosen row's command message, with the row's entry as
   one object atom when it has one, or a generated row's arguments. Nothing for an item outside the rows or a
   row without command. */
void tabmenu_result(object *view, symbol *ignored, struct _jpopupmenu *ignoredmenu, long item);

PLIX_EXTERN_C_END

#endif
