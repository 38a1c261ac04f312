/*
** Debug statistics hooks: what object constructors and destructors report ("jbox_instances",
** "jpatcher_bytecount", ...) to a statistics object of a class "plixdebug" that this system does not define.
** Invariant: without that class every report returns at once and nothing is made.
*/
#ifndef PLIX_CONSOLE_DEBUGGER_PLIXDEBUG_H
#define PLIX_CONSOLE_DEBUGGER_PLIXDEBUG_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void plixdebug_makeinstance(void);
long plixdebug_isenabled(void); /* the statistics object's enabled byte; 0 without one */
t_plixerr plixdebug_setatoms(symbol *counter, long ac, atom *av);     /* -1 without class, object or enabling */
t_plixerr plixdebug_setformat(symbol *counter, const char *fmt, ...); /* 0 at once without them */
void debug_setstat(const char *counter, t_atom_long value);           /* the patcher's report of one counter */
long debug_isenabled(void);
long plixdebug_hasinstance(void); /* 1 once a statistics object exists */

PLIX_EXTERN_C_END

#endif
