/*
** Recent object collections: per class namespace and kind of box, named lists of class names, most recent
** first ("recent" is filled by the object box), kept under "objectcollection" in the simple preferences.
** Invariants: a list holds each name at most once, never the empty name, and at most
** OBJECTCOLLECTION_RECENT_MAX names for "recent" and OBJECTCOLLECTION_LIST_MAX for any other list; a
** collection is the only one in the table under its key. Main thread only.
*/
#ifndef PLIX_APP_PREFS_OBJECTCOLLECTION_H
#define PLIX_APP_PREFS_OBJECTCOLLECTION_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _qelem;

/* The most names the list "recent" keeps, and the most any other list keeps (the oldest go). */
#define OBJECTCOLLECTION_RECENT_MAX 20
#define OBJECTCOLLECTION_LIST_MAX 500
/* The longest collection key "namespace|kind", in bytes. */
#define OBJECTCOLLECTION_KEY_MAX 255

typedef struct _objectcollection {
    object c_ob;
    struct _dictionary *c_lists;   /* list name -> atom array of symbols, most recent first */
    struct _qelem *c_save;         /* saves every collection on the main thread */
    symbol *c_key;
} t_objectcollection;

/* Registers the class, makes the table and restores the saved collections; once (later calls do nothing). */
void objectcollection_initclass(void);
/* A new collection, stored in the table under its key in place of any other. */
t_objectcollection *objectcollection_new(symbol *ns, symbol *kind);
/* The collection of (ns, kind), made when missing; null when the key would be too long. */
t_objectcollection *objectcollection_lookup(symbol *ns, symbol *kind);
/* Splits key at its first "|"; a key without one leaves the outs alone. */
void objectcollection_parsekey(symbol *key, symbol **ns, symbol **kind);
/* Puts name first in the named list of the collection (see the file comment); whether the list changed. */
long objectcollection_insert_limited(t_objectcollection *c, symbol *listname, symbol *name);
/* Inserts name into the list of (ns, kind) and, when that changed it, asks for a save soon after. */
void objectcollection_addtext(symbol *ns, symbol *kind, symbol *listname, symbol *name);
/* objectcollection_addtext with the kind "newobj" and the class name of o (for a box, pass the object in it). */
void objectcollection_addobject(symbol *ns, symbol *listname, object *o);
/* The position of name in the array of argc atoms, or -1 (always -1 for the empty symbol). */
long objectcollection_getindex(long argc, const atom *argv, symbol *name);
/* The names of a list of (ns, kind), most recent first, in place (do not free); 0 names when none. */
void objectcollection_getlist(symbol *ns, symbol *kind, symbol *listname, long *argc, atom **argv);
/* Stores every collection in the simple preferences under "objectcollection" (the queued save). */
void objectcollection_save(void);
/* Reads the collections from a dictionary of the saved form (the simple preferences' entry); entries of
   any other shape are skipped, and lists beyond the bounds are cut. */
void objectcollection_restorefrom(struct _dictionary *saved);
/* Forgets every collection (tests). */
void objectcollection_reset_for_tests(void);

PLIX_EXTERN_C_END

#endif
