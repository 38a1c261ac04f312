/*
** Placeholder boxes: "jbogus", the bare object an object box holds when its text made nothing, and
** "juibogus", the box that stands in for a user-interface class that failed to load. A placeholder keeps the
** whole box dictionary it was made from and writes it back unchanged, except for what was edited since.
** Ports are made on demand, up to JBOGUS_MAXPORTS. Main thread only.
*/
#ifndef PLIX_PATCHER_PLACEHOLDER_H
#define PLIX_PATCHER_PLACEHOLDER_H

#include "patcher/patcher_records.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

struct _jgraphics;
struct juibogus_saved;

/* The most inlets or outlets a placeholder makes on demand: a cord naming a port beyond it (a damaged file)
   is refused instead of growing the box without bound. */
#define JBOGUS_MAXPORTS 1024

/* The "juibogus" record: the box header, then the class that failed to load. */
typedef struct _juibogus {
    t_jbox j_box;
    symbol *j_realclass;             /* null until the dictionary names it */
    struct juibogus_saved *j_saved;  /* the dictionary as read, and what the box looked like once made; owned */
} t_juibogus;

/* Assistance texts are at most this long, the terminating zero included. */
#define ASSIST_TEXT_SIZE 512

/* The box dictionary jbox_quickref_makeobject makes, and in edittext (size bytes) the quoted text whose
   "$" arguments the view selects; edittext is empty when nothing is to be edited. Null for a null box or
   symbol. The caller frees the dictionary. */
struct _dictionary *jbox_quickref_dictionary(t_jbox *b, object *view, long inletnum, symbol *s, char *edittext,
                                            size_t size);

PLIX_EXTERN_C_END

#endif
