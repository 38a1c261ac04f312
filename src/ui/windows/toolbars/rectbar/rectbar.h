/*
** The box class "rectbar" ("box"): a thin bar of named rectangles whose states pick their colours. The mouse
** highlights the rectangle under it (grown to the box's height with "expand"), can show a play triangle on it
** and a caption over it, and a click can toggle its state; the owner drives it by messages ("clear", "addrect",
** "removerect", "set", "getvalue") and hears "rectbar_track", "rectbar_click" and "rectbar_modified". Invariants:
** mouseover is -1 or the index of a rectangle; at most one caption bubble shows; the caption object lives as
** long as the box. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_RECTBAR_RECTBAR_H
#define PLIX_UI_WINDOWS_TOOLBARS_RECTBAR_RECTBAR_H

#include "graphics/jgraphics_types.h"
#include "patcher/patcher_records.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/rectbar/RectBarRects.h"

typedef struct _rectbar {
    t_jbox r_box;
    t_jrgba r_colors[RectBarRects::colourCount];  /* bgcolor, color, color2 .. color6, playcolor */
    RectBarRects *r_rects;                         /* owned */
    t_caption *r_caption;                          /* owned */
    object *r_statesupplier;                       /* "statesupplier"; not owned */
    t_atom_long r_id;                              /* "id": passed to the state supplier */
    t_atom_long r_mouseover;                       /* "mouseover"; -1 for none */
    char r_expand;
    char r_toggle;
    char r_playbutton;
    char r_showcaption;
    char r_normalheight;                           /* read as a long */
    double r_gradient;
} t_rectbar;

void rectbar_initclass(void);

/* The messages (also reached by name). */
void rectbar_clear(t_rectbar *x);
void rectbar_addrect(t_rectbar *x, symbol *s, long argc, atom *argv);
void rectbar_removerect(t_rectbar *x, symbol *name);
void rectbar_set(t_rectbar *x, symbol *name, t_atom_long state);
void rectbar_getvalue(t_rectbar *x, symbol *name, long *out);

/* The box interface: paint and mouse (point in box coordinates). */
void rectbar_paint(t_rectbar *x, object *view);
void rectbar_mouseenter(t_rectbar *x, object *view, t_pt pt, long modifiers);
void rectbar_mousemove(t_rectbar *x, object *view, t_pt pt, long modifiers);
void rectbar_mousedown(t_rectbar *x, object *view, t_pt pt, long modifiers);
void rectbar_mouseup(t_rectbar *x, object *view, t_pt pt, long modifiers);
void rectbar_mouseleave(t_rectbar *x, object *view, t_pt pt, long modifiers);

/* The colour a state draws with, from the state supplier when there is one; false when it is not drawn. */
bool rectbar_statecolour(t_rectbar *x, int index, t_jrgba *out);

#endif
