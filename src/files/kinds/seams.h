/*
** What file kinds and the name table need of the layers above the file layer: image surfaces of the
** graphics engine (kind icons), the quit tasks of the application, and boxes and patchers (general help of
** a box). Each record is filled by its owner when it starts; an empty member is the "nothing" written beside
** it, so kinds have no icons and boxes show no text until those layers exist.
*/
#ifndef PLIX_FILES_KINDS_SEAMS_H
#define PLIX_FILES_KINDS_SEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _jsurface;
typedef struct _jsurface t_jsurface;

/* The graphics engine. Empty: no image is loaded (null), references are not counted. */
typedef struct kinds_graphicsseams {
    /* jgraphics_image_surface_create_referenced: the shared surface of the file, one reference added;
       null when the file cannot be read */
    t_jsurface *(*image_surface_create_referenced)(const char *name, short path);
    t_jsurface *(*surface_reference)(t_jsurface *s);   /* jgraphics_surface_reference: adds one, answers s */
    void (*surface_destroy)(t_jsurface *s);            /* jgraphics_surface_destroy: removes one */
} kinds_graphicsseams;

/* The application's quit tasks. Empty: nothing is installed (the tables live until the process ends). */
typedef struct kinds_appseams {
    void (*quittask_install)(method fn, void *arg);    /* quittask_install: run at quit, newest first */
} kinds_appseams;

/* Boxes and patchers. Empty: nothing is an object box or a patcher, a box has no object and no text. */
typedef struct kinds_boxseams {
    object *(*jbox_get_object)(object *box);           /* the box's object, or null */
    long (*isnewex)(object *box);                      /* 1 for an object box */
    long (*ispatcher)(object *x);                      /* 1 for a patcher */
    /* the box's text, at most size-1 bytes, terminated; 0, or -1 when it has none */
    long (*box_gettext)(object *box, char *out, long size);
} kinds_boxseams;

extern kinds_graphicsseams g_kinds_graphicsseams;
extern kinds_appseams g_kinds_appseams;
extern kinds_boxseams g_kinds_boxseams;

PLIX_EXTERN_C_END

#endif
