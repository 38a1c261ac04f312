/*
** Inside the translation module, its tests and its fuzz target: the two file parsers, the checked
** formatter, and the table's set-up for tests. The parsers read bounded text (no terminating zero needed)
** and hand out each pair; they never keep the text.
*/
#ifndef PLIX_DATA_TRANSLATE_PRIVATE_H
#define PLIX_DATA_TRANSLATE_PRIVATE_H

#include "kernel/types.h"

#include <stdarg.h>
#include <stddef.h>

PLIX_EXTERN_C_BEGIN

/* Longest string of a quoted-pairs file, in characters; longer ones are cut at a whole character. */
#define TRANSLATION_STRING_MAX 4000

typedef void (*translation_pairfn)(void *ctx, const char *source, size_t sourcelen, const char *translation,
                                   size_t translationlen);
void translation_parse_pairs(const char *text, size_t len, translation_pairfn fn, void *ctx);
void translation_parse_csv(const char *text, size_t len, translation_pairfn fn, void *ctx);

/* 1 when the translated format takes exactly the arguments of the original, in the same order (and
** neither writes through "%n"); else 0. */
long translation_formats_agree(const char *original, const char *translated);
void translation_forget_refusals(void);   /* refusals are posted again, for tests */
/* vsnprintf of the translated format when it agrees with the original, else of the original. -1 (and an
** empty text) when the original itself is refused. */
int translation_vformat(char *buf, size_t size, const char *original, const char *translated, va_list ap);

/* The text of a file converted to UTF-8 once, whatever its encoding (a byte-order mark dropped); the
** parser chosen by the file name (".csv" anywhere: CSV, ".txt": quoted pairs, else nothing). */
void translation_load_text(const char *filename, const char *bytes, size_t len);

/* Tests: forget everything (table, installed list, choice, class texts); make a name the active
** translation without folders. */
void translation_reset_for_tests(void);
void translation_setactive_for_tests(symbol *name);

PLIX_EXTERN_C_END

#endif
