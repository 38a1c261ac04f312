/*
** The older system-menu calls of the plug-in interface: each forwards to the "_jm" call of the same meaning;
** the legacy calls that no longer mean anything do nothing. Menus are "_jm" handles, items count from 1, the
** bar is the application's menu-bar model. Main thread only.
*/
#ifndef PLIX_UI_SERVICES_MENUS_SYSMENU_H
#define PLIX_UI_SERVICES_MENUS_SYSMENU_H

#include "ui/services/menus/jm.h"

PLIX_EXTERN_C_BEGIN

void sysmenu_init(void);                                   /* does nothing */
t_jm *sysmenu_new(short id, const char *title);            /* the id is not used */
void sysmenu_dispose(t_jm *menu);
void sysmenu_appendseparator(t_jm *menu);
void sysmenu_appendrawitem(t_jm *menu, const char *text);  /* the text shown unchanged */
/* An item from legacy item text: a text ending in "/" and a key (not starting with a digit) is kept as it is;
** any other goes through sysmenu_processitemtext. */
void sysmenu_appenditem(t_jm *menu, const char *text);
/* Sets item index's text by the legacy rules: "-" and more gets a space in front, empty becomes " ". The
** caller's text is only read. */
void sysmenu_processitemtext(t_jm *menu, long index, const char *text);
void sysmenu_settext(t_jm *menu, long index, const char *text);
/* Copy into a buffer of size bytes (NUL included); a longer text is cut at a character boundary. */
void sysmenu_gettext(t_jm *menu, long index, char *buffer, long size);
void sysmenu_gettitle(t_jm *menu, char *buffer, long size);
short sysmenu_getid(t_jm *menu);
long sysmenu_itemcount(t_jm *menu);
void sysmenu_deleteitem(t_jm *menu, long index);
void sysmenu_deleteallitems(t_jm *menu);
void sysmenu_setitem(t_jm *menu, long index, long on);
void sysmenu_checkitem(t_jm *menu, long index, long on);
short sysmenu_getcheck(t_jm *menu, long index, short *state);
void sysmenu_setheader(t_jm *menu, long index, long on);
void sysmenu_assignsubmenu(t_jm *menu, long index, t_jm *submenu);
void sysmenu_cmdid_set(t_jm *menu, long index, t_atom_long id);
/* Kinds 1 (key) and 2 (function key) define the command's shortcut and answer 0; others change nothing
** and answer 1. */
long sysmenu_setshortcut(t_jm *menu, t_atom_long id, long index, long kind, long key, long modifiers, long fkey);
void sysmenu_setreference(t_jm *menu, t_fourcc type, void *reference);
void *sysmenu_getreference(t_jm *menu, t_fourcc type);
long sysmenu_popup(t_jm *menu, long first, long second, long item);       /* the chosen index, 0: none */
long sysmenu_cmdid_popup(t_jm *menu, long first, long second, long item); /* the chosen command id, 0: none */
void *sysmenu_getbar(void);
void sysmenu_setbar(void *model);
void sysmenu_clearbar(void);
void sysmenu_destroybar(void *model);
void sysmenu_insert(t_jm *menu, long position);
void sysmenu_insertsubmenu(t_jm *menu);                    /* adds nothing to the bar */
short sysmenu_gethelp(void);                               /* -1 */
/* Legacy calls that do nothing (sysmenu_menufromid answers 0); sysmenu_setfont posts that it is gone. */
void sysmenu_setcmd(void);
void sysmenu_delete(void);
void sysmenu_deletemh(t_jm *menu);
long sysmenu_menufromid(void);
void sysmenu_setmark(t_jm *menu, long index, long mark);
void sysmenu_cmdid_settext(void);
void sysmenu_cmdid_check(void);
void sysmenu_cmdid_getcheck(void);
void sysmenu_cmdid_seticonindex(t_atom_long id, long iconindex);
void sysmenu_copyitems(t_jm *source, long first, long last, t_jm *destination, long position);
void sysmenu_setfont(void);

PLIX_EXTERN_C_END

#endif
