/*
** Fills the translation module's seams from the application's folders, and the seams of the modules that
** pass their texts through the translation. Once, with the application's other seams.
*/
#ifndef PLIX_APP_TRANSLATION_TRANSLATION_HOOK_H
#define PLIX_APP_TRANSLATION_TRANSLATION_HOOK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void translation_fill_seams(void);
/* The "translation" preference (label "Language") on the application object's class. */
void translation_definepreference(plixclass *c);
/* Defines that preference on the class the preferences make (the preloading of the preferences). */
void translation_initpreferences(void);

PLIX_EXTERN_C_END

#endif
