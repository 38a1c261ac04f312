/*
** A dictionary's text as the console shows it: one line per key, "key: " and its values separated by single
** blanks, a sub-dictionary's lines below its key indented three blanks deeper. Keys keep their insertion
** order; lines end in LF and no LF follows the last line.
*/
#ifndef PLIX_CONSOLE_DICTIONARY_TEXT_H
#define PLIX_CONSOLE_DICTIONARY_TEXT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* The text of d in a new block (sysmem_newptr, NUL-terminated UTF-8; the caller frees it): 0. For a null
   dictionary or out-pointer, or when the block cannot be made: -1 with *str null. */
t_plixerr dictionary_stringify(const struct _dictionary *d, char **str);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <string>
/* Appends the lines of d at a nesting depth (three blanks per level before each key) to out; every line,
   the last included, ends in CR (dictionary_stringify turns them into LF and drops the last). */
void dictionary_dostringify(const struct _dictionary *d, std::string &out, long depth);
#endif

#endif
