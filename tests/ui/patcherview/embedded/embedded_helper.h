// Embedded patcher boxes and windowless views for the embedded-view tests: a box showing an empty patcher of
// its own (boxes are added to that patcher afterwards), views made as boxes make them (no window, their
// canvas alone), and the look-ups the tests share.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/patcher_records.h"

class PatcherComponent;
class ViewHolderBoxComponent;
class BoxComponent;

/* An embedded patcher box at (x, y, w, h) in q, made through q's "newobject", showing an empty patcher. */
t_jbox *embedded_box(t_jpatcher *q, double x, double y, double w, double h);
/* The patcher an embedded patcher box shows. */
t_jpatcher *shown_by(t_jbox *b);
/* A view of p without a window, its canvas w by h pixels (free with object_free before the patcher). */
object *windowless_view(t_jpatcher *p, int w, int h);
PatcherComponent *canvas_of(object *view);
/* The box's component in the view's canvas, and the same as a view holder (null when it is not one). */
BoxComponent *component_of(object *view, t_jbox *b);
ViewHolderBoxComponent *holder_of(object *view, t_jbox *b);
/* The view the box shows inside the view, or null. */
object *contained_of(object *view, t_jbox *b);
/* Brings the canvas and every canvas inside it up to date now (bounds and the place of what they show). */
void settle_canvases(juce::Component &top);
