/*
** Connections: a rendezvous by name between one server and any number of clients. The clients keep their own
** chain, each through a link field of its own that the clients' "next" function exposes; the kernel only
** walks it. Clients hear "newserver" and "freeserver" as servers come and go. Main thread only: no locks.
*/
#ifndef PLIX_KERNEL_CONNECTION_H
#define PLIX_KERNEL_CONNECTION_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Answers the client after `client` (null at the end) and stores in *link the address of `client`'s link
** field, the field that holds that next client. */
typedef object *(*connection_nextfn)(object *client, object ***link);

/* A rendezvous record (a tiny object of class "connection"), in its name's value slot while it lives. */
typedef struct _connection {
    tinyobject c_ob;
    symbol *c_name;          /* the given name followed by ".connect" */
    object *c_server;        /* or null */
    object *c_first;         /* head of the clients' chain, or null */
    connection_nextfn c_next;
} t_connection;

#define CONNECTION_REFUSED ((object *)-1) /* a server of another class holds the name */

symbol *connection_name(symbol *name);  /* the name cut to 246 characters, then ".connect" */

/* Joins client to the name's clients; answers the server, null when none, or CONNECTION_REFUSED (client not
** added) when the server's class name is not servername. */
object *connection_client(object *client, symbol *name, symbol *servername, connection_nextfn next);
void connection_server(object *server, symbol *name);      /* clients hear "freeserver" of a former one first */
void connection_send(object *x, symbol *name, symbol *s, void *arg); /* only x the server: (client, server, arg) */
void connection_delete(object *x, symbol *name);           /* as server when it is one, else as client */
void connection_free(t_connection *x);                     /* class free function: empties the name's slot */

PLIX_EXTERN_C_END

#endif
