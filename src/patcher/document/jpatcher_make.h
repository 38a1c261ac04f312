/*
** The patcher's messages that make, connect, reorder and remove its boxes and cords: their registration on
** the "jpatcher" class. The calls themselves are declared with the patcher's services.
*/
#ifndef PLIX_PATCHER_DOCUMENT_MAKE_H
#define PLIX_PATCHER_DOCUMENT_MAKE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct plixclass;

/* Adds "newobject", "connect", "remove", the legacy creation messages and their relatives to c. */
void jpatcher_make_addmethods(struct plixclass *c);

PLIX_EXTERN_C_END

#endif
