/*
** Preferences: attributes of the application object (the thing of "plix") saved in one JSON file of the
** preferences folder, the built-in preferences, text preference files and the simple preferences.
** Invariants: everything here runs on the main thread but the setters; a save is written whole to a
** temporary file renamed over the old one; clients hear 2 only after a save that reached the disk.
*/
#ifndef PLIX_APP_PREFS_PREFS_H
#define PLIX_APP_PREFS_PREFS_H

#include <stdarg.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _binbuf;

/* ---- Names ------------------------------------------------------------------------------------------- */

#define PREFERENCES_FILENAME "plixpreferences.plixpref"
#define SIMPLEPREFS_FILENAME "plixsimplepreferences.json"
#define PREFERENCES_RESID 4013   /* the string list naming the preferences folder */

/* Preference flags of the defining calls. */
enum {
    PREFERENCES_FLAG_INVISIBLE = 1,  /* hidden from the preferences window */
    PREFERENCES_FLAG_DONTSAVE = 2    /* kept out of the file */
};

/* Client codes: after the start-up restore (or the defaults), after each save that succeeded. */
enum { PREFERENCES_CLIENT_RESTORED = 1, PREFERENCES_CLIENT_SAVED = 2 };

/* A client: (code, path id of the preferences folder). */
typedef void (*preferences_clientfn)(long code, short path);
/* The notifier of an on/off option: (attribute, stored byte sign-extended). */
typedef void (*preferences_notifyfn)(void *attr, long value);

/* ---- Defining preferences (each answers the attribute object, or null) -------------------------------- */

/* On the preferences class; an attribute of that name already there (a restored key) keeps its type and is
** handed its current value through the new setter before the accessors are installed. */
object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                           const char *category, long attrflags, method getter, method setter, long flags);
/* An on/off "char" preference bound to the byte at option (may be null); notifier may be null. */
object *preferences_defineoption(const char *name, const char *label, const char *category, char *option,
                                 preferences_notifyfn notifier, long flags);
/* A new attribute on the given class (no existence test); flags are the attribute's and the preference's. */
object *preferences_class_define(plixclass *c, const char *name, const char *type, const char *label,
                                 const char *style, const char *category, long ignored, method getter,
                                 method setter, long flags);
object *preferences_class_defineoption(plixclass *c, const char *name, const char *label, const char *category,
                                       char *option, preferences_notifyfn notifier, long flags);
/* "category", "label", "style", "optionpointer", "notifier", "invisible" and "save", as given. */
void preferences_addattrattrs(plixclass *c, const char *name, const char *label, const char *category,
                              const char *style, char *option, preferences_notifyfn notifier, long flags);
/* A "pointer" attribute-attribute holding ptr as an object atom. 0, or -1. */
t_plixerr class_attr_addattr_pointer(plixclass *c, const char *attrname, const char *attrattrname, void *ptr);
/* The accessors of on/off options. */
t_plixerr preferences_attr_getoption(void *x, void *attr, long *ac, atom **av);
t_plixerr preferences_attr_setoption(void *x, void *attr, long ac, atom *av);

/* ---- Typed access by name (on the preferences object; 0 or null when there is none) ------------------- */

symbol *preferences_getsym(const char *name);
t_plixerr preferences_setsym(const char *name, symbol *value);
t_atom_long preferences_getlong(const char *name);
t_plixerr preferences_setlong(const char *name, t_atom_long value);
float preferences_getfloat(const char *name);
char preferences_getchar(const char *name);
t_plixerr preferences_setchar(const char *name, char value);
/* The caller's array when *ac and *av are given, else one allocated for the caller (sysmem_freeptr). */
t_plixerr preferences_getatoms(const char *name, long *ac, atom **av);
t_plixerr preferences_setatoms(const char *name, long ac, atom *av);
/* A window's rectangle as a preference gives it (a place and a size): four finite numbers of at most 1e6 in
   magnitude into rect; else rect is left alone, an error naming the preference is posted, and the answer is
   PLIX_ERR_GENERIC. What a window does with a small or negative size is its own rule. */
t_plixerr preferences_readrect(const char *name, long ac, const atom *av, double rect[4]);
/* The value the file held at start-up under key (not the current one); -1 when no file was restored. */
t_plixerr preferences_getatomforkey(const char *key, atom *value);
plixclass *preferences_class(void);        /* the class of the thing of "plix", or null */
symbol *preferences_getdefaultfontname(void);
symbol *preferences_getsystemfontname(void);
symbol *preferences_getsystemfontname_style(long bold, long italic);
double preferences_getdefaultfontsize(void);

