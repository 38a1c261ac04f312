/*
** Collections: named groupings of files for the file browser: a list of file names, a stored search, or a
** container of further collections. The user's and the enabled packages' "collections" folders hold one
** ".plixcoll" JSON file per collection; the factory collections are one list file, "factory_content.json".
** Every look-up reads the files again and answers new objects the caller frees; nothing answered is kept.
** The one collection manager (bound to "##collectionmanager##") notifies "modified" and "delete" with the
** name symbol after a collection file was written or deleted. Main thread.
** Invariants: a collection's name is never null nor empty; a name that becomes a file name passes
** collection_checkname (no "/", "\", ":", "..", control character or leading "."), so no collection file is
** ever read, written or deleted outside its folder; a file is replaced whole (written beside and renamed
** over) and a rename removes the old file only after the new one is written.
*/
#ifndef PLIX_BROWSER_COLLECTIONS_COLLECTION_H
#define PLIX_BROWSER_COLLECTIONS_COLLECTION_H

#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

struct symbol;

/* Where collections come from: the user's folder, the factory list, the enabled packages' folders. */
enum { COLLECTION_SOURCE_USER = 1, COLLECTION_SOURCE_FACTORY = 2, COLLECTION_SOURCE_PACKAGES = 4 };

/* Type codes, single bits; 0, 3 and any other value read as "unknown". */
enum {
    COLLECTION_TYPE_UNKNOWN = 0,
    COLLECTION_TYPE_CONTAINER = 1, /* child collections */
    COLLECTION_TYPE_FILELIST = 2,  /* file names as string objects */
    COLLECTION_TYPE_QUERY = 4      /* the atoms of a search text */
};

#define COLLECTION_SUFFIX ".plixcoll"
#define COLLECTION_FACTORYFILE "factory_content.json"
#define COLLECTION_FULLNAME_MAX 2048 /* a container path name, terminator included; longer ones are refused */

/* Results of collection_write besides 0 (written) and -1 (refused or failed, and said so). */
#define COLLECTION_NOTWRITTEN 1 /* a container or an unknown collection: never written as a file */

/* One collection (class "collection", "nobox"). */
typedef struct _collection {
    object c_ob;
    struct symbol *c_name;  /* never null, never the empty symbol */
    t_linklist *c_contents; /* 16-byte atom records it owns (flag 4), read-only once filled; or null */
    int32_t c_type;         /* COLLECTION_TYPE_... */
} t_collection;

/* An ordered list of collections (class "collectionlist", "nobox") that frees them with the list. */
typedef struct _collectionlist {
    object l_ob;
    t_linklist *l_list;
} t_collectionlist;

/* ---- The classes ----------------------------------------------------------------------------------- */

/* Registers "collection", "collectionlist" and "collectionmanager" in "nobox", gives ".plixcoll" its type
   'mQur' and makes the manager. Once; later calls do nothing. */
void collection_initclass(void);
/* The manager (made by collection_initclass), or null before it ran. */
object *collection_manager(void);

/* A new collection of the name and type holding copies of the atoms (see collection.cpp); null for a null or
   empty name. A container makes its dictionaries into child collections; string objects are cloned; any
   other object, and dictionaries given to another type, are left out. */
t_collection *collection_new(struct symbol *name, long type, long ac, atom *av);
void collection_free(t_collection *x);
struct symbol *collection_getname(t_collection *x);
struct symbol *collection_gettype(t_collection *x); /* "container", "filelist", "query", "unknown" */
long collection_typefromname(struct symbol *name);  /* the inverse; unknown names give 0 */
/* A new array that frees its objects: every content atom copied in order, a child collection as its
   dictionary, any other object cloned. Empty for no contents. */
t_atomarray *collection_getcontents(t_collection *x);
/* A new file list or query with the same name, type and contents; null for a container or unknown one. */
t_collection *collection_clone(t_collection *x);
t_dictionary *collection_todictionary(t_collection *x);   /* new: "name", "type", "contents" */
t_collection *collection_fromdictionary(t_dictionary *d); /* new, or null without "name" or "contents" */

t_collectionlist *collectionlist_new(void);
void collectionlist_free(t_collectionlist *x);
/* Appends a collection the list then owns. */
void collectionlist_append(t_collectionlist *x, t_collection *c);
long collectionlist_getsize(t_collectionlist *x);
t_collection *collectionlist_getindex(t_collectionlist *x, long index);          /* the list's own, or null */
t_collection *collectionlist_getnamed(t_collectionlist *x, struct symbol *name); /* the list's own, or null */
t_dictionary *collectionlist_todictionary(t_collectionlist *x); /* new {"collections": [...]}, null if empty */
/* Writes the list dictionary as JSON: 0, the writer's error (said), or -1 for an empty list. */
long collectionlist_write(t_collectionlist *x, const char *filename, short folder);
/* In list order the names of the collections that are not containers and the full names (container/child)
   inside containers: a new array of *count symbols freed with sysmem_freeptr, or count 0 and null. 0. */
