/*
** Mapping records as dictionaries, the patcher form ("parameter_map" -> kind -> parameter -> record) and mapping
** files (".plixmap", type 'mMap': a JSON dictionary whose only key is "parameter_map").
** Invariants: a record read from outside is checked whole before anything takes it: its source name is at most
** PARAMETER_MAP_SRCNAME_MAX bytes and of its kind's form (key names turned into the modifiers form), its
** numbers are finite and its modes inside their ranges; a form or file with one bad record is refused whole,
** with an error naming it. Files are written through a temporary file put in place at close.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAPINFO_H
#define PLIX_PARAMS_MAPPING_PARAM_MAPINFO_H

#include "kernel/types.h"
#include "params/mapping/param_map_apply.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

struct _dictionary;

#define PARAMETER_MAP_FILETYPE PLIX_FOURCC('m', 'M', 'a', 'p')

/* The record's dictionary: full adds "srctype" and "dstname". A new dictionary the caller frees, or null. */
struct _dictionary *parameter_mapinfo_todictionary(const t_parameter_mapinfo *m, long full);
/* A new record (sysmem_freeptr) from a dictionary: kind and parameter from the arguments or, when null, from
   "srctype" and "dstname". Null when a required key is missing or a value is refused; why (when not null)
   then holds the reason. */
t_parameter_mapinfo *parameter_mapinfo_fromdictionary(object *owner, struct symbol *kind, struct symbol *dstname,
                                                      struct _dictionary *d, char *why, size_t whysize);
/* Checks a patcher form (the dictionary under "parameter_map"): 0 when every kind is "midi" or "key" and every
   record reads; -1 otherwise, with why naming the first refused entry. */
long parameter_map_form_check(struct _dictionary *form, char *why, size_t whysize);

/* Reads a mapping file: 0 with *file a new dictionary holding a checked "parameter_map" (the caller frees it);
   -1 when the file cannot be read or is no JSON dictionary, -2 when its mappings are refused (posted as
   "mapping file <name>: <reason>"). A file without "parameter_map" reads as one without mappings. */
long parameter_map_file_read(const char *filename, short path, struct _dictionary **file);
/* Writes {"parameter_map": form} (an empty dictionary for a null form) as JSON. 0 or an error. */
t_plixerr parameter_map_file_write(struct _dictionary *form, const char *filename, short path);

PLIX_EXTERN_C_END

#endif
