/*
** The devices layer's start: what it answers of the layers below it (the scheduler's MIDI calls, the MIDI
** port objects' look-ups, the application object's port listing, the browser's sound-file headers). Filling
** only stores function pointers.
*/
#ifndef PLIX_DEVICES_DEVICES_STARTUP_H
#define PLIX_DEVICES_DEVICES_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Once; a slot a test already filled is kept. */
void devices_fill_seams(void);

PLIX_EXTERN_C_END

#endif
