/*
** The quick map: a two-way map between two sets of keys, each side found from the other in constant time.
** Both tables hold plain data (flags 2): the map never frees or messages what it maps. It adds no lock of its
** own; a sequence of calls is not atomic, and a read-only map takes no locks at all and must only be read.
*/
#ifndef PLIX_KERNEL_QUICKMAP_H
#define PLIX_KERNEL_QUICKMAP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

typedef struct _quickmap {
    object q_ob;
    struct _hashtab *q_forward;    /* key 1 -> key 2 */
    struct _hashtab *q_backward;   /* key 2 -> key 1 */
} t_quickmap;

long quickmap_initclass(void);          /* makes "quickmap" and registers it in "nobox"; 0 */
t_quickmap *quickmap_new(void);         /* null when the map or a table cannot be made */
void quickmap_free(t_quickmap *x);      /* frees both tables, never the keys */

/* Replaces earlier entries of either key; stale pairs on the other side stay. The backward store's result. */
t_plixerr quickmap_add(t_quickmap *x, void *p1, void *p2);
t_plixerr quickmap_drop(t_quickmap *x, void *p1, void *p2);             /* the backward removal's result */
t_plixerr quickmap_lookup_key1(t_quickmap *x, void *p1, void **p2);     /* 0 and *p2, or -1 */
t_plixerr quickmap_lookup_key2(t_quickmap *x, void *p2, void **p1);
void quickmap_readonly(t_quickmap *x, char way);

PLIX_EXTERN_C_END

#endif
