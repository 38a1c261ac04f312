/*
** Packages on Linux: a package is a folder whose last name ends in one of a fixed set of package suffixes
** (compared without case); walks count it as one file. This is the platform's answer to "is this folder a
** bundle, and of what type": the file-format table asks it (fileformat_ispackage), and file references,
** folder walks and type decisions all ask the file-format table, so there is one decision.
*/
#ifndef PLIX_PLATFORM_PACKAGES_H
#define PLIX_PLATFORM_PACKAGES_H

#include <stddef.h>

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* The package's own type for a suffix with its dot (".qxo" -> 'iLaX'); 0 when the suffix is no package
   suffix. */
t_fourcc platform_package_suffixtype(const char *suffix);

/* For a folder whose last name is name (a final '/' allowed): 1 when it is a package, else 0. For a
   package, ext (extsize bytes, may be null) receives the extension without its dot, cut to fit, and type
   (may be null) the package's own type. The caller knows the item is a folder; nothing is looked at on
   disk. */
int platform_package_ofname(const char *name, char *ext, size_t extsize, t_fourcc *type);

PLIX_EXTERN_C_END

#endif
