/*
** The command interface: the interface definition file ("plixinterface.json") read into the command and menu
** records (ui/services/commands/commands.h) and the records of its other sections (menu bar, toolbars,
** controls, command groups), the menus generated from folders, the Extras, examples and templates menus, the
** window menu and the menu bars of the "menubar" object. Records read from the file live until the
** application quits. Main thread.
*/
#ifndef PLIX_UI_INTERFACE_INTERFACE_H
#define PLIX_UI_INTERFACE_INTERFACE_H

#include "kernel/types.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/jm.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _linklist;
struct _jmenu;
struct _jpatcher;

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
t_jtoolbar *jtoolbar_lookup(symbol *id);
t_jtoolbargroup *jtoolbargroup_lookup(symbol *id);
/* The start-up step: makes the classes, reads the file from the "interfaces" folder and installs its
** menu bar. */
void jmenu_interface_startup(void);
/* Frees every record, table entry and the kept dictionary (the classes stay); the tables start empty again. */
void jmenu_shutdown(void);

/* The window the menus are for: the application object's "activewindow", else the active window. */
void *jmenu_activewindow(void);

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
/* Fills the seams through which the windows' toolbars read the toolbar records (part of jmenu_fillseams). */
void interface_toolbars_fillseams(void);

PLIX_EXTERN_C_END

#endif
