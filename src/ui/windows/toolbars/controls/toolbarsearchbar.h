/*
** The kernel class "toolbarsearchbar" ("nobox"): the toolbar's search field model. Typing searches at once in
** the owner of the toolbar's patcher view when that owner answers "performsearch" (the console and the other
** search windows); Return always sends "performsearch", which without such an owner is the file browser's
** search. Its attribute "dummycolor" follows the theme's "toolbar_enabled_off", so a new theme recolours the
** field. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARSEARCHBAR_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARSEARCHBAR_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _toolbarsearchbar {
    t_toolbarcontrol s_base;
    double s_dummycolor[4];
} t_toolbarsearchbar;

void toolbarsearchbar_initclass(void);
/* "wantslivesearch": the owner of the toolbar's view and its "performsearch", or null for both. */
void toolbarsearchbar_wantslivesearch(t_toolbarsearchbar *x, object **target, method *fn);
/* "performsearch" (UTF-8): to the live-search target, else the browser's search (not built yet: says so). */
void toolbarsearchbar_performsearch(t_toolbarsearchbar *x, const char *text);

#endif
