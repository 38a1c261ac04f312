/*
** The hash table: maps pointer keys (almost always symbols), compared by identity, to values. It is a kernel
** object of the class "hashtab"; each pair is an object of the class "hashtab_entry", chained to the others of
** its slot in the order stored. The slot count is fixed and odd. A lock guards the table (none when read-only);
** callbacks of the visiting and finding calls run with it released.
*/
#ifndef PLIX_KERNEL_HASHTAB_H
#define PLIX_KERNEL_HASHTAB_H

#include "kernel/containers/linklist.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Table and entry flags: the ownership flags of the linked list (OBJ_FLAG_OBJ, _REF, _DATA, _MEMORY) and: */
enum {
    OBJ_FLAG_SILENT = 0x100,        /* no notifications */
    OBJ_FLAG_NOLOOKUP = 0x20000000  /* hashtab_storeflags argument only: add a new entry even if the key exists */
};

#define HASHTAB_DEFAULT_SLOTS 59

typedef struct _hashtab {
    object ob;
    t_atom_long slotcount;      /* fixed, odd */
    struct _hashtab_entry **slots; /* each slot's first entry, null while empty; the chains are private */
    t_atom_long readonly;       /* non-zero: the table takes no lock */
    t_atom_long flags;
    void *reserved;             /* the per-object extra table keeps its quick-reference record here */
} t_hashtab;

typedef struct _hashtab_entry {
    object ob;
    symbol *key;
    object *value;              /* an object, memory block, symbol or integer, as the flags say */
    t_atom_long flags;
    t_hashtab *parent;          /* the owner table */
} t_hashtab_entry;

/* Class set-up: makes "hashtab" and "hashtab_entry". The object model registers both class records in
** "nobox". */
void hashtab_initclass(void);
plixclass *hashtab_class_get(void);
plixclass *hashtab_entry_class_get(void);

/* Construction and settings. */
t_hashtab *hashtab_new(t_atom_long slotcount);   /* 0 or less: 59 slots; an even count is raised by one */
void hashtab_free(t_hashtab *x);                 /* class free function: frees entries and values, notifies "hashtab_free" */
t_plixerr hashtab_chuck(t_hashtab *x);           /* frees the table, never the values; notifies "hashtab_free" once */
t_plixerr hashtab_clear(t_hashtab *x);           /* frees entries and values, empties every slot */
void hashtab_flags(t_hashtab *x, long flags);
long hashtab_getflags(t_hashtab *x);
void hashtab_readonly(t_hashtab *x, long readonly);
t_atom_long hashtab_getsize(t_hashtab *x);

/* Storing: 0, or -1 for a null table or one without slots. A stored value replaces the key's value and frees
** the old one as the flags say; "hashtab_entry_new" is notified with the key unless silent. */
t_plixerr hashtab_store(t_hashtab *x, symbol *key, object *val);          /* flags 0: the table owns the object */
t_plixerr hashtab_storeflags(t_hashtab *x, symbol *key, object *val, long flags);
t_plixerr hashtab_storelong(t_hashtab *x, symbol *key, t_atom_long val);
t_plixerr hashtab_storesym(t_hashtab *x, symbol *key, symbol *val);
t_plixerr hashtab_store_safe(t_hashtab *x, symbol *key, object *val);     /* replaces without freeing */
t_plixerr hashtab_keyflags(t_hashtab *x, symbol *key, long flags);         /* -1 when absent */

/* Looking up: 0 when found, else -1; outs are cleared first. */
t_plixerr hashtab_lookupentry(t_hashtab *x, symbol *key, t_hashtab_entry **entry);
/* Hints the cache ahead of a lookup of key: level 0 fetches the key's slot, 1 the slot's first entry, 2 the value
   of the key's entry, each reading only what the level before fetched. Reads nothing else, changes nothing. */
void hashtab_prefetchkey(t_hashtab *x, symbol *key, long level);
t_plixerr hashtab_lookup(t_hashtab *x, symbol *key, object **val);
t_plixerr hashtab_lookuplong(t_hashtab *x, symbol *key, t_atom_long *val);
t_plixerr hashtab_lookupsym(t_hashtab *x, symbol *key, symbol **val);
t_plixerr hashtab_lookupflags(t_hashtab *x, symbol *key, object **val, long *flags);
long hashtab_getkeyflags(t_hashtab *x, symbol *key);
/* With *kc 0 or *kv null the call allocates the array (free it with sysmem_freeptr); else *kc is the
** capacity of *kv. *kc receives the number of keys written. */
t_plixerr hashtab_getkeys(t_hashtab *x, long *kc, symbol ***kv);
/* The values of up to capacity live entries into into, in the order a visit meets them, read under one hold of the
** table's lock (no callback runs). Answers the count of live entries: more than capacity when some did not fit. */
t_atom_long hashtab_getvalues(t_hashtab *x, object **into, t_atom_long capacity);

/* Removing: 0 when the key was found, else -1. */
t_plixerr hashtab_delete(t_hashtab *x, symbol *key);
t_plixerr hashtab_chuckkey(t_hashtab *x, symbol *key);   /* never frees the value */

/* Visiting: no table lock; callbacks may store into and delete from the table. */
t_plixerr hashtab_funall(t_hashtab *x, method fun, void *arg);   /* fun(entry, arg) */
/* Visits a sorted copy: its callbacks may delete the entry they receive, never another one. */
t_plixerr hashtab_funall_sorted(t_hashtab *x, method fun, void *arg, t_cmpfn cmpfn); /* cmpfn(entry, entry) */
t_plixerr hashtab_objfunall(t_hashtab *x, method fun, void *arg); /* fun(value, arg) for object values */
/* hashtab_methodall(x, selector, up to 7 raw arguments): each object value whose entry and table flags
** allow messages receives it; missing arguments are 0. The function of the same name reads exactly seven. */
t_plixerr hashtab_methodall_imp(t_hashtab *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                void *p6, void *p7);
t_plixerr (hashtab_methodall)(t_hashtab *x, symbol *s, ...);
#define PLIX_HT_METHODALL9(x, s, a, b, c, d, e, f, g, ...) \
    hashtab_methodall_imp(x, s, PLIX_LL_ARG(a), PLIX_LL_ARG(b), PLIX_LL_ARG(c), PLIX_LL_ARG(d), \
                          PLIX_LL_ARG(e), PLIX_LL_ARG(f), PLIX_LL_ARG(g))
#define hashtab_methodall(x, ...) PLIX_HT_METHODALL9(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0)
t_plixerr hashtab_findfirst(t_hashtab *x, void **o, t_cmpfn test, void *data);  /* test(value, data) */
t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *list);         /* values; a new list when null */
t_linklist *hashtab_entriestolinklist(t_hashtab *x, t_linklist *list);  /* the entry objects */
void hashtab_print(t_hashtab *x);

/* The entry class. */
t_hashtab_entry *hashtab_entry_new(symbol *key, object *val);
void hashtab_entry_free(t_hashtab_entry *x);
void *hashtab_entry_forward(t_hashtab_entry *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7);
void *hashtab_entry_objfun(t_hashtab_entry *x, method fun, void *arg);
void hashtab_entry_null(t_hashtab_entry *x);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_HASHTAB_H */
