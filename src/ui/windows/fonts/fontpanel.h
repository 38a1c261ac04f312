/*
** The application's one font panel object, between the system font panel (NativeFontPanel, which reports
** each choice by setting the application object's "fontpanelfontname", "fontpanelfontsize",
** "fontpanelfontface" and "fontpanelfontcolor") and the text being edited: the targets of the front patcher
** view (its selected boxes) or of a window that declares itself a font client. A choice sets the attribute on
** the targets, as one undoable "changefont" step of the editing controller when they are boxes (only the
** boxes whose value differs). It keeps the recently used and the favourite fonts, each at most
** FONTPANEL_LISTMAX names (the oldest goes first), in "recentfonts.plixfonts" and "favoritefonts.plixfonts"
** of the preferences folder.
** A window class becomes a font client with fontpanel_clientwindow_initclass: its "fonttarget" is the window
** itself, and its font attributes are the class's own when it defines them, else kept with the window.
** Invariants: main thread only; one instance, attached to the application object; the targets are a copy the
** panel owns; the empty name is never listed; the lists are written whole at shutdown.
*/
#pragma once

#include "kernel/types.h"

enum { FONTPANEL_LISTMAX = 64 };

object *fontpanel_getinstance(void);
void fontpanel_setview(object *panel, object *view, long check);
void fontpanel_settarget(object *panel, long count, atom *targets);
void fontpanel_refresh(void);
void fontpanel_shutdown(void);
void fontpanel_addrecent(symbol *name);
void fontpanel_addfavorite(symbol *name);
/* The recent fonts; with fixedwidthonly a copy of only the fixed-width ones (the panel owns it). */
struct _dictionary *fontpanel_getrecent(long fixedwidthonly);
struct _dictionary *fontpanel_getfavorites(void);
/* The name when it is a fixed-width family, else the default fixed-width family. */
symbol *fontpanel_enforce_fixedwidth(symbol *name);
/* The panel's targets (tests). */
long fontpanel_gettargets(object *panel, object ***targets);

PLIX_EXTERN_C_BEGIN

/* Makes a window class a font client: "fonttarget" (the window) and "fontpanel_isclientwindow" (1), both
   read-only; "fontname", "fontface", "fontsize", "fontcolor" and "fontpanel_isfixedwidth" unless the class
   has them already; the commands "showfontpanel" and "hidefontpanel", always enabled. */
void fontpanel_clientwindow_initclass(plixclass *c);
/* The commands: show the panel for the window's font targets, or hide it; *rv is 1. */
t_plixerr fontpanel_clientwindow_show(object *window, symbol *s, long ac, atom *av, atom *rv);
t_plixerr fontpanel_clientwindow_hide(object *window, symbol *s, long ac, atom *av, atom *rv);
/* Sets the window's font; the system panel follows when the window is the panel's only target. */
void fontpanel_clientwindow_setfontinfo(object *window, symbol *name, long face, double size);
void fontpanel_clientwindow_getfontinfo(object *window, symbol **name, double *size, long *face);

PLIX_EXTERN_C_END
