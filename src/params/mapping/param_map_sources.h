/*
** Mapping sources: the canonical source names of the two built-in kinds ("midi" and "key"), their readable
** names both ways, the comparison of MIDI names, the special-key names, and the turning of a MIDI input notice
** or a key notice into a source event's name and values, with the 14-bit controller pairing.
**
** Source names (decimal numbers, channels zero-based):
**   "N.ctrl.C.chan.midi", "N.ctrl14.C.chan.midi", "N.note.C.chan.midi", "bend.C.chan.midi", each also with
**   ".P.port" before ".midi" for a port with letter number P (1 "a" .. 26 "z");
**   "M.modifiers.K.code.key" (modifier bits M, project key code K: letters lower case, special keys negative).
** Invariants: every name this file makes reads back to the same fields; a name longer than
** PARAMETER_MAP_SRCNAME_MAX bytes, or with fields out of range, is refused (null or -1), never truncated.
** Names typed by hand and the older "code"/"char" key forms become the modifiers form, the only form key
** events carry. Pairing memory is per port and channel and belongs to its caller (one per registry).
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_SOURCES_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_SOURCES_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;

/* Longest source or readable name accepted, in bytes. */
#define PARAMETER_MAP_SRCNAME_MAX 127

/* _parameter_map_flags */
#define PARAMETER_MAP_FLAG_BUTTON 1     /* keys and notes: a trigger mode applies */
#define PARAMETER_MAP_FLAG_CONTINUOUS 2 /* MIDI controllers and bend: a relative mode may apply */

/* Modifier bits of key names: command (Ctrl on this system), shift, control, option (Alt). */
#define PARAMETER_MAP_MOD_COMMAND 1
#define PARAMETER_MAP_MOD_SHIFT 2
#define PARAMETER_MAP_MOD_CONTROL 4
#define PARAMETER_MAP_MOD_OPTION 8
#define PARAMETER_MAP_MOD_ALL 15

/* The backspace key, which deletes a mapping in learn mode. */
#define PARAMETER_MAP_KEY_BACKSPACE (-7)

/* A MIDI input notice of a port with the mapping flag: kind 0 note-off, 1 note-on, 3 control change, 6 bend. */
typedef struct _midi_eventnotification {
    unsigned char kind;
    unsigned char data1;
    unsigned char data2;
    t_atom_long channel;     /* zero-based, the port's channel offset included */
    struct symbol *port;     /* the port's name */
    short portletter;        /* 1 "a" .. 26 "z"; 0 without letter */
} t_midi_eventnotification;

/* The MIDI types of source names. */
typedef enum {
    PARAMETER_MAP_MIDI_CTRL = 0,
    PARAMETER_MAP_MIDI_CTRL14 = 1,
    PARAMETER_MAP_MIDI_NOTE = 2,
    PARAMETER_MAP_MIDI_BEND = 3
} e_parameter_map_miditype;

/* The fields of a MIDI source name. */
typedef struct _parameter_map_midiname {
    long type;        /* e_parameter_map_miditype */
    long number;      /* 0..127; 0 for bend */
    long channel;     /* 0..319 */
    long portletter;  /* 0, or 1..26 */
} t_parameter_map_midiname;

/* What a notice or key gives a source event. */
typedef struct _parameter_map_eventvalues {
    struct symbol *srcname;
    t_atom_long raw;    /* MIDI: the 7-bit byte; keys: 1 down, 0 up */
    double value;       /* 0..1 */
    long flags;         /* -1: the kind's registered flags */
} t_parameter_map_eventvalues;

/* ---- MIDI names ---- */
/* The source name of the fields, or null when a field is out of range. */
struct symbol *parameter_map_midiname_make(const t_parameter_map_midiname *n);
/* Reads a MIDI source name: 0 with the fields, -1 when it is not one (or too long). */
long parameter_map_midiname_parse(const char *name, t_parameter_map_midiname *n);
/* "CC#7/1", "CC14#1/1/b", "NOTE#60/2", "BEND/16": null when the name is not a MIDI source name. */
struct symbol *parameter_map_source_midi_getreadablename(struct symbol *srcname);
/* The source name of a typed readable name; null when refused. Prefixes and letters are case-sensitive, except
   that a text beginning with "bend" names bend on the first channel. */
struct symbol *parameter_map_source_midi_setreadablename(struct symbol *text);
/* Whether two MIDI source names denote the same control: a 14-bit controller equals the 7-bit controller of
   the same number and channel (in that order only); otherwise the same name. */
long parameter_map_source_midi_isequal(struct symbol *a, struct symbol *b);

/* ---- Key names ---- */
/* "M.modifiers.K.code.key"; null for modifier bits outside 0..15. */
struct symbol *parameter_map_source_key_srcname(long code, long modifiers);
/* "Ctrl+Shift+<left>", "a"; the name itself when it has no readable form. */
struct symbol *parameter_map_source_key_getreadablename(struct symbol *srcname);
/* The modifiers form of a typed name ("Alt+<space>", "x", "<fn3>"); null when refused. */
struct symbol *parameter_map_source_key_setreadablename(struct symbol *text);
/* A stored key name in the modifiers form: the older "K.code.key" and "U.char.key" forms are turned into it;
   a modifiers form is checked. Null when the name is no key name. */
struct symbol *parameter_map_source_key_normalize(struct symbol *srcname);
/* The special-key name of a negative code ("<space>" for -2), or null. */
const char *parameter_map_keycode_name(long code);
/* The code of a special-key name, or 0 when it is none. */
long parameter_map_keycode_fromname(const char *name);

/* ---- Events ---- */
/* The key notice's event: code is the project code (special keys negative). -1 for bad modifiers. */
long parameter_map_source_key_event(long code, long modifiers, long down, t_parameter_map_eventvalues *out);

/* The 14-bit pairing memory: one remembered coarse controller per port and channel. Not locked: one thread
   (the scheduler poll) feeds it. */
typedef struct _parameter_map_pairing t_parameter_map_pairing;
t_parameter_map_pairing *parameter_map_pairing_new(void);
void parameter_map_pairing_free(t_parameter_map_pairing *p);

/* The notice's event: 0 with the values, -1 for a notice of another kind (or a channel out of range). */
long parameter_map_source_midi_event(t_parameter_map_pairing *pairing, const t_midi_eventnotification *notice,
                                     t_parameter_map_eventvalues *out);

PLIX_EXTERN_C_END

#endif
