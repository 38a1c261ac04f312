/*
** The kernel class "toolbarsearchbar" ("nobox"): the search bar's model. It finds where a search goes: the
** owner of the window's patcher view when that owner searches ("performsearch"), else the file browser opened
** on a search for the text. Its attribute "dummycolor" follows the theme colour "toolbar_enabled_off", so that
** a change of theme reaches the component, which then reads its colours again. Invariants: the typed text is
** only ever data (URL-encoded into a buffer sized from it, never a format). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SEARCH_TOOLBARSEARCHBAR_H
#define PLIX_UI_WINDOWS_TOOLBARS_SEARCH_TOOLBARSEARCHBAR_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include <string>

typedef struct _toolbarsearchbar {
    t_toolbarcontrol s_base;
    double s_dummycolor[4];
} t_toolbarsearchbar;

typedef void (*toolbarsearch_fn)(object *target, const char *text);

void toolbarsearchbar_initclass(void);
/* "createcomponent": a new ToolbarSearchBarComponent through out. */
void toolbarsearchbar_createcomponent(t_toolbarsearchbar *x, juce::Component **out);
/* "wantslivesearch": the owner of the frame's patcher view as the target and its "performsearch" method as the
   function (null when it has none); both null without an owner. */
void toolbarsearchbar_wantslivesearch(t_toolbarsearchbar *x, object **target, method *fn);
/* "performsearch" (UTF-8 text): the owner's search when it has one, else the browser on "#search/<encoded>". */
void toolbarsearchbar_performsearch(t_toolbarsearchbar *x, const char *text);
/* The browser location of a search for text: "#search/" and the text URL-encoded. */
std::string toolbarsearchbar_location(const char *text);

#endif
