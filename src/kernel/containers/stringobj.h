/*
** The string object (class "string", "nobox"): one growable, zero-terminated UTF-8 text in a memory block.
** The capacity never exceeds the block's true size; a string made without a text holds a null pointer.
** A pointer from string_getptr stays valid until the next change that resizes or replaces the block.
*/
#ifndef PLIX_KERNEL_STRINGOBJ_H
#define PLIX_KERNEL_STRINGOBJ_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _string {
    object ob;
    char *s_text;            /* memory block, or null */
    t_atom_long s_size;      /* capacity in bytes */
} t_string;

long string_initclass(void); /* once; 0 */

/* ---- Making */
t_string *string_new(const char *text);  /* a copy (capacity length + 1); null text: no text */
void string_free(t_string *x);           /* the class free function */
t_string *string_clone(t_string *x);     /* its own copy of the text */

/* ---- Reading and building the text */
const char *string_getptr(t_string *x);
void string_reserve(t_string *x, long size);              /* grows the capacity to size; never shrinks */
void string_append(t_string *x, const char *s);           /* grows by at least 512 bytes when full */
void string_clear(t_string *x);
void string_replace(t_string *x, const char *s);
void string_substitute(t_string *x, const char *oldtext, const char *newtext, long ignorecase);
void string_chop(t_string *x, long count);                /* removes the last count bytes */
void string_setptr(t_string *x, char *block);             /* takes the block (from sysmem) as its text */

/* ---- Values and blobs */
t_plixerr string_getvalueof(t_string *x, long *ac, atom **av);
t_plixerr string_setvalueof(t_string *x, long ac, atom *av);
t_plixerr string_getvaluetext(t_string *x, long *size, char **text);
t_plixerr string_setvaluetext(t_string *x, const char *text);
t_plixerr string_serializeblob(t_string *x, t_handle *h);
t_plixerr string_deserializeblob(t_string *x, long length, const char *data);

/* When the atom holds a string object: replaces it by the symbol of its text and frees the string. */
void string_toatom(atom *a);

PLIX_EXTERN_C_END

#endif
