/*
** Message buffers: sequences of messages held as atoms, each message ended by a semicolon (commas
** separate messages to one receiver), with their text form and their evaluation. Storage is one handle:
** a zero-terminated region of type bytes, then one 8-byte cell per atom that is not ";" or ",". Only the
** codes 1 to 4 and 10 to 13 are stored. Evaluation keeps offsets, so a message may move the handle.
*/
#ifndef PLIX_KERNEL_BINBUF_H
#define PLIX_KERNEL_BINBUF_H

#include <stdarg.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _binbuf {
    object b_ob;
    t_handle b_data;     /* type region, then the data cells */
    long b_typecap;      /* bytes of the type region; where the cells begin */
    t_atom_long b_count; /* atoms held */
    long b_used;         /* bytes of b_data in use */
} t_binbuf;

/* Atoms binbuf_insert takes in one message; eval's building array. */
#define BINBUF_MAXMESSAGE 4096

/* Process-wide: set when the handle could not grow (read by the text and file readers). Any thread that
** parses text writes it: it is only ever stored and loaded with relaxed atomic operations
** (__atomic_store_n / __atomic_load_n), as the trace switch is; it guards no data. */
extern long g_binbuf_error;

/* ---- Life cycle (free with object_free) */
void c_binbuf(void);                  /* sets up the class "binbuf"; done by binbuf_new on first use */
t_binbuf *binbuf_new(void);
void binbuf_free(t_binbuf *x);        /* the class's free method */
void binbuf_clear(t_binbuf *x);

/* ---- Filling. set and append use the low 16 bits of the count and convert the caller's symbols in
** place ("$" forms, ";" and ",", escapes). */
void binbuf_set(t_binbuf *x, symbol *ignored, short argc, atom *argv);
void binbuf_append(t_binbuf *x, symbol *ignored, short argc, atom *argv);
/* One message and its ";"; "#n" symbols of the caller become "$n" in place; at most 4096 atoms. */
void binbuf_insert(t_binbuf *x, symbol *ignored, long argc, atom *argv);
/* Format letters: f double (kept as single precision), l 32-bit int, s symbol, o object. */
void binbuf_vinsert(t_binbuf *x, const char *fmt, ...);
void binbuf_valistinsert(t_binbuf *x, const char *fmt, va_list ap);
/* n 64-bit integers of h as longs, no ";". */
void binbuf_inshandle(t_binbuf *x, t_handle h, long n);
/* The storing step: 0, or -1 after "couldn't grow binbuf to %ld" (g_binbuf_error set, nothing stored). */
long binbuf_insq(t_binbuf *x, short argc, const atom *argv, long spare, long keepsize);
/* "#" and a digit: a "$" argument; "#", a digit and a non-digit: a "$" symbol. */
void dollarprocess2(const char *s, atom *a);

/* ---- Reading; cursors start at 0 */
t_atom_long binbuf_countatoms(t_binbuf *x);
/* 0 with the atom at the cursors (advanced); 1 at the end (type A_NOTHING stored). */
long binbuf_getatom(t_binbuf *x, long *typeidx, long *dataoff, atom *a);
long binbuf_getint32(t_binbuf *x, long *typeidx, long *dataoff, int32_t *value); /* 0 for a long */
long binbuf_getsemi(t_binbuf *x, long *typeidx, long *dataoff);                 /* 0 for a ";" */
/* Removes the atoms of type indexes [fromtype, totype) whose cells are [fromdata, todata). */
void binbuf_delete(t_binbuf *x, long fromtype, long totype, long fromdata, long todata);
/* When the first atom is s: the longs after it in a new handle of 64-bit values; 0, -1 without memory;
** else 1. */
long binbuf_gethandle(t_binbuf *x, t_handle *h, long *n, symbol *s);
/* 1 when the first atom is "plix", "new", "#N" or "table". */
long binbuf_chkload(t_binbuf *x);
long ispound(const atom *a);

/* ---- Text */
/* Replace (text) or append (addtext) the atoms of len bytes of *text: 0, or 1 when memory ran out (then
** the binbuf is empty). Appended ";" and "," become the symbols ";" and ",". */
long binbuf_text(t_binbuf *x, char **text, long len);
long binbuf_addtext(t_binbuf *x, char **text, long len);
long binbuf_dotext(t_binbuf *x, char **text, long len, long replace);
/* Text form into h (not zero-terminated), its length in *size: 0; 1 with h shrunk to 1 byte and *size 0.
** An empty binbuf gives size 0 and leaves h alone. */
long binbuf_totext(t_binbuf *x, t_handle h, long *size);
/* U+2018 and U+2019 become '"', in place. */
void binbuf_smartquotestoquotes(char *text, long len);

/* ---- Evaluation: the value of the last message sent, null when none */
/* Arguments padded by argpad: "$1" is argv[0]. */
void *binbuf_eval(t_binbuf *x, short argc, atom *argv, object *receiver);
/* As binbuf_eval with a building array of capacity atoms (0: the used size plus 20). */
void *binbuf_eval_dynamic(t_binbuf *x, short argc, atom *argv, object *receiver, long capacity);
/* Unpadded: argv[0] is the caller's element 0, "$1" is argv[1]. */
void *binbuf_make(t_binbuf *x, short argc, atom *argv, object *receiver);
/* "table" data goes to tabfromhandle; else binbuf_make, answering only a newly made object. */
void *binbuf_loadeval(t_binbuf *x, short argc, atom *argv, object *receiver);
void *eval(t_handle data, long typecap, short argc, atom *argv, object *receiver);
void *eval_internal(t_handle data, long typecap, short argc, atom *argv, object *receiver, atom *stack,
                    long stacksize);
/* The same over a plain atom array. */
void *aeval(long ac, const atom *av, long argc, const atom *argv, object *receiver);

PLIX_EXTERN_C_END

#endif
