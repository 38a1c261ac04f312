/*
** Attribute objects: a named, typed property reached only through its getter and setter. Six classes in
** "nobox": stored-value ("attribute"), thread-specific, offset, offset array, and the clip and proc filters.
** Invariants: every attribute record begins with t_attr; an attribute owns its two filters; the stored
** value is read and written under the attribute's own mutex, so a getter never sees a half-written array.
*/
#ifndef PLIX_KERNEL_ATTR_H
#define PLIX_KERNEL_ATTR_H

#include "kernel/threads/systhread.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;
struct _atomarray;

/* Attribute flag bits (64-bit flags word). */
#define ATTRFLAG_NOGET 0x1ULL
#define ATTRFLAG_NOSET 0x2ULL
#define ATTRFLAG_NOUSERGET 0x100ULL
#define ATTRFLAG_NOUSERSET 0x200ULL
#define ATTRFLAG_GETTYPE65 0x10000ULL
#define ATTRFLAG_GETTYPE66 0x20000ULL
#define ATTRFLAG_GETTYPE67 0x40000ULL
#define ATTRFLAG_GETTYPE68 0x80000ULL
#define ATTRFLAG_SETTYPE65 0x1000000ULL
#define ATTRFLAG_SETTYPE66 0x2000000ULL
#define ATTRFLAG_SETTYPE67 0x4000000ULL
#define ATTRFLAG_SETTYPE68 0x8000000ULL
#define ATTRFLAG_BOXATTR 0x10000000ULL
#define ATTRFLAG_MODIFIED 0x20000000ULL

/* Getter: (owner, attribute, pointer to count, pointer to atoms) -> error code; the atom-list convention of
** the kernel (a caller's array when *ac and *av are given, else one allocated for the caller). */
typedef t_plixerr (*attr_getfn)(void *owner, void *attr, long *ac, atom **av);
/* Setter and filter function: (owner, attribute, count, atoms) -> error code. */
typedef t_plixerr (*attr_setfn)(void *owner, void *attr, long ac, atom *av);

/* The part every attribute class begins with. */
typedef struct _attr {
    object ob;
    symbol *name;          /* the empty symbol when set to null */
    symbol *type;
    uint64_t flags;
    method get;
    method set;
    object *filterget;     /* owned */
    object *filterset;     /* owned */
} t_attr;

/* "attribute": the value lives in the attribute. */
typedef struct _attribute {
    t_attr a;
    char *data;            /* size times the element size of the type; owned */
    t_atom_long size;      /* values held */
    t_systhread_mutex mutex;
    struct _hashtab *obex; /* extra table: attribute-attributes */
} t_attribute;

/* "attribute_threadspecific": one pointer-sized integer per thread. */
typedef struct _attribute_threadspecific {
    t_attr a;
    struct _atomarray *atomarray; /* made empty, duplicated on clone, freed with the attribute; the getter and
                                  ** setter never use it (kept for plug-ins that read the record) */
    t_systhread_key key;
    struct _hashtab *obex;
} t_attribute_threadspecific;

/* "attr_offset": the value lives in the owner at a byte offset. */
typedef struct _attr_offset {
    t_attr a;
    t_atom_long offset;
    struct _hashtab *obex;
} t_attr_offset;

/* "attr_offset_array": up to size elements in the owner; countoffset 0 means always full. */
typedef struct _attr_offset_array {
    t_attr a;
    t_atom_long offset;
    t_atom_long size;
    t_atom_long countoffset;
    struct _hashtab *obex;
} t_attr_offset_array;

/* "attr_filter_clip": settings are offset attributes of its class. */
typedef struct _attr_filter_clip {
    object ob;
    symbol *type;
    double scale;
    double min;
    double zod;
    char usescale;
    char usemin;
    char usemax;
} t_attr_filter_clip;

/* "attr_filter_proc". */
typedef struct _attr_filter_proc {
    object ob;
    method fn;
} t_attr_filter_proc;

/* --- Change count --- */
/* A number that moves on whenever an attribute is added to or taken from an object or a class, or an attribute
** object changes (its name, type, flags, accessors or filters, or a stored value): whatever was read from
** attribute objects and their attribute-attributes still holds while the number is the same. Any thread. */
uint64_t attr_epoch(void);
void attr_epoch_advance(void);
/* 1 when a is an "attribute" read and written by the stock accessors without filters: its value then changes
** only through them, and so only together with the epoch. */
long attribute_isplainstored(object *a);
/* The most atoms a plain offset attribute's value holds: an "attr_offset" or "attr_offset_array" read by its
** stock getter without a get filter (its value is then read straight from the owner's memory); 0 for any
** other attribute. Holds while the epoch is unchanged. */
long attribute_plainoffsetsize(object *a);
/* The value of attribute a of owner as its getter answers it, read into av (room for max atoms) without
** allocating: the count, or -1 (nothing read) unless a is a plain offset attribute whose value fits in max. */
long attribute_readplainoffset(object *a, void *owner, long max, atom *av);