long collectionlist_getnames(t_collectionlist *x, long *count, struct symbol ***names);
/* A new list of the dictionary's "collections" that make collections, in order; null without any. */
t_collectionlist *collectionlist_fromdictionary(t_dictionary *d);
/* Reads a list file: 0 and a new list, or -1 and null when it cannot be read or holds no collections. */
long collectionlist_read(const char *filename, short folder, t_collectionlist **out);

/* ---- Finding by name --------------------------------------------------------------------------------- */

/* The first collection of the list that matches (containers searched by full name): 1, or 0 and null. The
   answer is the list's own. */
long collectionlist_findbyname(t_collectionlist *x, t_collection **out, struct symbol *name);
/* The first collection inside the container (not itself a container) whose full name, prefix + "/" + name
   (just the name without a prefix), is the symbol's text: 1, or 0 and null. */
long collection_findbyname(t_collection *container, t_collection **out, struct symbol *name, const char *prefix);
/* Appends to names, as symbol atoms in order, the full name of every collection inside the container that is
   not a container, descending into containers. */
void collection_getnames(t_collection *container, t_atomarray *names, const char *prefix);

/* ---- Names and folders ------------------------------------------------------------------------------- */

/* 0 when the name may name a collection file; else -1, and *why (when given) says what was refused. */
long collection_checkname(const char *name, const char **why);
/* The user's collections folder: "Collections", else "collections", in the user product folder. With create,
   "Collections" is made when neither exists. 0 when there is none (or it cannot be made). */
short collection_userfolder(long create);
/* The enabled packages' "collections" folders whose own and parent's names can be read: a new list of path
   ids (plain numbers) the caller frees. */
t_linklist *collection_packagefolders(void);

/* ---- Files -------------------------------------------------------------------------------------------- */

/* Writes a file list or a query as "<name>.plixcoll" in the folder (0: the user's, made when missing),
   replacing an older file whole, and notifies "modified": 0. -1 when refused (a bad name, no folder) or when the write failed, said with the
   name; nothing is notified then. COLLECTION_NOTWRITTEN for the other types. */
long collection_write(t_collection *x, short folder);
/* Deletes "<name>.plixcoll" from the user's folder and notifies "delete": 0; -1 (nothing notified) when the
   name is refused, the folder or file does not exist or the file cannot be deleted. */
long collection_deletenamed(const char *name);
/* Gives the user collection oldname the name newname: the new file is written first, the old one deleted
   only once it is ("modified" with the new name, then "delete" with the old). The same name rewrites the
   file. 0; -1 (said) when a name is refused, the folder or the old collection cannot be read, a different
   collection of the new name exists already, or the new file cannot be written (the old file then stays). */
long collection_renamenamed(const char *oldname, const char *newname);
/* Writes every collection of the list dictionary file by file into the user's folder, making "Collections"
   when there is none: 0; -1 when the dictionary makes no list or no folder can be had; a collection that
   cannot be written is said and the others are still written. */
long collection_updatefromdictionary(t_dictionary *d);
/* collection_write for each collection of the list in order (folder 0: the user's, made when missing). 0
   when each was written or is of a type never written; -1 when any failed or no folder can be had. */
long collectionlist_writeindividual(t_collectionlist *x, short folder);

/* ---- Reading by place (folder 0: the user's folder) ------------------------------------------------- */

/* The named collection of a list file in the folder (full names allowed; a container answers none), or
   without a list file the collection of "<name>.plixcoll" in the folder: new, or null. */
t_collection *collection_getnamedinvol(const char *listfile, short folder, const char *name);
/* The collection dictionaries of one folder (one per collection file, in listing order) or of a list file in
   it (normalised through collection objects): a new array that frees its dictionaries, or null when the
   folder or file cannot be read. */
t_atomarray *collection_getatomarrayforvol(const char *listfile, short folder);
/* The names of one folder's collection files or of a list file in it: a new array of *count names the caller
   frees with sysmem_freeptr (null for none); 0, or -1 when the folder or file cannot be read. */
long collection_getnamesinvol(const char *listfile, short folder, long *count, struct symbol ***names);
/* Appends those names to *names as symbol atoms, making the array when *names is null. */
void collection_dogetallnames(t_atomarray **names, const char *listfile, short folder);
/* The names of the sources in flags (user, factory, packages, in that order), as symbols in one new array:
   0 when any name was found, else -1 and null. */
long collection_getallnames(t_atomarray **out, long flags);
/* The collection dictionaries of the sources in flags, in the same order: a new array that frees its
   dictionaries (possibly empty); 0. */
long collection_getall(t_atomarray **out, long flags);
/* The collection of the first source in flags (user, factory, packages) whose names hold the name: new, or
   null. */
t_collection *collection_findnamed(struct symbol *name, long flags);

/* ---- Membership -------------------------------------------------------------------------------------- */

/* *out gets a new dictionary with every file of the collection as a key holding 1: a file list's names, or
   the "_filename" of each row a query's search finds; empty for a container, an unknown collection or a
   search that finds nothing. 0. */
long collection_maketestdictionary(t_collection *x, t_dictionary **out);

PLIX_EXTERN_C_END

#endif
