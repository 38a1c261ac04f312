/*
** The application's one font panel object, between the system font panel (NativeFontPanel, which reports
** each choice by setting the application object's "fontpanelfontname", "fontpanelfontsize",
** "fontpanelfontface" and "fontpanelfontcolor") and the text being edited: the targets of the front patcher
** view (its selected boxes) or of a window that declares itself a font client. A choice sets the attribute on
** the targets, as one undoable "changefont" step of the editing controller when they are boxes (only the
** boxes whose value differs). It keeps the recently used and the favourite fonts, each at most
** FONTPANEL_LISTMAX names (the oldest goes first), in "recentfonts.plixfonts" and "favoritefonts.plixfonts"
** of the preferences folder.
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
