/*
** The command and menu records the interface definition file fills and every window, view and popup reads: a
** command is found by name and by the menu id of the item that last showed it; a menu mirrors its items one
** to one in a system menu ("_jm") in the same order (index n is entry n). Menu ids are the GUI library's
** standard ids for cut, copy, paste, select all, undo and redo, else a counter from 0x1101 that never
** repeats. Main thread.
*/
#ifndef PLIX_UI_SERVICES_COMMANDS_COMMANDS_H
#define PLIX_UI_SERVICES_COMMANDS_COMMANDS_H

#include "kernel/types.h"
#include "ui/services/menus/jm.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _linklist;
struct _jmenu;

/* ---- Commands ---- */

enum {
    JCOMMAND_FLAG_OPTION = 1,        /* choosing toggles the check mark and sends the new state */
    JCOMMAND_FLAG_NOOPTIONSDIRTY = 2,
    JCOMMAND_FLAG_OWNSUBMENU = 8,    /* generated entries go into a submenu of their own */
    JCOMMAND_FLAG_CHECKED = 16,      /* the check state starts at 1 */
    JCOMMAND_FLAG_HEADER = 512       /* items are section headers */
};

typedef struct _jshortcut {
    int64_t key;       /* the character; 16 a function key; 9 "del" */
    int16_t kind;      /* 0 none, 1 key, 2 function key */
    int16_t fkey;      /* function-key number */
    int16_t modifiers; /* shift 1, option 2, control 4; the command key is implied */
    int16_t glyph;     /* 23 for "del", else 0 */
} t_jshortcut;

typedef struct _jcommand {
    object c_ob;
    void *c_attrtable;             /* per-object attributes ("attributes" of the file) */
    symbol *c_name;
    symbol *c_label;
    symbol *c_target;              /* "window", "owner" or a bound name */
    symbol *c_invmsg;
    symbol *c_invlabel;
    symbol *c_enummsg;             /* empty: no generated entries */
    symbol *c_enumtarget;
    symbol *c_icon, *c_downicon;
    symbol *c_downcaption, *c_caption;
    symbol *c_extra;               /* null unless set; goes into generated entries' messages */
    symbol *c_cluename;
    symbol *c_color;
    int64_t c_flags;
    t_jshortcut c_shortcut;
    int64_t c_checked;
    int64_t c_navkey;
    int64_t c_menuid;              /* the id of the item that showed the command last; 0 until then */
    struct _linklist *c_references;   /* menus holding the command as a plain item (not owned) */
    struct _linklist *c_generating;   /* menus it generates entries into; null without an enummsg */
    struct _linklist *c_pathwatchers; /* made on first use */
} t_jcommand;

/* ---- Menus and items ---- */

enum { JMENUITEM_COMMAND = 1, JMENUITEM_SUBMENU = 2, JMENUITEM_SEPARATOR = 3 };
enum { JMENUITEM_FLAG_PERMANENT = 1, JMENUITEM_FLAG_HEADER = 2 };
enum { JMENU_FLAG_GENERATED = 1, JMENU_FLAG_FOLDER = 2, JMENU_FLAG_NOPOPUP = 8 };

typedef struct _jmenuitem {
    object i_ob;
    int64_t i_kind;
    struct _jmenu *i_parent;       /* attached: forgotten when the menu is freed */
    struct _jmenu *i_submenu;      /* attached likewise */
    t_jcommand *i_command;
    int64_t i_menuid;              /* 0 for submenu items */
    int64_t i_enabled;
    int64_t i_key;
    int16_t i_kindshort, i_fkey, i_modifiers, i_glyph;
    int16_t i_index;               /* position in the system menu, from 1 */
    int16_t i_textset;
    int64_t i_flags;
    int64_t i_value;               /* last argument of a generated entry's message */
} t_jmenuitem;

typedef struct _jmenu {
    object m_ob;
    symbol *m_name;
    symbol *m_label;
    symbol *m_enabler;
    symbol *m_icon, *m_downicon;
    symbol *m_downcaption, *m_caption;
    symbol *m_defaultcommand;
    int64_t m_navkey;
    struct _linklist *m_items;     /* t_jmenuitem, display order; the list does not free them */
    int64_t m_flags;
    t_jm *m_sysmenu;               /* owned; its reference points back here */
} t_jmenu;

/* A named set of commands (the "commandgroups" of the definition file). */
typedef struct _jcommandgroup {
    object g_ob;
    symbol *g_id;
    long g_count;
    symbol **g_commands;           /* owned */
} t_jcommandgroup;

/* ---- Commands ---- */

t_jcommand *jcommand_new(symbol *name, symbol *label, symbol *target, symbol *enumtarget, symbol *enummsg,
                         symbol *invmsg, symbol *invlabel, symbol *shortcut, t_atom_long flags, t_atom_long navkey,
                         symbol *icon, symbol *downicon, symbol *caption, symbol *downcaption, symbol *cluename,
                         symbol *color, long attrc, atom *attrv);
