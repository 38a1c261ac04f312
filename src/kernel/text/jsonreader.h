/*
** The JSON reader (class "jsonreader", "nobox"): JSON text into kernel values. Objects become dictionaries
** (unlocked read-only mode), arrays atom arrays that own their objects, strings string objects or special
** atoms, numbers 64-bit integers or doubles. A parse either succeeds with a value or fails with an error
** the reader can describe; text that ends before its value is complete is an error ("text truncated").
*/
#ifndef PLIX_KERNEL_TEXT_JSONREADER_H
#define PLIX_KERNEL_TEXT_JSONREADER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jsonreader t_jsonreader;

/* Objects and arrays nested deeper than this are refused, the refusal naming how deep the text nests and
** this limit. A patcher file nests four levels for each level of subpatchers, so the limit leaves room for
** 1,000 levels of subpatchers and what their boxes hold. Reading, writing, cloning and freeing never
** recurse on the depth: values of any depth fit on the smallest thread stack. */
#define JSONREADER_MAXDEPTH 4096

/* Size of a buffer that always holds jsonreader_errorstring's text. */
#define JSONREADER_ERRORSTRING_SIZE 1024

long jsonreader_initclass(void);
t_jsonreader *jsonreader_new(void);

/* 0 with the top-level value in *result (the caller frees an object value with object_free), or non-zero
** on a syntax error, a truncated text, nesting deeper than JSONREADER_MAXDEPTH or no memory (*result
** untouched). -1 for null arguments. */
t_plixerr jsonreader_parse(t_jsonreader *x, const char *text, atom *result);
t_plixerr jsonreader_parse_len(t_jsonreader *x, const char *text, long length, atom *result);
/* The description of the last parse's error ("error: none" after a success) into buf, which must hold
** JSONREADER_ERRORSTRING_SIZE bytes. 0. */
t_plixerr jsonreader_errorstring(t_jsonreader *x, const char *text, char *buf);

/* Just past the character that closes the section the text starts with, or null. Quoted stretches are
** skipped (without escapes). */
const char *json_skipsection(const char *text, char open, char close);
const char *json_skipobject(const char *text);

PLIX_EXTERN_C_END

#endif
