/*
** The command interface: commands, menus and the records of the interface definition file
** ("plixinterface.json"). A command is found by name and by the menu id of the item that last showed it; a
** menu mirrors its items one to one in a system menu ("_jm") in the same order (index n is entry n). Menu
** ids are the GUI library's standard ids for cut, copy, paste, select all, undo and redo, else a counter
** from 0x1101 that never repeats. Records read from the file live until the application quits. Main thread.
*/
#ifndef PLIX_UI_INTERFACE_INTERFACE_H
#define PLIX_UI_INTERFACE_INTERFACE_H

#include "kernel/types.h"
#include "ui/services/menus/jm.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _linklist;
struct _jmenu;
struct _jpatcher;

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

/* ---- The records of the other sections (filled further by the toolbars) ---- */

typedef struct _jmenubar {
    object b_ob;
    symbol *b_id;
    struct _linklist *b_menus;     /* t_jmenu, left to right; not owned */
    void *b_model;                 /* the system menu bar model (PlixMenuModel) the menus went into, or null */
} t_jmenubar;

typedef struct _jcontrol {
    object c_ob;
    symbol *c_id, *c_classname, *c_label, *c_updatemessage, *c_target, *c_enabler, *c_extra, *c_color;
    int64_t c_length, c_minlength;
    double c_initial, c_min, c_zod;  /* c_zod: the maximum */
    int64_t c_flags;                 /* stored for the toolbar components, not read here */
    t_jcommand *c_enablercommand;    /* looked up by c_enabler on first use, then kept */
} t_jcontrol;

typedef struct _jcommandgroup {
    object g_ob;
    symbol *g_id;
    long g_count;
    symbol **g_commands;           /* owned */
} t_jcommandgroup;

/* One entry of a toolbar: a command, else a menu (with its default command when it has one), else a control. */
typedef struct _jtoolbaritem {
    object i_ob;
    symbol *i_name;
    t_jcommand *i_command;
    struct _jmenu *i_menu;
    symbol *i_dragrole;            /* "object" */
    t_jcontrol *i_control;
} t_jtoolbaritem;

typedef struct _jtoolbar {
    object t_ob;
    symbol *t_id;
    struct _linklist *t_items;     /* t_jtoolbaritem, display order; owned */
    int64_t t_flags;               /* stored for the toolbar components, not read here */
    char t_hasflags;
} t_jtoolbar;

typedef struct _jtoolbargroup {
    object g_ob;
    symbol *g_id;
    symbol *g_toolbar, *g_toptoolbar, *g_lefttoolbar, *g_righttoolbar; /* null when absent */
} t_jtoolbargroup;

/* ---- Menu bar, toolbars, controls and command groups ---- */

/* Appends each atom naming a registered menu (others are skipped) and inserts its system menu into the bar
** being built at position (0 appends; -1 inserts nothing). */
t_jmenubar *jmenubar_new(symbol *id, long position, long argc, atom *argv);
void jmenubar_addmenu(t_jmenubar *b, struct _jmenu *m, long position);
/* Installs the bar the insertions built as the application's (every window's) menu bar. */
void jmenu_startup(void);
t_jtoolbar *jtoolbar_new(symbol *id, long argc, atom *argv);      /* registered by id; null without an id */
long jtoolbar_appendcommand(t_jtoolbar *t, symbol *name);          /* the append's result, -1: no item */
typedef void (*jtoolbar_itemfn)(t_jtoolbaritem *item, void *arg);
void jtoolbar_funall(t_jtoolbar *t, jtoolbar_itemfn fn, void *arg);
t_jtoolbargroup *jtoolbargroup_new(symbol *id, symbol *bottom, symbol *top, symbol *left, symbol *right);
t_jtoolbaritem *jtoolbaritem_new(symbol *name);
void jtoolbaritem_getname(t_jtoolbaritem *item, symbol **out);
void jtoolbaritem_getlabel(t_jtoolbaritem *item, symbol **out);
long jtoolbaritem_processclick(t_jtoolbaritem *item, object *window, object *owner, long popup, long first,
                               long second);
/* Outputs may be null; outputs it cannot find are left untouched. Always 0. */
long jtoolbaritem_getstatus(t_jtoolbaritem *item, object *target, long *checked, long *enabled);
t_jcontrol *jcontrol_new(symbol *id, symbol *label, symbol *classname, symbol *updatemessage, symbol *target,
                         symbol *extra, int64_t length, int64_t minlength, double initial, double min, double max,
                         symbol *enabler, symbol *color, int64_t flags);
t_jcommandgroup *jcommandgroup_new(symbol *id, long argc, atom *argv);

/* ---- The definition file ---- */

