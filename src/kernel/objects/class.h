/*
** Classes and method tables. A class is a plixclass record plus a method table of messlist entries whose
** entry 0 is the marker entry (class address, 'obex'); instances point at entry 1, so the class is found from
** any object through its first word alone. Classes are built on the main thread before registration and are
** read-only afterwards; methods must all be added before the first instance exists (the table may move).
*/
#ifndef PLIX_KERNEL_CLASS_H
#define PLIX_KERNEL_CLASS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* Class flags (bits of c_flags). */
enum {
    CLASS_FLAG_BOX = 0x1,              /* registered in "box" */
    CLASS_FLAG_SPECIAL = 0x2,          /* set by a few classes; the kernel never reads it */
    CLASS_FLAG_NEWDICTIONARY = 0x4,    /* the constructor takes a dictionary */
    CLASS_FLAG_METHODOBJECTSONLY = 0x8,/* class_addmethod only makes method objects */
    CLASS_FLAG_UIOBJECT = 0x10,
    CLASS_FLAG_ALIAS = 0x20,           /* an alias or copy of another class */
    CLASS_FLAG_MULTITOUCH = 0x40,
    CLASS_FLAG_DO_STDARGS_ALL = 0x80,  /* "stdargs" receives all arguments */
    CLASS_FLAG_NOZERO = 0x100,         /* instances are not zero-filled */
    CLASS_FLAG_NOATTRIBUTES = 0x10000, /* no attribute dispatch */
    CLASS_FLAG_PARAMETER = 0x40000,
    CLASS_FLAG_OBJECT_METHOD = 0x100000, /* instances may carry their own methods */
    CLASS_FLAG_USES_PROXIES = 0x400000
};

/* A method object: a header and one embedded method-table entry (class "method_object", "nobox"). */
typedef struct method_object {
    object ob;
    messlist mo_entry;
} method_object;

/* A function as a method-table entry's function, whatever its own signature. */
#define PLIX_METHOD(f) ((method)(void (*)(void))(f))

/* Entry 0 of every method table made by class_new: selector field = class address, type field = 'obex'. */
#define CLASS_MARKER_ENTRY(c) ((c)->c_messlist)

/* --- Making and freeing a class --- */
/* name, constructor, free function (or null), instance size, a stored unused pointer, then type codes ended
** by 0. An unregistered class with the marker, "classname" and terminator entries; null on failure. */
plixclass *class_new(const char *name, method mnew, method mfree, long size, method mmenu, long type, ...);
/* Adds or replaces a method; type codes ended by 0 (at most 7 kept). 0, or -2 for a null class. */
t_plixerr class_addmethod(plixclass *c, method m, const char *name, ...);
t_plixerr class_free(plixclass *c);    /* frees table, attributes, class data and record; -2 for null */
symbol *class_nameget(plixclass *c);
long class_obexoffset_get(plixclass *c);           /* 0 for a null class */
void class_obexoffset_set(plixclass *c, long offset);

/* --- Class attributes and instance attributes --- */
t_plixerr class_addattr(plixclass *c, object *attr);        /* the attribute names itself through "getname" */
object *class_attr_get(plixclass *c, symbol *attrname);      /* null when absent */
t_plixerr object_addattr(void *x, object *attr);             /* instance attribute; notifies "attr_added" */
t_plixerr object_attrhash_apply(void *x, struct _hashtab *attrs); /* adds clones of every attribute */

/* --- Class-level named data ("class data") --- */
t_plixerr class_extra_store(plixclass *c, symbol *key, void *value);
t_plixerr class_extra_storeflags(plixclass *c, symbol *key, void *value, long flags); /* hashtab flags */
void *class_extra_lookup(plixclass *c, symbol *key);
t_plixerr class_sticky(plixclass *c, symbol *category, symbol *name, object *value);
t_plixerr class_sticky_clear(plixclass *c, symbol *category, symbol *name); /* null or "all": whole category */
t_plixerr class_addadornment(plixclass *c, object *adornment);
void *class_adornment_get(plixclass *c, symbol *classname);
t_plixerr class_addtypedwrapper(plixclass *c, method m, const char *name, ...);
messlist *class_typedwrapper_get(plixclass *c, symbol *s);
messlist *object_typedwrapper_get(void *x, symbol *s);       /* own wrappers first for per-object methods */

/* --- Prototypes and dumpout wrapping --- */
t_plixerr class_buildprototype(plixclass *c);
t_plixerr class_attr_prototype_cb(object *attr, plixclass *c);
void *class_cloneprototype(plixclass *c);   /* a read-only dictionary; null until dictionaries exist */
t_plixerr class_dumpout_wrap(plixclass *c); /* adds "get<attr>" for gettable attributes; -1 without any */
t_plixerr object_attr_dumpout(void *x, symbol *s, long ac, atom *av);

/* --- Fixed answers and method objects --- */
void *method_true(void *x, ...);   /* always 1 */
void *method_false(void *x, ...);  /* always 0; the "no method" answer of lookups */
long method_object_initclass(void);
method_object *method_object_new_messlist(messlist *m); /* a copy of the entry, or zeroed for null */
symbol *method_object_getname(method_object *x);
void method_object_setname(method_object *x, symbol *name);
messlist *method_object_getmesslist(method_object *x);
void method_object_setmesslist(method_object *x, messlist *m);

PLIX_EXTERN_C_END

#endif
