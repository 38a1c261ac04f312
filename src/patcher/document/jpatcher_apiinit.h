/*
** The table of the interface classes' set-up that jpatcher_api_init walks: the rows, in set-up order, and how
** a layer's start-up fills its rows. Main thread; rows are filled before jpatcher_api_init runs.
*/
#ifndef PLIX_PATCHER_DOCUMENT_JPATCHER_APIINIT_H
#define PLIX_PATCHER_DOCUMENT_JPATCHER_APIINIT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum {
    JPATCHER_API_ABSENT = 0,    /* nobody filled the row: its class is not built yet */
    JPATCHER_API_SETUP = 1,     /* jpatcher_api_init runs the row's set-up function in the table's order */
    JPATCHER_API_OWNSTARTUP = 2 /* the layer's own start-up makes the class, in that layer's order */
};

typedef struct _jpatcher_api_row {
    long group;          /* the set-up step, 2 to 13 (step 1 is the cached symbols) */
    const char *name;    /* the set-up function's name */
    const char *layer;   /* the layer that makes the class, or will */
    void (*setup)(void); /* with JPATCHER_API_SETUP */
    long state;          /* JPATCHER_API_... */
    long runs;           /* how often jpatcher_api_init ran setup: 0 or 1 */
} t_jpatcher_api_row;

/* Fills the row named name: setup runs in the table's order, or null when the filling layer's own start-up
   makes the class. -1 for a name that is no row or a row filled already. */
t_plixerr jpatcher_api_fill(const char *name, void (*setup)(void));
long jpatcher_api_rowcount(void);
const t_jpatcher_api_row *jpatcher_api_row(long index); /* null outside 0 .. count - 1 */

PLIX_EXTERN_C_END

#endif
