/*
** Attaching, subscribing and notification. A registered object is a server; clients attach to it (by name or
** pointer) and hear every object_notify it sends, synchronously on the sender's thread. A subscription attaches
** a client as soon as its name is registered. Attach and detach run in the global timer critical region;
** object_notify takes no lock, and receivers may attach, detach or free clients while being notified.
*/
#ifndef PLIX_KERNEL_NOTIFY_H
#define PLIX_KERNEL_NOTIFY_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* A receiver's "notify" method: (receiver, sender's registered name, message, sender, data); result unused. */
typedef void *(*notify_method)(void *receiver, symbol *sender_name, symbol *msg, void *sender, void *data);

/* A subscription (class "reg_object_subscription_entry", "nobox"): one per namespace and name. */
typedef struct reg_object_subscription_entry {
    object ob;
    symbol *e_namespace;
    symbol *e_name;
    struct _hashtab *e_subscribers;   /* client pointer -> subscriber record; owned */
} t_reg_object_subscription_entry;

/* A subscriber (class "reg_object_subscriber", "nobox"). */
typedef struct reg_object_subscriber {
    object ob;
    symbol *s_namespace;
    symbol *s_name;
    symbol *s_classname;   /* null or the empty symbol: any class */
    object *s_client;
} t_reg_object_subscriber;

/* --- Attaching --- */
/* The server the client is now attached to; null for a null client, an unregistered name, a client that
** cannot have an extra table, or when the clients table cannot be made. Attaching to itself sets bit 1. */
void *object_attach(symbol *name_space, symbol *s, void *x);
t_plixerr object_detach(symbol *name_space, symbol *s, void *x);   /* -1 null client or no clients */
t_plixerr object_attach_byptr(void *x, void *registeredobject);    /* -1, with an error, when unregistered */
void *object_attach_byptr_register(void *x, void *object_to_attach, symbol *reg_name_space); /* null */
t_plixerr object_detach_byptr(void *x, void *registeredobject);    /* -1 when the server is unregistered */
t_plixerr object_obex_autostimulate_set(void *x, long flag);       /* -1 when x cannot have a table */
void object_obex_has_clients_set(void *x, long flag);
/* A client's list of servers (called inside the global timer critical region). */
void object_attach_addserver(void *x, void *server);
void object_detach_removeserver(void *x, void *server);

/* --- Notifying --- */
t_plixerr object_notify(void *x, symbol *s, void *data);           /* -1 for an invalid sender */
t_plixerr object_notify_specific(void *x, symbol *s, void *data, void *receiver);

/* --- Subscribing --- */
void *object_subscribe(symbol *name_space, symbol *s, symbol *classname, void *x); /* server attached now */
t_plixerr object_unsubscribe(symbol *name_space, symbol *s, symbol *classname, void *x); /* -1 not subscribed */

PLIX_EXTERN_C_END

#endif
