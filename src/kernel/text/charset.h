/*
** Text encodings. Everything inside the system is UTF-8; this converts between named encodings through
** iconv, guesses the encoding of a file's bytes, checks UTF-8 validity, converts legacy Mac Roman text,
** counts and steps through UTF-8 characters and percent-encodes text for URLs.
*/
#ifndef PLIX_KERNEL_CHARSET_H
#define PLIX_KERNEL_CHARSET_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A converter between two encodings ("charset_converter", nobox namespace). */
typedef struct _charset_converter {
    object c_ob;
    void *c_iconv;          /* the iconv descriptor; null when not open */
    const char *c_from;     /* iconv name of the source encoding; null when unknown */
    const char *c_to;       /* iconv name of the destination encoding; null when unknown */
} t_charset_converter;

/* Start-up: makes the class and interns the encoding names. Returns 0. */
t_plixerr charset_init(void);

/* Encoding names, as interned by charset_init: "utf-8", "utf-16" (big-endian), "utf-16be", "utf-16le",
   "iso-8859-1", "us-ascii", "macroman", "ms-ansi", "shift_jis", and the verdict-only "binary". */

/* Converters, freed with object_free. charset_converter_new posts and gives null for an unknown encoding
   or an iconv failure; charset_converter_free is the class's free method (closes the descriptor). */
t_charset_converter *charset_converter_new(symbol *src, symbol *dest);
void charset_converter_free(t_charset_converter *x);
/* The "convert" method, called directly. On 0 *out is a new block (sysmem_freeptr) of exactly *outlen
   bytes; UTF-8 output then holds a zero byte at most as its last byte, so charset_isvalidutf8 accepts it
   with *outlen. -1 bad arguments, a failed or lossy conversion, or UTF-8 output that would hold a zero
   character before its end (posted); -4 out of memory (posted). */
t_plixerr charset_converter_convert(t_charset_converter *x, const char *in, long inlen, char **out,
                                   long *outlen);
/* One-shot conversion through a private converter; any thread. The result gets a zero byte appended
   (and counted) unless it already ends with one. outlen may be null. */
t_plixerr charset_convert(symbol *src, const char *in, long inlen, symbol *dest, char **out, long *outlen);

/* Mac Roman, through two converters kept for the process. A negative length takes the text up to and
   including its terminating zero. The result is a new block (null on failure); outlen may be null. */
char *charset_macromantoutf8(const char *in, long inlen, long *outlen);
char *charset_utf8tomacroman(const char *in, long inlen, long *outlen);
/* The symbol itself when pure ASCII, else the symbol of its text read as Mac Roman. */
symbol *charset_macromantoutf8_sym(symbol *s);

/* Classification. A negative length means up to the terminating zero. isascii may be null. */
long charset_isvalidutf8(const char *text, long len, char *isascii);
/* One of "utf-8", "utf-16be", "utf-16le", "binary", "macroman"; text must not be null. */
symbol *charset_whichencoding(const char *text, long len, char *isascii);

/* UTF-8 walking by lead bytes. count: characters of a terminated text (bytes through *bytecount).
   offset: steps n characters (backwards for n < 0) and gives the pointer reached and the byte offset. */
long charset_utf8_count(const char *text, long *bytecount);
/* The UTF-16 conversions of strutils.h under their encoding-module names. */
uint16_t *charset_utf8tounicode(const char *s, long *outlen);
char *charset_unicodetoutf8(const uint16_t *s, long len, long *outlen);
char *charset_utf8_offset(char *text, long n, long *byteoffset);

/* Percent-encoding: dest must hold 3 * strlen(src) + 1 bytes. 0, or -1 for a missing argument. */
t_plixerr charset_urlencode(const char *src, char *dest);

PLIX_EXTERN_C_END

#endif
