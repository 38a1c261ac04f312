/*
** TEMPORARY, delete once the loaders' branch is merged: the loader calls creation by name uses, declared as
** the loaders declare them (files/load/load.h), until that module is on this branch.
*/
#ifndef PLIX_FILES_PLUGINS_TEMPORARY_NEIGHBOURS_H
#define PLIX_FILES_PLUGINS_TEMPORARY_NEIGHBOURS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void *intload_type(const char *name, short path, t_fourcc type, long ignored, short ac, atom *av, long edit);
void loader_setpath(t_fourcc type, short path);
void loader_getpath(t_fourcc *type, short *path);

PLIX_EXTERN_C_END

#endif
