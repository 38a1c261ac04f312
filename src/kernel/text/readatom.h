/*
** The text tokeniser: turns message text into atoms one at a time. The length bounds every read (the text
** needs no terminating zero) and a token never holds more than READATOM_TOKEN_MAX characters.
** Two rule sets: the current ones, and the old ones used only while old-format text is read.
*/
#ifndef PLIX_KERNEL_READATOM_H
#define PLIX_KERNEL_READATOM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The caller's token buffer holds READATOM_BUFSIZE bytes: the longest token and its terminating zero. */
#define READATOM_BUFSIZE 32768
#define READATOM_TOKEN_MAX (READATOM_BUFSIZE - 1)

/* Flags of the current rules. */
#define READATOM_COMMA_ORDINARY 0x1  /* "," is an ordinary character */
#define READATOM_SEMI_ORDINARY 0x2   /* ";" is an ordinary character */

/* Reads the next atom of (*text)[*pos .. len) into *out and advances *pos past what it consumed.
** Answers 1 when an atom was stored, 0 when the text holds no further atom. */
long readatom(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out);
long readatom_flags(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out, long flags);
/* The two rule sets, whatever the switch says. */
long readatom_new_flags(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out, long flags);
long readatom_old(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out);

/* Process-wide switch to the old rules (non-zero = old); answers the previous state. Main thread only. */
long cmdlex_setoldreadatom(long way);

PLIX_EXTERN_C_END

#endif
