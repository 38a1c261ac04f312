/*
** The query kind (class "querykind", "nobox"): one database query whose rows become names and kinds for an
** object list. Made with raw arguments (context, label, query function, further value); the function is
** called with the query kind and a result out argument and answers 0 when it stored a database result
** there, which "execute" frees. Main thread.
*/
#ifndef PLIX_BROWSER_CATALOGUE_QUERYKIND_H
#define PLIX_BROWSER_CATALOGUE_QUERYKIND_H

#include "browser/db/db.h"
#include "kernel/objects/object.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;
struct _querykind;

typedef long (*t_querykind_fn)(struct _querykind *qk, t_db_result **result);

typedef struct _querykind {
    object q_ob;
    void *q_context;
    symbol *q_label;
    t_querykind_fn q_fn;
    void *q_further;
} t_querykind;

void querykind_initclass(void);
/* A new query kind (object_free frees it); null when the class cannot be made. */
t_querykind *querykind_new(void *context, symbol *label, t_querykind_fn fn, void *further);
/* "execute": runs the query. count := its rows (0 when the function fails or is missing); when not 0,
   *names and (when kinds is not null) *kinds := new blocks (sysmem_freeptr) of field 0 and field 1 of each
   row. */
void querykind_execute(t_querykind *x, long *count, symbol ***names, symbol ***kinds);
/* "getlabel": *label := the label. */
void querykind_getlabel(t_querykind *x, symbol **label);

PLIX_EXTERN_C_END

#endif
