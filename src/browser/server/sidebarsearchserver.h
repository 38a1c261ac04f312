/*
** The sidebar's search server ("sidebarsearchserver", "nobox"): one process-wide object holding a hidden
** patcher with the server box ("searchhttpd") and a receiver ("searchserverhandler", "box") joined to its two
** outlets. It starts the server with the database's path and publishes the port the server reports as its
** attribute "port" (8080 until the first report), so attached clients hear each change.
** Invariants: at most one server exists (the process-wide one, freed by a quit task); starting never starts
** a running server again; a receiver acts only on "port" from outlet 0 and only when it has a server. Main
** thread only.
*/
#ifndef PLIX_BROWSER_SERVER_SIDEBARSEARCHSERVER_H
#define PLIX_BROWSER_SERVER_SIDEBARSEARCHSERVER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The two classes, once. */
void sidebarsearchserver_initclass(void);
void searchserverhandler_initclass(void);

/* The process-wide server, made on the first call; null only when it could not be made. */
object *sidebarsearchserver_getinstance(void);
/* Starts the server box with the database's path unless it runs. */
void sidebarsearchserver_start(void);
/* The server box's object inside the hidden patcher (null without a server). */
object *sidebarsearchserver_scriptobject(object *server);

PLIX_EXTERN_C_END

#endif
