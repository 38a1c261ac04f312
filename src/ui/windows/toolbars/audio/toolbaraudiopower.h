/*
** The kernel class "toolbaraudiopower" ("nobox"): the audio power button's model. It finds the mixer owner of its
** item's view on first use and observes it; the owner's "started" says whether audio runs, and its command
** "audiopower" switches it. Invariants: attached to the owner from finding it until its free or the owner's;
** forgets an owner that goes first. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARAUDIOPOWER_H
#define PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARAUDIOPOWER_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _toolbaraudiopower {
    t_toolbarcontrol p_base;
    object *p_owner;   /* the mixer owner; not owned; null until found */
} t_toolbaraudiopower;

void toolbaraudiopower_initclass(void);
/* "createcomponent": a new ToolbarAudioPowerComponent through out. */
void toolbaraudiopower_createcomponent(t_toolbaraudiopower *x, juce::Component **out);
/* "notify": from the owner only: "free" forgets it, a change of "started" repaints. */
void *toolbaraudiopower_notify(t_toolbaraudiopower *x, symbol *s, symbol *msg, void *sender, void *data);
/* The mixer owner, found (and observed) now when it was not yet; null when there is none. */
object *toolbaraudiopower_owner(t_toolbaraudiopower *x);
/* Whether audio runs: the owner's "started" (false without an owner). */
bool toolbaraudiopower_started(t_toolbaraudiopower *x);
/* Switches audio on when it is off and off when it is on, through the owner's "audiopower" command; false
   (nothing done) without an owner. */
bool toolbaraudiopower_toggle(t_toolbaraudiopower *x);

#endif
