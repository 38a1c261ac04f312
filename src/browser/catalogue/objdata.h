/*
** The object catalogue: which object classes exist, their categories, one-line descriptions and palette
** entries, read once at start-up from "obj-qlookup.json" of the interfaces folder and of the enabled
** packages (the first file naming an object wins, the application's own first). It is one dictionary of
** entries (one per class, keyed by name) and an index from category name to the entries filed there, both
** in case-insensitive order. Categories may carry a badge. Filters answer categorised views built anew for
** their caller. The object list export writes the file database's objects as comma-separated lines.
** Main thread only.
*/
#ifndef PLIX_BROWSER_CATALOGUE_OBJDATA_H
#define PLIX_BROWSER_CATALOGUE_OBJDATA_H

#include "kernel/objects/object.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;
struct _dictionary;
struct _hashtab;
struct _linklist;

/* Entry flags the catalogue sets at load. */
enum {
    OBJDATA_FLAG_PALETTE = 1, /* the entry has a "palette" dictionary */
    OBJDATA_FLAG_QUERY = 2,   /* an entry made from a query kind's row by a filter */
    OBJDATA_FLAG_AUDIO = 8,   /* a category contains "Qor" or "Audio" */
    OBJDATA_FLAG_GLIMR = 16   /* a category contains "Glimr" */
};
/* objdata_performfilter's flags: bit 1 adds the categories of the extra query kinds. */
enum { OBJDATA_FILTER_EXTRAS = 2 };

/* A category of a filter's answer (class "objdata_category", internal): the name and its entry
   dictionaries in case-insensitive order of "name". The entries of the catalogue are referred to, never
   owned; the entries the record made from query rows are its own. Freed with its table. */
typedef struct _objdata_category {
    object c_ob;
    symbol *c_name;
    struct _linklist *c_entries;
    struct _linklist *c_made;
} t_objdata_category;

/* Keeps an object or not: (filter data, object name, digest or null, entry flags, kind symbol). */
typedef long (*t_objdata_filterfn)(void *data, symbol *name, symbol *digest, long flags, symbol *kind);

/* Loads the catalogue once (a second call answers as the first did): 0, or -1 when no look-up file is
   found or read. Publishes "objdata_ismemberofcategory" and "objdata_getcategorybadge" as symbol things. */
long objdata_init(void);
/* Loads the catalogue from "obj-qlookup.json" of that folder and of the enabled packages' "interfaces"
   folders (objdata_init's work, without its once): 0, or -1 when the folder's file cannot be read (said in
   the system log). */
long objdata_loadfrom(short folder);
/* Replaces the catalogue with one made from the dictionaries, the application's first (copied; null or
   empty: none), then count package dictionaries; 0, -1 when app is null. Used by objdata_init; tests and
   the fuzz target load their own through it. */
long objdata_load(struct _dictionary *app, long count, struct _dictionary **packages);
/* Forgets the catalogue and the badges (unloaded). */
void objdata_unload(void);
long objdata_isloaded(void);

/* 1 when the category's list holds an entry named so, else 0. */
long objdata_ismemberofcategory(symbol *objectname, symbol *category);
/* The category's badge, or null. */
symbol *objdata_getcategorybadge(symbol *category);
/* Files a catalogued object under a category the catalogue already has (else nothing); a palette's own
   "category" array gets the name appended. */
void objdata_addobjecttocategory(symbol *objectname, symbol *category);
/* Gives the category a badge (replacing an older one; any name). */
void objdata_setcategorybadge(symbol *category, symbol *badge);
/* The catalogue's entry dictionary of the object, or null (the catalogue's own). */
struct _dictionary *objdata_getentry(symbol *objectname);
/* The category names of the index in their order, a new block (sysmem_freeptr) and its count; count 0
   and names untouched when there are none. */
void objdata_getcategories(long *count, symbol ***names);
/* The object names of a category of the index, in order, as objdata_getcategories answers. */
void objdata_getcategoryobjects(symbol *category, long *count, symbol ***names);

/* A new table from category name to t_objdata_category of the objects the filter keeps (null before the
   catalogue is loaded or without a filter), for the caller to free (object_free). */
struct _hashtab *objdata_performfilter(t_objdata_filterfn fn, void *data, long flags, long count, object **items);
/* The presentation order of categories: "Basic" first, then byte order of names; <= 0 when a comes
   before or with b. The t_cmpfn form takes two t_objdata_category. */
long objdata_categoryname_sort(void *a, void *b);
long objdata_categoryname_compare(symbol *a, symbol *b);

/* "exportobjects": the object list of the file database, one line per object "name,reffile,digest,
   package,tags", posted (the empty symbol or null) or written to that file of the default folder. Fields
   holding a comma, semicolon, double quote or line break are quoted, inner quotes doubled. Nothing without
   a file database. */
void objdata_exportobjects(symbol *filename);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <string>
/* One line of the export for the five fields (null reads as empty), line end included. */
std::string objdata_exportline(const char *const fields[5]);
#endif

#endif
