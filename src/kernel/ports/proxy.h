/*
** Proxies: a proxy is the receiver of one untyped inlet of its owner. A message through it records the inlet
** number (per thread, and in an optional field of the owner), calls the owner's method (the one found when the
** proxy was made while no method table has changed since, else the one a look-up gives now), and restores what was
** recorded before, so the owner can ask proxy_getinlet which inlet a message came through.
*/
#ifndef PLIX_KERNEL_PROXY_H
#define PLIX_KERNEL_PROXY_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct inlet;

typedef struct proxy {
    object p_ob;
    long *p_stuffloc;            /* owner's field holding the inlet number during a message, or null */
    object *p_owner;
    long p_index;
    method p_int, p_bang, p_float, p_list;  /* the owner's methods when the proxy was made, or null */
    symbol *p_anythingmap;       /* owner method receiving every other message, or null */
    struct inlet *p_inlet;
    /* The method tables count when p_int .. p_list were found: once it has moved they are looked up again. */
    unsigned long long p_tables;
} t_proxy;

long proxy_initclass(void);
void *proxy_new(void *owner, long id, long *stuffloc);
void *proxy_append(void *owner, long id, long *stuffloc);
void *proxy_insert(void *owner, long id, long *stuffloc, void *previous);  /* previous null: at the head */
void *proxy_new_forinlet(void *owner, long id, long *stuffloc, void *inlet);
void *proxy_setinletptr(void *x, void *inlet);           /* returns the previous inlet */
void *proxy_getinletptr(void *x);
void proxy_delete(void *x);
long proxy_getinlet(object *owner);                      /* 0 unless this thread handles one of its proxies */
long proxy_enteroutlet_formaster(object *owner);
void proxy_exitoutlet_formaster(object *owner, long n);

PLIX_EXTERN_C_END

#endif
