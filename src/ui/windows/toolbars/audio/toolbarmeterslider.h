/*
** The kernel class "toolbarmeterslider" ("nobox"): the output gain meter's model. On first use it finds the mixer
** owner of its item's view and makes the audio library's three objects for it (the mixer, the output gain control
** it announces to the mixer, and the output meter), which it owns; it observes the gain control and moves the
** knob when the gain changes. Invariants: the objects are made once each, in that order, only with an owner;
** the gain control is observed from its making to its free. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARMETERSLIDER_H
#define PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARMETERSLIDER_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _toolbarmeterslider {
    t_toolbarcontrol m_base;
    object *m_owner;   /* the mixer owner; not owned; null until found */
    object *m_mixer;   /* "mixer_global", owned */
    object *m_gain;    /* "mixer_gaincontrol", owned and observed */
    object *m_meter;   /* "mixer_audiometer", owned */
} t_toolbarmeterslider;

void toolbarmeterslider_initclass(void);
/* "createcomponent": a new ToolbarMeterSliderComponent through out. */
void toolbarmeterslider_createcomponent(t_toolbarmeterslider *x, juce::Component **out);
/* "notify": the gain control's "gain" changed: the knob follows. */
void *toolbarmeterslider_notify(t_toolbarmeterslider *x, symbol *s, symbol *msg, void *sender, void *data);
/* Finds the owner and makes the mixer objects that are missing. */
void toolbarmeterslider_setup(t_toolbarmeterslider *x);
/* The gain control's linear gain; 0 without one. */
double toolbarmeterslider_getgain(t_toolbarmeterslider *x);
/* Sets the gain control's linear gain; nothing without one. */
void toolbarmeterslider_setgain(t_toolbarmeterslider *x, double gain);
/* The output meter's peaks (decibels) of channels 0 and 1; meter_scale::silentDecibels for a channel it does not
   report. False without a meter. */
bool toolbarmeterslider_getpeaks(t_toolbarmeterslider *x, double peaks[2]);

#endif
