/*
** Two small classes that plug-in objects make by name ("nobox"): "jurl", HTTP and HTTPS requests described by
** a dictionary, answered at once as text or on a worker thread to a receiver on the main thread with the
** body, the response headers and the real status; and "ipcwrapper", one client connection to a same-user
** peer on a loopback port, with the GUI library's message framing, handing every message that arrives to its
** owner as "handlemessage".
** Invariants: a jurl has at most one worker, which has stopped before the jurl goes; a response never reaches
** a receiver that was freed; an ipcwrapper's connection is made only to 127.0.0.1 and kept only when its peer
** is this user.
*/
#ifndef PLIX_DEVICES_NET_IPCWRAPPER_H
#define PLIX_DEVICES_NET_IPCWRAPPER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* Registers "ipcwrapper" and "jurl"; once. */
void jipcwrapper_initclass(void);

typedef struct _jurl t_jurl;
t_jurl *jurl_new(void);
/* Starts a request with a receiver, or performs one without: *text (may be null) gets the body of a
** request without receiver (sysmem_freeptr; null when empty or failed). */
void jurl_dictionary(t_jurl *x, struct _dictionary *d, char **text);
void jurl_makerequest(t_jurl *x, const char *url, long usepost, const char *mimetype, object *receiver,
                      const char *receivermethod, char **text);
void jurl_notify(t_jurl *x, symbol *s, symbol *msg, void *sender, void *data);
/* 1 while the worker thread of its latest request with a receiver runs. */
long jurl_isbusy(t_jurl *x);

typedef struct _ipcwrapper t_ipcwrapper;
t_ipcwrapper *ipcwrapper_new(object *owner, long port);
long ipcwrapper_connect(t_ipcwrapper *x);
void ipcwrapper_sendmessage(t_ipcwrapper *x, const char *text);
void ipcwrapper_disconnect(t_ipcwrapper *x);
long ipcwrapper_isconnected(t_ipcwrapper *x);

PLIX_EXTERN_C_END

#endif