t_jcommand *jcommand_lookup(symbol *name);
t_jcommand *jcommand_fromid(t_atom_long id);
t_jmenuitem *jmenuitem_fromid(t_atom_long id);
/* Every registered command, in no order; *count of them. The caller frees the array (sysmem). */
t_jcommand **jcommand_all(long *count);
void jmenu_command_setid(symbol *name, t_atom_long id);
void jmenu_parseshortcut(const char *text, t_jshortcut *out);
void jcommand_setshortcut(t_jcommand *c, const char *text);
void jcommand_addreference(t_jcommand *c, t_jmenu *m);
long jcommand_deletereference(t_jcommand *c, t_jmenu *m);
void jcommand_addmasterreference(t_jcommand *c, t_jmenu *m);
long jmenu_process(t_atom_long id, object *window);
long jmenuitem_process(t_jcommand *c, t_jmenuitem *item, t_atom_long id, object *window);
object *jmenu_gettargetwind(void);
void jmenu_cleartargetwind(object *window);
long jcommand_getenable(t_jcommand *c, object *target);
long jmenu_command_enable(symbol *name, long on);
void jcommand_enable(t_jcommand *c, long on);
long jmenu_command_enableall_fortarget(symbol *target, long on);
long jmenu_command_settext(symbol *name, const char *text);
long jmenu_command_invert(symbol *name, long inverted);
long jmenu_command_setstate(symbol *name, long state);
long jmenu_command_getstate(symbol *name, long *state);
void jmenu_inhibitupdates(long flag);
long jmenu_updatesinhibited(void);
void jmenu_showcmdclue(t_atom_long id);
void jcommand_showclue(t_jcommand *c, const char *deftext);
void jcommand_addattributes(t_jcommand *c, long argc, atom *argv);
void jcommand_addattr_fromdictionary(t_jcommand *c, struct _dictionary *d);

/* ---- Menus ---- */

t_jmenu *jmenu_new(symbol *name, symbol *label, symbol *enabler, symbol *icon, symbol *downicon, symbol *caption,
                   symbol *downcaption, symbol *defaultcommand, t_atom_long navkey, t_atom_long flags, long argc,
                   atom *argv);
void jmenu_addsymarray(t_jmenu *m, long argc, atom *argv);
t_jmenuitem *jmenu_add(t_jmenu *m, t_jcommand *c);
t_jmenuitem *jmenu_addsubmenu(t_jmenu *m, t_jmenu *submenu, t_jcommand *enabler);
void jmenu_addseparator(t_jmenu *m);
t_atom_long jmenu_addenum(t_jmenu *m, t_jcommand *c, const char *text);
t_atom_long jmenu_addenum2(t_jmenu *m, t_jcommand *c, const char *text, t_jmenuitem **item);
t_atom_long jmenu_addenum3(t_jmenu *m, t_jcommand *c, const char *text, t_jmenuitem **item, long enabled);
void jmenu_appenditem(t_jmenu *m, t_jmenuitem *item, const char *text);
t_atom_long jmenu_id_new(t_jcommand *c);
t_atom_long jmenu_jucecommandid(symbol *name);
void jmenu_enumerate(t_jmenu *m, t_jcommand *c);
void jmenu_clearenums(t_jmenu *m, t_jcommand *c);
void jmenu_clearcommands(t_jmenu *m, t_jcommand *c);
void jmenu_clearcommands_toplevel(t_jmenu *m, t_jcommand *c);
void jmenu_clearitems(t_jmenu *m);
void jmenuitem_clear(t_jmenuitem *item, t_jcommand *c, t_jmenu *m, long renumber);
void jmenuitem_removesubmenu(t_jmenuitem *item);
void jmenuitem_submenu(t_jmenuitem *item);
void jmenu_reindexitems(t_jmenu *m);
void jmenuitem_setparent(t_jmenuitem *item, t_jmenu *m);
void jmenuitem_setshortcut(t_jmenuitem *item);
void jmenu_update(t_jmenu *m, object *target);
void jmenu_updatecommand(t_jmenuitem *item, object *target);
void jmenu_invalidate(t_jmenu *m, object *target);
void jmenu_command_invalidate(symbol *name, t_jmenu *m, object *owner);
t_jmenuitem *jmenu_checkitem(t_jmenu *m, long index, long on);
t_jmenuitem *jmenu_enableitem(t_jmenu *m, long index, long on);
t_jmenuitem *jmenu_markitem(t_jmenu *m, long index, long mark);
void jmenuitem_enable(t_jmenuitem *item, long on);
void jmenuitem_getcheck(t_jmenuitem *item, long *state);
long jmenu_processitem(t_jmenu *m, long index, object *window);
t_jmenu *jmenu_lookup(symbol *name);
long jmenu_popup(t_jmenu *m, object *window, long first, long second, symbol *command);
long jmenu_proxy_popup(long count, symbol **texts, object *obj, long first, long second);

/* The popup hook: shows the system menu for jmenu_popup and answers the chosen command id (0: none). Tests
** replace it to choose without a screen; null restores the default (jm_popup). */
typedef long (*jmenu_popupfn)(t_jm *sysmenu, long first, long second, long item);
void jmenu_setpopupfn(jmenu_popupfn fn);

/* ---- Command groups ---- */

t_jcommandgroup *jcommandgroup_lookup(symbol *id);
long jcommandgroup_contains(symbol *group, symbol *command);     /* 1 when the group holds the command */

PLIX_EXTERN_C_END

#endif
