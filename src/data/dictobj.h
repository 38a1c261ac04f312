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
struct _string;
struct outlet;

/* The instance shared by the "dict" box and its "dictwrap" wrapper (a wrapper makes no outlets and no proxy).
** The object holds one reference to d_dictionary, the dictionary registered under d_name. */
typedef struct _dictobj {
    object d_ob;
    struct outlet *d_outlet_dict;     /* 0: "dictionary" and the name */
    struct outlet *d_outlet_value;    /* 1: "get", "getsize", "gettype" */
    struct outlet *d_outlet_keys;     /* 2: "getkeys", "contains" */
    struct outlet *d_outlet_names;    /* 3: "getnames" */
    void *d_proxy;                    /* inlet 1 */
    symbol *d_name;
    struct _dictionary *d_dictionary;
    object *d_editor;
    char d_embed;
    char d_quiet;
    struct _string *d_textcache;
    symbol *d_filepath;
    short d_path;
    symbol *d_filename;
    object *d_filewatcher;
} t_dictobj;

/* ---- Registering, finding and releasing named dictionaries (namespace "dictionary") */
/* Registers d under *name (null or empty: a new unique name, written back). Continue with the answer: when
** another dictionary holds the name, that one comes back with one more reference and d has been freed. */
struct _dictionary *dictobj_register(struct _dictionary *d, symbol **name);
t_plixerr dictobj_unregister(struct _dictionary *d);
/* The named dictionary with one more reference (give it back with dictobj_release), or null. */
struct _dictionary *dictobj_findregistered_retain(symbol *name);
t_plixerr dictobj_release(struct _dictionary *d);
/* A deep copy of the named dictionary that the caller owns, or null. */
struct _dictionary *dictobj_findregistered_clone(symbol *name);
symbol *dictobj_namefromptr(struct _dictionary *d);    /* null when unregistered */
/* The names registered in "dictionary", sorted byte-wise; unless all, generated names ("u" and nine digits)
** are left out. *names is allocated (sysmem) for the caller, null when none. 0, or -1. */
t_plixerr dictobj_getnames(long all, long *count, symbol ***names);
/* Setter of the "name" attribute of dict and dictwrap: takes the dictionary of that name (made when none is
** registered; a non-symbol or empty name means a new unique name) and gives back the one held before. 0. */
t_plixerr dictobj_setname(t_dictobj *x, void *attr, long argc, atom *argv);

/* ---- Sending dictionaries and other objects */
/* Object atoms become sendable symbols: mode 0 "obj:dictionary:<name>" for a registered dictionary, else a
** placeholder ("<dictionary-object>", "<atomarray-object>", "<string-object>", "<other-object>"); mode 1 also
** retains a registered dictionary and registers an unregistered one under a new unique name. 1 when the
** atom was replaced, else 0. */
long dictobj_atom_safety_flags(atom *a, long flags);
long dictobj_atom_safety(atom *a);                     /* mode 0 */
/* Gives back the reference mode 1 took: for a dictionary atom or an "obj:dictionary:<name>" symbol. */
void dictobj_atom_release(atom *a);
/* A lone dictionary goes out as [selector] "dictionary" <name>, registered under a unique name when it has
** none; a list led by an object goes out with its objects made sendable in mode 1 (the dictionaries named
** stay registered and retained); anything else unchanged. */
void dictobj_outlet_atoms_prefix(struct outlet *x, symbol *s, long argc, atom *argv);
void dictobj_outlet_atoms(struct outlet *x, long argc, atom *argv);
/* With a non-empty selector outlet_anything, else outlet_atoms. At most 32,767 atoms go out. */
void *outlet_atoms_prefix(struct outlet *x, symbol *s, long argc, atom *argv);
/* The array's atoms: selector the first atom when it is a symbol, else "list" (also when empty). */
void *outlet_atomarray(struct outlet *x, struct _atomarray *aa);

/* ---- Validation */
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
/* Atoms for storing: "obj:dictionary:<name>" of a registered dictionary and object atoms become their
** object; dictionaries, strings and the dictionaries of dictwrap objects are stored as copies, other objects
** as they are, other atoms unchanged. argv_out holds argc atoms. */
t_plixerr dictobj_convertatoms(long argc, atom *argv_in, void *ignored, atom *argv_out); /* 0, or -1 */

PLIX_EXTERN_C_END

#endif
