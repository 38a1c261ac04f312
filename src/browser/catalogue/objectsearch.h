/*
** The object search controller (class "objectsearch", "nobox"): a controller for a results list that
** answers the list's "results_" questions for an object search. It is a placeholder that answers three fixed
** rows built from its search text: their titles are "<word>_<search text>". It watches one object: that
** object's "searchtext" notification (any but "attr_modified") becomes the search text and the results list
** is sent "refresh"; its "free" makes the controller forget it. Every controller is in one process-wide table
** until it is freed. Main thread only.
*/
#ifndef PLIX_BROWSER_CATALOGUE_OBJECTSEARCH_H
#define PLIX_BROWSER_CATALOGUE_OBJECTSEARCH_H

#include "kernel/objects/object.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;

typedef struct _objectsearch {
    object s_ob;
    object *s_watched;   /* freed with the controller; null once it is gone */
    symbol *s_searchtext;
    object *s_results;   /* the results list to refresh (borrowed), or null */
} t_objectsearch;

void objectsearch_initclass(void);
/* A controller watching the object (attached to it when it is registered) and refreshing the results list;
   either may be null. */
t_objectsearch *objectsearch_new(object *watched, object *results);
/* The controllers alive now. */
long objectsearch_count(void);

PLIX_EXTERN_C_END

#endif
