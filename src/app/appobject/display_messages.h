/*
** The application object's switches on the whole interface's display: values that the display messages
** store and other parts read (the menu bars the "menubar" object builds), and the cursor flag. Written and
** read on the main thread.
*/
#ifndef PLIX_APP_APPOBJECT_DISPLAY_MESSAGES_H
#define PLIX_APP_APPOBJECT_DISPLAY_MESSAGES_H

#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

/* 1: the menu bars that the "menubar" object builds leave the console command out of their window menu
   ("plixinwmenu 0"). Starts 0. */
extern char g_plix_nostatusitem;
/* The default scroll-bar width ("setdefaultscrollbarwidth"), 10 at start; nothing reads it. */
extern int32_t g_plix_defaultscrollbarwidth;
/* The style-map switch ("showstylemap"), 0 at start; nothing reads it. */
extern char g_plix_showstylemap;

/* 1 while the application has hidden the mouse cursor ("hidecursor"; "showcursor" clears it). */
long plix_cursorhidden(void);

PLIX_EXTERN_C_END

#endif
