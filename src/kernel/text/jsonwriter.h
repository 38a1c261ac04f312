/*
** The JSON writer (class "jsonwriter", "nobox") and the dictionary conversions and files built on it and on
** the reader. Layout of every JSON text the system writes: one tab per nesting level (at most 511),
** " : " between key and value, arrays on one line, integers "%lld", doubles fixed-point with trailing zeros
** cut to one. The output is a handle, always zero-terminated, owned by the writer until detached.
*/
#ifndef PLIX_KERNEL_TEXT_JSONWRITER_H
#define PLIX_KERNEL_TEXT_JSONWRITER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jsonwriter t_jsonwriter;
struct _dictionary;
struct _atomarray;

long jsonwriter_initclass(void);
t_jsonwriter *jsonwriter_new(void);

/* Appending. writeatom answers -1 for values JSON cannot hold (written as strings or null all the same).
** Every call answers PLIX_ERR_OUT_OF_MEM once memory ran out in any append: the failure sticks (later
** appends are refused), and getoutput then hands out no text, so an incomplete one is never written. */
t_plixerr jsonwriter_writedictionary(t_jsonwriter *x, struct _dictionary *d);
t_plixerr jsonwriter_writeatomarray(t_jsonwriter *x, struct _atomarray *a);
t_plixerr jsonwriter_writeatom(t_jsonwriter *x, atom *a);
/* Text written piece by piece (a patcher's file written while its boxes are walked, one at a time):
** setdepth gives the nesting depth the next value is written at, as if it stood that deep in an enclosing
** value; writeraw appends text as it is; writedictionary_spliced writes d as writedictionary does, except
** that every object value for which splice(ctx, x, value) answers non-zero has been written by splice (with
** writeraw) in its place. */
typedef long (*t_jsonwriter_splice)(void *ctx, t_jsonwriter *x, object *value);
t_plixerr jsonwriter_setdepth(t_jsonwriter *x, long depth);
t_plixerr jsonwriter_writeraw(t_jsonwriter *x, const char *text, long length);
t_plixerr jsonwriter_writedictionary_spliced(t_jsonwriter *x, struct _dictionary *d, t_jsonwriter_splice splice,
                                            void *ctx);
/* A dictionary written member by member without being made (a box's entry written straight from the box),
** in the very layout writedictionary gives a dictionary at the writer's depth: begindictionary opens it and
** answers what enddictionary takes to close it; writemember writes the next member's key, and its value
** follows with writeatom (dictionaries and arrays whole), writeatoms (the atoms as an array, as an atom
** array of them is written) or writetext (as a string object of the text is written). 0, or -1 when memory
** ran out (the text is then incomplete). */
long jsonwriter_begindictionary(t_jsonwriter *x);
t_plixerr jsonwriter_writemember(t_jsonwriter *x, symbol *key);
t_plixerr jsonwriter_writeatoms(t_jsonwriter *x, long ac, atom *av);
t_plixerr jsonwriter_writetext(t_jsonwriter *x, const char *text);
t_plixerr jsonwriter_enddictionary(t_jsonwriter *x, long opened);
/* A whole entry {itemkey: {members}} at the writer's depth, in the very bytes that begindictionary,
** writemember(itemkey), begindictionary, writemember and the value of each member in turn, and the two
** enddictionary give: a member's value is one atom (as writeatom writes it), ac atoms (as writeatoms) or a
** text (as writetext). Keys the writer meets again and again are quoted once per thread. 0, or
** PLIX_ERR_OUT_OF_MEM when memory ran out (the text is then incomplete). */
enum { JSONWRITER_ATOM = 0, JSONWRITER_ATOMS = 1, JSONWRITER_TEXT = 2 };
typedef struct _jsonwriter_member {
    symbol *key;
    long kind;           /* JSONWRITER_ATOM, JSONWRITER_ATOMS or JSONWRITER_TEXT */
    long ac;             /* JSONWRITER_ATOMS: how many atoms av holds */
    const atom *av;      /* JSONWRITER_ATOM: the atom; JSONWRITER_ATOMS: the atoms */
    const char *text;    /* JSONWRITER_TEXT: the text */
} t_jsonwriter_member;
t_plixerr jsonwriter_writeentry(t_jsonwriter *x, symbol *itemkey, long n, const t_jsonwriter_member *members);
/* Room for bytes more of text made at once, so that a text of a size known ahead grows no more than once. */
t_plixerr jsonwriter_reserve(t_jsonwriter *x, long bytes);
/* The bytes of text written so far, its zero byte not counted. */
long jsonwriter_length(t_jsonwriter *x);

/* The output, trimmed to the text and its zero byte; still the writer's unless detached. PLIX_ERR_OUT_OF_MEM
** (and *h null) when any append failed. */
t_plixerr jsonwriter_getoutput(t_jsonwriter *x, t_handle *h);
t_plixerr jsonwriter_detachoutput(t_jsonwriter *x, long detach);

/* ---- Blobs: values as JSON text in memory. The one writer and reader behind every serialise and parse
** of a dictionary or an atom array as text. */
/* Writes value (a dictionary or an atom array) into a new handle the caller owns. 0, or an error (nothing made,
** *h null). */
t_plixerr jsonblob_write(object *value, t_handle *h);
/* Parses text. *value: the new top-level object when it is of class cls (the caller frees it), else null
** (any other value is freed here). Answers the parse result; on a parse error its description goes into
** errorstring when given (JSONREADER_ERRORSTRING_SIZE bytes). -1 for null arguments or no reader. */
t_plixerr jsonblob_read(const char *text, symbol *cls, object **value, char *errorstring);

/* ---- Dictionaries as JSON in memory */
t_plixerr dictionary_serializeblob(struct _dictionary *d, t_handle *h);  /* a new handle the caller owns */
/* d takes over the contents of the dictionary the text holds; its old contents are freed. The parse result. */
t_plixerr dictionary_deserializeblob(struct _dictionary *d, long size, const char *text);
struct _dictionary *dictionary_fromjson(const char *text);   /* null unless the text holds an object */

/* ---- Dictionary files. Errors: open or create errors as given, parse errors (logged), -1. */
t_plixerr dictionary_read(const char *filename, short path, struct _dictionary **d);
t_plixerr dictionary_write(struct _dictionary *d, const char *filename, short path);
/* Handed to the separately loaded "yaml" object; -1 when it or its method is missing. */
t_plixerr dictionary_read_yaml(const char *filename, short path, struct _dictionary **d);
t_plixerr dictionary_write_yaml(struct _dictionary *d, const char *filename, short path);

PLIX_EXTERN_C_END

#endif
