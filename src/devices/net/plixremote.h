/*
** The remote object protocol: one request and one response per connection, each a message of one line
** ("remote ", "flags N " when not 0, "content-length N " with a blob, "message " and the selector, then a
** space, the atoms as text with every symbol quoted and a NUL byte when there are atoms, then CR LF), then the
** blob and CR LF. This module writes and reads such messages on any object that answers "write", "read" and
** "readline", and holds the client side: the proxy class "remoteobject" and the calls that create, look up,
** call, set, read and free objects of a peer process. The server side is plixserver.h.
** Invariants: a read hands out either everything it announced or an error, never a short blob; a header
** never exceeds PLIXREMOTE_HEADERSIZE - 1 characters; no connection outlives the call that made it.
*/
#ifndef PLIX_DEVICES_NET_PLIXREMOTE_H
#define PLIX_DEVICES_NET_PLIXREMOTE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define PLIXREMOTE_HEADERSIZE 2048
/* The largest blob a message may announce. */
#define PLIXREMOTE_MAXBLOB (256L * 1024 * 1024)

typedef struct _remoteobject {
    object ob;
    symbol *url;           /* the server's address */
    t_atom_long remoteid;  /* granted by the server; 0 until then */
} t_remoteobject;

/* Registers the protocol's classes once ("remoteobject", "tcpconnection", the server's). */
void plixremote_init(void);

/* The trace switch ("debugipc"), and the trace itself: to the system debug output only while it is on. */
extern long g_plixremote_cpost_enable;
void plixremote_cpost(long indent, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* ---- Messages ---- */
/* 0, or -1 when a write fell short or the header would not fit (nothing is written then). */
t_atom_long plixremote_sendmessage(object *connection, symbol *selector, long argc, atom *argv, t_atom_long flags,
                                   t_atom_long contentlength, const char *blob);
/* Reads one message: 0, or a negative error. Every output but the selector may be null; *argv and *blob are
** new blocks (sysmem_freeptr). On the main thread the read runs on a thread of its own while this process's
** own server requests are served. */
t_atom_long plixremote_readmessage(object *connection, symbol **selector, long *argc, atom **argv,
                                   t_atom_long *flags, t_atom_long *contentlength, char **blob);
/* The same, always on the calling thread. */
t_atom_long plixremote_doreadmessage(object *connection, symbol **selector, long *argc, atom **argv,
                                     t_atom_long *flags, t_atom_long *contentlength, char **blob);
/* Reads one message from bytes held in memory (what a connection would deliver): as plixremote_doreadmessage.
** *used gets the count of bytes the message took. For checks of the format. */
t_atom_long plixremote_parsebytes(const char *data, long size, long *used, symbol **selector, long *argc,
                                  atom **argv, t_atom_long *flags, t_atom_long *contentlength, char **blob);

/* ---- The client ---- */
t_remoteobject *remoteobject_new(const char *url);
object *remoteobject_createconnection(t_remoteobject *x);  /* connected, or null */

t_remoteobject *remote_object_new_typed(const char *url, symbol *ns, symbol *classname, long argc, atom *argv,
                                        t_atom_long contentlength, const char *blob);
t_remoteobject *remote_object_new_typed_flags(const char *url, symbol *ns, symbol *classname, long argc,
                                              atom *argv, t_atom_long flags, t_atom_long contentlength,
                                              const char *blob);
t_remoteobject *remote_object_get(const char *url, symbol *name, t_atom_long contentlength, const char *blob);
t_remoteobject *remote_object_get_flags(const char *url, symbol *name, t_atom_long flags, t_atom_long contentlength,
                                        const char *blob);
t_atom_long remote_object_method_typed(t_remoteobject *x, symbol *s, long argc, atom *argv, atom *rv,
                                       t_atom_long contentlength, const char *blob);
t_atom_long remote_object_method_typed_flags(t_remoteobject *x, symbol *s, long argc, atom *argv, atom *rv,
                                             t_atom_long flags, t_atom_long contentlength, const char *blob);
t_atom_long remote_object_attr_setvalueof(t_remoteobject *x, symbol *attrname, long argc, atom *argv,
                                          t_atom_long contentlength, const char *blob);
t_atom_long remote_object_attr_setvalueof_flags(t_remoteobject *x, symbol *attrname, long argc, atom *argv,
                                                t_atom_long flags, t_atom_long contentlength, const char *blob);
t_atom_long remote_object_attr_getvalueof(t_remoteobject *x, symbol *attrname, long *argc, atom **argv,
                                          t_atom_long contentlength, const char *blob);
t_atom_long remote_object_attr_getvalueof_flags(t_remoteobject *x, symbol *attrname, long *argc, atom **argv,
                                                t_atom_long flags, t_atom_long contentlength, const char *blob);

PLIX_EXTERN_C_END

#endif
