/*
** The MIDI sequence object "jmidifile" (nobox namespace): it assembles timed MIDI bytes into messages, reads
** standard MIDI files (every track merged into one sequence, meta events dropped), writes the sequence as one
** track or split into tracks by channel, gives indexed access to the events and shifts or scales their times.
** Its owner ("seq", "follow") talks to it only by message; the direct methods take raw arguments:
**   "read" (const char *name, short folder)                      -> 0, or -1 (nothing changed)
**   "write" (const char *name, short folder, long multitrack)    -> 0, or -1 (the old file kept)
**   "getevent" (t_atom_long index, t_midifile_event *out)        -> 0, or -1
**   "addbyte" (t_midifile_byte *b)                               -> bytes the completed message used, or 0
**   "addbytenow" (long byte, double (*now)(void *), void *arg)   -> as "addbyte" for a byte arriving now:
**                                                                   now(arg) gives the time, asked only when
**                                                                   the byte completes a message
**   "recorder" ()                                                -> the message being assembled
**                                                                   (midifile_recorder.h), the object's own
**   "completeat" (double time)                                   -> as "addbytenow" for the byte that
**                                                                   mf_recorder_quick found completing a
**                                                                   message, at that time
**   "holdorder" (long on)                                        -> while on, completed messages are kept at
**                                                                   the end and sorted once when it is turned
**                                                                   off (or something reads the events), each
**                                                                   where adding it alone would have put it
** and the typed ones: "getnumevents", "clear", "delayevents" (ms), "scaleevents" (factor),
** "setinitialdelay" (ms), the last three answering 0 when applied, -1 when refused.
** Invariants: event times are milliseconds and never negative after a shift; the byte buffer holds at most one
** message being assembled; a read or write that fails changes nothing, on disk or in the object.
*/
#ifndef PLIX_OBJECTS_MIDI_SEQ_JMIDIFILE_H
#define PLIX_OBJECTS_MIDI_SEQ_JMIDIFILE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* One timed byte for "addbyte". */
typedef struct _midifile_byte {
    double time;          /* ms */
    unsigned char byte;
} t_midifile_byte;

/* One event as "getevent" hands it out: the bytes stay the sequence's, valid until it changes. */
typedef struct _midifile_event {
    double time;          /* ms */
    t_atom_long size;
    unsigned char *bytes;
} t_midifile_event;

/* Makes the class and registers the ".mid" and ".midi" suffixes as 'Midi'; once, main thread. */
void jmidifile_initclass(void);

/* The file a name and folder stand for, as an absolute native path (MAX_PATH_CHARS bytes): 0, or -1 with
** out empty when the name is null, longer than 511 characters or cannot be turned into a path. */
short jmidifile_getmidifile(const char *name, short folder, char *out);

PLIX_EXTERN_C_END

#endif
