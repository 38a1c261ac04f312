/*
** Guided tours: the guide ("tourguide", made by the application's "showtour" with a tour file's name) opens a
** window of its own and shows the tour's stops in it, one stop patcher at a time, over a dimming overlay (the
** stop view's holder, "tourholder") with holes cut by the stop's "tourmask" boxes; "tourbutton" boxes move the
** tour on. Invariants: the guide lives exactly as long as its window patcher (freeing either frees the other,
** once); a stop's patcher, view, holder, masks and button commands are replaced together; button selectors run
** from the guide's own queue element, so a button is never freed inside its own notification and nothing runs
** for a guide that is gone. Main thread only.
*/
#pragma once

#include "graphics/jgraphics_types.h"

#include <vector>

struct object;
struct symbol;

/* Registers "tourguide", "tourholder", "tourmask" and "tourbutton" (once). */
void tourguide_initclass(void);

/* A look into a guide for its tests: null or -1 when g is not a guide. */
long tourguide_current(object *g);   /* the index of the stop shown */
long tourguide_direction(object *g); /* previous index - new index at the last change */
long tourguide_stopcount(object *g);
object *tourguide_windowview(object *g);
object *tourguide_stoppatcher(object *g);
const std::vector<t_rect> *tourguide_masks(object *g); /* in the holder's coordinates */
/* Runs a selector at once, as a button's release runs it later. */
void tourguide_doselector(object *g, symbol *sel);
