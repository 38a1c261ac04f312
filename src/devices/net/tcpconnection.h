/*
** The connection object of the remote object protocol: "tcpconnection", a stream socket over loopback TCP or
** a local-domain socket in the user's socket folder. It connects to an address, or listens and hands every
** accepted connection (of a same-user peer only) to its target as "handleconnection" on a thread of its own.
** Reads are buffered in blocks, wait at most the read time limit, and a line is at most PLIXREMOTE_MAXLINE
** bytes.
** Invariants: a connection is a client, a listener or nothing; the listening thread exists exactly while
** listening; the read buffer holds bytes read from the socket and not yet handed out, in order.
*/
#ifndef PLIX_DEVICES_NET_TCPCONNECTION_H
#define PLIX_DEVICES_NET_TCPCONNECTION_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The longest line a connection reads, and the longest time a read waits for bytes (ms, by default). */
#define PLIXREMOTE_MAXLINE (16L * 1024 * 1024)
#define PLIXREMOTE_READMS 30000L
/* Connect time limit, ms. */
#define PLIXREMOTE_CONNECTMS 100L

typedef struct _tcpconnection t_tcpconnection;

void tcpconnection_initclass(void);        /* once; by plixremote_init */
t_tcpconnection *tcpconnection_new(void);  /* nothing connected; null before the class exists */

/* The messages, also called directly. */
t_atom_long tcpconnection_connect(t_tcpconnection *x, symbol *url);
t_atom_long tcpconnection_disconnect(t_tcpconnection *x);
t_atom_long tcpconnection_startlistening(t_tcpconnection *x, symbol *s, long ac, atom *av);
t_atom_long tcpconnection_stoplistening(t_tcpconnection *x);
t_atom_long tcpconnection_isconnected(t_tcpconnection *x);
t_atom_long tcpconnection_write(t_tcpconnection *x, const char *buf, t_atom_long len);
/* Exactly len bytes, or -1 (end of stream, failure or time-out first). */
t_atom_long tcpconnection_read(t_tcpconnection *x, char *buf, t_atom_long len);
/* 0 for a line ended by LF (CR dropped), -1 when the stream ended or failed first (the partial line is handed
** out), or when the line grew past PLIXREMOTE_MAXLINE (nothing handed out). *line: sysmem_freeptr. */
t_atom_long tcpconnection_readline(t_tcpconnection *x, char **line, t_atom_long *len);
void tcpconnection_waitforclientdisconnect(t_tcpconnection *x);

/* Attributes, also set directly. */
void tcpconnection_sethandleimmediate(t_tcpconnection *x, char on);
void tcpconnection_setwantsprefix(t_tcpconnection *x, char on);
/* This connection's read time limit (ms; negative: none). */
void tcpconnection_setreadtimeout(t_tcpconnection *x, long ms);
/* The port a TCP listener listens on (useful after listening on port 0), else 0. */
long tcpconnection_port(t_tcpconnection *x);
/* Peers the listener refused (another user's). */
long tcpconnection_refusedcount(t_tcpconnection *x);
/* 1 when the connection's peer was checked to be this user (every connection made or accepted is). */
long tcpconnection_peerauthenticated(t_tcpconnection *x);
/* Wakes a thread blocked on the connection (any thread). */
void tcpconnection_interrupt(t_tcpconnection *x);

/* The read time limit new connections get (ms; 0 puts the default back). */
void plixremote_setreadtimeout(long ms);

PLIX_EXTERN_C_END

#endif
