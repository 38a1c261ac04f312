/*
** The application's one colour panel object, between the system colour panel (NativeColourPanel) and what is
** being coloured: one attached client at a time, a colour proxy whose owner hears each gesture in the panel
** as begin (1, with the colour), change (2, with the colour), end (3) and detach (4); with no client, the
** selected boxes and cords of the front patcher window, coloured by each reported colour as one undoable
** transaction named "colorchange".
** Invariants: main thread only; at most one client is attached; a detach ends an open gesture (3) before it
** reports 4; nothing opens while dialogs are suppressed.
*/
#pragma once

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

class PatcherComponent;
struct _colorproxy;
typedef struct _colorproxy t_colorproxy;

/* The owner's handler: (client, code 1 to 4, the colour for codes 1 and 2, else null). */
typedef void (*colorproxy_callback)(void *client, long code, const t_jrgba *colour);

/* The colour panel, proxy and colour selector box classes, and the panel instance. */
void colorpanel_initclass(void);
/* The panel instance (null before colorpanel_initclass). */
object *colorpanel_get(void);

/* A proxy in state 1 (attached, no change yet); free it with object_free after disabling it. */
t_colorproxy *colorproxy_new(colorproxy_callback callback, void *client);
/* With a colour: attaches the proxy (detaching another), stores the colour and, with show, shows the system
   panel; without one: detaches the proxy. Nothing while dialogs are suppressed. */
void colorproxy_enable(t_colorproxy *proxy, const t_jrgba *colour, long show);
/* Hands the colour to the system panel when the proxy is the attached client; else nothing. */
void colorproxy_setcolor(t_colorproxy *proxy, const t_jrgba *colour);
/* The proxy's state: 1 attached, 2 a gesture under way, 3 the gesture ended. */
long colorproxy_state(t_colorproxy *proxy);
/* A canvas's selection changed (its hook, PatcherComponent::selectionChangedHook): when the system panel was
   shown, no client is attached and the selection has a colour (its first cord's, else its first box's), the
   panel shows that colour. Looks at the selection's first item only, once the event turn's notices are in:
   the notices of one gesture are worked out once for each canvas told. */
void colorpanel_notify_selection_changed(PatcherComponent *canvas);
/* How many times a selection's colour has been worked out for the panel, for tests. */
long colorpanel_selectionreads(void);
/* What a colour the panel reports with no client does to the front patcher window's view: its selected boxes
   and cords take the colour (each under its "colorattrname", else "color", else the name its style map gives
   for "color") as one undoable transaction named "colorchange". Nothing for a non-view or no selection. */
void colorpanel_colourview(object *view, const t_jrgba *colour);
