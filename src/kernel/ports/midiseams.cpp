/*
** The MIDI seam record: empty until the devices layer and the MIDI input objects start; and the generation of the
** port lists. Invariants: the generation only grows, one step for each change told.
*/
#include "kernel/ports/midiseams.h"

extern "C" {

unsigned long g_midiports_generation = 0;

void midiports_changed(void)
{
    __atomic_fetch_add(&g_midiports_generation, 1, __ATOMIC_ACQ_REL);
}
}
