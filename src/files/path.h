/*
** The path calls under their first header: the whole file layer is declared in files/files.h, which this
** includes, so code that names path.h keeps working unchanged.
*/
#ifndef PLIX_FILES_PATH_H
#define PLIX_FILES_PATH_H

#include "files/files.h"

#endif
