/*
** Object registration: any object can be registered under a name symbol in a namespace symbol, found again by
** name or by pointer, and shared: a second registration of a name by an object of the same class hands back
** the one already there. Registration records and per-object fields change only inside the global timer
** critical region; look-ups by name and by pointer take no lock. Callers must use the object register answers.
*/
#ifndef PLIX_KERNEL_REGISTRY_H
#define PLIX_KERNEL_REGISTRY_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* A registration (class "reg_object", "nobox"): one per registered name, owned by its namespace table. */
typedef struct reg_object {
    object ob;
    symbol *r_name;
    object *r_object;
    t_atom_long r_refcount;      /* registrations and retains through registration; 1 when made */
    struct _hashtab *r_clients;  /* client pointer -> its delivery link; never owned; made on the first attach */
} t_reg_object;

/* A pointer-map record (class "reg_object_pmap", "nobox"), kept under the object pointer. */
typedef struct reg_object_pmap {
    object ob;
    object *p_object;
    symbol *p_name;
    symbol *p_namespace;
} t_reg_object_pmap;

/* Slot counts of namespace tables and of the pointer map. */
#define REG_NAMESPACE_SLOTS_LARGE 10007  /* "box" and "nobox" */
#define REG_NAMESPACE_SLOTS_MEDIUM 1999  /* "glimr" and "dictionary" */
#define REG_NAMESPACE_SLOTS_SMALL 257    /* any other namespace */
#define REG_POINTERMAP_SLOTS 3499
#define REG_UNIQUE_POOL_SLOTS 497
#define REG_UNIQUE_POOL_REUSE 10000      /* recycled names are reused only while more than this many wait */

/* --- Start-up and shutdown --- */
long reg_object_namespaces_init(void);  /* the namespace directory and the pointer map; 0, or -1 */
long reg_object_init(void);             /* the four registration classes; 0 */
void obex_shutdown(void);               /* ends background tasks, reference pages, parameters, projects */

/* --- Registering --- */
/* Null name: a unique one; null namespace: "nobox"; the empty name unregisters. Returns the object now
** registered under the name (the given one, the one already there, or a "newcopy" copy) or null; the given
** object may have been freed. */
void *object_register(symbol *name_space, symbol *s, void *x);
/* Registers under the name, or under "base[n]" for the first free n; the name used, or null. */
symbol *object_register_unique(symbol *name_space, symbol *s, void *x);
t_plixerr object_unregister(void *x);   /* -1 while other references keep the registration, else 0 */

/* --- Finding --- */
void *object_findregistered(symbol *name_space, symbol *s);   /* accepts "obj:ns:name"; null when none */
t_plixerr object_findregisteredbyptr(symbol **name_space, symbol **s, void *x); /* 0, or -1 unregistered */
t_plixerr object_register_getnames(symbol *name_space, long *namecount, symbol ***names); /* hashtab_getkeys */
struct _hashtab *reg_object_namespace_lookup(symbol *name_space);   /* never makes one */

/* --- The single-symbol form "obj:ns:name" --- */
symbol *reg_object_singlesym(symbol *name_space, symbol *s);   /* null unless an object is registered there */
t_plixerr reg_object_singlesym_split(symbol *input, symbol **name_space, symbol **s); /* 0 when registered */

/* --- Unique names "u" + three random digits + six counting digits --- */
symbol *symbol_unique(void);            /* thread-safe: every caller gets its own name */
long symbol_is_unique(symbol *s);

/* --- Reference counts --- */
t_plixerr object_retain(void *x);       /* -1 when x cannot have an extra table */
t_plixerr object_release(void *x);      /* freeobject; 0 */
long object_release_canfree(void *x);   /* drops one reference: 1 when x may be freed now */
t_plixerr object_decrement_registered(void *x);

PLIX_EXTERN_C_END

#endif
