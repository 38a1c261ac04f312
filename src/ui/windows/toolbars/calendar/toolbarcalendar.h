/*
** The kernel class "toolbarcalendar" ("nobox"): the calendar item's model, with nothing of its own to keep.
** "clicked" shows the activity calendar window for the item's view (through the toolbar items' seams). Main
** thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CALENDAR_TOOLBARCALENDAR_H
#define PLIX_UI_WINDOWS_TOOLBARS_CALENDAR_TOOLBARCALENDAR_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _toolbarcalendar {
    t_toolbarcontrol c_base;
} t_toolbarcalendar;

void toolbarcalendar_initclass(void);
/* "createcomponent": a new ToolbarCalendarComponent through out. */
void toolbarcalendar_createcomponent(t_toolbarcalendar *x, juce::Component **out);
/* "clicked": the calendar window for the item's active view. */
void toolbarcalendar_clicked(t_toolbarcalendar *x);

#endif
