/*
** Guided tours: the guide ("tourguide", made by the application's "showtour" with a tour file's name) opens a
** window of its own and shows the tour's stops in it, one stop patcher at a time, over a dimming overlay (the
** stop view's holder, "tourholder") with holes cut by the stop's "tourmask" boxes; "tourbutton" boxes move the
** tour on, "tourpatcher" scripts the tour's window and "tourlistener" reports the cords the user makes there; a
** stop reached by going on slides in from the right edge, one reached by going back from the left. Invariants:
** the guide lives exactly as long as its window patcher (freeing either frees the other, once); a stop's
** patcher, view, holder, masks, button commands and listeners are replaced together; button selectors run from
** the guide's own queue element, so a button is never freed inside its own notification and nothing runs for a
** guide that is gone. Main thread only.
*/
#pragma once

#include "graphics/jgraphics_types.h"

#include <vector>

struct object;
struct symbol;
namespace juce {
class Component;
}

/* Registers "tourguide", "tourholder", "tourmask", "tourbutton", "tourpatcher" and "tourlistener" (once). */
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
juce::Component *tourguide_holdercomponent(object *g); /* the stop's overlay, or null */
/* The command the item named command of the toolbars toolbarid names asks about for its state, when the item is
   no command itself: a control's enabler, a menu's default command (else its enabler). Null for anything else.
   A mask over the item keeps this command enabled as well. */
symbol *tourguide_heldcommand(symbol *toolbarid, symbol *command);
