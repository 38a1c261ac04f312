/*
** The dictionary (class "dictionary", "nobox"): key symbols to one atom each, in the order keys were first
** stored. A list of atoms is one atom-array object; text is a string object owned by its entry. The hash
** table refers to the entries, the order list owns them; each entry owns its object value unless its flags
** say reference (1 or 2) or raw block (4). Getters hand out pointers into the stored values: a text pointer
** or atom pointer stays valid while that entry is unchanged, also across converting getters. A dictionary of
** a few keys finds them in its order list and makes no table until it grows past DICTIONARY_LISTED_MAX or
** someone asks for the table to watch it (dictionary_table in dictionary_private.h).
*/
#ifndef PLIX_KERNEL_CONTAINERS_DICTIONARY_H
#define PLIX_KERNEL_CONTAINERS_DICTIONARY_H

#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;

/* Entry flags: ownership of an object value. */
enum {
    DICTIONARY_FLAG_OWNED = 0,
    DICTIONARY_FLAG_REF = 1,          /* 1 or 2: never freed, shared by copies */
    DICTIONARY_FLAG_REF2 = 2,
    DICTIONARY_FLAG_MEMORY = 4,       /* a raw memory block, freed with sysmem_freeptr */
    DICTIONARY_FLAG_OWNEDCLONE = 8192 /* the store cloned the caller's object */
};

/* Entries are tiny objects (no ports, no extra table): a parsed file holds hundreds of thousands of them. */
typedef struct _dictionary_entry {
    tinyobject ob;
    symbol *key;
    atom value;
    long flags;
} t_dictionary_entry;

typedef struct _dictionary {
    object ob;
    t_hashtab *d_hashtab;   /* key -> entry, by reference; null until first needed */
    t_linklist *d_linklist; /* the entries in first-store order; owns them */
    void *d_mutex;          /* recursive transaction mutex, made on first lock */
    long d_indexed;         /* 1: every entry is in the table; 0 or less: none is, keys are found in the order
                               list, and a table not made yet gets -d_indexed slots (0: the default) */
} t_dictionary;

#define DICTIONARY_DEFAULT_SLOTS 59
/* The most entries a dictionary finds by walking its order list; with one more they all go into the table. */
#define DICTIONARY_LISTED_MAX 16

/* ---- Class and construction */
long dictionary_initclass(void);  /* "dictionary" and "dictionary_entry"; done by the first constructor */
t_dictionary *dictionary_new(void);
t_dictionary *dictionary_new_hashsize(long slots);    /* 0: 59 slots */
t_dictionary *dictionary_prototypefromclass(plixclass *c);
long dictionary_instancecount(void);                   /* dictionaries in existence */

/* ---- Storing: 0, or -1. An existing key keeps its place; its old value is freed by its old flags. */
t_plixerr dictionary_appendatom_flags(t_dictionary *d, symbol *key, atom *value, long flags);
t_plixerr dictionary_appendatom(t_dictionary *d, symbol *key, atom *value);
t_plixerr dictionary_appendlong(t_dictionary *d, symbol *key, t_atom_long value);
t_plixerr dictionary_appendfloat(t_dictionary *d, symbol *key, double value);
t_plixerr dictionary_appendsym(t_dictionary *d, symbol *key, symbol *value);
t_plixerr dictionary_appendobject(t_dictionary *d, symbol *key, object *value);   /* owned */
t_plixerr dictionary_appendobject_flags(t_dictionary *d, symbol *key, object *value, long flags);
t_plixerr dictionary_appendstring(t_dictionary *d, symbol *key, const char *value); /* a copy */
t_plixerr dictionary_appendatomarray(t_dictionary *d, symbol *key, object *value);  /* -1 unless an atom array */
t_plixerr dictionary_appenddictionary(t_dictionary *d, symbol *key, object *value); /* -1 unless a dictionary */
t_plixerr dictionary_appendatoms(t_dictionary *d, symbol *key, long argc, atom *argv);
/* flags 8192 clones the objects; 1 or 2 leaves them to the caller; otherwise the array owns them. */
t_plixerr dictionary_appendatoms_flags(t_dictionary *d, symbol *key, long argc, atom *argv, long flags);
/* The binbuf's atoms as with dictionary_appendatoms; -1 when it holds none. */
t_plixerr dictionary_appendbinbuf(t_dictionary *d, symbol *key, struct _binbuf *b);
t_plixerr dictionary_appendattribute(t_dictionary *d, symbol *key, symbol *attrname, object *obj);
t_plixerr dictionary_appendattribute_frozen(t_dictionary *d, symbol *key, symbol *attrname, long frozen,
                                            object *obj);