/* ---- The preferences file and its clients -------------------------------------------------------------- */

/* Restores the file (or sets the defaults), tells the clients 1, makes the watcher. The folder's error. */
t_plixerr preferences_startup(void);
/* Reads filename's dictionary and applies its key sub-dictionary to x. 0, or -1 (nothing applied). A file
** that is there but cannot be read as such a dictionary is posted and renamed "<filename>.bad". *readdict
** (the caller's) and *subdict (inside it) are set on success; either out may be null. Restored values that
** hold dictionaries refer into *readdict: keep it while x may be saved. */
t_plixerr preferences_restore(object *x, const char *filename, symbol *key, short path,
                              struct _dictionary **readdict, struct _dictionary **subdict);
void preferences_defaults(void);
/* Writes the file now; clients hear 2 only when it was written. The folder's or the write's error, else 0. */
t_plixerr preferences_savenow(void);
/* Writes { key : { name : value ... } } as a 'JSON' file. 0, or the error (posted "error %d writing %s"). */
t_plixerr preferences_savefile(object *x, symbol *key, const char *filename, short path, long flags);
/* The same text into the caller's handle. flags 1: every attribute, not only saved ones; 2: only values
** that differ from the class's prototype. */
t_plixerr preferences_savetohandle(object *x, symbol *key, t_handle h, long flags);
void preferences_shutdown(void);           /* drops a pending save, saves, frees the restored dictionary */
long preferences_obsolete(symbol *key);    /* keys the restore skips */
t_plixerr preferences_writedictionary(struct _dictionary *d, const char *filename);
t_plixerr preferences_readdictionary(const char *filename, struct _dictionary **d);
void preferences_addclient(preferences_clientfn fn);   /* appended; duplicates allowed; never removed */
void preferences_preload(void);            /* the "translation" preference; the folder made */

/* ---- Built-in preferences -------------------------------------------------------------------------------- */

/* Adds the built-in preferences and the preferences-window methods to the application object's class. */
void preferences_plixclass(plixclass *c);
void preferences_preempt(void *attr, long value);    /* notifier of "overdrive" */
void preferences_checkvideoengineqt(void);
void preferences_checkforupdates_changed(void *attr, long value);

/* The option variables of the built-in preferences (their start values as the table of defaults says).
** g_plix_startupwind lives with the kernel's application flags (app/appflags.h); g_plix_disable_schedstop
** and g_plix_flushrate (the window refresh period) with the kernel's pump (kernel/scheduling/pump.h). */
extern char g_plix_wantpreempt, g_plix_autowidth, g_plix_straight, g_plix_assist, g_plix_layoutbubbles,
    g_plix_autoconnect_position_by_mouse, g_plix_patching_mechanics_enabled, g_filebrowser_startupwind,
    g_plix_helpinlocked, g_plix_autoboxedit_patching, g_plix_selecttextonclick_patching, g_plix_probe_enable,
    g_outlet_cache, g_plix_startuptour, g_plix_spacebarautocomplete,
    g_plix_imprint_setdefaults, g_plixapp_checkforupdates, g_plixapp_restorewindows, g_plixapp_useexternaleditor,
    g_formatpalette_showpatcherstyle, g_plix_patchlinepriority, g_plix_savesingletons,
    g_plix_constrainduplicates, g_kvx_debug_log_enabled;
extern char g_plixapp_disablecrashrecovery;     /* 1 exactly when "crashrecovery" is "Never" */
extern symbol *g_plixapp_externaleditor;        /* application name without folder or suffix */
extern symbol *g_plix_glengine;
extern symbol *g_kvx_debug_log_name;

/* What the built-in preferences ask of subsystems that are not here yet; an empty slot is the "nothing"
** written beside it. Filled by their owners. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct preferences_seams {
    /* default project folders. Empty: the buffer left empty, nothing kept. */
    void (*project_getdefaultpotentialpath)(char *buf, long device);
    void (*project_setdefaultpotentialpath)(const char *path, long device);
    /* patcher templates: the default one's name; names allocated for the caller (sysmem_freeptr). Empty: "",
       nothing kept, no names. */
    symbol *(*templates_getdefaultname)(symbol *kind);
    void (*templates_setdefaultname)(symbol *name, symbol *kind);
    void (*templates_getfilenames)(long *count, symbol ***names);
    /* every window refreshes its scroll bars. Empty: nothing. */
    void (*jwind_refreshscrollbarmode)(void);
} preferences_seams;
extern const preferences_seams g_preferences_seams_defaults;
extern preferences_seams g_preferences_seams;

