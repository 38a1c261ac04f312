/*
** The MIDI seam record: empty until the devices layer and the MIDI input objects start.
*/
#include "kernel/ports/midiseams.h"

extern "C" {
}
