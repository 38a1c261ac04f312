/*
** The least box class the about box is built of while the real one does not exist: "message" (sends its
** ";receiver message" text when banged), registered only when no class of its name is there, so a real class,
** once built, is used instead. Its picture is an "svgcolor" box (svgcolor.h, registered here when missing);
** its "comment" and "textbutton" are the built-in package's, which the loader finds by name.
*/
#ifndef PLIX_UI_WINDOWS_ABOUT_ABOUTSTANDINS_H
#define PLIX_UI_WINDOWS_ABOUT_ABOUTSTANDINS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers the stand-in and the SVG button missing from the "box" namespace; main thread, later calls do nothing more. */
void aboutstandins_register(void);

/* Runs a message box's text: each ";"-led segment "receiver message args" goes to the receiver symbol's
   thing; text before the first ";" is ignored here (the stand-in has no outlet). Answers the segments sent. */
long aboutstandins_sendtext(const char *text);

PLIX_EXTERN_C_END

#endif
