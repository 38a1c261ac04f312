/*
** What the drawing interface needs of the layers above it: the application's quit tasks. The record is
** filled by its owner when it starts; while it is empty the shared checker pattern lives until the process
** ends (or until jgraphics_cleanup is called).
*/
#ifndef PLIX_GRAPHICS_CONTEXT_JGRAPHICS_SEAMS_H
#define PLIX_GRAPHICS_CONTEXT_JGRAPHICS_SEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct jgraphics_appseams {
    void (*quittask_install)(method fn, void *arg);   /* quittask_install: run at quit, newest first */
} jgraphics_appseams;

extern jgraphics_appseams g_jgraphics_appseams;

PLIX_EXTERN_C_END

#endif
