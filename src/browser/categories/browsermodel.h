/*
** The browser model: runs the category owners' queries for a file-browser panel. A panel hands it a query
** dictionary ("category", "text", "classnamespace", "extra"); the model waits 10 ms so that quick successive
** queries collapse into one, asks the category's owner for its statement (or for its own rows), runs it
** bound on the file database, passes every row through the owner's "filter" and notifies its clients with
** "results" and a dictionary whose "results" array holds one row dictionary per kept row ("filename",
** "kind", "displayname", and "metadata" when the owner gave one). It also runs an owner's base passes.
** Invariants: the model owns its stored query and results dictionaries (clones; the clients read the
** results only while they are notified, or until the next run); a row dictionary is made from the fields
** with the dictionary calls, never from formatted text; a freed model's pending run never starts. The
** query arrives and the run happens on the main thread; the clock only defers the run there.
*/
#ifndef PLIX_BROWSER_CATEGORIES_BROWSERMODEL_H
#define PLIX_BROWSER_CATEGORIES_BROWSERMODEL_H

#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _scheduler;
typedef struct _browsermodel t_browsermodel;

/* The wait that collapses successive queries, in ms. */
enum { BROWSERMODEL_COALESCE_MS = 10 };
/* The most fields of a row passed to an owner. */
enum { BROWSERMODEL_MAXFIELDS = 100 };

/* Registers the class "browsermodel" in "nobox"; once. */
void browsermodel_initclass(void);
/* A new model, registered in "nobox" under a unique name so clients attach to it; its clock is on the
   global scheduler. Freed with object_free. */
t_browsermodel *browsermodel_new(void);
/* The same with its clock on the given scheduler (tests drive it; null: the global one). */
t_browsermodel *browsermodel_new_onscheduler(struct _scheduler *s);
/* "basequery": runs the owner's base passes now (nothing without a database or an owner). */
void browsermodel_basequery(t_browsermodel *x, symbol *category, symbol *classnamespace);
/* "query": stores a clone of the dictionary and (re)starts the 10 ms wait. */
void browsermodel_query(t_browsermodel *x, t_dictionary *query);
/* Runs the stored query now, as the deferred run does (its notification included). */
void browsermodel_run(t_browsermodel *x);
/* The last results dictionary (the model's), or null. */
t_dictionary *browsermodel_results(t_browsermodel *x);

/* A row dictionary from a row's first field, kind, display text and metadata (taken over; may be null). */
t_dictionary *browsermodel_makerow(const char *filename, symbol *kind, const char *display, t_dictionary *metadata);

PLIX_EXTERN_C_END

#endif
