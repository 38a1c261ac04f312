/*
** The kernel's documentation entry points that reach past the kernel: the search opener, which opens the
** unified browser on a search for a name. A name is outside text (a class name from a patcher file): it is
** only ever percent-encoded into the browser's query, never read as a command or a path. Main thread.
*/
#ifndef PLIX_KERNEL_REFPAGE_H
#define PLIX_KERNEL_REFPAGE_H

#include "kernel/types.h"

#include <string>

/* "#search/" followed by the name percent-encoded as a URL component (every byte but A-Z a-z 0-9 - . _ ~);
   "" for no name. */
std::string classname_querytext(symbol *name);

PLIX_EXTERN_C_BEGIN

/* Opens the unified browser ("unibrowser", nobox) on a search for the name; while no browser class is
   registered it posts "openquery: not available yet". Nothing for no name. */
void classname_openquery(symbol *name);

PLIX_EXTERN_C_END

#endif
