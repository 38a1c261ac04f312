/*
** Dictionaries from box text and the attribute helpers around them: attribute-argument text ("@name
** values...") into a dictionary, object-box text into a box dictionary, boxes made in a patcher from such
** dictionaries, class defaults added to a box dictionary while a patcher loads, one copied attribute applied
** to an object, "#n" placeholders replaced inside stored values, and a dictionary dumped line by line.
** Formatted texts go through 4,096-byte buffers that are always terminated; longer ones are cut.
*/
#ifndef PLIX_DATA_BOXTEXT_BOXTEXT_H
#define PLIX_DATA_BOXTEXT_BOXTEXT_H

#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The size of the formatting buffers, terminator included. */
#define BOXTEXT_BUFSIZE 4096
/* The most characters of one value's text a dump line shows. */
#define BOXTEXT_DUMP_VALUECHARS 2048

/* ---- Text to dictionary */

/* A new dictionary of the text's attribute arguments (each "@name" and the atoms after it one entry; atoms
   before the first "@name" are ignored). Empty when the text holds no atoms (or is null); null only when no
   dictionary can be made. The caller frees it. */
t_dictionary *dictionary_fromtext(const char *text);
/* dictionary_fromtext of the formatted text (cut to BOXTEXT_BUFSIZE - 1 bytes). */
t_dictionary *dictionary_sprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* The box dictionary of an object box with that text: "plixclass" newobj and "text" the whole text exactly
   as given (quotes, backslashes and a leading "@" kept). A text that begins with "newobj" is read as
   attribute arguments after "@plixclass " (cut to the buffer). */
t_dictionary *dictionary_fromboxtext(const char *text);

/* ---- Boxes from dictionaries */

/* Sends the patcher "newobject" with the dictionary as its one atom (a typed call) and answers the object of
   the result (the new box); null when the patcher has no such method or answers without an object. The
   dictionary stays the caller's. */
object *newobject_fromdictionary(object *patcher, t_dictionary *d);
/* The box of dictionary_fromboxtext(text), wrapped under "box"; null when no dictionary could be made. */
object *newobject_fromboxtext(object *patcher, const char *text);
/* The box of dictionary_fromtext of the formatted text, wrapped under "box". */
object *newobject_sprintf(object *patcher, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* ---- Attribute helpers */

/* Adds to the box dictionary every entry of the class's prototype (or of the prototype the patcher under
   construction, bound to "#P", overrides it with) that the box dictionary lacks, in the prototype's order.
   While a patcher not marked modern loads, an attribute's "legacydefault" replaces the prototype's value.
   Object values are cloned; one that cannot be cloned is logged and stored as a null object. Answers 0. */
t_plixerr dictionary_copyunique_defaults(t_dictionary *d, plixclass *c);
/* Sets the object's attribute from the dictionary (an attribute pasted from another object): the entry of
   that name, else the first entry, in hash order, whose value fits the attribute's current value: as many
   atoms, and for style "onoff" an integer not above 1, for style "rgba" four numbers not above 1.0 the
   first a double, otherwise the same types place by place (integers and doubles alike). For a fill
   attribute every other entry whose key begins with the name is first applied as an attribute of its own
   name. The setter's result, or -1 when no entry fits. */
t_plixerr dictionary_applyattributes(t_dictionary *d, object *obj, symbol *attrname);
/* Replaces marker-and-digit placeholders in the values under key, in place, with the arguments (counting
   from 0; keep: a missing argument stays "#n"). Nonzero when a value changed: then *outc / *outv hold a new
   array (sysmem_freeptr) of the values before the change, texts as symbols. 0 otherwise, with *outc 0 and
   *outv null (also for a missing key, which is left untouched). outc and outv are required. */
long dictionary_replaceargs(t_dictionary *d, symbol *key, long argc, atom *argv, char marker, long keep,
                            long *outc, atom **outv);
/* Writes every entry as "key: %s, type %ld, value %s" to the console, or with syslog to the system log;
   with recurse, nested dictionaries and atom arrays follow their line. Answers 0. */
t_plixerr dictionary_dump(t_dictionary *d, long recurse, long syslog);

/* ---- What this module needs of the patcher document model above it */

/* Empty entries answer the "nothing" beside them. */
typedef struct boxtext_patcherseams {
    /* jpatcher_dictionary_modernui: with a null dictionary, 1 when the patcher being loaded is marked
       modern. Empty: 1 (no patcher is loading, so nothing is legacy). */
    long (*dictionary_modernui)(t_dictionary *d);
} boxtext_patcherseams;

extern boxtext_patcherseams g_boxtext_patcherseams;

PLIX_EXTERN_C_END

#endif
