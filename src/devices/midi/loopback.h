/*
** The loopback MIDI driver, built in and always available: port pairs "to loopback N" (output) and
** "from loopback N" (input); what goes out of one comes in at the other, whole messages as packets, so that
** patchers talk to each other and the MIDI objects can be tried without hardware.
** Invariants: a pair's two ports are made and deleted together; a send holds its pair's lock, and the pair's
** input is cleared under that lock before its port is freed.
*/
#ifndef PLIX_DEVICES_MIDI_LOOPBACK_H
#define PLIX_DEVICES_MIDI_LOOPBACK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The driver object (class "loopback", made once), answering "mididriverinfo" as available; null when the
   class cannot be made. The system MIDI object adds it after the drivers of the drivers' folder. */
object *loopback_new(void);

/* The pairs it makes when set up. */
enum { LOOPBACK_PAIRS = 2 };

PLIX_EXTERN_C_END

#endif
