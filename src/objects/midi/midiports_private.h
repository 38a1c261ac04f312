/*
** What the MIDI port classes share (midicommon.cpp, midiinputs.cpp, midioutputs.cpp): the header's services
** and the nine named input channels. Not part of the plug-in interface.
** Invariants: the channels are made once, before any class of the family, and kept for the program's life.
*/
#ifndef PLIX_OBJECTS_MIDI_MIDIPORTS_PRIVATE_H
#define PLIX_OBJECTS_MIDI_MIDIPORTS_PRIVATE_H

#include "objects/midi/midiports.h"

struct _through;

namespace midiports_private {

/* The input channels by what they carry. */
enum {
    CHAN_MIDIIN, CHAN_SYSEXIN, CHAN_RTIN, CHAN_NOTEIN, CHAN_POLYIN, CHAN_CTLIN, CHAN_BENDIN, CHAN_TOUCHIN,
    CHAN_PGMIN, CHAN_COUNT
};
/* Their names ("##midiin_midiin##" ...), and the channels once made. */
extern const char *const k_channelnames[CHAN_COUNT];
extern struct _through *s_channels[CHAN_COUNT];
/* Makes the channels and the shared symbols; once. */
void make_channels();

/* The header's set-up: port, letter and channel from getmidiargs's values; joins the input channel of that
   number for input objects (none for CHAN_COUNT). The channel as the object keeps it. */
long midicommon_setup(t_midicommon *x, t_atom_long id, long channel, short abbrev, short found, long direction,
                      long inputchannel);
void midicommon_free(t_midicommon *x);
/* Inside a host device with no port yet: asks the device for one. */
void midicommon_getport(t_midicommon *x);
/* Binds the port (null: none): letter and explicit port number follow it. */
void midicommon_bind(t_midicommon *x, t_midiportinfo *port);
/* The messages, menu and "name" attribute every port class answers; raw: midiin and midiout (no "All
   Devices by Channel"). */
void midicommon_addmethods(plixclass *c, long direction, bool raw);
/* The two families' classes; once (midiports_setup). */
void midiinputs_setup();
void midioutputs_setup();

} // namespace midiports_private

#endif
