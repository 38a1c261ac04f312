/*
** What the patcher object calls of the subsystems built after it: the editing controller, object defaults,
** the workspace, load-bangs, snapshots, projects, templates, windows and the application's quit list.
** Each entry is filled by its owner when it starts; an empty entry is the "nothing" written beside it. All of
** them run on the main thread.
*/
#ifndef PLIX_PATCHER_DOCUMENT_SEAMS_H
#define PLIX_PATCHER_DOCUMENT_SEAMS_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

typedef struct jpatcher_seams {
    /* The editing controller. Empty: the patcher has none (null), nothing to free or tell. */
    object *(*controller_new)(t_jpatcher *p);                 /* jpatchercontroller_new */
    void (*controller_free)(object *controller);
    void (*controller_loadingfinished)(object *controller);

    /* Object defaults and the default font. Empty: no colour answers (the field keeps its value), nothing is
       attached, the font is "Arial" 12. */
    long (*defaults_getcolor)(symbol *classname, symbol *attrname, t_jrgba *out);  /* 0 when it answered */
    void (*defaults_attach)(t_jpatcher *p);
    void (*defaults_detach)(t_jpatcher *p);
    void (*defaultfont)(symbol **name, double *size);

    /* The workspace. Empty: nothing is kept, nothing restored. */
    void (*workspace_remove)(t_jpatcher *p);
    void (*workspace_restore)(t_jpatcher *p, object *data);

    /* The built-in objects' load-bang queue: a new patcher joins it, a freed one leaves it. Empty: no queue. */
    void (*loadbang_enqueue)(t_jpatcher *p);                  /* loadbang_queueobject */
    void (*loadbang_dequeue)(t_jpatcher *p);                  /* loadbang_deleteobject */

    /* Snapshots and parameters. Empty: no snapshot list, no parameter hub, nothing saved or restored.
       snapshotlist_new makes the snapshot list of an outermost patcher ("snapshotlist", snapshot type
       "patcher") from its dictionary, for the patcher to keep and free; the patcher file names its place. */
    object *(*snapshotlist_new)(t_jpatcher *p, struct _dictionary *d);
    void (*snapshotlist_appendtodictionary)(object *list, struct _dictionary *d);
    /* The restore after a load-bang of the snapshot marked for loading: nonzero when it took over. */
    long (*snapshotlist_initial_restore)(object *list);
    object *(*parameter_gethub)(t_jpatcher *p, long make);    /* the patcher's hub; null: none */
    /* The keys of the hub and of the parameter mappings, into the patcher dictionary. */
    void (*parameter_appendtodictionary)(t_jpatcher *p, object *hub, struct _dictionary *d);
    /* The mappings of the patcher dictionary, after the hub was sent "restorefromdictionary". */
    void (*parameter_mappings_fromdictionary)(t_jpatcher *p, struct _dictionary *d);

    /* Projects and device files. Empty: no project, never a device file. */
    object *(*project_new)(t_jpatcher *p, struct _dictionary *projectdict);   /* null: none */
    void (*project_detach)(t_jpatcher *p, object *project);
    /* fileutils_is_lowload_tqxd: inside a device load, whether p is the device's top patcher (the first
       patcher asked becomes it); the patchers inside it answer 0. */
    long (*is_devicefile)(t_jpatcher *p);
    /* A collective's device files unfrozen for a patcher and project; its folder (path id). Empty: nothing
       to unfreeze, and the patcher's own folder stands for the collective's. */
    void (*collective_unfreeze)(object *collective, t_jpatcher *p, object *project);
    t_atom_long (*collective_vol)(object *collective);

    /* Templates: applies a template's attributes; 0 when it named one. Empty: no template exists (-1). */
    long (*template_apply)(t_jpatcher *p, symbol *templatename);

    /* Windows: shows the patcher. Empty: nothing is shown. */
    void (*makevisible)(t_jpatcher *p);

    /* The application's quit list. Empty: the task is never run. */
    void (*quittask_install)(method fn, void *arg);

    /* Translated interface text. Empty: the text itself. */
    const char *(*str_tr)(const char *text);

    /* Debug statistics (plixdebug_setformat, plixdebug_isenabled). Empty: none are kept. */
    void (*debug_setstat)(const char *counter, t_atom_long value);
    long (*debug_isenabled)(void);

    /* What a save reads and tells. The controller's top undo serial number (undomanager_topserialnumber):
       empty, 0. The application's switch that adds saved files to the search path: empty, off. The new
       origin of a snapshot list after a save to a new file: empty, nothing. */
    t_atom_long (*controller_topserial)(object *controller);
    long (*save_addstosearchpath)(void);
    void (*snapshotlist_setorigin)(object *list, symbol *origin);

    /* Windows and views (jwind_nextuntitled, jwind_getcount/jwind_getat with each window's "assoc",
       interface_gettopwindow). The next untitled-document name, advancing the counter: empty, a counter of
       the patcher's own gives "Untitled1", "Untitled2", ... The application's windows and the view a window
       shows: empty, no windows. The view of the top window when that window is active: empty, null. */
    symbol *(*window_nextuntitled)(void);
    long (*window_count)(void);
    object *(*window_viewat)(long index);            /* null: that window shows no view */
    object *(*topwindow_activeview)(void);

    /* The workspace: a shown top-level patcher becomes its client. Empty: nothing kept. */
    void (*workspace_add)(t_jpatcher *p);

    /* The font map (fontmap_getmapping) and legacy font numbers (fontinfo_getnumber). Empty: no mapping (the
       name itself, found 0) and no number (-1). */
    symbol *(*fontmap_getmapping)(symbol *name, long *found);
    long (*fontinfo_getnumber)(symbol *name);

    /* jboxview_display_containingview: whether a box shows its embedded patcher view now. Empty: 0. */
    long (*box_displaysview)(t_jbox *box);

    /* The graphics engine's legacy font sizes (fontinfo_getsize): the size in points of a legacy size.
       Empty: the legacy size itself. */
    double (*fontinfo_getsize)(double legacysize);
    /* What the patcher's attributes ask of the help texts, toolbars and tabs (the workspace is above). A
       clue's text (group, name): empty or null, no text and nothing shown. A toolbar's flags by id, 0 when the
       toolbar exists: empty, no toolbar is known. A tab object's show-on-tab flag: empty, 0. */
    const char *(*clue_text)(const char *group, const char *name);
    long (*toolbar_getflags)(symbol *toolbarid, long *flags);
    long (*tab_getshowontab)(object *tab);
} jpatcher_seams;

extern jpatcher_seams g_jpatcher_seams;

PLIX_EXTERN_C_END

#endif