/* ---- Reading: 0, or -1 for null arguments, an absent key or the wrong kind of value. Getters that convert
** turn a text value into its symbol for good. */
t_plixerr dictionary_getatom(t_dictionary *d, symbol *key, atom *value);
t_plixerr dictionary_getlong(t_dictionary *d, symbol *key, t_atom_long *value);
t_plixerr dictionary_getfloat(t_dictionary *d, symbol *key, double *value);
t_plixerr dictionary_getsym(t_dictionary *d, symbol *key, symbol **value);   /* not a symbol: "" and -1 */
t_plixerr dictionary_getstring(t_dictionary *d, symbol *key, const char **value); /* never converts */
t_plixerr dictionary_getobject(t_dictionary *d, symbol *key, object **value);
t_plixerr dictionary_getatomarray(t_dictionary *d, symbol *key, object **value);
t_plixerr dictionary_getdictionary(t_dictionary *d, symbol *key, object **value);
t_plixerr dictionary_getatoms(t_dictionary *d, symbol *key, long *argc, atom **argv);
t_plixerr dictionary_getatoms_ext(t_dictionary *d, symbol *key, long stringstosymbols, long *argc, atom **argv);
t_plixerr dictionary_copyatoms(t_dictionary *d, symbol *key, long *argc, atom **argv);
/* Key paths a::b[2]::c; errors (with the step's key) into errstr when given, which holds
** DICTIONARY_ERRSTR_SIZE bytes. 0 once the last step is reached. */
#define DICTIONARY_ERRSTR_SIZE 256
t_plixerr dictionary_get_ex(t_dictionary *d, symbol *key, long *ac, atom **av, char *errstr);
t_plixerr dictionary_getattribute(t_dictionary *d, symbol *key, symbol *attrname, object *obj);
t_plixerr dictionary_getdeflong(t_dictionary *d, symbol *key, t_atom_long *value, t_atom_long def);
t_plixerr dictionary_getdeffloat(t_dictionary *d, symbol *key, double *value, double def);
t_plixerr dictionary_getdefsym(t_dictionary *d, symbol *key, symbol **value, symbol *def);
t_plixerr dictionary_getdefstring(t_dictionary *d, symbol *key, const char **value, const char *def);
t_plixerr dictionary_getdefatom(t_dictionary *d, symbol *key, atom *value, atom *def);
t_plixerr dictionary_getdefatoms(t_dictionary *d, symbol *key, long *argc, atom **argv, atom *def);
t_plixerr dictionary_copydefatoms(t_dictionary *d, symbol *key, long *argc, atom **argv, atom *def);
long dictionary_hasentry(t_dictionary *d, symbol *key);
t_dictionary_entry *dictionary_getentry(t_dictionary *d, symbol *key);   /* the key's entry, or null */
/* Asks for the memory a look-up or a store of key reads first, ahead of it; reads nothing else, changes nothing. */
void dictionary_prefetchkey(t_dictionary *d, symbol *key);
long dictionary_entryisstring(t_dictionary *d, symbol *key);
long dictionary_entryisatomarray(t_dictionary *d, symbol *key);
long dictionary_entryisdictionary(t_dictionary *d, symbol *key);

/* ---- Keys, order and iteration */
t_atom_long dictionary_getentrycount(t_dictionary *d);
t_plixerr dictionary_getkeys(t_dictionary *d, long *numkeys, symbol ***keys);          /* hash order */
t_plixerr dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, symbol ***keys);  /* insertion order */
void dictionary_freekeys(t_dictionary *d, long numkeys, symbol **keys);
symbol *dictionary_getorderedkey(t_dictionary *d, long index);
void dictionary_funall(t_dictionary *d, method fun, void *arg);   /* fun(entry, arg), insertion order */
symbol *dictionary_entry_getkey(t_dictionary_entry *x);
void dictionary_entry_getvalue(t_dictionary_entry *x, atom *value);
void dictionary_entry_getvalues(t_dictionary_entry *x, long *argc, atom **argv);
void dictionary_entry_getvalues_ext(t_dictionary_entry *x, long stringstosymbols, long *argc, atom **argv);

/* ---- Removing */
t_plixerr dictionary_deleteentry(t_dictionary *d, symbol *key);
t_plixerr dictionary_chuckentry(t_dictionary *d, symbol *key);   /* the value is not freed */
t_plixerr dictionary_clear(t_dictionary *d);

/* ---- Copying: owned objects are cloned, references shared. */
t_dictionary *dictionary_clone(t_dictionary *d);
t_plixerr dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dst);
t_plixerr dictionary_copy_to_existing(t_dictionary *src, t_dictionary *dst);
t_plixerr dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dst);
t_plixerr dictionary_copyunique(t_dictionary *dst, t_dictionary *src);
t_plixerr dictionary_copyentries(t_dictionary *src, t_dictionary *dst, symbol **keys);

/* ---- Other */
t_plixerr dictionary_readonly(t_dictionary *d, long readonly);
t_plixerr dictionary_transaction_lock(t_dictionary *d);
t_plixerr dictionary_transaction_unlock(t_dictionary *d);

PLIX_EXTERN_C_END

#endif
