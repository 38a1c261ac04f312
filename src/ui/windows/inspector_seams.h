/*
** Gives the inspector what it needs of the window layer: the category popup of the "All" tab (a popup menu in
** the standard style under a screen rectangle) and the font panel's part of the single inspector's window (the
** font client attributes and commands, and the window's font handed to the panel). Called once by the window
** layer's start-up, and by tests that show inspectors.
** Invariants: the slots it fills are never null; main thread only.
*/
#ifndef PLIX_UI_WINDOWS_INSPECTOR_SEAMS_H
#define PLIX_UI_WINDOWS_INSPECTOR_SEAMS_H

void inspector_fillseams(void);

#endif
