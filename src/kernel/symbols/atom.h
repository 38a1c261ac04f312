/*
** Atoms: the one typed value of the system (a type code and an 8-byte value), with setters, converting
** getters, argument readers, type tests, text forms, the allocate-if-empty convention for list getters and
** the getter answers built on it, comparison, placeholder replacement, and copying and cloning of atom arrays.
** Getters never fail: a missing or unsuitable value gives 0, null or the empty symbol.
*/
#ifndef PLIX_KERNEL_ATOM_H
#define PLIX_KERNEL_ATOM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Size of the text buffers of atom_string, attostr and the piece appendatom formats. */
#define ATOM_TEXT_BUFSIZE 32768
/* The most atoms text_toatoms stores: its count is 16-bit. */
#define TEXT_TOATOMS_MAX 32767

/* ---- Setters: store the code and the value; 0, or -2 for a null atom (nothing stored). */
t_plixerr atom_setlong(atom *a, t_atom_long b);
t_plixerr atom_setfloat(atom *a, double b);
t_plixerr atom_setsym(atom *a, symbol *b);
t_plixerr atom_setobj(atom *a, void *b);

/* ---- Getters: a null atom gives 0, null or the empty symbol. */
/* Floats truncate toward zero (saturating); a symbol is scanned as a decimal integer, else warns "bad number". */
t_atom_long atom_getlong(const atom *a);
/* A symbol is scanned as a single-precision number and widened; no number warns "bad number". */
t_atom_float atom_getfloat(const atom *a);
/* The symbol; the text of a string object as a symbol; else the empty symbol. */
symbol *atom_getsym(const atom *a);
void *atom_getobj(const atom *a);
long atom_gettype(const atom *a);
/* A colour byte: longs clipped to 0..255, floats scaled by 255, truncated and clipped. */
t_atom_long atom_getcharfix(const atom *a);
/* As the getters, without the null test (the atom must be valid); symbols give 0. */
t_atom_long atom_toint(const atom *a);
t_atom_float atom_tofloat(const atom *a);

/* ---- Argument readers: 0 and the converted element when 0 <= idx < ac, c non-null and av non-null;
** else -1 with *c untouched. */
t_plixerr atom_arg_getlong(t_atom_long *c, long idx, long ac, const atom *av);
t_plixerr atom_arg_getfloat(float *c, long idx, long ac, const atom *av);
t_plixerr atom_arg_getdouble(double *c, long idx, long ac, const atom *av);
t_plixerr atom_arg_getsym(symbol **c, long idx, long ac, const atom *av);

/* ---- Type tests: 1 or 0, by class name of the object an atom holds. */
long atomisstring(const atom *a);
long atomisatomarray(const atom *a);
long atomisdictionary(const atom *a);

/* ---- Temporary arrays: the caller's fixed array when it is big enough, else a new uncleared heap array
** (null when memory is exhausted). atom_dynamic_end frees what atom_dynamic_start allocated. */
atom *atom_dynamic_start(const atom *static_array, long static_count, long request_count);
void atom_dynamic_end(const atom *static_array, atom *request_array);

/* ---- Text forms */
/* The atom's text in a per-thread buffer that the next call on the thread overwrites (floats "%.2f"). */
const char *atom_string(const atom *a);
/* Text of a message-buffer cell: only the low 8 bits of the type count; floats give "?". Per-thread buffer. */
const char *attostr(long type, const word *w);
/* Appends the atom's text and one blank to str. Appends at most ATOM_TEXT_BUFSIZE - 1 characters
** (longer text is cut), so a string with that much room left is always safe. */
void appendatom(const atom *a, char *str);
/* Empties str, appends every atom and removes the final blank; answers the length before that removal.
** str must have room for ac * (ATOM_TEXT_BUFSIZE - 1) + 1 bytes, or for the known text of the atoms. */
long atoms_totext(char *str, short ac, const atom *av);
/* Reads the atoms of text with the tokeniser's default rules into av and sets *ac to their number.
** Each atom takes at least one character of text, so av needs room for
** min(strlen(text), TEXT_TOATOMS_MAX) atoms; atoms after the first TEXT_TOATOMS_MAX are dropped.
** Answers 0, or -1 when atoms were dropped. A null text reads nothing (0 atoms, answer 0); a null count
** or a null array (with a text) is refused with -1, and nothing is written through them. */
t_plixerr text_toatoms(const char *text, short *ac, atom *av);
t_plixerr textToAtoms(const char *text, short *ac, atom *av);

/* ---- Allocate-if-empty: when *ac is 0 or *av null, allocate (flag 1) and the caller frees with
** sysmem_freeptr; else fill the caller's array (flag 0). alloc may be null. -4 when memory is exhausted. */
t_plixerr atom_alloc(long *ac, atom **av, char *alloc);
/* As atom_alloc for minsize atoms; a caller's array smaller than minsize gives -1, else *ac = minsize. */
t_plixerr atom_alloc_array(long minsize, long *ac, atom **av, char *alloc);

/* ---- Getter answers: n values into the caller's array or a new one (atom_alloc_array's rule), then *ac = n.
** As atom_alloc_array: -1 when the caller's array holds fewer than n, -2 for a null count or array, -4 when
** memory is exhausted; nothing is written then. */
t_plixerr atom_answer_long(long *ac, atom **av, t_atom_long v);
t_plixerr atom_answer_float(long *ac, atom **av, double v);
/* A null symbol answers the empty symbol. */
t_plixerr atom_answer_sym(long *ac, atom **av, symbol *s);
t_plixerr atom_answer_obj(long *ac, atom **av, void *o);
/* No values (n 0) answer *ac = 0 and make no array. */
t_plixerr atom_answer_floats(long *ac, atom **av, long n, const double *v);
t_plixerr atom_answer_objs(long *ac, atom **av, long n, void *const *v);

/* ---- Comparison: 1 for equal longs, floats, symbols, or a long and a float within 0.001; objects never. */
long atom_equal(const atom *a, const atom *b);

/* ---- Placeholder replacement: rewrites prefix-and-digit placeholders (and dollar atoms for '$') with
** argument n of argv (counting from 0). keep: a missing argument becomes "#n" instead of 0. nofree: keep a
** replaced string object instead of freeing it. Answers 1 when something was replaced. */
long atom_replacearg(atom *a, long argc, const atom *argv, char prefix, long keep, long nofree);

/* ---- Copying: -1 when dstc or dstv is null or memory is exhausted (then *dstc is 0). A caller's array
** (*dstc non-zero and *dstv non-null) receives the smaller count; otherwise a new array the caller frees
** with sysmem_freeptr. cloneatoms also replaces every object by its clone (unclonable objects stay shared). */
t_plixerr copyatoms(long srcc, const atom *srcv, long *dstc, atom **dstv);
t_plixerr cloneatoms(long srcc, const atom *srcv, long *dstc, atom **dstv);

PLIX_EXTERN_C_END

#endif