/* --- Start-up and types --- */
long attr_init(void);                          /* the six classes, then "atom_long"; 0 */
long attribute_sizeof(symbol *type);           /* element size; 0 and a posted line for an unknown type */

/* --- Constructors (null when allocation fails) --- */
object *attribute_new(const char *name, symbol *type, long flags, method mget, method mset);
object *attribute_threadspecific_new(const char *name, symbol *type, long flags, method mget, method mset);
object *attr_offset_new(const char *name, symbol *type, long flags, method mget, method mset, long offset);
object *attr_offset_array_new(const char *name, symbol *type, long size, long flags, method mget, method mset,
                              long offsetcount, long offset);
object *attr_filter_clip_new(void);
object *attr_filter_proc_new(method fn);

/* --- Set-up helpers for attribute classes of other subsystems --- */
void attr_setup_class(plixclass *c);           /* the methods every attribute class answers */
void attr_object_setup(t_attr *x, const char *name, symbol *type, long flags, method mget, method mset);
void attr_object_delete(t_attr *x);            /* frees the get filter, then the set filter */
void attr_object_clone(t_attr *src, t_attr *dst); /* the copy gets clones of the source's filters */

/* --- Default accessors of the stock classes --- */
t_plixerr attribute_method_get(void *owner, t_attribute *x, long *ac, atom **av);
t_plixerr attribute_method_set(void *owner, t_attribute *x, long ac, atom *av);
t_plixerr attribute_setsize(t_attribute *x, long size);
t_plixerr attribute_threadspecific_method_get(void *owner, t_attribute_threadspecific *x, long *ac, atom **av);
t_plixerr attribute_threadspecific_method_set(void *owner, t_attribute_threadspecific *x, long ac, atom *av);
t_plixerr attr_offset_get(void *owner, t_attr_offset *x, long *ac, atom **av);
t_plixerr attr_offset_set(void *owner, t_attr_offset *x, long ac, atom *av);
t_plixerr attr_offset_array_get(void *owner, t_attr_offset_array *x, long *ac, atom **av);
t_plixerr attr_offset_array_set(void *owner, t_attr_offset_array *x, long ac, atom *av);

/* --- Filters --- */
/* The getter, then the get filter on its output in place; the getter's result; -2 without attribute or filter. */
t_plixerr attr_filterget_wrap_method(void *owner, t_attr *x, long *ac, atom **av);
/* The set filter on a private copy of at most 256 atoms, then the setter; the caller's atoms never change. */
t_plixerr attr_filterset_wrap_method(void *owner, t_attr *x, long ac, atom *av);
t_plixerr attr_filterget_wrap(void *owner, t_attr *x, long *ac, atom **av);   /* = the method form */
t_plixerr attr_filterset_wrap(void *owner, t_attr *x, long ac, atom *av);
t_plixerr attr_filter_clip_filter(t_attr_filter_clip *x, symbol *s, long ac, atom *av);
t_plixerr attr_filter_proc_filter(t_attr_filter_proc *x, symbol *s, long ac, atom *av, void *owner, t_attr *attr);

/* --- Methods every attribute answers (through object_method; listed for class set-ups) --- */
symbol *attr_getname(t_attr *x);
symbol *attr_gettype(t_attr *x);
method attr_getmethod(t_attr *x, symbol *which);
long attr_getmethodtype(t_attr *x, symbol *which);   /* 65..68 by the flags, else 8 */
t_plixerr attr_filterget(t_attr *x, object *filter); /* 0; -1 no "filter" method; -2 null attribute */
t_plixerr attr_filterset(t_attr *x, object *filter);
/* The value as text: size and text follow the caller-buffer-or-allocate rule; " ..." marks a cut text. */
t_plixerr attr_gettext(t_attr *x, void *owner, long *size, char **text, long maxatoms, long maxchars,
                       long flags);
/* "$1".."$n" placeholders for the value, n in 1..9; a caller's array must hold n atoms (-1 otherwise). */
t_plixerr attr_getformat(t_attr *x, void *owner, long *ac, atom **av);

PLIX_EXTERN_C_END

#endif
