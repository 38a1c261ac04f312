/*
** Digests and base-64: MD5 as lower-case hexadecimal text, base-64 (RFC 4648 alphabet, "=" padding)
** with or without line breaks, and the crypto library's start-up. Every text or byte block handed back
** is a new kernel block (sysmem_newptr) the caller releases with sysmem_freeptr.
*/
#ifndef PLIX_KERNEL_SYSCRYPTO_H
#define PLIX_KERNEL_SYSCRYPTO_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Seeds the C library's random generator and loads the crypto library's strings and algorithms; 0. */
long syscrypto_init(void);

/* 32 hexadecimal digits and a terminator in *out; -1 (out untouched) when data or out is null or len 0. */
long md5_hash(const char *data, long len, char **out);

/* Encodes len bytes: *out gets the text and terminator, *outsize the text length + 1. 0, or -4 when out
   of memory, -1 for bad arguments. A nonzero linebreaks breaks the text into 64-character lines. */
long b64_doencode(const char *data, long len, char **out, long *outsize, long linebreaks);
long b64_encode_nonl(const char *data, long len, char **out, long *outsize);

/* Decodes len characters: *out gets a zero-filled block of len bytes holding the *outcount bytes decoded.
   0; -1 when the text is not valid base-64 (then *out is null and *outcount 0); -4 when out of memory.
   Without linebreaks the text must be one line. An empty text decodes to nothing (*out null, 0). */
long b64_dounencode(const char *text, long len, char **out, long *outcount, long linebreaks);
long b64_unencode_nonl(const char *text, long len, char **out, long *outcount);

PLIX_EXTERN_C_END

#endif
