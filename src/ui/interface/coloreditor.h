/*
** "coloreditor" (class in "nobox"): the interface colours as attributes, for the attribute inspector and for
** colour files (".plixcolors", JSON: attribute name -> four floats). One attribute per named colour, one per
** off colour ("<id>_off") and one per style default colour (except the "bgfillcolor_" keys), made once at
** class set-up from the colours read then. Reading an attribute reads the current colour; setting it writes it.
** Invariants: the attributes never change after set-up; colour files are written to a temporary file renamed
** over the old one, only under plain file names (no folder parts), in the "customized-interfaces" folder of
** the preferences folder; loading prefers the "interfaces" folder. Main thread only.
*/
#ifndef PLIX_UI_INTERFACE_COLOREDITOR_H
#define PLIX_UI_INTERFACE_COLOREDITOR_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _jmenu;
struct _jcommand;

/* Makes the class from the colours read so far (once; later calls do nothing). */
void coloreditor_initclass(void);
/* The class under that name from the colours read so far, registered in "nobox" (coloreditor_initclass
   makes "coloreditor" with it; tests make classes of their own after making colours). */
plixclass *coloreditor_makeclass(const char *name);
/* A new editor, registered and bound under "__coloreditor__". */
void *coloreditor_new(void);
/* Fills the colour-file menu: the ".plixcolors" files of the "interfaces" folder, then of the save folder. */
void *coloreditor_listcolorfiles(void *menu, void *command);
/* Non-zero for names to leave out of the menu (those without ".plixcolors"). */
long coloreditor_filefilter(t_fourcc type, const char *name, short path);
/* Writes every attribute as "<name>.plixcolors" in the save folder; -1 for a name that is not a plain file
   name (an error names it) or when nothing could be written. */
long coloreditor_savecolors_named(void *editor, const char *name);
/* The save folder ("customized-interfaces" in the preferences folder, made when missing), 0 when none. */
short coloreditor_savefolder(void);

PLIX_EXTERN_C_END

#endif
