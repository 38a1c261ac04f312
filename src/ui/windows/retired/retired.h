/*
** Entry points of earlier versions of the plug-in interface (loop callbacks, offscreen pictures, text drawing,
** text-editor windows, the update checker) that older plug-ins still call. They stay callable so that such
** plug-ins load and run: each does nothing, or posts one fixed line saying it is no longer supported (as a
** bug report or an error). Invariant: no argument a caller passes is ever read. Any thread (posting is).
*/
#ifndef PLIX_UI_WINDOWS_RETIRED_RETIRED_H
#define PLIX_UI_WINDOWS_RETIRED_RETIRED_H

#include "kernel/types.h"

/* Any arguments: a C caller declares these without a parameter list. */
#ifdef __cplusplus
#define PLIX_RETIRED_ANY ...
#else
#define PLIX_RETIRED_ANY
#endif

PLIX_EXTERN_C_BEGIN

void plug_setloopfun(PLIX_RETIRED_ANY);               /* posts "plug_setloopfun: no longer supported in plix 5." (bug) */
void plixupdatechecker_init(void);       /* nothing */
void *plixupdatechecker_new(void *ptr);  /* nothing; null */
void plixupdatechecker_startcheck(PLIX_RETIRED_ANY);  /* nothing */
void CopyFromGWorld(PLIX_RETIRED_ANY);                /* posts "CopyFromGWorld: not supported on 64 bit build of plix" (bug) */
void GWorldFromPict(PLIX_RETIRED_ANY);                /* posts "GWorldFromPict: no longer supported" (bug) */
void drawstr(PLIX_RETIRED_ANY);                       /* posts "drawstr: no longer supported" (bug) */
void *ed_new(PLIX_RETIRED_ANY);                       /* posts "ed_new: no longer supported" (error); null */
void ed_settext(PLIX_RETIRED_ANY);                    /* posts "ed_settext: no longer supported" (error) */
void ed_vis(PLIX_RETIRED_ANY);                        /* posts "ed_vis: no longer supported" (error) */

PLIX_EXTERN_C_END

#endif
