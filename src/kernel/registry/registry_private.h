/*
** Internals shared by registration (registry.cpp) and notification (notify.cpp): namespace tables, the
** clients table with its delivery guard, and the subscription hooks. A clients table is released only when
** no notification is walking it, so a server that goes away in the middle of a delivery frees nothing early.
*/
#ifndef PLIX_KERNEL_REGISTRY_PRIVATE_H
#define PLIX_KERNEL_REGISTRY_PRIVATE_H

#include "kernel/types.h"

struct _hashtab;

namespace registry_private {

/* The namespace's table; made (under the global region) when missing and make is set. */
struct _hashtab *namespace_table(symbol *ns, bool make);

/* Clients tables (13 slots, each client to its link of the delivery chain): made with their guard and chain,
** released through clients_release only. */
struct _hashtab *clients_new(void);
void clients_release(struct _hashtab *clients);
/* A delivery walks the table between enter and leave, within the epoch enter answers; leave answers true
** when the table was released meanwhile (the server's registration ended), and then frees it itself when it
** was the last walker. */
uint32_t clients_enter(struct _hashtab *clients);
bool clients_leave(struct _hashtab *clients, uint32_t epoch_parity);
bool clients_released(struct _hashtab *clients);
/* How many links the delivery chain holds, and how many links of detached clients are not freed yet
** (stranded in the chain while their client is being called, or out of it waiting for their epoch to end). */
void clients_links(struct _hashtab *clients, long *chained, long *held);

/* Subscriptions (notify.cpp). */
long subscription_initclasses(void);
void subscriptions_offer(symbol *ns, symbol *name, object *registered);

} // namespace registry_private

#endif
