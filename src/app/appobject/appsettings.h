/*
** The application object's settings: the switches and timing values its setting messages store (plain
** values, written on the caller's thread and read by their users on the next use without a lock), the reply
** of its query messages, and the services of neighbouring subsystems the settings messages hand work to.
*/
#ifndef PLIX_APP_APPOBJECT_APPSETTINGS_H
#define PLIX_APP_APPOBJECT_APPSETTINGS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* ---- Timing (the scheduler and the queues keep their own values; these are the application's) ---- */
extern char g_plix_optionsdirty; /* a timing option changed: the preferences should be saved */
extern t_atom_long g_plix_flush; /* the refresh switch answered by "getenablerefresh" (1) */

/* ---- Switches (8-bit unless stated; the value before the preferences are restored in brackets).
** g_plix_mirrortoconsole lives with the kernel (app/appflags.h), the two box-editing switches with the
** preferences (app/prefs/prefs.h) and g_plix_nocfmload with the plug-in loader (files/plugins/plugins.h). */
extern double g_plix_importfontscale;               /* font scale of imported legacy patchers (1.0) */
extern char g_plix_enablepathcache;                 /* the fast search-path cache is built (1) */
extern char g_plix_enabledatabase;                  /* (0) */
extern char g_plix_use_slow_but_complete_searching; /* file look-up searches completely (0) */
extern char g_plix_sort_patcher_dict_on_save;       /* (1) */
extern char g_plix_setdlgtofilepath;                /* file dialogs start in the file's folder (1) */
extern char g_plix_cfm_dontaskuseragain;            /* (0) */
extern char g_plix_lowprioritycollectives;          /* (0) */
extern char g_plix_safemode;                        /* start-up and packages in safe mode (0) */

/* ---- The version number ---- */
/* major x 256 + minor x 16 + patch, added, so a minor or patch of 16 or more still counts whole. */
long plix_packversion(long major, long minor, long patch);

/* ---- Replies ---- */
/* Sends the message to the thing of reply when it is a valid object; nothing otherwise. */
void plix_reply(symbol *reply, symbol *selector, long ac, atom *av);
void plix_reply_long(symbol *reply, t_atom_long value); /* "int" */
void plix_reply_float(symbol *reply, double value);     /* "float" */

/* ---- What the settings messages need of neighbouring subsystems. Each member is filled by its owner;
** an empty member is the "nothing" written beside it. ---- */
typedef struct appsettings_seams {
    /* substitute_set: defines an object-name substitution (name, replacement atoms). Empty: nothing. */
    void (*substitute_set)(symbol *name, long ac, atom *av);
    /* shortcut_addentry: a shortcut of the key atom and its text. Empty: nothing. */
    void (*shortcut_addentry)(atom *key, const char *text);
    /* fileutils_setdialogpath: remembers a dialog folder under a key. Empty: nothing. */
    void (*fileutils_setdialogpath)(symbol *key, symbol *folder);
    /* translation_set: selects the interface language (the empty symbol: none). Empty: nothing. */
    void (*translation_set)(symbol *language);
    /* objdata_addobjecttocategory / objdata_setcategorybadge: the object browser. Empty: nothing. */
    void (*objdata_addobjecttocategory)(symbol *classname, symbol *category);
    void (*objdata_setcategorybadge)(symbol *category, symbol *badge);
    /* fontpanel_addfavorite: a favourite font of the font panel. Empty: nothing. */
    void (*fontpanel_addfavorite)(symbol *font);
    /* jgraphics_setwindowrefreshperiod: the graphics engine's refresh period, ms. Empty: nothing. */
    void (*jgraphics_setwindowrefreshperiod)(double ms);
} appsettings_seams;
extern appsettings_seams g_appsettings_seams;

PLIX_EXTERN_C_END

#endif