/* ---- Preferences folder, text preference files and simple preferences ------------------------------------ */

/* The preferences folder (name null or empty: the default); create makes missing folders. 0, or an error. */
short preferences_path(const char *name, short create, short *path);
short preferences_dopath(const char *name, short create, short *path, long resid);
short preferences_subpath(const char *name, short parent, short create, short *path);

/* Reads a text preference file of the preferences folder (path must be 0) by evaluating its lines. */
short textpreferences_read(const char *filename, short path, long legacy);
short textpreferences_default(void *ignored, ...);    /* reports that it is gone; -1 */
struct _binbuf *textpreferences_open(void);
/* Formats: 'f' double as float, 'l' int as long, 'o' object, 's' symbol; other letters take no argument. */
void textpreferences_addraw(struct _binbuf *b, const char *fmt, ...);
void textpreferences_add(struct _binbuf *b, const char *fmt, ...);        /* "plix" first */
void textpreferences_addoption(struct _binbuf *b, const char *fmt, ...);  /* "plix setoption" first */
void textpreferences_addrect(struct _binbuf *b, const char *name, int a, int c, int d, int e);
/* Writes the buffer as a 'TEXT' file (replacing one) and frees it in any case. 0, or the error. */
short textpreferences_close(struct _binbuf *b, const char *filename, short path);
/* The lines of a text preference file's text, read as messages: fn(arg, number from 1, ac, av) for each line
   that holds atoms before its semicolon. 0, or -1 (nothing read) when the text is too large to be read. */
long textpreferences_eachline(const char *text, long size, void (*fn)(void *arg, long number, long ac, atom *av),
                              void *arg);

/* The remembered dialog folders' file "plixdialogpaths.txt", lines "plix setdialogpath <key> <folder>".
   read: each good line of the text remembers its folder; any other is refused with a post naming it and kept
   for the next write. Answers how many were refused. write: adds the lines of the folders remembered (not
   those of a cancelled dialog) and the kept lines whose key was not remembered anew. init reads the file of
   the preferences folder; saveprefs writes it. */
long dialogpaths_read(const char *text, long size);
void dialogpaths_write(struct _binbuf *b);
/* The text the file would be written with now, into h (its length in *size): 0, or 1 without memory. */
long dialogpaths_totext(t_handle h, long *size);
void fileutils_init(void);
void fileutils_saveprefs(void);

/* The user's search-path slots between runs, in SEARCHPATHS_FILENAME of the preferences folder (see
** searchpaths.cpp for the form). restore reads the file (once, at start); from then on each change of a slot
** (changed, which the application layer's seams hand the slot table) writes the file at the next main-queue
** run, and save writes at once a change still waiting (at quit). read applies a file's dictionary (refused
** entries posted by key and kept for the next write) and answers how many it refused, -1 (nothing applied)
** for a dictionary without "searchpaths"; todictionary makes what the file would be written with now (the
** caller frees it); write writes the file now (refused before restore). Main thread. */
#define SEARCHPATHS_FILENAME "plixsearchpaths.json"
void searchpaths_restore(void);
void searchpaths_changed(void);
void searchpaths_save(void);
long searchpaths_read(struct _dictionary *file);
struct _dictionary *searchpaths_todictionary(void);
t_plixerr searchpaths_write(void);

/* "setoption" of the application object: (name, value) as atoms. Always 0. */
t_plixerr menu_setoption(void *x, symbol *s, long ac, atom *av);
extern char g_plix_nopclose;    /* top-level patchers cannot be closed */
extern char g_plix_nolbdisable; /* load-bangs stay enabled when Command and Shift are held */
void noloadbangdisable_set(long value);
long noloadbangdisable_get(void);

void simpleprefs_init(void);
struct _dictionary *simpleprefs_dictionary(void);   /* never null after simpleprefs_init; never free it */

PLIX_EXTERN_C_END

#endif
