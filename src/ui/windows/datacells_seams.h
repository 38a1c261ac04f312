/*
** Gives the data view's cells the window layer's check box, hint bubble, large-text editor and font panel,
** and registers the cells with the table component. Called once by the window layer's start-up.
*/
#ifndef PLIX_UI_WINDOWS_DATACELLS_SEAMS_H
#define PLIX_UI_WINDOWS_DATACELLS_SEAMS_H

void datacells_fillseams(void);

#endif
