/*
** Atom buffers: the compact counted atom array in which a box keeps the words of its text, and the text
** form of atoms shared with message buffers: escaping, quoting, "$" arguments and float text, written so
** that the tokeniser reads every atom back as itself. An atombuf is one pointer block that always has room
** for one atom; edits free the old block and hand back a new one.
*/
#ifndef PLIX_KERNEL_ATOMBUF_H
#define PLIX_KERNEL_ATOMBUF_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;

typedef struct _atombuf {
    t_atom_long a_argc; /* atoms held */
    atom a_argv[1];     /* a_argc atoms; room for at least one */
} t_atombuf;

/* Text-form flags: the tokeniser's flags. */
#define ATOMBUF_COMMA_ORDINARY 0x1 /* "," neither escaped nor a separator */
#define ATOMBUF_SEMI_ORDINARY 0x2  /* ";" neither escaped nor a separator */

/* Working buffer of one atom's text; the text is cut at ATOMBUF_TEXTSIZE - 1 characters. */
#define ATOMBUF_TEXTSIZE 32768
/* Most arguments atombuf_eval passes on. */
#define ATOMBUF_MAXARGS 19

/* ---- Making and reading */
/* count < 0 counts as 0; argv null leaves the atoms unset. Null when memory is exhausted. */
t_atombuf *atombuf_new(long argc, const atom *argv);
void atombuf_free(t_atombuf *x);
t_atom_long atombuf_count(const t_atombuf *x);
/* The atoms of b from the cursors to the end; before = atoms that lie before the cursors. */
t_atombuf *atombuf_frombinbuf(struct _binbuf *b, long *typeidx, long *dataoff, long before);
/* 0 and the first atom; 1 (nothing stored) when empty. */
long atombuf_firstatom(const t_atombuf *x, atom *a);
/* 0, the atom at *idx and *idx advanced; 1 (nothing stored) at or beyond the end. */
long atombuf_next(const t_atombuf *x, t_atom_long *idx, atom *a);
/* Overwrites element idx; an index outside 0..count-1 does nothing. */
void atombuf_subst(t_atombuf *x, const atom *a, long idx);
/* Bit 0: the first atom is the symbol "patcher" or "p"; bit 1: more than one atom and a ";" or ",". */
short atombuf_misc(const t_atombuf *x);

/* ---- Text */
/* Replaces *x (freed) by the atoms of len bytes of *text read with the tokeniser's flags. Every atom is
** kept, however many. *x is left null when memory is exhausted. */
void atombuf_text(t_atombuf **x, char **text, long len);
void atombuf_text_flags(t_atombuf **x, char **text, long len, long flags);
/* Writes the text form into h (not zero-terminated), its length in *size; 0. Exhausted memory: h shrunk
** to 1 byte, *size 0, result 1. h keeps the lock state it had. */
long atombuf_totext(const t_atombuf *x, t_handle h, long *size);
long atombuf_totext_flags(const t_atombuf *x, t_handle h, long *size, long flags);
/* Converts the first min(count, max) atoms into plain atoms for saving (escaped symbols, ";" and ","
** as symbols, "$n" as symbols); object atoms leave their element unchanged. Answers the number done. */
long atombuf_save(const t_atombuf *x, atom *out, long max);
/* Reads a text file as UTF-8 into a new handle (*h, length *size): 0, or 1 after posting the failure. */
short readtohandle(const char *name, short path, t_handle *h, long *size);

/* ---- Editing: *x is replaced by a new atombuf (the old one freed); the second argument is ignored.
** The given atoms are converted as by atombuf_set. */
void atombuf_replace(t_atombuf **x, void *ignored, long argc, const atom *argv);
void atombuf_prepend(t_atombuf **x, void *ignored, long argc, const atom *argv);
void atombuf_append(t_atombuf **x, void *ignored, long argc, const atom *argv);
/* Converts the symbols of [first, first + count) in place ("$" forms, ";" and ",", escapes); first 0 and
** count 0 mean all. */
void atombuf_set(t_atombuf *x, long first, long count);

/* ---- Evaluation and arguments */
/* Evaluates the atoms as messages (aeval); with arguments, "$1" names argv[0] (at most 19 used). */
void *atombuf_eval(t_atombuf *x, long argc, const atom *argv, object *receiver);
/* atom_replacearg on every atom; 1 when anything was replaced. */
long atombuf_replaceargs(t_atombuf *x, long argc, const atom *argv, char prefix, long keep);
long atombuf_replacepoundargs(t_atombuf *x, long argc, const atom *argv);
/* When av[0] is s: the longs after it in a new handle of 64-bit values (*h, *n), 0 (-1 without memory;
** "extra baggage after <s>" when other atoms follow). Else 1, nothing stored. */
long atombuf_gethandle(long ac, const atom *av, t_handle *h, long *n, symbol *s);

/* ---- Escaping (dst holds ATOMBUF_TEXTSIZE bytes) */
/* 1 with the escaped text in dst; 0 with dst empty when src needs no escape. */
long slash_flags(char *dst, const char *src, long flags);
long slash(char *dst, const char *src);
/* Replaces *s by the symbol of its text with every backslash removed (the next character kept). */
void unslash(symbol **s);
/* Wraps s (in a buffer of ATOMBUF_TEXTSIZE bytes) in double quotes in place when the tokeniser would
** otherwise not read it back as one symbol. */
void requote(char *s);
/* s begins with "$": a turns into a dollar argument or dollar symbol where s is one, else is unescaped. */
void dollarprocess(const char *s, atom *a);

/* ---- Float text: s is "%f" text of a double whose integer part (toward zero) is intpart. */
void eatzeros(char *s, t_atom_long intpart);
/* Rounds away noise in the decimals (d points at the first decimal); 1 when the integer part must carry. */
long correctfloat(char *d);
/* Rewrites s as its integer part moved one away from zero, followed by ".". */
void incrementintegerpart(char *s);

PLIX_EXTERN_C_END

#endif
