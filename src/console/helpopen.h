/*
** Opening a class's help patcher: "<help name>.plixhelp" found on the search path and opened once (an open
** copy comes forward); "no help file found for %s" when there is none. The help name is the one registered
** for the class name, else the class name itself. The reference-page opener works out a class's documented
** name and opens nothing: there is no reference viewer. Main thread.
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

/* The documented name of a class name: the movie and grab classes of the video library as they are, else the
   registered help name ("jpatcher" with none is "patcher"); a name beginning with "mc." whose help name's
   file is "mc.wrapper~" is "mc." and the help name, another "mc." name as it is unless the object's class
   writes its page name ("refpagename"). Never null. */
symbol *object_refpage_objname2objname_impl(symbol *name, object *x, symbol *classnamespace);
symbol *object_refpage_objname2objname(symbol *name, void *ignored, symbol *classnamespace);
/* Works out the class's documented name; no reference viewer exists, so nothing is opened. 0 for no name,
   else 1. */
long classname_openrefpage(symbol *classname);

PLIX_EXTERN_C_END

#endif
