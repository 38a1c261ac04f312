/*
** Named dictionaries and the dictionary text forms. A dictionary is shared by name in the registry's
** "dictionary" namespace and lives while references remain; it travels in messages as "dictionary" and its
** name. The shorthand text "key : value ..." (braces for nested dictionaries) is translated to JSON and
** read by the JSON reader; key paths reach nested values ("a::b[2]::c"). Parse failures are errors.
*/
#ifndef PLIX_DATA_DICTOBJ_H
#define PLIX_DATA_DICTOBJ_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _atomarray;

/* ---- Validation and sending */
/* 1 when d has every key of the pattern with matching values ("*" matches anything); 0 otherwise. */
long dictobj_validate(struct _dictionary *pattern, struct _dictionary *d);

/* ---- Text forms and key paths */
/* The dictionary holding the key a path names, the key and (when index is given) an index "[n]". With
** create, missing dictionaries on the way are made. -1 on failure, posted for x unless x is -1. */
t_plixerr dictobj_key_parse(object *x, struct _dictionary *d, atom *akey, long create,
                            struct _dictionary **d2, symbol **key, long *index);
/* Shorthand to JSON: a new text (sysmem_newptr) the caller frees. 0. */
t_plixerr dictobj_jsonfromstring(long *jsonsize, char **json, const char *str);
/* A new dictionary from shorthand (or JSON with isjson) into *d (an old one there is freed). 0; -2 for
** null pointers; else the parse error (described in errorstring when given, which must hold
** JSONREADER_ERRORSTRING_SIZE bytes) or -1 when the text holds no dictionary. */
t_plixerr dictobj_dictionaryfromstring(struct _dictionary **d, const char *str, long isjson, char *errorstring);
t_plixerr dictobj_dictionaryfromatoms(struct _dictionary **d, long argc, atom *argv);
/* Arguments of "parse": compressed text, JSON or shorthand. 0, or non-zero when no dictionary resulted. */
t_plixerr dictobj_dictionaryfromatoms_extended(struct _dictionary **d, symbol *ignored, long argc, atom *argv);
/* The dictionary as shorthand atoms into *argv (the caller's array when *argc and *argv are given, grown
** as needed; else new). -1 when there are none. */
t_plixerr dictobj_dictionarytoatoms(struct _dictionary *d, long *argc, atom **argv);
symbol *dictobj_atomtotype(atom *a);

PLIX_EXTERN_C_END

#endif
