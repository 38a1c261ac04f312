/*
** Fills the patcher's window seams with the window objects' answers (untitled names, the windows and their
** views, the active view). Main thread.
*/
#ifndef PLIX_UI_WINDOWS_WINDOW_JWIND_SEAMS_H
#define PLIX_UI_WINDOWS_WINDOW_JWIND_SEAMS_H

void jwind_fillseams(void);

#endif
