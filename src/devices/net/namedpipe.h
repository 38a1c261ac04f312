/*
** Connections over the GUI library's named pipes, with the same messages as "tcpconnection":
** "namedpipeconnection" connects to a pipe, or listens and hands each client that arrives to its target as
** "handleconnection"; "namedpipewrapper" is one pipe whose operations take time limits. Pipe names are plain
** names (no "/"), and every pipe lives in the user's socket folder (0700, checked), never where another user
** could make it first.
** Invariants: the listening thread exists exactly while listening, and waits between passes that found no
** client instead of spinning; a client's first byte is delivered before anything else read from it; reads
** wait at most the read time limit and a line is at most PLIXREMOTE_MAXLINE bytes.
*/
#ifndef PLIX_DEVICES_NET_NAMEDPIPE_H
#define PLIX_DEVICES_NET_NAMEDPIPE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _namedpipeconnection t_namedpipeconnection;
typedef struct _namedpipewrapper t_namedpipewrapper;

void namedpipe_initclasses(void);   /* once; by plixremote_init */

t_namedpipeconnection *namedpipeconnection_new(void);
t_atom_long namedpipeconnection_connect(t_namedpipeconnection *x, symbol *name);
t_atom_long namedpipeconnection_disconnect(t_namedpipeconnection *x);
t_atom_long namedpipeconnection_startlistening(t_namedpipeconnection *x, symbol *s, long ac, atom *av);
t_atom_long namedpipeconnection_stoplistening(t_namedpipeconnection *x);
t_atom_long namedpipeconnection_isconnected(t_namedpipeconnection *x);
t_atom_long namedpipeconnection_write(t_namedpipeconnection *x, const char *buf, t_atom_long len);
t_atom_long namedpipeconnection_read(t_namedpipeconnection *x, char *buf, t_atom_long len);
t_atom_long namedpipeconnection_readline(t_namedpipeconnection *x, char **line, t_atom_long *len);
void namedpipeconnection_waitforclientdisconnect(t_namedpipeconnection *x);

t_namedpipewrapper *namedpipewrapper_new(void);
t_atom_long namedpipewrapper_createnewpipe(t_namedpipewrapper *x, symbol *name);
/* flags bit 0: the pipe must not exist yet. */
t_atom_long namedpipewrapper_createnewpipe_flags(t_namedpipewrapper *x, symbol *name, long flags);
t_atom_long namedpipewrapper_openexisting(t_namedpipewrapper *x, symbol *name);
t_atom_long namedpipewrapper_isopen(t_namedpipewrapper *x);
t_atom_long namedpipewrapper_close(t_namedpipewrapper *x);
t_atom_long namedpipewrapper_write(t_namedpipewrapper *x, const char *buf, t_atom_long len, long timeout_ms);
t_atom_long namedpipewrapper_read(t_namedpipewrapper *x, char *buf, t_atom_long len, long timeout_ms);
t_atom_long namedpipewrapper_readline(t_namedpipewrapper *x, char **line, t_atom_long *len, long timeout_ms);

PLIX_EXTERN_C_END

#endif
