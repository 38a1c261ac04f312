/*
** Packages on Linux: a package is a folder whose name ends in one of a fixed set of package suffixes
** (compared without case); it counts as one file in walks. This is the one place that decides it, and the
** one place that gives a package its own four-character type (the type its suffix stands for).
*/
#ifndef PLIX_PLATFORM_PACKAGES_H
#define PLIX_PLATFORM_PACKAGES_H

#include <stddef.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The package's own type for a suffix with its dot (".qxo" -> 'iLaX'); 0 when the suffix is no package
   suffix. */
t_fourcc platform_package_suffixtype(const char *suffix);

/* Looks at the item named by a full native name: 1 when it is a package, 0 when it is not (a file, a
   plain folder), -1 when it cannot be looked at. For a package, ext (extsize bytes, may be null) receives
   the extension without its dot, cut to fit, and type (may be null) the package's own type. */
int platform_package_info(const char *fullname, char *ext, size_t extsize, t_fourcc *type);

PLIX_EXTERN_C_END

#endif
