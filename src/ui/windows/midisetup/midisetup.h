/*
** The MIDI Setup window: the controller "midisetup" (nobox, one at a time) owns a locked patcher window that
** holds one "deviceviewer" box, whose data view lists the system MIDI object's ports in two sections, "Inputs"
** and "Outputs", one "devdisplay" row a port, with the port's on/off and mapping flags, its name, its letter
** and its channel offset. Edits go to the port and are written to its driver's settings file at once.
** Invariants: at most one controller; a row's port is in the system MIDI object's list of the row's
** direction (a port's deletion takes its row first); the window's last rectangle is kept for the run. The
** classes are made on first use. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_MIDISETUP_MIDISETUP_H
#define PLIX_UI_WINDOWS_MIDISETUP_MIDISETUP_H

#include "kernel/types.h"

struct _jdataview;
struct _jpatcher;
struct _jdataview_section;

PLIX_EXTERN_C_BEGIN

/* Registers "midisetup", "deviceviewer" and "devdisplay"; once. */
void midisetup_initclass(void);
/* Makes the window when there is none, then brings it in front. */
void midisetup_show(void);
/* Redraws the table of the open window (after "autosetup"); nothing without one. */
void midisetup_invalidate(void);
/* The controller, its window and its viewer's data view: null when none (tests). */
object *midisetup_getcontroller(void);
struct _jpatcher *midisetup_getwindow(void);
struct _jdataview *midisetup_getdataview(void);
/* The section of a direction (1 inputs, 0 outputs) and its n-th row's id (from 0): null when none (tests). */
struct _jdataview_section *midisetup_getsection(long direction);
void *midisetup_getrow(long direction, long n);
long midisetup_rowcount(long direction);

PLIX_EXTERN_C_END

#endif
