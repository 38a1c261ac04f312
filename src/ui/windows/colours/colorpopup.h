/*
** The colour picker popup: the kernel object "colorpopup" (in "nobox") that a colour well makes with (owner,
** vertical offset, flags) and sends "show". It builds a small locked patcher of colour widgets, labels and
** click screens, shows it in a popup holder below the owner's rectangle, and hands the colours picked there
** to its owner ("color" set, then "updatecolor"). At most one popup exists: showing one frees the one before.
** It closes when its view is hidden, when "clickinscreen" arrives (a click outside it, or Escape), or when its
** owner frees it. Made to edit a fill (flag 8), it also offers the choice between a plain colour and a
** two-colour gradient, which colour of the gradient the widgets edit, and the gradient's settings.
** Invariants: the popup and its owner are attached to each other from making to freeing; the patcher, its
** view and every box field are null or alive (the view going clears them); busy is set only while the popup
** itself hands a colour on, so the echoes it causes are ignored. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_COLOURS_COLORPOPUP_H
#define PLIX_UI_WINDOWS_COLOURS_COLORPOPUP_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

#include <juce_graphics/juce_graphics.h>

class ColourPopupDismisser;

/* The data of the widgets' "colorchosen" and "coloredited" notices: the colour as four atoms. */
typedef struct _colorpopup_pick {
    long count;      /* 4 */
    atom rgba[4];
} t_colorpopup_pick;

typedef struct _colorpopup {
    object ob;
    void *obex;            /* the clients and servers table */
    t_jpatcher *patcher;   /* owned until the holder takes it (the view hidden) */
    object *view;
    object *owner;
    object *ownerview;
    object *legend, *hue, *satbright, *variations, *grid;
    object *varlabel, *varclick, *oplabel, *opslider, *opvalue;
    object *nextlabel, *nextclick, *prevlabel, *prevclick, *namelabel, *nameclick;
    object *hexlabel, *hexclick, *caption, *attrname;
    object *modeclick, *modelabel, *color1button, *color2button, *settingsbutton;   /* fill editing only */
    object *filldemo, *anglelabel, *blendlabel;                                     /* fill editing only */
    t_jrgba color, color1, color2;
    char filltype;
    char edittarget;
    char fillediting;
    char withcaption;
    char busy;
    char userpaletteschanged;
    char applyingfill;
    long offset;
    ColourPopupDismisser *dismisser;   /* owned */
    void *closer;                      /* the queue element that frees the popup; owned */
} t_colorpopup;

/* Where the popup goes for an owner rectangle on the screen (x, y, width, height), the vertical offset, with
   or without a caption and fill editing, kept within display's left and right edges. */
juce::Rectangle<double> colorpopup_rect(const double *owner, long offset, bool caption, bool fillediting,
                                        juce::Rectangle<int> display);

PLIX_EXTERN_C_BEGIN

/* Makes the class "colorpopup" in "nobox", the box class "sw5" (the palette grid) when none exists and the
   click screens. Later calls do nothing. The first popup made reads the palettes (the preferences are read
   after the classes are made). */
void colorpopup_initclass(void);
/* The popup shown now, or null. */
t_colorpopup *colorpopup_current(void);
/* Shows the current palette in the popup: its name in the name label, its dictionary in the grid. */
void colorpopup_showpalette(t_colorpopup *x);
void colorpopup_nextpalette(t_colorpopup *x);
void colorpopup_prevpalette(t_colorpopup *x);
/* A colour picked in the popup handed to the owner as the popup's colour (see the header's comment). */
void colorpopup_updatecolor(t_colorpopup *x, const t_jrgba *c);
/* Pasted text read as a colour and handed to the owner; false (nothing changes) when it is no colour. */
bool colorpopup_paste(t_colorpopup *x, const char *text, size_t length);

PLIX_EXTERN_C_END

#endif