void jmenu_init(void);                                           /* once; later calls do nothing */
long jmenu_interface_fromfile(const char *name, short path);     /* -1: no such file */
long jmenu_interface_fromjsonfile(const char *name, short path);
/* Reads JSON text as the file would be read; name is used in messages. 0, or the error (posted). */
long jmenu_interface_fromtext(const char *text, long length, const char *name);
long jmenu_interface_fromdictionary(struct _dictionary *d);
struct _dictionary *jmenu_interface_getdictionary(void);
t_jmenubar *jmenu_interface_getmenubar(void);
t_plixerr jmenu_platform_getsym(struct _dictionary *d, symbol *key, symbol **out);
t_plixerr jmenu_platform_getlong(struct _dictionary *d, symbol *key, t_atom_long *out);
/* *argc, *argv: the list as it is stored (not a copy). */
t_plixerr jmenu_platform_getatomarray(struct _dictionary *d, symbol *key, long *argc, atom **argv);
void jmenu_stringstosymbols(long argc, atom *argv, atom **out);  /* a new array the caller frees (sysmem) */
t_jcommand *jcommand_fromdictionary(struct _dictionary *d);
t_jmenu *jmenu_fromdictionary(struct _dictionary *d);
t_jmenubar *jmenubar_fromdictionary(struct _dictionary *d, symbol *id, symbol *listkey);
t_jcontrol *jcontrol_fromdictionary(struct _dictionary *d);
t_jcommandgroup *jcommandgroup_fromdictionary(struct _dictionary *d);
t_jtoolbar *jtoolbar_fromdictionary(struct _dictionary *d);
t_jtoolbargroup *jtoolbargroup_fromdictionary(struct _dictionary *d);
t_jcontrol *jcontrol_lookup(symbol *id);
t_jcommandgroup *jcommandgroup_lookup(symbol *id);
long jcommandgroup_contains(symbol *group, symbol *command);     /* 1 when the group holds the command */
t_jtoolbar *jtoolbar_lookup(symbol *id);
t_jtoolbargroup *jtoolbargroup_lookup(symbol *id);
/* The start-up step: makes the classes, reads the file from the "interfaces" folder and installs its
** menu bar. */
void jmenu_interface_startup(void);
/* Frees every record, table entry and the kept dictionary (the classes stay); the tables start empty again. */
void jmenu_shutdown(void);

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

/* ---- Folder menus ---- */

enum {
    JMENU_ENUM_SUBFOLDERS = 1,  /* each subfolder becomes a submenu */
    JMENU_ENUM_STRIPSUFFIX = 2, /* entry texts lose their type's suffix */
    JMENU_ENUM_ELLIPSIS = 4,    /* entry texts end in "..." */
    JMENU_ENUM_APPEND = 8       /* jmenu_enumerate_path keeps the command's previous entries */
};

/* The file behind one generated entry. */
typedef struct _jenum {
    object e_ob;
    symbol *e_name;   /* as found in the folder, suffix and all */
    int16_t e_path;
    t_fourcc e_type;
    int64_t e_extra;  /* 0 when made by the enumerator */
} t_jenum;

/* Watches a folder for its command: a change regenerates the command's entries everywhere. */
typedef struct _jmenu_pathwatcher {
    object w_ob;
    t_jcommand *w_command;
    int16_t w_path;
    int64_t w_flags;                   /* stored unchanged */
    struct _filewatcher *w_watcher;    /* owned */
} t_jmenu_pathwatcher;

/* Non-zero leaves the file (or folder) out. */
typedef long (*jmenu_filefilter)(t_fourcc type, const char *name, short path);
/* Entry n: fills text (512 bytes) and optionally *data (stored in the table); zero ends the list. */
typedef long (*jmenu_datafn)(long n, void *arg, char *text, object **data);

t_jenum *jenum_new(t_fourcc type, const char *name, short path, int64_t extra);
/* The table (may be null) maps each generated entry's menu id to a t_jenum it then owns. */
void jmenu_enumerate_path(t_jmenu *m, t_jcommand *c, short path, long flags, jmenu_filefilter filter,
                          long typeflags, struct _hashtab *table, const char *suffix);
void jmenu_enumerate_path_ext(t_jmenu *m, t_jcommand *c, short path, long flags, jmenu_filefilter filter,
                              jmenu_filefilter folderfilter, long typeflags, struct _hashtab *table, long database,
                              const char *suffix);
/* 0, or the table's error with the outs untouched. The name is copied into namesize bytes (NUL included). */
long jmenu_enumerate_getfile(struct _hashtab *table, t_atom_long id, t_fourcc *type, char *name, long namesize,
                             short *path, int64_t *extra);
/* As jmenu_enumerate_getfile for an entry recording that name (any one of several); -1 when none does. */
long jmenu_enumerate_getfilebyname(struct _hashtab *table, symbol *filename, t_fourcc *type, char *name,
                                   long namesize, short *path, int64_t *extra);
void jmenu_enumerate_data(t_jmenu *m, t_jcommand *c, void *ignored, jmenu_datafn fn, void *arg,
                          struct _hashtab *table);
