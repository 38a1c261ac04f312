/*
** The "seq" handlers that "follow" shares: both objects begin with a t_midiseq, so each handler works on
** either. Everything here runs on the object's scheduler but for the file handlers, which run (deferred) on the
** main thread.
*/
#ifndef PLIX_OBJECTS_MIDI_SEQ_SEQ_PRIVATE_H
#define PLIX_OBJECTS_MIDI_SEQ_SEQ_PRIVATE_H

#include "objects/midi/seq/jmidifile.h"
#include "objects/midi/seq/seq.h"

namespace seq_private {

/* Fields every object made from a t_midiseq needs at creation: the clock, the sequence, clear flags. 0, or
** -1 when the clock or the sequence cannot be made. */
long midiseq_init(t_midiseq *x, void (*clk)(t_midiseq *));
void midiseq_release(t_midiseq *x);   /* "clear" to the sequence, the clock and the sequence freed */

double midiseq_now(t_midiseq *x);     /* ms on the object's scheduler */
long midiseq_numevents(t_midiseq *x);
long midiseq_getevent(t_midiseq *x, t_atom_long index, t_midifile_event *e);
void midiseq_addbyte(t_midiseq *x, long byte, double time);
void midiseq_addbytenow(t_midiseq *x, long byte);   /* a byte arriving now, while recording */

void midiseq_int(t_midiseq *x, t_atom_long n);
void midiseq_start(t_midiseq *x, t_atom_long s);
void midiseq_bang(t_midiseq *x);
void midiseq_stop(t_midiseq *x);
void midiseq_tick(t_midiseq *x);
void midiseq_record(t_midiseq *x);
void midiseq_append(t_midiseq *x);
void midiseq_clear(t_midiseq *x);
void midiseq_delay(t_midiseq *x, t_atom_long ms);
void midiseq_addeventdelay(t_midiseq *x, double ms);
void midiseq_hook(t_midiseq *x, double factor);
void midiseq_print(t_midiseq *x);
void midiseq_read(t_midiseq *x, symbol *s, long ac, atom *av);
void midiseq_write(t_midiseq *x, symbol *s, long ac, atom *av);
void midiseq_dump(t_midiseq *x);
void midiseq_clk(t_midiseq *x);
/* Locates the file on the search path and reads it by its type: 0, or -1 (nothing reported). */
long midiseq_locate(t_midiseq *x, const char *name);

} // namespace seq_private

#endif
