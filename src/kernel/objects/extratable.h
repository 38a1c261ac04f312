/*
** Per-object extra table helpers: typed stores and look-ups, storing with ownership flags, making sure a table
** exists, sticky entries, the dumpout outlet, releasing the table when its object is freed, the container
** that carries the table for classes without a slot of their own, and generic cloning. None of these lock:
** an object's extra table is changed by the thread that owns the object.
*/
#ifndef PLIX_KERNEL_EXTRATABLE_H
#define PLIX_KERNEL_EXTRATABLE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;
struct _hashtab_entry;

/* The container (class "obex_container", "nobox", tiny): shaped like an inlet record so that it can stand
** first in its owner's inlet list. Whatever stands first there carries the owner's extra table at
** oc_obex, so the inlet record must keep the same fields in the same order. */
typedef struct obex_container {
    tinyobject oc_ob;
    object *oc_receiver;       /* unused by a container */
    object *oc_owner;          /* the object it serves */
    symbol *oc_type;           /* unused */
    method oc_method;          /* unused */
    struct inlet *oc_next;     /* the owner's next inlet */
    void *oc_connections;      /* unused */
    char oc_flags;             /* unused */
    struct _hashtab *oc_obex;  /* the carried extra table, or null */
} t_obex_container;

/* --- Storing and looking up --- */
/* Keys "#P", "#B" and "#S" live in the quick-reference record only; "attributes" and "time" in both.
** 0 for record-only keys, the table store's result otherwise, -1 when x cannot have a table. */
t_plixerr object_obex_storeflags(void *x, symbol *key, object *val, long flags);
t_plixerr object_obex_storelong(void *x, symbol *key, t_atom_long val);   /* plain data: never freed */
t_plixerr object_obex_storesym(void *x, symbol *key, symbol *val);
t_plixerr object_obex_lookuplong(void *x, symbol *key, t_atom_long *val);  /* 0 stored when absent */
t_plixerr object_obex_lookupsym(void *x, symbol *key, symbol **val);
t_plixerr object_obex_chuck(void *x, symbol *key);      /* never frees the value; -1 without a table */
struct _hashtab *object_obex_enforce(void *x);           /* the table, made when missing; null when impossible */
/* With a name other than "all" deletes it from the category's table, else the whole category. */
t_plixerr object_sticky_clear(void *x, symbol *category, symbol *name);
/* Sends the message through the outlet stored under "dumpout": 1 when its delivery ran, 0 when it sent
   nothing; without such an outlet, the look-up's answer. */
t_plixerr object_obex_dumpout(void *x, symbol *s, long argc, atom *argv);

/* --- Releasing --- */
void object_obex_free(void *x);                 /* a hook that does nothing */
void object_obex_free_internal(object *x);      /* detaches x from its servers, then releases its table */
void obex_free(struct _hashtab *table);         /* frees the record and the values stored with flags 0 */

/* --- The container --- */
long obex_container_init(void);                 /* 0 */
t_obex_container *obex_container_new(object *owner);
void obex_container_free(t_obex_container *x);  /* frees the carried table, unlinks from the owner */
struct _hashtab *object_obex_get_sneaky(object *x);     /* the table carried first in x's inlet list */
/* Hints the cache ahead of a walk that reads the extra tables of many objects, x one of them: step 0 fetches
** x itself, and each later step (1 to 3) one level further on the way to its table's quick-reference record,
** reading only what the step before fetched. Reads nothing else and changes nothing; x must be live. */
void object_obex_prefetch(void *x, long step);
/* After object_obex_prefetch's steps for x: hashtab_prefetchkey's level 0 to 2 for key in x's table, which holds
   everything but the quick-reference record's keys. */
void object_obex_prefetchkey(void *x, symbol *key, long level);
t_plixerr object_obex_set_sneaky(void *x, struct _hashtab *table);

/* --- Cloning --- */
long class_clonable(plixclass *c);
long object_clonable(void *x);
void *object_clone_generic(void *x);            /* shares pointers; copies instance attributes */
t_plixerr object_clone_attr_fun(struct _hashtab_entry *e, void *clone);   /* -1 for an empty entry */


PLIX_EXTERN_C_END

#endif
