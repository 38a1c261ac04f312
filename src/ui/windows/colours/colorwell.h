/*
** "colorwell": a box that shows a colour (or a fill) as a small swatch (ColorWellComponent in each view) and
** edits it: a click opens the colour picker popup beside the box ("showpopup"), "picker" opens the system
** colour panel through a colour proxy, and the swatch can be dragged out as a drag of the box. Editors make
** it hidden in their own patcher to edit another object's colour attribute; the popup talks back through
** "set", "get", "updatecolor" and "colornotify".
** Invariants: main thread only; the box owns its caption, its proxy and its popup (each null or live); the
** component is held by safe pointer (its view owns it); the view the box listens to is forgotten when it
** frees itself or hides the box.
*/
#pragma once

#include "graphics/jgraphics_types.h"
#include "graphics/patterns/jfill.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ColorWellComponent;
struct _caption;
struct _colorproxy;

typedef struct _colorwell {
    t_jbox w_box;
    juce::Component::SafePointer<ColorWellComponent> *w_component;
    object *w_view;
    symbol *w_colorattrname;
    struct _colorproxy *w_proxy;
    t_atom_long w_popupoffset;
    symbol *w_preview;
    t_jrgba w_bgcolor;
    t_jrgba w_pickercolor;
    t_fillspec w_fill;
    symbol *w_dragrole;
    char w_draggable;
    char w_isfillattr;
    symbol *w_captiontext;
    struct _caption *w_caption;
    object *w_captionview;
    object *w_popup;
    symbol *w_stylemapname;
    double w_popupclosetime;
    double w_rect[4];
} t_colorwell;

void colorwell_initclass(void);
/* The box, when o is a colour well box; else null. */
t_colorwell *colorwell_cast(object *o);
/* "showpopup": closes an open popup, else opens the colour picker popup beside the box. */
void colorwell_popup(t_colorwell *x);
