/*
** "browsersearchfield": the file-browser panel's search box, a one-line text field in every view that shows
** it. Each change of the text is told to the box's watchers as the notice "searchtext" with the text as a
** symbol (the panel sends its query then); "set" puts a text in the field without telling anyone.
** Invariants: one field per view, made by "newpatcherview" and forgotten when the view deletes it (a safe
** pointer); the text the box keeps is the last one typed or set. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FILEBROWSER_SEARCHFIELD_H
#define PLIX_UI_WINDOWS_FILEBROWSER_SEARCHFIELD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers "browsersearchfield" in "box"; once. */
void browsersearchfield_initclass(void);

PLIX_EXTERN_C_END

#endif
