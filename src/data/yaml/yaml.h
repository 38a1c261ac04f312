/*
** The "yaml" object (class "yaml", "nobox"): dictionaries read from and written to YAML text through libyaml.
** A document is one mapping; mappings become dictionaries (keys in document order), sequences atom arrays,
** plain scalars integers, floats, 1/0 (true/false), nothing (null) or text, quoted scalars always text.
** What the writer gives reads back to the same dictionary. Malformed text gives an error and no dictionary.
*/
#ifndef PLIX_DATA_YAML_H
#define PLIX_DATA_YAML_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

#define YAML_ERRORSTRING_SIZE 256  /* bytes of the error description the text calls fill */
#define YAML_MAX_DEPTH 512         /* mappings and sequences nested deeper are refused */

/* Registers the class (once; later calls do nothing). 0. */
long yaml_initclass(void);

/* Text of length bytes into a new dictionary the caller owns (*d null on failure). 0, or -1 with the
** problem described in errorstring when given. Empty text (or only comments) is an empty dictionary. */
t_plixerr yaml_dictionary_fromtext(const char *text, long length, struct _dictionary **d, char *errorstring);
/* The dictionary as block YAML in a new zero-terminated handle the caller owns. 0, or -1 (nothing made):
** text that is not UTF-8, or nesting deeper than YAML_MAX_DEPTH. */
t_plixerr yaml_dictionary_totext(struct _dictionary *d, t_handle *h);

/* The methods the dictionary file hooks call. Reading: *d a new dictionary, or null with an error (open
** errors as the file layer gives them, -1 for text that is not a YAML mapping; described in the system log).
** Writing: the file of type 'YAML' replaced whole, or left as it was with an error. */
t_plixerr dictionary_yamlread(object *x, const char *filename, long path, struct _dictionary **d);
t_plixerr dictionary_yamlwrite(object *x, struct _dictionary *d, const char *filename, long path);

PLIX_EXTERN_C_END

#endif
