/*
** Inside the regular-expression module and its benchmark: whether patterns compiled from now on are also
** JIT-compiled (the default, where the library can). The interpreter gives the same answers, slower.
*/
#ifndef PLIX_DATA_REGEX_PRIVATE_H
#define PLIX_DATA_REGEX_PRIVATE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void plixpcre_usejit(long on);  /* process-wide; main thread, before the patterns it concerns compile */

PLIX_EXTERN_C_END

#endif
