/*
** System menus: the kernel class "_jm" (one record is a menu, an item, a separator or a section header) and
** the calls over the application's menu-bar models. Entries are numbered from 1; a position naming no entry
** makes a call do nothing. A menu owns its entry list and every entry in it; a submenu is never owned, and an
** entry forgets a submenu that is freed. Made-up item ids count up from 3000 and are never reused while the
** process runs. Everything here runs on the main thread.
*/
#ifndef PLIX_UI_WINDOWS_MENUS_JM_H
#define PLIX_UI_WINDOWS_MENUS_JM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;

typedef struct _jm {
    object j_ob;
    struct _linklist *j_items; /* the entries, in order; owned */
    symbol *j_text;            /* title of a menu, text of an entry; empty for a separator */
    char j_separator;          /* the four flags lie side by side in one 32-bit word */
    char j_enabled;
    char j_checked;
    char j_header;
    int64_t j_cmdid;           /* 0: none */
    struct _jm *j_submenu;     /* not owned; the entry is attached to it and hears its "free" */
    void *j_reference;         /* the caller's pointer, kept unchanged */
} t_jm;

/* The first made-up item id. */
#define JM_FIRST_BOGUSID 3000

/* The command interface the menus send a chosen item to. Filled by the command interface when it starts;
** an empty member is a service not built yet. */
typedef struct jm_commandseams {
    /* runs the interface command with that menu id for the window, then refreshes the menus; -1 when no
    ** command has the id */
    long (*interface_process)(long id, void *window);
    void *(*interface_gettopwindow)(void);    /* the active window, or null */
    void (*jmenu_showcmdclue)(long id);       /* the clue of the command with that menu id */
    void (*jclue_clear)(void);                /* clears the clue window */
    void (*jmenu_inhibitupdates)(long flag);  /* suspends interface-menu updates while set */
} jm_commandseams;
extern jm_commandseams g_jm_commandseams;

/* ---- Menu objects ---- */
void jm_initclass(void);                         /* once; later calls do nothing */
t_jm *jm_new(long id, const char *text);         /* id ignored; makes a current bar when there is none */
void jm_free(t_jm *x);                           /* the class free function: frees every entry */
void *jm_notify(t_jm *x, symbol *s, symbol *msg, void *sender, void *data);
void jm_delete(t_jm *x);                         /* frees the menu object */

void jm_appenditem(t_jm *x, const char *text);
void jm_appendseparator(t_jm *x);
long jm_itemcount(t_jm *x);
void jm_deleteitem(t_jm *x, long n);
void jm_deleteallitems(t_jm *x);
void jm_setitem(t_jm *x, long n, long flag);     /* enabled */
void jm_checkitem(t_jm *x, long n, long flag);
void jm_setheader(t_jm *x, long n, long flag);
short jm_getcheck(t_jm *x, long n, short *out);  /* 0 for a missing entry (out then untouched) */
symbol *jm_settext(t_jm *x, long n, const char *text); /* null for a missing entry */
void jm_gettext(t_jm *x, long n, char *buffer);  /* the buffer must hold the text and its NUL */
void jm_gettitle(t_jm *x, char *buffer);
void jm_setcmdid(t_jm *x, long n, int64_t id);
int64_t jm_getid(t_jm *entry);
void jm_assignsubmenu(t_jm *x, long n, t_jm *submenu); /* null clears it */
void jm_setreference(t_jm *x, void *p);
void *jm_getreference(t_jm *x);
/* Defines the shortcut of a command on the current bar. kind 1: a key (Command added); kind 2: function key
** fkey (from 1). Modifier bits: 1 Shift, 2 Option, 4 Control; the upper 16 bits are ignored. The first
** definition of a command wins. */
void jm_setshortcut(void *ignored, int64_t id, long kind, long key, long modifiers, long fkey);
short jm_gethelp(void);                          /* -1: there is no help menu */
void jm_copyitems(void);                         /* does nothing */

/* ---- Bars and popups (a bar is a PlixMenuModel, passed as an opaque pointer) ---- */
void jm_insertmenu(t_jm *menu, long position);   /* -1 does nothing; "<apple>" becomes the application menu */
void jm_setbar(void *model);
void *jm_getbar(void);                           /* the installed bar, else the current one, else null */
void jm_destroybar(void *model);
void jm_shutdown(void);
void jm_update(void);                            /* from another thread: deferred to the main thread */
void *jm_getcommandmanager(void);                /* a juce::ApplicationCommandManager, or null */
/* Shows the menu as a popup at the mouse and answers the chosen entry's command id (want_id non-zero) or
** its position, 0 when nothing was chosen. view, x and y are passed on but do not move it. */
long jm_popup(t_jm *menu, void *view, long x, long y, long want_id);
void jm_setmainmacmenu(void *model);             /* installs the model in every window's menu bar */

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <juce_gui_basics/juce_gui_basics.h>
class PlixMenuModel;
/* Builds a GUI-library menu from a menu; model may be null. forPopup 1: plain items only. */
juce::PopupMenu jm_jucemenu(t_jm *menu, PlixMenuModel *model, long forPopup);
/* The module's state as the bar models use it: the updating flag, and a model going away. */
bool jm_updating_get();
void jm_updating_set(bool on);
void jm_forgetmodel(PlixMenuModel *model);
#endif

#endif
