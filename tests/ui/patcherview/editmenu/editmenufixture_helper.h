// Box classes for the Edit-menu tests, one per kind of box the selection info tells apart: "editmenuplain"
// (nothing of its own), "editmenurich" (a "color" attribute and the "info", "dblclick" and "bfixwidth"
// methods) and "editmenumapped" (no "color", but its style map names its "fillcolor" for it). Each has one
// inlet, which takes signals too, and two outlets, the second a signal outlet.
#pragma once

#include "patcher/patcher_records.h"

typedef struct _editmenubox {
    t_jbox b;
    void *outlets[2];
    double fill[4];
} t_editmenubox;

enum class EditMenuBoxKind { plain, rich, mapped };

/* A box of that kind at (x, y), 60 x 22. */
t_editmenubox *editmenubox_new(t_jpatcher *p, EditMenuBoxKind kind, double x, double y);

/* A cord from outlet o of a to inlet 0 of b, made directly in the patcher (not an edit). */
t_jpatchline *editmenu_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b);
