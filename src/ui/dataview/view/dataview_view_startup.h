/*
** The start-up of the data views' table components: fills the data view model's seam that makes a table
** component for a patcher view. Called once by the ui start-up, on the main thread.
*/
#ifndef PLIX_UI_DATAVIEW_VIEW_DATAVIEW_VIEW_STARTUP_H
#define PLIX_UI_DATAVIEW_VIEW_DATAVIEW_VIEW_STARTUP_H

void dataviewcomponent_fillseams(void);

#endif
