/*
** Opening a class's help patcher: "<help name>.plixhelp" found on the search path and opened once (an open
** copy comes forward); "no help file found for %s" when there is none. The help name is the one registered
** for the class name, else the class name itself. Main thread.
*/
#ifndef PLIX_CONSOLE_HELPOPEN_H
#define PLIX_CONSOLE_HELPOPEN_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* 1 when the name was looked up (the help patcher opened, or its absence posted); 0 for no name. */
long classname_openhelp(symbol *classname);
/* The file name classname_openhelp looks for, into out (size bytes): 0, or -1 when the help name could
   name a file elsewhere (a folder separator, a leading dot) or does not fit. */
t_plixerr classname_helpfilename(symbol *classname, char *out, long size);

PLIX_EXTERN_C_END

#endif
