/*
** What the drawing interface needs of the layers above it: the application's quit tasks, and the table of
** surfaces read from files, told when one of its surfaces goes. Each slot is filled by its owner when it
** starts; an empty slot is skipped (the shared checker pattern then lives until the process ends, or until
** jgraphics_cleanup is called; no surface carries a cache key while the table is absent).
*/
#ifndef PLIX_GRAPHICS_CONTEXT_JGRAPHICS_SEAMS_H
#define PLIX_GRAPHICS_CONTEXT_JGRAPHICS_SEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct jgraphics_appseams {
    void (*quittask_install)(method fn, void *arg);   /* quittask_install: run at quit, newest first */
    void (*surface_forget_cache_key)(symbol *key);    /* the surface cached under key has been freed */
} jgraphics_appseams;

extern jgraphics_appseams g_jgraphics_appseams;

PLIX_EXTERN_C_END

#endif
