/*
** The browser's category registry and the owner protocol. Each category of the file browser is served by a
** category owner, an object of an internal ("nobox") class made once per category key and class namespace
** by the constructor its set-up registered, and kept for the life of the process. The browser knows no
** owner's class: it looks the owner up here and talks to it only through the protocol's messages.
** Protocol convention: an owner registers its messages as not callable by typed message (A_CANT); they are
** sent with object_method (the senders below), and every out argument is cleared by the sender before the
** call, so an owner that does not answer a message leaves its outs empty and the answer is 0.
** SQL: nothing here formats a value into SQL. A condition is fixed text with a "?" for each value, the
** values beside it in order, to be bound by the database's bound-query call; LIKE patterns escape "%", "_"
** and "\" with "\" and every LIKE carries ESCAPE '\'. Column names come from the owners' fixed lists and
** must be plain identifiers. Main thread.
*/
#ifndef PLIX_BROWSER_REGISTRY_CATEGORYOWNER_H
#define PLIX_BROWSER_REGISTRY_CATEGORYOWNER_H

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;

/* An owner's constructor: (category key, class namespace) -> the new owner, or null. */
typedef object *(*t_categoryowner_new)(struct symbol *key, struct symbol *classnamespace);

/* ---- The registry ------------------------------------------------------------------------------------ */

/* Runs the owner classes' set-ups in their fixed order (each makes its class and registers its key). Once. */
void browsercategories_initclass(void);
/* Stores the constructor under the key (a later registration replaces an earlier one). A null key or
   constructor is refused. */
void categoryowner_register(struct symbol *key, t_categoryowner_new fn);
/* The owner of (key, class namespace): made by the key's constructor on the first look-up and the same
   object afterwards; also in *out when given. Null when nothing registered the key. Builds the collection
   testers first when they are not built. */
object *categoryowner_lookup(struct symbol *key, struct symbol *classnamespace, object **out);

/* ---- The owners' common attributes ----------------------------------------------------------------- */

/* The fields every owner class holds for the attributes the browser reads, in this order, anywhere in its
   instance. Plain values: no setters. */
typedef struct _categoryowner_common {
    long rowheight;             /* height of a filter-tab row */
    long detailsheight;         /* height of the details pane */
    struct symbol *label;       /* the category's title, translated */
    struct symbol *description; /* a short lower-case noun for the category, translated */
    struct symbol *omnistring;  /* the search prefix that selects the category ("kind:object factory:true") */
    struct symbol *prefix;
    struct symbol *kind; /* the kind passed to the result view */
    char multiselect;    /* the result view allows several selected rows */
} t_categoryowner_common;

/* Declares "rowheight", "detailsheight", "label", "description", "omnistring", "prefix", "kind" and
   "multiselect" on the common fields that lie offset bytes into the class's instances. */
void categoryowner_addcommonattrs(plixclass *c, long offset);

/* ---- Collection membership -------------------------------------------------------------------------- */

/* Builds the testers of the user's and the packages' collections (not the factory's) unless built. */
void categoryowner_setupcollections(void);
/* Drops the testers and builds them again. */
void categoryowner_reinitializecollections(void);
/* An owner's "notify" forwards here: 1 (testers rebuilt) when the sender is the collection manager and the
   notification carries data, else 0. */
long categoryowner_handlecollectionnotify(object *owner, object *sender, struct symbol *message, void *data);
/* Appends to list (items are symbols, never freed: give it OBJ_FLAG_DATA) the name of every collection
   that holds the file and that the list does not hold yet. */
void categoryowner_testcollectionmembership(object *owner, struct symbol *filename, t_linklist *list);
/* 1 when the named collection holds the file, else 0 (also when there is no such collection). */
long categoryowner_isfileincollection(struct symbol *filename, struct symbol *collection);
/* Sorts a list of collection names by their text's bytes. */
void categoryowner_sortcollectionlist(t_linklist *list);

/* ---- Shared helpers ---------------------------------------------------------------------------------- */

/* The description of a patcher's stored text, between "##" (and one blank) and the next " ##" or "##", at
   most 510 bytes, appended to d as the string "description"; nothing when the marks are missing. */
void categoryowner_append_description(const char *text, t_dictionary *d);

