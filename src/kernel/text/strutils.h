/*
** String utilities: bounded copies and formatting that always terminate, length-prefixed strings, case
** and shape changes, quoting and escaping, version comparison, substitution, and UTF-8 / UTF-16
** conversion in the composed Unicode form (NFC) the system stores. Allocated results are memory blocks
** (sysmem_freeptr; freestring for newstr). All are re-entrant but quotestring and OSTypeString, whose
** per-thread result buffers the next call on the thread overwrites.
*/
#ifndef PLIX_KERNEL_STRUTILS_H
#define PLIX_KERNEL_STRUTILS_H

#include <stdarg.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A system string: UTF-16 text and its length in units, as the system's string services take it. */
typedef struct _plixsysstring {
    const uint16_t *units;
    long length;
} t_plixsysstring;

#define QUOTESTRING_BUFSIZE 2048
/* The bytes quotestring_copy writes beyond the source's length: an escaped pair and the terminator. */
#define QUOTESTRING_COPY_EXTRA 7
/* The escape character of patterns made by sqlstring_escape: use "LIKE ? ESCAPE '\'". */
#define SQLSTRING_ESCAPE_CHAR '\\'

/* ---- Bounded copying and formatting */
/* Copies at most size - 1 bytes and terminates; null (nothing written) for a null argument or size 0. */
char *strncpy_zero(char *dst, const char *src, long size);
/* Appends what fits in size - 1 bytes in all; null (nothing changed) when dst is already that full. */
char *strncat_zero(char *dst, const char *src, long size);
/* Always terminates (size > 0); answers the length the whole text would have had, negative on error. */
int snprintf_zero(char *buffer, size_t count, const char *format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf_zero(char *buffer, size_t count, const char *format, va_list args);
char *newstr(const char *s);
void freestring(char *s);
/* Sends at most 199 formatted characters to the debugger output. */
void debug_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* ---- Length-prefixed strings (a length byte, then at most 255 bytes) */
void ptoccpy(char *dst, const unsigned char *src);
void ctopcpy(unsigned char *dst, const char *src);
void pstrcpy(const unsigned char *src, unsigned char *dst); /* source first */

/* ---- Case and shape (plain ASCII letters only) */
char char_tolower(char c);
char char_toupper(char c);
void lower_string(char *s);
void upper_string(char *s);
/* While s begins with "[", removes its first and last characters. */
void debracket(char *s);
/* The four characters of a code, most significant first (per-thread buffer). */
char *OSTypeString(t_fourcc type);
/* Removes trailing "0" characters from a number text, keeping at least one character. */
void truncate_zeros(char *s);

/* ---- Quoting and escaping */
/* The text between double quotes when it holds a blank (at most 2045 characters kept), else the text. */
char *quotestring(const char *s);
/* Copies src, quoted when it holds a blank (escaped quotes with the flag). dst needs
** strlen(src) + QUOTESTRING_COPY_EXTRA bytes. */
void quotestring_copy(const char *src, char *dst, long escape);
/* A new text that matches itself in an SQLite "LIKE ... ESCAPE '\'" pattern: "%", "_" and "\" are
** escaped with "\" and single quotes doubled for a quoted literal. Null when memory is exhausted. */
char *sqlstring_escape(const char *s);
/* The same for a value bound to a statement ("LIKE ? ESCAPE '\'"): "%", "_" and "\" escaped with "\",
** single quotes left as they are (a bound value is never read as SQL). Null when memory is exhausted. */
char *sqlstring_escape_bound(const char *s);

/* ---- Comparison and substitution */
/* 1 when version a is older than b, -1 when newer, 0 when equal or either cannot be parsed. */
long versioncmp(const char *a, const char *b);
/* A new zero-filled block: text with every occurrence of find replaced, left to right without overlaps. */
char *stringutils_substitute(const char *text, const char *find, const char *replace, long ignorecase);

/* ---- Unicode forms */
/* For text holding bytes of 128 or above in its first len bytes: its NFC form as new UTF-8 in *result
** (allocated size in *size) and 1; else 0 and nothing done. */
long plixstring_conform(const char *text, long len, char **result, long *size);
/* NFC form of the string as new UTF-8 (block of 3 bytes a unit plus one; its size in *size when given). */
long plixstring_conform_cfstring(const t_plixsysstring *s, char **result, long *size);
/* New UTF-8 text from len units of UTF-16 (0: up to the zero unit); null for null input. */
char *UnicodeToUTF8(const uint16_t *s, long len, long *outlen);
/* New zero-terminated UTF-16 text; invalid UTF-8 bytes become "*" with one error line. */
uint16_t *UTF8ToUnicode(const char *s, long *outlen);

PLIX_EXTERN_C_END

#endif
