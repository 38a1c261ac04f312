/*
** The about box: an ordinary locked patcher built in code the first time it is shown, owned by the one
** "sysabout" object, which forgets the patcher when the user closes its window (and rebuilds it on the next
** show) and answers the command questions of its view. The "sysabout" object lives from its first show to
** the end of the process; at most one exists. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_ABOUT_SYSABOUT_H
#define PLIX_UI_WINDOWS_ABOUT_SYSABOUT_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

typedef struct _sysabout {
    object a_ob;
    t_jpatcher *a_patcher;      /* null once its window was closed */
    object *a_updatechecker;    /* null: there is no update check */
} t_sysabout;

/* Shows the about box, building it first when there is none (flag is not looked at); answers the object. */
t_sysabout *sysabout_show(long flag);
/* The one instance, or null before the first show. */
t_sysabout *sysabout_get(void);
/* "Version <version> (<build>) (64-bit linux)" into buf (size bytes with the terminator). */
void sysabout_getversion(char *buf, long size);
/* The window's place: 492 by 444 centred on the given usable area. */
t_rect sysabout_windowrect(t_rect area);
/* Fills the application object's seam for "about" (the ui start-up calls it). */
void sysabout_fillseams(void);

PLIX_EXTERN_C_END

#endif
