/*
** The single inspector (nobox class "singleinspector"): an inspector window for one object that is not a box
** (the application object for the preferences, a project), built like the inspector controller's window but
** following nothing. Making one again for the same object brings the existing window forward. The object may
** shape the window with "inspector_rect", "inspector_toolbarid", "inspector_title", "inspector_editor",
** "inspector_getcommontabname", "inspector_getcommontabfiltermethod", "inspector_clueclass" (the class its rows'
** clues are looked up under) and "inspector_fontattr" (its font attributes, which the window hands to the font
** panel and the font panel's choices set), and takes the forwarded commands.
** Invariants: at most one single inspector per inspectee (the clients table holds exactly the live ones); it
** lives exactly as long as both its window patcher and its inspectee; the window rectangle is kept per inspectee
** and the tab per inspectee class when a window closes. Main thread only.
*/
#ifndef PLIX_OBJECTS_INSPECTOR_SINGLEINSPECTOR_H
#define PLIX_OBJECTS_INSPECTOR_SINGLEINSPECTOR_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _jinspector;
struct _attreditor;

typedef struct _singleinspector {
    object ob;
    object *inspectee;               /* attribute "inspectee" */
    t_jpatcher *inspector_patcher;   /* owned (attribute "inspector_patcher") */
    object *windowview;
    struct _jinspector *inspector;
    object *tab;
    object *line;
    symbol *category;                /* the tab or category last chosen */
    double tabheight;                /* 30 */
    char canshowattrs;               /* attribute "canshowattrs": "showattrs" allowed */
    char settingtab;
    symbol *fontname;                /* the window's font for the font panel: the inspectee's, as it names them */
    double fontsize;
    long fontface;
} t_singleinspector;

/* Makes the class once. */
void singleinspector_initclass(void);
/* The single inspector of the object (made, or the existing one brought forward); null for no object or when its
** window cannot be made. */
t_singleinspector *singleinspector_open(object *inspectee);
/* The live single inspector of the object, or null. */
t_singleinspector *singleinspector_find(object *inspectee);
/* The window rectangle kept for the inspectee (x, y, width, height): 1, or 0 when none is kept. */
long singleinspector_keptrect(object *inspectee, double *rect);
/* The tab or category last chosen for inspectees of that class, or null. */
symbol *singleinspector_keptab(symbol *classname);
/* Copies the inspectee's font attributes (those its "inspector_fontattr" names) into the window's and hands them
** to the font panel; with a changed attribute given, only when it is one of them or a font attribute. 1 when a
** changed attribute was given and the update ran. */
long singleinspector_fontupdate(t_singleinspector *x, symbol *changed);
/* The colour filter the common tab shows by default: editors of type "rgba". */
long singleinspector_color_filter(struct _jinspector *x, struct _attreditor *e);

PLIX_EXTERN_C_END

#endif