t_jmenu_pathwatcher *jmenu_pathwatcher_new(t_jcommand *c, short path, int64_t flags);
void jmenu_pathwatcher_free(t_jmenu_pathwatcher *x);
void jcommand_watchpath(t_jcommand *c, short path, int64_t flags);
void jcommand_addpathwatcher(t_jcommand *c, t_jmenu_pathwatcher *w);
long jcommand_iswatchingpath(t_jcommand *c, short path);

/* ---- The Extras menu ---- */

void extras_initdefault(void);                 /* the application's "extras" folder, English only */
void extras_enumerate(t_jmenu *m, t_jcommand *c);
void extras_packages_enumerate(t_jmenu *m, t_jcommand *c);
long extras_filter(t_fourcc type, const char *name, short path); /* leaves out all but ".plixpat" files */
void extras_update(void);                      /* rebuilds the package folders and the menus that show them */
void extras_fromcmd(t_atom_long id);
void extras_packages_fromcmd(t_atom_long id);
void extras_fromname(symbol *name);
void extras_openfile(const char *name, short path);
void extras_shutdown(void);                    /* frees the tables and the folder list */

/* ---- The examples menu and the preference editors' menu ---- */

/* Leaves out a folder named "lib" and every file but patchers, help patchers and devices. */
long examples_filter(t_fourcc type, const char *name, short path);
/* Nothing without the application's examples folder. */
void examples_enumerate(t_jmenu *m, t_jcommand *c);
void examples_fromcmd(t_atom_long id);
void examples_fromname(symbol *name);
/* The files of the "preference-editors" folder on the search path, without the audio status patcher. */
long prefeditors_filter(t_fourcc type, const char *name, short path);
void prefeditors_enumerate(t_jmenu *m, t_jcommand *c);
/* Opens the editor of that menu id, one copy only. */
void prefeditors_fromcmd(t_atom_long id);

/* ---- The templates menu ---- */

/* Leaves out all but patcher files. */
long templates_filter(t_fourcc type, const char *name, short path);
/* Lists every template folder into the command's menu (the first replacing its entries, the others appended)
** and watches each; nothing changes when there is no template folder. */
void templates_enumerate(t_jmenu *m, t_jcommand *c);
/* A new untitled patcher from the template of that menu id / of that name (errors name what was refused):
** the patcher made, or null. */
struct _jpatcher *templates_fromcmd(t_atom_long id);
void templates_fromname(symbol *name);
/* Saves the front window's patcher as a template under name (null or empty: asked for in a dialog; cancelled:
** -1 and nothing written); makedefault makes it its class namespace's default. 0, or non-zero after an error. */
long templates_saveas(symbol *name, long makedefault);
void templates_menu_shutdown(void);

/* ---- The windows' side: enabling for the front window, the window menu, paste-from menus ---- */

/* Disables every "owner" and "window" command; with the edit-menu override on, the edit commands stay on. */
void interface_setmenus_default(void);
/* Enables the commands for the targeted window, else the given one, and refreshes the interface menu behind
** sysmenu (null: only the enabling). A system menu that is not an interface menu is left alone. */
void interface_setmenus_forwindow(object *window, t_jm *sysmenu);
void interface_editmenuoverride_enable(long on);
void interface_setmatrixprobestate(void);
/* "updatemenu": the paste-from menus once per opening, then the enabling for the active window. */
void interface_updatemenu(t_jm *sysmenu);
void interface_update_enumerated_menus(t_jmenu *m);
void interface_dbupdated(void);
/* The listed, visible document windows, sorted by title ("<untitled>" for none), one entry each. */
void interface_listwindows(t_jmenu *m, t_jcommand *c);
/* The window of a window-menu id to the front (Option held: to the main screen first), then the id to a
** patcher's menu bar. */
void interface_selectwindow_fromcmd(t_atom_long id);
void interface_menubar_process(t_atom_long id);
void interface_listcolors(t_jmenu *m, t_jcommand *c);
/* A paste-from menu of the clipping kind ("box", "dsp.kolvo", "gmr.kolvo"): a submenu per clipping and snippet
** folder with the kind's files. The filter answers 0 for a file the kind includes. */
void interface_listclippings(t_jmenu *m, t_jcommand *c, symbol *kind);
long interface_clippings_filter(symbol *kind, t_fourcc type, const char *name, short path);
void interface_clippings_shutdown(void);
/* Sends the message to the patcher of every window, once per patcher. */
void interface_patchers_notify(symbol *message);

/* The "menubar" object's bars (interface_menubar.cpp): fills its seams. */
void interface_menubar_fillseams(void);
/* Forgets every object's commands and menus and the saved bar (before the interface records are freed). */
void interface_menubar_shutdown(void);

/* Fills the seams through which the menus and the start-up reach this module. */
void jmenu_fillseams(void);

PLIX_EXTERN_C_END

#endif
