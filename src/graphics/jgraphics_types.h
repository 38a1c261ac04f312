/*
** The geometry and colour records the drawing code shares. The patcher, the lowest layer that keeps them,
** owns them (patcher/jgraphics_types.h); graphics code may include them from here.
*/
#ifndef PLIX_GRAPHICS_JGRAPHICS_TYPES_H
#define PLIX_GRAPHICS_JGRAPHICS_TYPES_H

#include "patcher/jgraphics_types.h"

#endif
