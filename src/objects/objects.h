/*
** The built-in object classes: their set-up calls (run once by objects_startup, on the main thread) and the
** few calls that other layers make into them. Each family keeps its declarations in its own block.
*/
#ifndef PLIX_OBJECTS_OBJECTS_H
#define PLIX_OBJECTS_OBJECTS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Makes every built-in class; called once from plix_startup after patcher_startup. */
void objects_startup(void);

/* ---- send and receive ---- */
void send_initclass(void);       /* "send" ("s"), then "receive" ("r") */
/* What the partner items of the context menu need of the translation service; empty: texts untranslated. */
typedef struct sendreceive_seams {
    const char *(*translate)(const char *format);   /* a format with the same one "%s", or null */
} sendreceive_seams;
extern sendreceive_seams g_sendreceive_seams;

/* ---- route, messfilt and select ---- */
void route_initclass(void);      /* "route" ("routepass") and "messfilt" */
void sel_initclass(void);        /* "select" ("sel") */

/* ---- trigger and unpack ---- */
void trigger_initclass(void);    /* "trigger" ("t") */
void unpack_initclass(void);     /* "unpack" */

/* ---- value and pvar ---- */
void value_initclass(void);      /* "value" ("v") */
void pvar_initclass(void);       /* "pvar"; also fills the patcher's pvar seam */
/* The patcher's calls when a box of its own gets (connect) or loses (disconnect) a scripting name; a pvar
** acts only when it follows that name. Main thread. */
void pvar_connectsym(object *pvar, symbol *name);
void pvar_disconnectsym(object *pvar, symbol *name);

PLIX_EXTERN_C_END

#endif
