/*
** The category owners that list one kind of file of the file database through one statement each: the
** video-effects package's patchers ("browsequenzo"), the modular package's clippings ("browsetrobe"),
** plug-ins ("browser_plugin"), the audio and video code-generation files ("browsekolvodsp",
** "browsekolvogmr"); the audio owner ("browser_audio", audioowner.cpp) and the objects owner
** ("browser_objects", objectsowner.cpp).
** Invariants: each answers its statements with every value bound (search text, category); base data is
** gathered once per owner; answered texts live in the owner until its next answer to the same message.
*/
#ifndef PLIX_BROWSER_CATEGORIES_FILEOWNERS_H
#define PLIX_BROWSER_CATEGORIES_FILEOWNERS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void quenzo_categoryowner_setup(void);
void trobe_categoryowner_setup(void);
void plugin_categoryowner_setup(void);
void kolvodsp_categoryowner_setup(void);
void kolvogmr_categoryowner_setup(void);
void audio_categoryowner_setup(void);
void objects_categoryowner_setup(void);

/* The audio owner's duration map (129 entries, ms) and the tab dictionary's range for a slider range. */
double audio_categoryowner_duration(long index);
void audio_categoryowner_range(long low, long high, double *minimum, double *maximum);
/* The label beside the slider for map entry i. */
const char *audio_categoryowner_durationlabel(long index, char *buf, long size);
/* A preview's length in ms from the sound file's own header; *lengthms is left as it was when the file has
   no readable header. 0, or -1. */
long audio_categoryowner_filelength(const char *filename, short path, double *lengthms);

PLIX_EXTERN_C_END

#endif
