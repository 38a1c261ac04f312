/*
** Patcher templates: patcher files in the user's "Templates" folder that new patchers may take their
** document attributes from, and the default template of each class namespace. Invariants: a template name is
** a plain file name (never "/" nor ".."), checked before anything is made or written; a stored default is
** never the "<none>" choice (that clears it). Main thread only.
*/
#ifndef PLIX_PATCHER_PROTOTYPES_TEMPLATES_H
#define PLIX_PATCHER_PROTOTYPES_TEMPLATES_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* 0 when name may name a template or prototype file; -1 when it is blank; -2 when it holds "/" or "..". */
long templates_checkname(const char *name);
/* The file name of a template name: the name itself when it holds ".plixpat", else the name and ".plixpat".
   0, or the check's answer (nothing written into out). */
long templates_filename(const char *name, char *out, long size);
/* Saves the patcher as a template in the user's "Templates" folder (made when missing); with makedefault it
   becomes the default template of the patcher's class namespace. 0, or non-zero after an error naming why. */
t_plixerr templates_savepatcher(t_jpatcher *p, symbol *name, long makedefault);
/* The default template of a class namespace (the empty symbol when none); "<none>" clears it. */
symbol *templates_getdefaultname(symbol *ns);
void templates_setdefaultname(symbol *name, symbol *ns);

PLIX_EXTERN_C_END

#endif
