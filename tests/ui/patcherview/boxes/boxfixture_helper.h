// A box class for the box component tests ("uitestbox"): inlets and outlets chosen at creation, a paint
// method that fills the box with its paint colour through the view's current context, and a count of the
// paints; with the patcher and canvas-view makers the tests share.
#pragma once

#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <juce_gui_basics/juce_gui_basics.h>

typedef struct _uitestbox {
    t_jbox b;
    void *proxies[8];
    void *outlets[8];
    long numproxies;
    long numoutlets;
    long lastinlet;
    t_jrgba paintcolour;   // alpha 0: the paint method draws nothing
    long paints;
    object *lastview;
} t_uitestbox;

/* An empty top-level patcher (free with object_free), its backgrounds cleared (uitest_clear_backgrounds). */
t_jpatcher *uitest_patcher_new(void);
/* Makes both backgrounds of p its own transparent colour, so that a picture of its canvas holds only what is
   drawn on it (inherited, they are the global style's opaque colours). */
void uitest_clear_backgrounds(t_jpatcher *p);
/* A box at (x, y, w, h) with the given inlets (first included), outlets and extra box flags (JBOX_...). */
t_uitestbox *uitestbox_new(t_jpatcher *p, double x, double y, double w, double h, long inlets, long outlets,
                           long flags = 0);
/* A cord from outlet o of a to inlet i of b. */
t_jpatchline *uitest_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i);

/* The pixel of img at (x, y) is within tolerance of c on every channel. */
bool uitest_near(const juce::Image &img, int x, int y, juce::Colour c, int tolerance = 24);