#define CATEGORYOWNER_SQL_MAX 2048      /* a condition's or a statement's text, terminator included */
#define CATEGORYOWNER_SQLVALUES 6       /* values of one condition or statement */
#define CATEGORYOWNER_SQLVALUE_MAX 1024 /* one value, terminator included; longer texts are refused */

/* A condition for a statement over `_things`: text (empty, or beginning with "AND") holding one "?" for
   each of the count values, which are bound in order. */
typedef struct _categoryowner_sql {
    char text[CATEGORYOWNER_SQL_MAX];
    long count;
    char values[CATEGORYOWNER_SQLVALUES][CATEGORYOWNER_SQLVALUE_MAX];
} t_categoryowner_sql;

/* The condition that the column matches the search text: empty for the empty symbol; for a text of three
   or more characters a match at the start or anywhere; shorter, a match at the start, or with flag bit 0
   also right after a dot. 0; -1 (the condition left empty, said) for a column that is no plain identifier
   or a text too long for a value. */
long categoryowner_setfiltercondition(t_categoryowner_sql *out, const char *column, struct symbol *text, long flags);
/* The condition that leaves out factory content (paths beginning with "Nrv:/" or "./" or holding
   "examples"); empty with includefactory. No values. */
void categoryowner_setfactorycontentcondition(t_categoryowner_sql *out, long includefactory);
/* A statement from a format whose "%s" slots take the conditions' texts in order ("%%" gives one "%"), the
   conditions' values following each other in slot order. 0; -1 (out empty, said) when the format has more
   slots than conditions or the text or the values do not fit. */
long categoryowner_composesql(t_categoryowner_sql *out, const char *format, const t_categoryowner_sql *const *conds,
                              long count);
/* Escapes a text for a LIKE pattern bound as a value: "\" before each "%", "_" and "\". out holds size
   bytes: 0, or -1 (out empty) when the escaped text does not fit. */
long categoryowner_likeescape(const char *text, char *out, long size);

/* ---- The owner protocol: the senders ----------------------------------------------------------------- */
/* Each clears its outs, then sends its message with object_method; an owner without the message answers
   nothing (null, 0). Texts answered stay the owner's until its next answer to the same message. */

/* "basequery": the n-th base query (n = 0, 1, ...), or null to end the base phase. */
const t_categoryowner_sql *categoryowner_basequery(object *owner, long n);
/* "baseresult": one row (fieldcount texts) of base query n. */
void categoryowner_baseresult(object *owner, long n, long row, long fieldcount, char **fields);
/* "finalize": after the last base query. */
void categoryowner_finalize(object *owner);
/* "query": the results' statement for a search text and query dictionary, or null when the owner supplies
   its rows itself. */
const t_categoryowner_sql *categoryowner_query(object *owner, struct symbol *text, t_dictionary *query);
/* "results": the number of rows the owner supplies itself, and their field count. */
long categoryowner_results(object *owner, long *fieldcount);
/* "nthresult": fills the row's field pointers (as many as "results" gave; texts stay the owner's). */
void categoryowner_nthresult(object *owner, long row, char **fields);
/* "filter": the row's display text (null: none), skip flag, new metadata (the caller's) and kind. */
typedef struct _categoryowner_filtered {
    const char *display;
    char skip;
    t_dictionary *metadata;
    struct symbol *kind;
} t_categoryowner_filtered;
void categoryowner_filter(object *owner, long row, long fieldcount, char **fields, t_dictionary *query,
                          t_categoryowner_filtered *out);
/* "filtertab": the filter-tab dictionary, the owner's (null when it has none). */
t_dictionary *categoryowner_filtertab(object *owner);
/* "ouc_dictionary": a new query dictionary for a tab and submenu entry (the caller's), or null. */
t_dictionary *categoryowner_ouc_dictionary(object *owner, long tab, long subcategory);
/* "submenucount": the tab's submenu entries. */
long categoryowner_submenucount(object *owner, long tab);
/* "makedetails": the details text for a result entry and whether the caller frees it (sysmem_freeptr). */
const char *categoryowner_makedetails(object *owner, t_dictionary *entry, char *mustfree);

PLIX_EXTERN_C_END

#endif
