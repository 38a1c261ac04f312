/*
** The object list (nobox class "objectlist"): several objects treated as one by the inspector (the inspected
** boxes, their inner objects, one patcher or one object). A counted array of object references: the array is
** the list's own, the objects are not, and the list never attaches to them. Entries may repeat. Invariants:
** count >= 0, and the entry array exists exactly when count > 0. Exported by name; main thread only.
*/
#ifndef PLIX_OBJECTS_PROPERTIES_OBJECTLIST_H
#define PLIX_OBJECTS_PROPERTIES_OBJECTLIST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _jpatchercontroller;

typedef struct _objectlist {
    object ob;
    long count;          /* number of entries */
    object **objects;    /* the entries in order, owned by the list (the objects are not); null when empty */
} t_objectlist;

/* --- Making and comparing (the class is made on first use) --- */
/* A list of count entries: copies of refs when given, else zeroed entries the caller fills. Null for a
** negative count or when memory runs out. */
t_objectlist *objectlist_new(long count, object **refs);
/* The atoms' objects (with byint each atom is an integer holding a reference); null as objectlist_new. */
t_objectlist *objectlist_new_fromatoms(long count, atom *atoms, long byint);
void objectlist_free(t_objectlist *x);                 /* the class's free function: frees the entry array */
/* The entries as object atoms, by the kernel's caller-array-or-allocate rule; 0, or its error code. */
t_plixerr objectlist_toatoms(t_objectlist *x, long *count, atom **atoms);
long objectlist_same(t_objectlist *a, t_objectlist *b);             /* same count, same entries, same order */
long objectlist_atom_sameobjects(t_objectlist *x, long count, atom *atoms);  /* the atoms' objects in order */
/* 1 when x (none counts as empty) holds the same references as many times each, in any order. */
long objectlist_matchlist(t_objectlist *x, long count, object **refs);
long objectlist_contains(t_objectlist *x, object *o);
long objectlist_count(t_objectlist *x);
object *objectlist_getfirst(t_objectlist *x);          /* null when empty */
long objectlist_sameclass(t_objectlist *x);            /* not empty, every entry of the first entry's class */
symbol *objectlist_classname(t_objectlist *x);         /* that class name, or null when they differ or none */
/* A new list of the boxes' inner objects in order (an entry that is no box stays itself). */
t_objectlist *objectlist_fromboxobjectlist(t_objectlist *boxes);
void objectlist_remove(t_objectlist *x, object *o);    /* its last occurrence; nothing when absent */
/* The entries' common display name ("helpname" answer, else the class name; with inner set a box is named by
** its inner object unless it keeps it out of the inspector). When they differ: the empty symbol with blank
** set, else the translated "multiple objects". */
symbol *objectlist_objectname(t_objectlist *x, long inner, long blank);

/* --- Common attributes: names allocated for the caller (sysmem_freeptr), null with a count of 0 --- */
/* The first entry's attribute names it shows (one entry), or (several) those every later entry has, shows and
** does not mark unique; in the first entry's order. */
t_plixerr objectlist_getcommonboxattributes(t_objectlist *x, long *count, symbol ***names);
/* With every entry of one class and the first no patcher: the first entry's names it shows; else none. */
t_plixerr objectlist_getcommonobjattributes(t_objectlist *x, long *count, symbol ***names);

/* --- Doing the same to every entry, in list order --- */
void objectlist_attach(t_objectlist *x, object *client);   /* registering each entry in "box" when needed */
void objectlist_detach(t_objectlist *x, object *client);
/* Set directly (a patcher through its editing controller), each inside an event context of its top patcher. */
void objectlist_attr_setvalueof(t_objectlist *x, symbol *attrname, long count, atom *atoms);
/* Through the controller, all entries in one edit; a one-atom dictionary value sets by the dictionary. */
void objectlist_setattr(t_objectlist *x, symbol *attrname, struct _jpatchercontroller *c, long count, atom *atoms);
/* Each entry's style-mapped attribute, set to its own value through the controller with the inherit flag. */
void objectlist_setinherited(t_objectlist *x, symbol *attrname, struct _jpatchercontroller *c, long inherit);
/* Freezing, adding and deleting: an entry whose patcher's controller has a transaction open records the
** change there, so that the transaction's undo gives back every entry's attribute as it was. */
/* A new instance attribute on each entry ("instanceattr" 1) holding the atoms; the first entry's, or null. */
object *objectlist_addattr(t_objectlist *x, symbol *attrname, symbol *type, long flags, long count, atom *atoms);
void objectlist_deleteattr(t_objectlist *x, symbol *attrname);
void objectlist_freeze(t_objectlist *x, symbol *attrname, long on);
void objectlist_attr_setunits(t_objectlist *x, symbol *attrname, symbol *units);   /* "setunitsym" */
void objectlist_notify(t_objectlist *x, symbol *msg, void *data);
/* A patcher redraws, a cord tells its views it changed, a box (or the box of an inner object) redraws. */
void objectlist_redraw(t_objectlist *x);
void objectlist_show(t_objectlist *x);
/* Paste: the dictionary applied to the attribute of each entry, as one "pasteattr" step of the first entry's
** patcher when it has an editing controller. */
void objectlist_apply(t_objectlist *x, symbol *attrname, struct _dictionary *d);

/* --- Questions about one attribute over all entries (0 for an empty list unless said) --- */
long objectlist_attr_allbasic(t_objectlist *x, symbol *attrname);
long objectlist_attr_alljboxattr(t_objectlist *x, symbol *attrname);
long objectlist_attr_allsaveable(t_objectlist *x, symbol *attrname);
long objectlist_attr_anyfrozen(t_objectlist *x, symbol *attrname);
long objectlist_attr_anyfrozen_deviating(t_objectlist *x, symbol *attrname);
long objectlist_attr_hasnameddefault_deviating(t_objectlist *x, symbol *attrname);
/* The first entry's "enumenabled" values (caller-array-or-allocate); a count of 0 when there are none. */
t_plixerr objectlist_attr_getenumenabled(t_objectlist *x, symbol *attrname, long *count, atom **atoms);
long objectlist_allhavestyle(t_objectlist *x);         /* 1 for an empty list */
long objectlist_anyhasstyle(t_objectlist *x);

PLIX_EXTERN_C_END

#endif
